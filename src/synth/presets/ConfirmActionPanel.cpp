/*
 * A dimming overlay that asks a question in a centred band: a title, a message, an optional text
 * field with confirm and cancel buttons, a failure line, and optional hosted content in a taller
 * box below the band. Return and Escape in the field and the two buttons all route to onConfirm
 * and onCancel, which the owner sets. Each present call clears the typed text and any failure.
 * paint, resized and failureArea all derive their geometry from bandBounds, so drawing and layout
 * stay in step.
 */
#include "synth/presets/ConfirmActionPanel.h"

#include "synth/presets/PresetBrowserLook.h"

ConfirmActionPanel::ConfirmActionPanel()
{
    textField.setTextToShowWhenEmpty ("Type here", PresetBrowserLook::dimText);
    textField.setFont (PresetBrowserLook::font (PresetBrowserLook::rowTextHeight));
    textField.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    textField.setColour (juce::TextEditor::textColourId, PresetBrowserLook::text);
    textField.setColour (juce::TextEditor::outlineColourId, PresetBrowserLook::outline);
    textField.setColour (juce::TextEditor::focusedOutlineColourId, PresetBrowserLook::accent);
    textField.setIndents (10, 8);
    textField.onReturnKey = [this]
    {
        // Return confirms only while the confirm button is shown, so a panel presented without
        // buttons cannot be confirmed from the keyboard.
        if (confirmButton.isVisible() && onConfirm)
            onConfirm();
    };
    textField.onEscapeKey = [this]
    {
        if (onCancel)
            onCancel();
    };
    confirmButton.onClick = [this]
    {
        if (onConfirm)
            onConfirm();
    };
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };
    // The text field starts hidden, and present decides whether it shows.
    addChildComponent (textField);
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
}

void ConfirmActionPanel::present (const juce::String& newTitle, const juce::String& newMessage,
                                  bool withTextField, bool withButtons)
{
    title = newTitle;
    message = newMessage;
    failureText.clear();
    textField.clear();
    textField.setVisible (withTextField);
    confirmButton.setVisible (withButtons);
    cancelButton.setVisible (withButtons);
    setVisible (true);
    toFront (false);
    // Focus is taken only when the panel is actually on screen.
    if (withTextField && isShowing())
        textField.grabKeyboardFocus();
    repaint();
}

void ConfirmActionPanel::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void ConfirmActionPanel::setMessage (const juce::String& newMessage)
{
    message = newMessage;
    repaint();
}

void ConfirmActionPanel::showFailure (const juce::String& failure)
{
    failureText = failure;
    repaint();
}

void ConfirmActionPanel::setContent (juce::Component* newContent)
{
    // removeChildComponent only detaches the previous content; it is not deleted here.
    if (content != nullptr)
        removeChildComponent (content);
    content = newContent;
    if (content != nullptr)
        addAndMakeVisible (content);
    resized();
}

juce::Rectangle<int> ConfirmActionPanel::bandBounds() const
{
    // The band is at most 980 px wide with at least 15 px on each side, clamped to 0 on very
    // narrow panels. With content it sits 20 px from the top; otherwise its bottom lands on the
    // middle, so a 600 px panel puts its top at 300 - bandHeight.
    const int width = juce::jmin (getWidth() - 30, 980);
    const int top = content != nullptr ? 20 : juce::jmax (0, getHeight() / 2 - bandHeight);
    return { (getWidth() - juce::jmax (0, width)) / 2, top, juce::jmax (0, width), bandHeight };
}

juce::Rectangle<int> ConfirmActionPanel::boxBounds() const
{
    const auto band = bandBounds();
    if (content == nullptr)
        return band;
    // With content, the box reaches down to 20 px above the panel's bottom but never ends above
    // the band.
    return band.withBottom (juce::jmax (band.getBottom(), getHeight() - 20));
}

void ConfirmActionPanel::paint (juce::Graphics& g)
{
    // Alpha 0xa6 dims whatever lies under the panel.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xa6));
    const auto band = bandBounds();
    const auto box = boxBounds().toFloat();
    g.setColour (PresetBrowserLook::band);
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (PresetBrowserLook::outline);
    g.drawRoundedRectangle (box, 8.0f, 2.0f);
    if (content != nullptr) // a line between the question and what it offers
        g.fillRect (band.getX() + 20, band.getBottom() - 1, band.getWidth() - 40, 2);

    auto area = band.reduced (20, 12);
    g.setColour (PresetBrowserLook::text);
    g.setFont (PresetBrowserLook::font (PresetBrowserLook::panelTitleHeight));
    g.drawFittedText (title, area.removeFromTop (40), juce::Justification::centred, 1);
    g.setColour (PresetBrowserLook::dimText);
    g.setFont (PresetBrowserLook::font (PresetBrowserLook::panelMessageHeight));
    g.drawFittedText (message, area.removeFromTop (34), juce::Justification::centred, 1);
    if (failureText.isNotEmpty())
    {
        g.setColour (PresetBrowserLook::failure);
        if (textField.isVisible())
            g.drawFittedText (failureText, band.reduced (20, 12).removeFromBottom (34),
                              juce::Justification::centred, 1);
        else // without a text field a longer report (an import's) has three lines left of the buttons
            g.drawFittedText (failureText, failureArea(), juce::Justification::centred, 3);
    }
}

juce::Rectangle<int> ConfirmActionPanel::failureArea() const
{
    // 74 is the 40 px title plus the 34 px message drawn inside the band's 12 px inset.
    auto area = bandBounds().reduced (20, 12).withTrimmedTop (74); // below the title and message
    if (confirmButton.isVisible())
        area.setRight (confirmButton.getX() - 20);
    return area;
}

void ConfirmActionPanel::resized()
{
    const auto band = bandBounds();
    // The button row starts 86 px below the band's top. Cancel sits at the far right with confirm
    // 10 px to its left, and the text field takes what remains after a 20 px gap and a 60 px left
    // indent.
    auto row = band.reduced (20, 0).withTrimmedTop (86).withHeight (50);
    cancelButton.setBounds (row.removeFromRight (44).withSizeKeepingCentre (34, 34));
    row.removeFromRight (10);
    confirmButton.setBounds (row.removeFromRight (44).withSizeKeepingCentre (34, 34));
    row.removeFromRight (20);
    textField.setBounds (row.withTrimmedLeft (60));
    if (content != nullptr) // inside the box, under the band
        content->setBounds (
            boxBounds().withTrimmedTop (bandHeight + 12).reduced (20, 0).withTrimmedBottom (12));
}

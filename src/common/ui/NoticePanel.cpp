/*
 * Shows an in-window notice and dismisses it. show stores the title and text, makes the panel
 * visible, raises it and takes the keyboard focus. paint draws a rounded dark box with the title
 * at the top, the body text below it and a close hint at the bottom right. Each text height is a
 * share of the panel's height, raised when needed so it stays readable after the window's scaling.
 * A click anywhere on the panel or the Escape key hides it again.
 */
#include "common/ui/NoticePanel.h"

#include "common/ui/EmbeddedAssets.h"

namespace
{
// Colours are ARGB with alpha in the top byte, so the box is nearly opaque and the outline fully
// opaque.
constexpr juce::uint32 boxColour = 0xf0141618;
constexpr juce::uint32 outlineColour = 0xffb4b4b4;
constexpr float cornerRadius = 10.0f;
} // namespace

NoticePanel::NoticePanel()
{
    setComponentID ("NOTICE");
    // Without keyboard focus keyPressed would never see Escape.
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void NoticePanel::show (const juce::String& newTitle, const juce::String& newText)
{
    title = newTitle;
    text = newText;
    setVisible (true);
    toFront (false);
    // Focus is only requested when the panel is really on screen.
    if (isShowing())
        grabKeyboardFocus();
    repaint();
}

float NoticePanel::designHeightFor (float share) const
{
    // A share of the box's height, but never under the smallest readable size on screen.
    const float onScreen = juce::Component::getApproximateScaleFactorForComponent (this);
    // Example: at a scale of 0.5 the floor is 12 / 0.5 = 24 design pixels, so a 100-high panel's
    // 0.16 share (16) is raised to 24. A scale of zero or below drops the floor and leaves the
    // share as it is.
    const float smallest = onScreen > 0.0f ? minimumScreenTextHeight / onScreen : 0.0f;
    return juce::jmax (share * static_cast<float> (getHeight()), smallest);
}

void NoticePanel::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    g.setColour (juce::Colour (boxColour));
    g.fillRoundedRectangle (box, cornerRadius);
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (box, cornerRadius, 2.0f);

    const float titleHeight = designHeightFor (0.16f);
    const float textHeight = designHeightFor (0.12f);
    const float hintHeight = designHeightFor (0.08f);
    // The margins follow the title size: 0.8 of it on the sides and 0.5 of it at the top and
    // bottom.
    auto area = box.reduced (titleHeight * 0.8f, titleHeight * 0.5f);

    g.setColour (juce::Colours::white);
    g.setFont (EmbeddedAssets::getFont (titleHeight));
    g.drawText (title, area.removeFromTop (titleHeight * 1.4f), juce::Justification::centredLeft, true);

    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.setFont (EmbeddedAssets::getFont (textHeight));
    // The hint strip is cut from the bottom before the body is drawn, so long body text cannot run
    // into the hint.
    const auto hintArea = area.removeFromBottom (hintHeight * 1.5f);
    // The line limit is the body height over 1.25 text heights, and never less than one. Example:
    // 150 / (12 × 1.25) = 10 lines.
    g.drawFittedText (text, area.toNearestInt(), juce::Justification::topLeft,
                      juce::jmax (1, static_cast<int> (area.getHeight() / (textHeight * 1.25f))), 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.55f));
    g.setFont (EmbeddedAssets::getFont (hintHeight));
    g.drawText ("click or press Esc to close", hintArea, juce::Justification::bottomRight, true);
}

void NoticePanel::mouseDown (const juce::MouseEvent&)
{
    // Any click hides the panel; the title and text are kept for getTitle and getText.
    setVisible (false);
}

bool NoticePanel::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false so they travel on to the parent components.
    if (key != juce::KeyPress::escapeKey)
        return false;
    setVisible (false);
    return true;
}

#pragma once

#include "synth/presets/BrowserIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A question or a name entry shown inside the browser, over a dimmed background: a band with a title,
// a message line, an optional text field, a line for failures, and confirm and cancel buttons.
// An optional content component (the save-destination grid) sits below the band, inside the same box.
class ConfirmActionPanel : public juce::Component
{
public:
    ConfirmActionPanel();

    // Shows the panel with a title and message; the text field when withTextField (emptied), the
    // buttons when withButtons. Clears any failure text.
    void present (const juce::String& title, const juce::String& message, bool withTextField,
                  bool withButtons = true);
    void setTitle (const juce::String& newTitle);
    void setMessage (const juce::String& newMessage);
    // A failure shown in the band until the panel is presented again.
    void showFailure (const juce::String& failure);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getMessage() const noexcept { return message; }
    const juce::String& getFailure() const noexcept { return failureText; }

    // The component shown below the band (not owned); null for none.
    void setContent (juce::Component* newContent);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override {} // clicks never reach the lists below

    juce::TextEditor textField;
    BrowserIconButton confirmButton{ "confirm", "browser_confirm.svg", juce::Colour (0xff65ff82) };
    BrowserIconButton cancelButton{ "cancel", "browser_close.svg" };

    std::function<void()> onConfirm, onCancel;

    static constexpr int bandHeight = 190;

    // The dialog's box: the band, reaching down to hold the content when there is one. Every child
    // stays inside it.
    juce::Rectangle<int> boxBounds() const;

private:
    juce::Rectangle<int> bandBounds() const;
    juce::Rectangle<int> failureArea() const;

    juce::String title, message, failureText;
    juce::Component* content = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConfirmActionPanel)
};

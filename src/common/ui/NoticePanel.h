#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A message shown in the window itself: a dark box with a title and a few lines of text. A click on
// it or Escape closes it; nothing outside the program is started. Its owner places it.
class NoticePanel : public juce::Component
{
public:
    NoticePanel();

    // Shows the box with this title and text (in front of its siblings, with the keyboard focus
    // when the window is on screen, so Escape reaches it).
    void show (const juce::String& title, const juce::String& text);

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The smallest text height on screen, in pixels (the window may be drawn at a fraction of its
    // design size).
    static constexpr float minimumScreenTextHeight = 12.0f;

private:
    float designHeightFor (float share) const;

    juce::String title, text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticePanel)
};

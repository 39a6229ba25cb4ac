#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The "check for updates" link on the bypass cover: a click opens the updates page in the default
// web browser.
class LinkComponent : public juce::Component
{
public:
    explicit LinkComponent (juce::URL page);

    void mouseDown (const juce::MouseEvent&) override;

    // Replaces what a click does (tests; the default opens the page).
    std::function<void (const juce::URL&)> openPage;

private:
    juce::URL url;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkComponent)
};

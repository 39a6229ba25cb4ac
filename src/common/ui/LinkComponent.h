#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The "check for updates" link on the bypass cover: a click calls onClick (the cover shows its
// updates notice). The link draws nothing; the cover paints its words.
class LinkComponent : public juce::Component
{
public:
    LinkComponent();

    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkComponent)
};

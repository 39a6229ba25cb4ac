#pragma once

#include "common/ui/LinkComponent.h"
#include "common/ui/NoticePanel.h"
#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The cover shown over the whole panel while the instrument is bypassed: a picture, the version and
// a "check for updates" link that shows the updates notice on the cover. A click anywhere else on
// it ends the bypass.
class BypassComponent : public juce::Component
{
public:
    // versionNumber: "1.5" in the synthesizer, "1.0" in the effect strip; pictureFile: the embedded
    // image that covers the panel.
    explicit BypassComponent (const juce::String& versionNumber,
                              const juce::String& pictureFile = "bypass_overlay.png");

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // Called after the cover hides itself on a click.
    std::function<void()> callback;
    // Called first on a click (the synthesizer uncovers its scope there).
    std::function<void()> onUncover;

    LinkComponent link;
    NoticePanel notice; // the updates notice, hidden until the link is clicked

private:
    juce::String version;
    juce::String pictureName;
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassComponent)
};

#pragma once

#include "common/ui/BypassButton.h"
#include "common/ui/BypassComponent.h"
#include "common/ui/CustomPresetTooltip.h"
#include "fxstrip/FXStripLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class VireoFXStripAudioProcessor;

namespace fxstrip
{
// The effect strip's whole panel on its 1700 x 414 design canvas: sixteen controls bound to the
// processor's parameters, the panel art (swapped with the echo's sync switch), the two bypass hit
// areas with the bypass cover, and a bubble that shows the value of the control under the mouse.
// The editor scales it to the window. Message thread.
class TopLevelComponent : public juce::Component, public juce::Timer
{
public:
    explicit TopLevelComponent (VireoFXStripAudioProcessor& processor);
    ~TopLevelComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows the value bubble for a component under the mouse (a control or one of its children), or
    // hides it for anything else or nothing. The timer calls it every 83 ms with the component under
    // the pointer.
    void updateTooltip (juce::Component* underMouse);

    // The control of a parameter ID (null when there is none).
    juce::Component* getControl (const juce::String& parameterId) const;

    // Which panel art is shown: true for the synced echo's (note values beside the length fader).
    bool showsSyncArt() const noexcept { return syncArt; }

    static constexpr int tooltipIntervalMs = 83;

    // Where the timer looks for the pointer; tests replace it.
    std::function<juce::Component*()> componentUnderMouse;

    BypassButton bypassButtonLeft, bypassButtonRight;
    BypassComponent bypassOverlay;
    CustomPresetTooltip tooltip;

    void timerCallback() override;

private:
    void buildControls();
    void showDelayLength (bool synced);
    void bypassClicked();
    juce::String tooltipTextFor (const FXStripLayout::ControlSpot& spot, juce::Component& control);

    VireoFXStripAudioProcessor& processor;

    std::vector<std::unique_ptr<juce::Component>> controls; // the layout table's order
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    juce::Image background;
    std::unique_ptr<juce::Drawable> labelsSyncOff, labelsSyncOn, names;
    bool syncArt = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopLevelComponent)
};
} // namespace fxstrip

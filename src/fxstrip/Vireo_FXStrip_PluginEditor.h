#pragma once

#include "common/ui/EditorSizeKeeper.h"
#include "fxstrip/FXStripTopLevelComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VireoFXStripAudioProcessor;

// The effect strip's window: its panel scaled uniformly to the window, which the host resizes within
// half to full design size, keeping the panel's aspect. The size is kept by the processor (and so in
// the host's project), so a reopened window comes back as it was. Keys are never taken: they go on to
// the host.
class VireoFXStripAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit VireoFXStripAudioProcessorEditor (VireoFXStripAudioProcessor& processor);
    ~VireoFXStripAudioProcessorEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    // The host parameter a control edits (for the host's context menus), or -1.
    int getControlParameterIndex (juce::Component& component) override;

    // Window size for a scale (width / 1700), within the resize limits.
    static juce::Point<int> sizeForScale (float scale);

    VireoFXStripAudioProcessor& processor;
    fxstrip::TopLevelComponent panel;

private:
    float* editorSize; // the processor's; written on every resize
    EditorSizeKeeper sizeKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VireoFXStripAudioProcessorEditor)
};

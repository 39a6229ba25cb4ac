#pragma once

#include "common/ui/EditorSizeKeeper.h"
#include "synth/editor/TopLevelComponent.h"
#include "synth/presets/PresetSettingsTarget.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TestSynthAudioProcessor;

// The synthesizer's window: the main panel scaled uniformly to the window, which the user resizes
// by its corner within fixed limits and aspect. The size is kept by the processor, so a reopened
// window comes back as it was. While open it receives a loaded preset's non-parameter settings.
class TestSynthAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::Timer,
                                      public PresetSettingsTarget
{
public:
    explicit TestSynthAudioProcessorEditor (TestSynthAudioProcessor& processor);
    ~TestSynthAudioProcessorEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void timerCallback() override;
    int getControlParameterIndex (juce::Component& component) override;

    // PresetSettingsTarget
    void setPresetLfoFade (float value) override;
    void setPresetChaos (float value) override;
    void updateArp (float isOn, float speedSync, float sync, float speed, float pattern,
                    float range) override;

    // Window size for a scale (width / 2174), within the resize limits.
    static juce::Point<int> sizeForScale (float scale);

    TestSynthAudioProcessor& processor;
    TopLevelComponent panel;

private:
    EditorSizeKeeper sizeKeeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestSynthAudioProcessorEditor)
};

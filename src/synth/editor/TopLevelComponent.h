#pragma once

#include "common/ui/BypassButton.h"
#include "common/ui/BypassComponent.h"
#include "common/ui/HorizontalCustomSwitch.h"
#include "common/ui/NoticePanel.h"
#include "common/ui/VerticalCustomSlider.h"
#include "common/ui/VerticalCustomSwitch.h"
#include "common/ui/VireoSlidersLookAndFeel.h"
#include "synth/arpeggiator/ArpBtn.h"
#include "synth/arpeggiator/ArpeggiatorComponent.h"
#include "synth/editor/AudioOutputNotice.h"
#include "synth/editor/BatteryGradientComponent.h"
#include "synth/editor/BkgComponent.h"
#include "synth/editor/MidiCC.h"
#include "synth/editor/MidiCCBtn.h"
#include "synth/editor/MonoPolyButton.h"
#include "synth/editor/PanelEditHooks.h"
#include "synth/editor/ReGenButton.h"
#include "synth/editor/ResetButton.h"
#include "synth/editor/SidechainButton.h"
#include "synth/editor/SmallSliderPanel.h"
#include "synth/editor/SquaredButton.h"
#include "synth/editor/VelocityButton.h"
#include "synth/editor/VolumeKnob.h"
#include "synth/editor/WaveScope.h"
#include "synth/presets/PresetManagerView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TestSynthAudioProcessor;

// The synthesizer's whole panel on its 2174 x 836 design canvas: every fader, switch and button bound
// to its parameter, the scope's readouts, themes, bypass, reset, the pop-up panels, and (standalone
// only) notes from the computer keyboard. The editor scales it to the window.
class TopLevelComponent : public juce::Component, public juce::KeyListener
{
public:
    TopLevelComponent (TestSynthAudioProcessor& processor, float& guiScale, int& colourTheme,
                       float& lfoFadeTime);
    ~TopLevelComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Computer-keyboard notes (letters a..p play 48..63 on channel 1); keys are never consumed.
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* origin) override;
    // Escape closes the open pop-up (and is then consumed); Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y
    // redo (consumed when there was something to undo or redo).
    bool keyPressed (const juce::KeyPress& key) override;
    // Notes still held from the computer keyboard end when the window loses the keyboard (their
    // key-up would go to another window).
    void focusLost (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    //==============================================================================================
    // What the panel's handlers do.
    void applyTheme (int index);
    void toggleBypass();
    void resetToInitPreset();
    void refreshBG();
    void closePopups();
    void onRegenerated();

    // Settings a loaded preset pushes into the panel's controls.
    void setLfoFade (float position);
    void setChaos (float position);

    //==============================================================================================
    // Children, by parameter or component ID (null when there is none).
    VerticalCustomSlider* getSlider (const juce::String& parameterId) const;
    juce::Button* getSwitch (const juce::String& parameterId) const;
    WaveScope* getScope() const noexcept { return scope.get(); }

    // Where the computer keyboard's notes go. By default the standalone program's MIDI input path;
    // tests replace it.
    std::function<void (const juce::MidiMessage&)> deliverKeyboardMidi;
    // Called with the initial preset when the panel resets (the preset bar shows and loads it).
    std::function<void (const juce::File&)> presetFileSelected;
    // Whether the panel plays notes from the computer keyboard (only inside the standalone program).
    bool playsComputerKeyboard() const noexcept { return computerKeyboard; }

    // Small children drawn as a filled dot in the theme colour.
    class DotComponent : public juce::Component
    {
    public:
        DotComponent() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override
        {
            g.setColour (colour.withAlpha (1.0f));
            g.fillEllipse (getLocalBounds().toFloat());
        }
        juce::Colour colour{ 0xff333333 };
    };

    // The pop-up with the LFO fade-in time (0..1 of its travel).
    class LFOFadePanel : public SmallSliderPanel
    {
    public:
        explicit LFOFadePanel (ScopeReadout& r)
            : SmallSliderPanel ("LFO fade", "LFO FADE", "FADE SPEED: ", r)
        {
        }
    };

    // The pop-up with the chaos amount (chorus width and reverb motion), limited to 0..0.65.
    class ChaosPanel : public SmallSliderPanel
    {
    public:
        explicit ChaosPanel (ScopeReadout& r)
            : SmallSliderPanel ("chaos", "CHAOS", "CHAOS: ", r)
        {
        }
        const juce::NormalisableRange<float> range{ 0.0f, 0.65f, 0.0f, 0.66f };
    };

    //==============================================================================================
    // Public so the editor, tests and screenshots can reach them; the panel owns them.
    TestSynthAudioProcessor& processor;
    float& guiScale;
    int& colourTheme;
    float& lfoFadeTime;

    bool firstPaint = true;
    bool sizeNudgePending = true;

    std::unique_ptr<WaveScope> scope;
    VireoSlidersLookAndFeel sliderLookAndFeel;

    juce::OwnedArray<VerticalCustomSlider> sliders; // the fader table's order
    VerticalCustomSlider pwmPlaceholder;
    juce::Component pwmShield;
    juce::OwnedArray<juce::Button> switches; // the switch table's order
    juce::ToggleButton spareToggle;

    BatteryGradientComponent batteryGauge;
    BkgComponent background;
    volumeKnob volume;
    std::array<std::unique_ptr<SquaredButton>, 5> themeButtons;
    BypassButton bypassButtonLeft, bypassButtonRight;
    ResetButton resetButton;
    VelocityButton velocityButton;
    SidechainButton sidechainButton;
    juce::ToggleButton lfoFadeToggle, chaosToggle;
    LFOFadePanel lfoFadePanel;
    ChaosPanel chaosPanel;
    DotComponent dotLeft, dotRight;
    std::unique_ptr<PresetManagerView> presetBar; // the preset bar; it owns the browser overlay
    BypassComponent bypassOverlay;
    NoticePanel shopNotice;              // what the browser's shop link shows
    AudioOutputNotice audioOutputNotice; // standalone only: no audio output is open

    // Arpeggiator strip, MIDI CC panel and the regenerate button.
    ArpBtn arpButton;
    ArpeggiatorComponent arpPanel;
    MidiCCBtn midiCCButton;
    MidiCC midiCCPanel;
    ReGenButton regenerateButton;

    // The pop-ups (arpeggiator strip, MIDI CC panel, LFO fade, chaos) open from their buttons, one
    // at a time: opening one closes the others. A click on the face or Escape closes it.
    void toggleArpPanel();
    void toggleMidiCCPanel();
    void togglePopup (juce::Component& popup);
    // The pop-up that is open, or null.
    juce::Component* openPopup();
    // A preset's arpeggiator values, on the strip's scales (see ArpeggiatorComponent::setFromPreset).
    void updateArp (float isOn, float speedSync, float sync, float speed, float pattern, float range);

private:
    void buildControls();
    void bindControls();
    void installHandlers();
    void addChildrenInOrder();
    void applyInitialVisibility();
    void installArpAndMidiHandlers();
    void showSliderReadout (VerticalCustomSlider& slider);
    void showSwitchReadout (juce::Button& button);
    void swapFaders (const juce::String& decidingParameter, bool on);
    void applyPwmSwap();
    float normalisedValue (const juce::String& parameterId) const;
    void sendKeyboardNote (int note, bool on);
    void releaseKeyboardNotes();

    juce::String readoutLabelOf (const juce::String& parameterId) const;

    bool computerKeyboard = false;
    std::array<bool, 16> keyHeld{};

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    // Undo and redo for the controls that are not parameters, and their keys (made last, as it wraps
    // handlers installed before it).
    std::unique_ptr<PanelEditHooks> editHooks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopLevelComponent)
};

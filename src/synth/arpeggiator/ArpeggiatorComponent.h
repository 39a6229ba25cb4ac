#pragma once

#include "synth/arpeggiator/Arpeggiator.h"
#include "synth/arpeggiator/Arpeggiator_LookAndFeel.h"
#include "synth/arpeggiator/Arpeggiator_Slider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The arpeggiator's pop-up strip: on/off, host sync, motion (Up, Down, Up-Down), octaves (1..3),
// and the free or synced speed. The controls are not host parameters: they write the arpeggiator's
// own control values directly. Message thread only.
class ArpeggiatorComponent : public juce::Component, public juce::Button::Listener
{
public:
    // The engine must outlive the strip; its current values are read back at construction.
    explicit ArpeggiatorComponent (Arpeggiator& engine);
    ~ArpeggiatorComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // Recolours the on/off icon and (de)activates the sliders from OnOffButton's state.
    void updateOnOffView();
    // Shows the synced or the free speed slider from SyncButton's state and writes "sync".
    void updateSyncView();

    // A preset's arpeggiator values, already on the sliders' scales (speedSync 0..9, pattern and
    // range 0..2, speed 0..1): the switches change silently, the sliders write the engine through
    // their own callbacks (asynchronously), and the held keys are forgotten.
    void setFromPreset (float isOn, float speedSync, float sync, float speed, float pattern, float range);

    // The theme's index (the strip takes the theme's pop-up colours).
    void setTheme (int index);
    const Arpeggiator_LookAndFeel& getStripLookAndFeel() const noexcept { return lookAndFeel; }

    // Readouts, installed by the main panel.
    std::function<void()> onOnOffReadout, onSyncReadout, onPatternReadout, onRangeReadout, onSpeedReadout,
        onSpeedSyncReadout;

    juce::DrawableButton OnOffButton{ "OnOffButton", juce::DrawableButton::ImageFitted };
    juce::DrawableButton SyncButton{ "SyncButton", juce::DrawableButton::ImageFitted };
    Arpeggiator_Slider patternSlider{ true, 3, true };
    juce::Label motionLabel;
    Arpeggiator_Slider rangeSlider{ true, 3, true };
    juce::Label octavesLabel;
    juce::Label speedLabel;
    Arpeggiator_Slider speedSlider{ false, 1, false };
    Arpeggiator_Slider speedSyncSlider{ true, 10, false };

private:
    // A copy of an icon drawn in one of the two colours.
    std::unique_ptr<juce::Drawable> iconIn (const juce::Drawable* icon, juce::Colour colour) const;
    void setSyncIconColour (bool lit);
    // The slider's proportion of its length times scale.
    static float scaledProportionOf (juce::Slider& slider, double scale);

    Arpeggiator_LookAndFeel lookAndFeel;
    Arpeggiator& arp;
    std::unique_ptr<juce::Drawable> onOffIcon, syncIcon; // artwork in black
    bool syncIconLit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpeggiatorComponent)
};

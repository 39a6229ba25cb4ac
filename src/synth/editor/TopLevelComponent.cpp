/*
 * Builds and runs the synthesizer's main panel. It places faders and switches from PanelLayout's
 * tables and binds them to the processor's parameter tree, and it also hosts theme buttons, a
 * bypass cover, the preset bar, pop-up panels and, in the standalone program, a computer-keyboard
 * player. The constructor's order matters: controls are built, attached, given handlers, added as
 * children in stacking order, then shown or hidden from the current parameter values. sliders and
 * switches keep the index order of PanelLayout::sliders and PanelLayout::switches, which resized
 * and the visibility methods rely on. Every control writes its hover text to the one
 * scope->readout.
 */
#include "synth/editor/TopLevelComponent.h"

#include "common/Global.h"
#include "synth/editor/PanelLayout.h"
#include "synth/editor/ReadoutFormat.h"
#include "synth/editor/StandaloneMidiInput.h"
#include "synth/editor/SurfaceStyle.h"
#include "synth/editor/ThemePalette.h"
#include "synth/PluginProcessor.h"

#include <algorithm>

namespace
{
// Computer-keyboard letters and the notes they play, from C3 up.
constexpr std::array<char, 16> keyboardLetters{ 'a', 'w', 's', 'e', 'd', 'f', 't', 'g',
                                                'y', 'h', 'u', 'j', 'k', 'o', 'l', 'p' };
// Letter i plays note 48 + i, so 'a' plays 48 and 'p' plays 63.
constexpr int lowestKeyboardNote = 48;

// Direct children that keep the normal arrow cursor.
bool keepsNormalCursor (const juce::String& name)
{
    // The constructor gives every other direct child the pointing-hand cursor.
    return name == "background" || name == "volume" || name == "midi" || name == "oscilloscope" ||
           name == "manager" || name == "sliders";
}
} // namespace

// scale, theme and lfoFade are held by reference and must outlive the component; applyTheme and
// the LFO fade panel write back through them. Many members take scope->readout, so scope must
// already hold its WaveScope when they are built.
TopLevelComponent::TopLevelComponent (TestSynthAudioProcessor& p, float& scale, int& theme, float& lfoFade)
    : processor (p)
    , guiScale (scale)
    , colourTheme (theme)
    , lfoFadeTime (lfoFade)
    , scope (std::make_unique<WaveScope> (p))
    , pwmPlaceholder ({}, sliderLookAndFeel)
    , batteryGauge (nullptr)
    , background (scope->readout)
    , volume (scope->readout)
    , bypassButtonLeft (&scope->readout)
    , bypassButtonRight (&scope->readout)
    , resetButton (scope->readout)
    , velocityButton (p.velocityMode, scope->readout)
    , sidechainButton (p.sidechainOn, scope->readout)
    , lfoFadePanel (scope->readout)
    , chaosPanel (scope->readout)
    , bypassOverlay (Global::version)
    , arpButton (scope->readout)
    , arpPanel (p.arpeggiator)
    , midiCCButton (scope->readout)
    , midiCCPanel (scope->readout, p.synth.midiLearn, p.synth.ccMode)
    , regenerateButton (p.apvts, p.chorus, scope->readout)
{
    scope->resizing = true;
    // sendKeyboardNote hands each computer-keyboard note to this function object and drops the
    // note if the object is empty.
    deliverKeyboardMidi = sendToStandaloneMidiInput;

    // The controls must exist before bindControls attaches them and before installHandlers reads
    // their names and IDs.
    buildControls();
    bindControls();

    // Only the standalone program plays notes from the computer keyboard; a plug-in leaves the
    // keys to its host.
    computerKeyboard = processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    if (computerKeyboard)
    {
        addKeyListener (this);
        setWantsKeyboardFocus (true);
    }

    installHandlers();

    // Preset bar and browser ------------------------------------------------------------------
    presetBar = std::make_unique<PresetManagerView> (processor);
    presetBar->readout = &scope->readout;
    // There is no shop page to open: the link tells so in the window.
    presetBar->getBrowser().shopButton.onClick = [this]
    { shopNotice.show (Global::shopNoticeTitle, Global::shopNoticeText); };
    // resetToInitPreset calls this, so the preset bar resets to the init preset along with the
    // panel.
    presetFileSelected = [this] (const juce::File& preset) { presetBar->presetReset (preset); };
    // -----------------------------------------------------------------------------------------

    addChildrenInOrder();
    // Hides the faders whose deciding switch says so, using the values the parameter tree already
    // holds.
    applyInitialVisibility();

    // A window opened on a bypassed synthesizer shows the cover, so its next click ends the bypass.
    bypassOverlay.setVisible (processor.bypassed.load());
    // The scope's cover flag matches the overlay from the start; paint keeps the two in step
    // afterwards.
    scope->covered = processor.bypassed.load();

    // The standalone program says so when nothing can be heard.
    if (computerKeyboard)
        audioOutputNotice.startWatching();

    // Only direct children are changed; their own children keep whatever cursor they set.
    for (auto* child : getChildren())
        if (!keepsNormalCursor (child->getName()))
            child->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // keyPressed offers each key to these hooks before it handles Escape.
    editHooks = std::make_unique<PanelEditHooks> (*this, processor.editHistory);

    // The panel is sized to the design canvas, and resized places every child in design pixels.
    setSize (PanelLayout::designWidth, PanelLayout::designHeight);
}

TopLevelComponent::~TopLevelComponent()
{
    // Sends note-offs for held letters so no note hangs after the window closes.
    releaseKeyboardNotes();
    // Attachments first, while the controls they bind still exist.
    sliderAttachments.clear();
    buttonAttachments.clear();
    // Only the standalone program registered itself as a key listener.
    if (computerKeyboard)
        removeKeyListener (this);
    // sliderLookAndFeel is a member, so each control drops its reference to it before it is
    // destroyed.
    for (auto* slider : sliders)
        slider->setLookAndFeel (nullptr);
    pwmPlaceholder.setLookAndFeel (nullptr);
    for (auto* button : switches)
        button->setLookAndFeel (nullptr);
}

//==================================================================================================
void TopLevelComponent::buildControls()
{
    for (const auto& spot : PanelLayout::sliders)
    {
        // bindControls and getSlider treat each slider's name as its parameter ID, and sliders[i]
        // always matches PanelLayout::sliders[i].
        auto* slider = sliders.add (new VerticalCustomSlider (spot.parameterId, sliderLookAndFeel));
        slider->stepped = juce::String (spot.parameterId) == "DETUNE";
    }
    // The dimmed placeholder and the transparent shield stand in the PWM column; applyPwmSwap
    // shows them instead of PWMMOD, and the shield is stacked above the placeholder.
    pwmPlaceholder.dimmed = true;
    pwmShield.setAlpha (0.0f);

    for (const auto& spot : PanelLayout::switches)
    {
        // Each table entry adds exactly one button, so switches[i] matches
        // PanelLayout::switches[i] for resized and swapFaders.
        switch (spot.kind)
        {
            case PanelLayout::SwitchKind::vertical:
                switches.add (new VerticalCustomSwitch (spot.parameterId, sliderLookAndFeel));
                break;
            case PanelLayout::SwitchKind::horizontal:
                switches.add (new HorizontalCustomSwitch (spot.parameterId, sliderLookAndFeel));
                break;
            case PanelLayout::SwitchKind::invisibleToggle:
            {
                auto* toggle = switches.add (new juce::ToggleButton (spot.parameterId));
                // bindControls and getSwitch find switches by component ID, so the invisible
                // toggle carries the parameter ID there.
                toggle->setComponentID (spot.parameterId);
                toggle->setAlpha (0.0f);
                break;
            }
            case PanelLayout::SwitchKind::monoPoly:
                switches.add (new MonoPolyButton (scope->readout));
                break;
        }
    }
    spareToggle.setAlpha (0.0f);

    // The gauge follows the DRIFTAMNT fader; installHandlers repaints the gauge whenever that
    // fader moves.
    batteryGauge.setBatterySlider (getSlider ("DRIFTAMNT"));

    for (size_t i = 0; i < themeButtons.size(); ++i)
    {
        // Buttons in layout order: DARK, PURPLE, ORANGE, BLUE, BLACK.
        static constexpr std::array<int, 5> themeOfButton{ 0, 2, 3, 1, 4 };
        // For example, the second button in the layout (i = 1) gets theme 2, PURPLE.
        const auto& theme = ThemePalette::get (themeOfButton[i]);
        themeButtons[i] = std::make_unique<SquaredButton> (theme.buttonName,
                                                           juce::Colour (theme.buttonColour), scope->readout);
    }

    lfoFadeToggle.setAlpha (0.0f);
    chaosToggle.setAlpha (0.0f);
    // The pop-up faders start at the stored LFO fade and chaos values.
    lfoFadePanel.slider.setValue (lfoFadeTime, juce::sendNotificationAsync);
    chaosPanel.slider.setValue (processor.chaosAmount, juce::sendNotificationAsync);
}

void TopLevelComponent::bindControls()
{
    auto& state = processor.apvts;
    // Attachments are kept in vectors so the destructor can drop them before the controls they
    // bind.
    for (auto* slider : sliders)
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, slider->getName(), *slider));
    for (auto* button : switches)
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            state, button->getComponentID(), *button));
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        state, "VOLUME", volume.slider));
}

void TopLevelComponent::installHandlers()
{
    for (auto* slider : sliders)
    {
        const juce::String id = slider->getName();
        slider->onMouseEnter = [this, slider] { showSliderReadout (*slider); };
        // A value change updates the readout only while this fader is under the mouse or being
        // dragged; changes made elsewhere leave the readout alone.
        slider->onValueChange = [this, slider, id]
        {
            if (slider->isMouseOverOrDragging())
                showSliderReadout (*slider);
            // A change of oscillator 1's wave swaps PWMMOD with its placeholder, and a DRIFTAMNT
            // change redraws the gauge.
            if (id == "OSC1WAVETYPE")
                applyPwmSwap();
            else if (id == "DRIFTAMNT")
                batteryGauge.repaint();
        };
    }

    for (auto* button : switches)
    {
        const juce::String id = button->getComponentID();
        // These four switches decide which faders of their column show and which labels the
        // background carries.
        const bool decidesFaders =
            id == "DETUNERANGE" || id == "SNAP" || id == "DELAYSYNC" || id == "SYNCLFO";
        // The faders swap before the readout and the background refresh so both reflect the new
        // state.
        button->onStateChange = [this, button, id, decidesFaders]
        {
            if (decidesFaders)
                swapFaders (id, button->getToggleState());
            if (button->isOver())
                showSwitchReadout (*button);
            if (decidesFaders)
                refreshBG();
        };
    }
    // The CONVAMNT switch shows its readout as soon as the mouse enters, not only on a state
    // change. Nothing is installed if that switch is not a HorizontalCustomSwitch.
    if (auto* speaker = dynamic_cast<HorizontalCustomSwitch*> (getSwitch ("CONVAMNT")))
        speaker->onMouseEnter = [this, speaker] { showSwitchReadout (*speaker); };

    for (auto& button : themeButtons)
    {
        // A name that matches no theme gives -1, and applyTheme ignores -1.
        const int index = ThemePalette::indexOfButton (button->getName());
        button->onClick = [this, index] { applyTheme (index); };
    }

    bypassButtonLeft.onClick = [this] { toggleBypass(); };
    bypassButtonRight.onClick = [this] { toggleBypass(); };
    // Uncovering only clears the scope's cover; the overlay's callback clears the processor's
    // bypass flag.
    bypassOverlay.onUncover = [this]
    {
        scope->covered = false;
        scope->repaint();
    };
    bypassOverlay.callback = [this] { processor.bypassed = false; };
    resetButton.onClick = [this] { resetToInitPreset(); };
    // A click on the bare background closes any open pop-up.
    background.callback = [this] { closePopups(); };

    lfoFadeToggle.onClick = [this] { togglePopup (lfoFadePanel); };
    lfoFadeToggle.onStateChange = [this]
    {
        if (lfoFadeToggle.isOver())
            scope->readout.show ("LFO FADE");
    };
    chaosToggle.onClick = [this] { togglePopup (chaosPanel); };
    chaosToggle.onStateChange = [this]
    {
        if (chaosToggle.isOver())
            scope->readout.show ("CHAOS");
    };

    lfoFadePanel.callback = [] {};
    // The LFO fade stores the raw position through the reference; chaos is snapped to its panel's
    // range first, as in setChaos.
    lfoFadePanel.writeValue = [this] (float position) { lfoFadeTime = position; };
    chaosPanel.callback = [] {};
    chaosPanel.writeValue = [this] (float position)
    { processor.chaosAmount = chaosPanel.range.snapToLegalValue (position); };

    installArpAndMidiHandlers();
}

void TopLevelComponent::addChildrenInOrder()
{
    // Children added later paint above and get clicks before earlier ones. The gauge therefore
    // sits under the background, and the faders and switches sit above both.
    addAndMakeVisible (batteryGauge);
    addAndMakeVisible (background);

    // Faders and switches column by column, left to right, top row first.
    struct Placed
    {
        juce::Component* component;
        int x, y;
    };
    std::vector<Placed> row;
    for (size_t i = 0; i < PanelLayout::sliders.size(); ++i)
    {
        const auto& spot = PanelLayout::sliders[i];
        row.push_back ({ sliders[static_cast<int> (i)], spot.x, spot.y });
        // The placeholder and shield take PWMMOD's spot right after it, so the stable sort keeps
        // the three stacked in that order.
        if (juce::String (spot.parameterId) == "PWMMOD")
        {
            row.push_back ({ &pwmPlaceholder, spot.x, spot.y });
            row.push_back ({ &pwmShield, spot.x, spot.y });
        }
    }
    // Only vertical switches are sorted with the faders; every other switch is added by ID below.
    for (size_t i = 0; i < PanelLayout::switches.size(); ++i)
        if (PanelLayout::switches[i].kind == PanelLayout::SwitchKind::vertical)
            row.push_back (
                { switches[static_cast<int> (i)], PanelLayout::switches[i].x, PanelLayout::switches[i].y });
    // Every control above PanelLayout::bottomRowY comes before every control at or below it,
    // whatever its x. Within a row the order runs left to right, and ties keep their insertion
    // order.
    std::stable_sort (row.begin(), row.end(),
                      [] (const Placed& a, const Placed& b)
                      {
                          const bool aTop = a.y < PanelLayout::bottomRowY,
                                     bTop = b.y < PanelLayout::bottomRowY;
                          return aTop != bTop ? aTop : a.x < b.x;
                      });
    for (const auto& placed : row)
        addAndMakeVisible (placed.component);

    addAndMakeVisible (getSwitch ("SYNCLFO"));
    addAndMakeVisible (spareToggle);
    addAndMakeVisible (getSwitch ("CONVAMNT"));
    addAndMakeVisible (dotLeft);
    addAndMakeVisible (lfoFadeToggle);
    addAndMakeVisible (volume);
    addAndMakeVisible (regenerateButton);
    for (auto& button : themeButtons)
        addAndMakeVisible (*button);
    addAndMakeVisible (getSwitch ("MONOPOLYSLIDER"));
    addAndMakeVisible (bypassButtonLeft);
    addAndMakeVisible (bypassButtonRight);
    addAndMakeVisible (resetButton);
    addAndMakeVisible (arpButton);
    addAndMakeVisible (midiCCButton);
    // Pop-ups, the browser and the notices are added hidden, above what they cover; togglePopup or
    // their own code shows them.
    addChildComponent (midiCCPanel);
    addAndMakeVisible (velocityButton);
    addAndMakeVisible (sidechainButton);
    addChildComponent (arpPanel);
    addChildComponent (lfoFadePanel);
    addAndMakeVisible (dotRight);
    addAndMakeVisible (chaosToggle);
    addChildComponent (chaosPanel);
    addAndMakeVisible (*presetBar);
    addChildComponent (presetBar->getBrowser());
    addChildComponent (audioOutputNotice);
    addChildComponent (bypassOverlay);
    addChildComponent (shopNotice);
}

void TopLevelComponent::applyInitialVisibility()
{
    // Faders that always show are skipped, and PWMMOD is left to applyPwmSwap.
    for (size_t i = 0; i < PanelLayout::sliders.size(); ++i)
    {
        const auto& spot = PanelLayout::sliders[i];
        if (spot.shown == PanelLayout::ShownWhen::always || juce::String (spot.parameterId) == "PWMMOD")
            continue;
        // A deciding parameter counts as off only at exactly 0; any other normalised value counts
        // as on.
        const bool off = normalisedValue (spot.decidingParameter) == 0.0f;
        // For example, a whenOff fader shows while its decider is 0 and hides otherwise.
        sliders[static_cast<int> (i)]->setVisible (off == (spot.shown == PanelLayout::ShownWhen::whenOff));
    }
    applyPwmSwap();
}

//==================================================================================================
void TopLevelComponent::paint (juce::Graphics&)
{
    // Theme, background labels and the LFO fade panel's callback are applied once, at the first
    // paint. While firstPaint is still true, refreshBG repaints the background unconditionally.
    if (firstPaint)
    {
        applyTheme (colourTheme);
        refreshBG();
        firstPaint = false;
        if (lfoFadePanel.callback)
            lfoFadePanel.callback();
    }

    // The scope's cover flag follows the overlay at every paint.
    scope->covered = bypassOverlay.isVisible();

    // While sizeNudgePending is set, the animation flags are left as they are.
    if (!sizeNudgePending)
    {
        const bool play = processor.startupAnimationRequested && scope->animationArmed;
        scope->animationShown = play;
        scope->animationRunning = play;
    }

    // The standalone window takes the keyboard back at each paint, so letters keep playing notes.
    if (computerKeyboard && isShowing() && !hasKeyboardFocus (true))
        grabKeyboardFocus();
}

void TopLevelComponent::resized()
{
    for (size_t i = 0; i < PanelLayout::sliders.size(); ++i)
    {
        const auto& spot = PanelLayout::sliders[i];
        sliders[static_cast<int> (i)]->setBounds (spot.x, spot.y, PanelLayout::sliderWidth,
                                                  PanelLayout::sliderHeight);
    }
    // The placeholder and the shield share the PWM column.
    const juce::Rectangle<int> pwmColumn (PanelLayout::pwmPlaceholder.x, PanelLayout::pwmPlaceholder.y,
                                          PanelLayout::sliderWidth, PanelLayout::sliderHeight);
    pwmPlaceholder.setBounds (pwmColumn);
    pwmShield.setBounds (pwmColumn);

    for (size_t i = 0; i < PanelLayout::switches.size(); ++i)
    {
        const auto& spot = PanelLayout::switches[i];
        switches[static_cast<int> (i)]->setBounds (spot.x, spot.y, spot.w, spot.h);
    }
    spareToggle.setBounds (PanelLayout::spareToggle);

    batteryGauge.setBounds (PanelLayout::batteryGauge);
    background.setBounds (getLocalBounds());
    volume.setBounds (PanelLayout::volumeKnob);
    for (size_t i = 0; i < themeButtons.size(); ++i)
        themeButtons[i]->setBounds (PanelLayout::themeButtons[i]);
    bypassButtonLeft.setBounds (PanelLayout::bypassButtonLeft);
    bypassButtonRight.setBounds (PanelLayout::bypassButtonRight);
    resetButton.setBounds (PanelLayout::resetButton);
    velocityButton.setBounds (PanelLayout::velocityButton);
    sidechainButton.setBounds (PanelLayout::sidechainButton);
    lfoFadeToggle.setBounds (PanelLayout::lfoFadeToggle);
    lfoFadePanel.setBounds (PanelLayout::lfoFadePanel);
    chaosToggle.setBounds (PanelLayout::chaosToggle);
    chaosPanel.setBounds (PanelLayout::chaosPanel);
    dotLeft.setBounds (PanelLayout::dotLeft);
    dotRight.setBounds (PanelLayout::dotRight);
    presetBar->setBounds (PanelLayout::presetBar);
    presetBar->getBrowser().setBounds (PanelLayout::presetOverlay);
    arpButton.setBounds (PanelLayout::arpButton);
    arpPanel.setBounds (PanelLayout::arpPanel);
    midiCCButton.setBounds (PanelLayout::midiCCButton);
    midiCCPanel.setBounds (PanelLayout::midiCCPanel);
    regenerateButton.setBounds (PanelLayout::regenerateButton);
    bypassOverlay.setBounds (getLocalBounds());
    audioOutputNotice.setBounds (PanelLayout::audioOutputNotice);
    shopNotice.setBounds (PanelLayout::shopNotice);

    // The scope's resizing flag is set again only after the first paint, and only while
    // sizeNudgePending is set.
    if (scope != nullptr && !firstPaint && sizeNudgePending)
        scope->resizing = true;
}

//==================================================================================================
VerticalCustomSlider* TopLevelComponent::getSlider (const juce::String& id) const
{
    // This is a linear search by name and returns nullptr if no fader has that ID; getSwitch below
    // does the same by component ID.
    for (auto* slider : sliders)
        if (slider->getName() == id)
            return slider;
    return nullptr;
}

juce::Button* TopLevelComponent::getSwitch (const juce::String& id) const
{
    for (auto* button : switches)
        if (button->getComponentID() == id)
            return button;
    return nullptr;
}

float TopLevelComponent::normalisedValue (const juce::String& id) const
{
    // The value is normalised to 0 to 1. An unknown ID gives 0, which callers read as off.
    if (auto* parameter = processor.apvts.getParameter (id))
        return parameter->getValue();
    return 0.0f;
}

juce::String TopLevelComponent::readoutLabelOf (const juce::String& id) const
{
    // The slider table is searched before the switch table. The first match wins, and an unknown
    // ID gives an empty label.
    for (const auto& spot : PanelLayout::sliders)
        if (id == spot.parameterId)
            return spot.readoutLabel;
    for (const auto& spot : PanelLayout::switches)
        if (id == spot.parameterId)
            return spot.readoutLabel;
    return {};
}

void TopLevelComponent::showSliderReadout (VerticalCustomSlider& slider)
{
    const juce::String id = slider.getName();
    // The readout gets both the fader's position along its track (0 to 1) and its raw value.
    scope->readout.show (ReadoutFormat::forSlider (
        id, readoutLabelOf (id), slider.valueToProportionOfLength (slider.getValue()), slider.getValue()));
}

void TopLevelComponent::showSwitchReadout (juce::Button& button)
{
    const juce::String id = button.getComponentID();
    // A normalised value of exactly 1 reads POLYPHONIC; anything else reads MONOPHONIC.
    if (id == "MONOPOLYSLIDER")
        scope->readout.show (normalisedValue (id) == 1.0f ? "POLYPHONIC" : "MONOPHONIC");
    else
        scope->readout.show (ReadoutFormat::forSwitch (id, readoutLabelOf (id), normalisedValue (id)));
}

void TopLevelComponent::swapFaders (const juce::String& decider, bool on)
{
    for (size_t i = 0; i < PanelLayout::sliders.size(); ++i)
    {
        const auto& spot = PanelLayout::sliders[i];
        // Each fader in the decider's group shows when the switch state matches its whenOn
        // setting. For example, turning the switch on shows the whenOn faders and hides the
        // others.
        if (decider == spot.decidingParameter && juce::String (spot.parameterId) != "PWMMOD")
            sliders[static_cast<int> (i)]->setVisible (on == (spot.shown == PanelLayout::ShownWhen::whenOn));
    }
}

void TopLevelComponent::applyPwmSwap()
{
    // At 0 the real PWMMOD fader shows; at any other value the placeholder and shield take its
    // place.
    const bool pwmWave = normalisedValue ("OSC1WAVETYPE") == 0.0f;
    // The placeholder is put back to 0 at every swap.
    pwmPlaceholder.setValue (0.0, juce::sendNotificationAsync);
    if (auto* pwm = getSlider ("PWMMOD"))
        pwm->setVisible (pwmWave);
    pwmPlaceholder.setVisible (!pwmWave);
    pwmShield.setVisible (!pwmWave);
}

void TopLevelComponent::refreshBG()
{
    const float l = normalisedValue ("SYNCLFO"), d = normalisedValue ("DELAYSYNC"),
                s = normalisedValue ("SNAP");
    // The label document changes only when all three switches sit at exactly 0 or 1; in-between
    // values keep the current labels.
    auto isSwitch = [] (float v) { return v == 0.0f || v == 1.0f; };
    const bool wasRange = background.getRangeFlag();
    const auto oldDocument = background.getLabelDocumentName();
    if (isSwitch (l) && isSwitch (d) && isSwitch (s))
        background.setLabelDocument (l == 1.0f, d == 1.0f, s == 1.0f);
    // Any nonzero DETUNERANGE sets the range flag.
    background.setRangeFlag (normalisedValue ("DETUNERANGE") != 0.0f);

    // The face is cached as an image: redraw it only when something on it changed.
    if (firstPaint || wasRange != background.getRangeFlag() ||
        oldDocument != background.getLabelDocumentName())
        background.repaint();
}

//==================================================================================================
void TopLevelComponent::applyTheme (int index)
{
    // An out-of-range index, such as -1 from indexOfButton, leaves everything unchanged.
    if (index < 0 || index >= ThemePalette::numThemes)
        return;
    // The index is written through the constructor's reference, so its owner sees the new theme.
    colourTheme = index;
    const auto& theme = ThemePalette::get (index);

    background.setThemeIndex (index);
    volume.setThemeIndex (index);
    lfoFadePanel.setTheme (index);
    chaosPanel.setTheme (index);
    arpPanel.setTheme (index);
    midiCCPanel.setThemeIndex (index);
    for (auto& button : themeButtons)
        button->setCurrent (ThemePalette::indexOfButton (button->getName()) == index);
    midiCCButton.cueColour = juce::Colour (SurfaceStyle::get (index).title);
    midiCCButton.repaint();
    regenerateButton.setLightIcon (true);
    dotLeft.colour = dotRight.colour = juce::Colour (theme.dotColour);
    dotLeft.repaint();
    dotRight.repaint();
    if (auto* monoPoly = dynamic_cast<MonoPolyButton*> (getSwitch ("MONOPOLYSLIDER")))
        monoPoly->setLightIcon (true);
    resetButton.setLightIcon (true);
    bypassButtonLeft.setLightIcon (true);
    bypassButtonRight.setLightIcon (true);
    scope->setTheme (index);

    volume.slider.setBounds (volume.getLocalBounds());
    batteryGauge.repaint();

    // Faders and switches draw through the shared look-and-feel, so each one is repainted after it
    // is retinted.
    sliderLookAndFeel.setThemeIndex (index);
    for (auto* slider : sliders)
        slider->repaint();
    pwmPlaceholder.repaint();
    for (auto* button : switches)
        button->repaint();
}

void TopLevelComponent::toggleBypass()
{
    // The processor's flag is the one truth: it outlives the window.
    processor.arpeggiator.clearHeldNotes();
    // The processor's atomic flag is read, flipped and stored, then the scope and overlay are made
    // to match it.
    const bool nowBypassed = !processor.bypassed.load();
    processor.bypassed = nowBypassed;
    scope->covered = nowBypassed;
    scope->repaint();
    bypassOverlay.setVisible (nowBypassed);
    // toFront(false) raises the overlay above its siblings without taking keyboard focus.
    bypassOverlay.toFront (false);
}

void TopLevelComponent::resetToInitPreset()
{
    processor.fadeRequested = true;
    // Each parameter is set to its default inside its own gesture, so the host records it as one
    // change.
    for (auto* parameter : processor.getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
    midiCCPanel.repaint();

    // The preset bar is told first, then the processor loads the init file's state over the
    // defaults.
    const juce::File initPreset (Global::initPathBase);
    if (presetFileSelected)
        presetFileSelected (initPreset);
    processor.loadState (initPreset);
}

void TopLevelComponent::closePopups()
{
    // A plug-in's window hands the keyboard back to the host once no pop-up needs Escape.
    if (!computerKeyboard && getWantsKeyboardFocus())
    {
        setWantsKeyboardFocus (false);
        if (hasKeyboardFocus (true))
            giveAwayKeyboardFocus();
    }
    // All four pop-ups close and both panel buttons show inactive.
    lfoFadePanel.setVisible (false);
    chaosPanel.setVisible (false);
    midiCCPanel.setVisible (false);
    arpPanel.setVisible (false);
    midiCCButton.active = false;
    arpButton.active = false;
    midiCCButton.repaint();
    arpButton.repaint();
}

void TopLevelComponent::onRegenerated()
{
    // The CHORUS fader follows the regenerated chorus through its parameter.
    processor.fadeRequested = true;
}

void TopLevelComponent::setLfoFade (float position)
{
    // The position is clamped to 0 to 1, and the panel's fader is set without notification so
    // writeValue is not triggered again.
    lfoFadeTime = juce::jlimit (0.0f, 1.0f, position);
    lfoFadePanel.slider.setValue (lfoFadeTime, juce::dontSendNotification);
}

void TopLevelComponent::setChaos (float position)
{
    // The position is clamped, then snapped. For example, 1.4 becomes 1.0 before the range snaps
    // it.
    processor.chaosAmount = chaosPanel.range.snapToLegalValue (juce::jlimit (0.0f, 1.0f, position));
    chaosPanel.slider.setValue (processor.chaosAmount, juce::dontSendNotification);
}

//==================================================================================================
bool TopLevelComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Letters held with Ctrl, Cmd or Alt are commands (Ctrl+Y redoes), not notes.
    const auto mods = key.getModifiers();
    // This always returns false, so the press still reaches keyPressed for Escape and the edit
    // hooks.
    if (!computerKeyboard || mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    // The letter is lower-cased, so Shift or Caps Lock play the same note.
    const auto letter =
        juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    for (size_t i = 0; i < keyboardLetters.size(); ++i)
    {
        // keyHeld ignores auto-repeat, so a held key sends one note-on. For example, 'w' is index
        // 1 and plays note 49.
        if (letter == static_cast<juce::juce_wchar> (keyboardLetters[i]) && !keyHeld[i])
        {
            keyHeld[i] = true;
            sendKeyboardNote (lowestKeyboardNote + static_cast<int> (i), true);
        }
    }
    return false;
}

bool TopLevelComponent::keyPressed (const juce::KeyPress& key)
{
    if (editHooks != nullptr && editHooks->handleKey (key))
        return true;
    // Escape is consumed only while a pop-up is open.
    if (key == juce::KeyPress::escapeKey && openPopup() != nullptr)
    {
        closePopups();
        return true;
    }
    return false;
}

void TopLevelComponent::focusLost (FocusChangeType)
{
    releaseKeyboardNotes();
}

void TopLevelComponent::focusOfChildComponentChanged (FocusChangeType)
{
    // Once focus leaves the window and all its children, every held note is released.
    if (!hasKeyboardFocus (true))
        releaseKeyboardNotes();
}

void TopLevelComponent::releaseKeyboardNotes()
{
    for (size_t i = 0; i < keyHeld.size(); ++i)
    {
        if (keyHeld[i])
        {
            keyHeld[i] = false;
            sendKeyboardNote (lowestKeyboardNote + static_cast<int> (i), false);
        }
    }
}

bool TopLevelComponent::keyStateChanged (bool, juce::Component*)
{
    if (!computerKeyboard)
        return false;
    for (size_t i = 0; i < keyboardLetters.size(); ++i)
    {
        const int lower = keyboardLetters[i];
        const int upper = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (lower));
        // A held letter is released only when neither its lower-case nor its upper-case key code
        // is down.
        if (keyHeld[i] && !juce::KeyPress::isKeyCurrentlyDown (lower) &&
            !juce::KeyPress::isKeyCurrentlyDown (upper))
        {
            keyHeld[i] = false;
            sendKeyboardNote (lowestKeyboardNote + static_cast<int> (i), false);
        }
    }
    return false;
}

void TopLevelComponent::sendKeyboardNote (int note, bool on)
{
    // Both note-on and note-off use channel 1 and velocity 127.
    auto message = on ? juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (127))
                      : juce::MidiMessage::noteOff (1, note, static_cast<juce::uint8> (127));
    // The millisecond counter is converted to a timestamp in seconds.
    message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    if (deliverKeyboardMidi)
        deliverKeyboardMidi (message);
}

//==================================================================================================
// Arpeggiator strip, MIDI CC panel and the regenerate button.
void TopLevelComponent::installArpAndMidiHandlers()
{
    arpButton.onClick = [this] { toggleArpPanel(); };
    arpButton.onMouseEnter = [this] { scope->readout.show ("ARPEGGIATOR"); };
    midiCCButton.callback = [this] { toggleMidiCCPanel(); };
    midiCCButton.watchLearning (processor.synth.midiLearn);
    regenerateButton.followUp = [this] { onRegenerated(); };

    arpPanel.onOnOffReadout = [this] {
        scope->readout.show (juce::String ("ARP: ") + (arpPanel.OnOffButton.getToggleState() ? "ON" : "OFF"));
    };
    arpPanel.onSyncReadout = [this]
    {
        scope->readout.show (juce::String ("ARP SYNC: ") +
                             (arpPanel.SyncButton.getToggleState() ? "ON" : "OFF"));
    };
    arpPanel.onPatternReadout = [this]
    {
        const double v = arpPanel.patternSlider.getValue();
        // Pattern values 0, 1 and 2 have names; any other value shows an empty word.
        scope->readout.show (juce::String ("MOTION: ") + (v == 0.0   ? "UP"
                                                          : v == 1.0 ? "DOWN"
                                                          : v == 2.0 ? "UP/DOWN"
                                                                     : ""));
    };
    arpPanel.onRangeReadout = [this]
    {
        const double v = arpPanel.rangeSlider.getValue();
        scope->readout.show (juce::String ("OCTAVES: ") + (v == 0.0   ? "1"
                                                           : v == 1.0 ? "2"
                                                           : v == 2.0 ? "3"
                                                                      : ""));
    };
    arpPanel.onSpeedReadout = [this]
    {
        auto& slider = arpPanel.speedSlider;
        scope->readout.show (
            "SPEED: " + ReadoutFormat::percentLike (slider.valueToProportionOfLength (slider.getValue())));
    };
    arpPanel.onSpeedSyncReadout = [this]
    {
        static const char* const divisions[] = { "1/4d", "1/4",   "1/4t", "1/8d", "1/8",
                                                 "1/8t", "1/16d", "1/16", "1/32", "1/64" };
        const int v = static_cast<int> (arpPanel.speedSyncSlider.getValue());
        // The value is truncated to an index; 0 to 9 pick a division, for example 4 gives 1/8, and
        // anything else shows an empty word.
        scope->readout.show (juce::String ("SPEED: ") + (v >= 0 && v <= 9 ? divisions[v] : ""));
    };
}

void TopLevelComponent::toggleMidiCCPanel()
{
    togglePopup (midiCCPanel);
}

void TopLevelComponent::toggleArpPanel()
{
    togglePopup (arpPanel);
}

void TopLevelComponent::togglePopup (juce::Component& popup)
{
    // Whether to open is decided before closePopups hides everything. Clicking the open panel's
    // button closes it, and clicking another panel's button switches to that panel.
    const bool open = !popup.isVisible();
    closePopups();
    if (!open)
        return;

    popup.setVisible (true);
    // Each button's active state follows its own panel. Opening LFO fade or chaos leaves both
    // buttons inactive.
    arpButton.active = arpPanel.isVisible();
    midiCCButton.active = midiCCPanel.isVisible();
    arpButton.repaint();
    midiCCButton.repaint();
    // Escape reaches the panel only while the window has the keyboard (a plug-in's window takes it
    // while it shows a pop-up).
    if (isShowing() && !hasKeyboardFocus (true))
    {
        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
    }
}

juce::Component* TopLevelComponent::openPopup()
{
    // The first visible panel is returned, checked in the order arpeggiator, MIDI CC, LFO fade,
    // chaos; nullptr means none is open.
    for (auto* popup :
         std::initializer_list<juce::Component*>{ &arpPanel, &midiCCPanel, &lfoFadePanel, &chaosPanel })
        if (popup->isVisible())
            return popup;
    return nullptr;
}

void TopLevelComponent::updateArp (float isOn, float speedSync, float sync, float speed, float pattern,
                                   float range)
{
    // A preset's arpeggiator values go straight to the panel's controls.
    arpPanel.setFromPreset (isOn, speedSync, sync, speed, pattern, range);
}

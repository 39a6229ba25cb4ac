/*
 * Builds the arpeggiator strip around an Arpeggiator engine and keeps the two in step. At
 * construction it reads the engine's control values into two toggle buttons and four sliders, then
 * installs callbacks that write each change back through the engine's setters. A button click
 * reaches buttonClicked first, which updates the view, and then the button's onClick, which writes
 * the engine. updateOnOffView and updateSyncView redraw from the buttons' toggle states. The
 * on/off state is also copied into each slider's active flag, which paint reads back for the label
 * and SYNC colours; setFromPreset and setTheme reuse these same paths.
 */
#include "synth/arpeggiator/ArpeggiatorComponent.h"

#include "common/ui/EmbeddedAssets.h"

#include <cmath>

namespace
{
// The strip's rows, in design pixels: the title row (on/off, name, sync), the control names and the
// controls under them.
constexpr int margin = 16;
constexpr int titleRowY = 10, titleRowHeight = 40;
constexpr int dividerY = 58;
constexpr int labelRowY = 64, labelRowHeight = 36;
constexpr int controlRowY = 106, controlRowHeight = 18;
constexpr int syncIconSize = 36;
} // namespace

ArpeggiatorComponent::ArpeggiatorComponent (Arpeggiator& engine)
    : arp (engine)
{
    // 1. The two switches: icons in the inactive colour, transparent backgrounds.
    onOffIcon = EmbeddedAssets::getDrawable ("icon_arp_onoff.svg");
    syncIcon = EmbeddedAssets::getDrawable ("icon_arp_sync.svg");
    // Each button's component ID is set to its name ("OnOffButton" or "SyncButton"), which
    // buttonClicked compares to tell them apart; clicking flips the toggle state before any
    // callback sees it.
    for (auto* button : { &OnOffButton, &SyncButton })
    {
        button->setComponentID (button->getName());
        button->setClickingTogglesState (true);
        button->addListener (this);
        button->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (button);
    }
    // Both icons start in the inactive colour; updateOnOffView below recolours the on/off icon
    // once the engine's state is known.
    auto onOffImage = iconIn (onOffIcon.get(), lookAndFeel.inactiveColour);
    OnOffButton.setImages (onOffImage.get());
    setSyncIconColour (false);

    // 2. The sliders: the speed pair is shown by the sync view.
    for (auto* slider : { &patternSlider, &rangeSlider, &speedSlider, &speedSyncSlider })
        slider->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (patternSlider);
    addAndMakeVisible (rangeSlider);
    // Only one of the two speed sliders is visible at a time; both start hidden until
    // updateSyncView picks one from SyncButton.
    addChildComponent (speedSlider);
    addChildComponent (speedSyncSlider);

    // 3. Labels.
    const std::pair<juce::Label*, const char*> labels[] = { { &motionLabel, "MOTION" },
                                                            { &octavesLabel, "OCTAVES" },
                                                            { &speedLabel, "SPEED" } };
    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (EmbeddedAssets::getFont (SurfaceStyle::textHeight));
        label->setBorderSize ({});
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, lookAndFeel.activeColour);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    // 4. Switches from the engine, then their callbacks.
    const auto& controls = arp.getControls();
    // The engine stores the switches as floats, and any non-zero value counts as on;
    // dontSendNotification keeps these initial states from running the click callbacks.
    OnOffButton.setToggleState (controls.isOn.load() != 0.0f, juce::dontSendNotification);
    SyncButton.setToggleState (controls.sync.load() != 0.0f, juce::dontSendNotification);
    OnOffButton.onClick = [this]
    {
        // The readout fires here only for a click under the mouse, so a direct call of onClick,
        // such as updateSyncView's, writes the engine without showing a readout.
        if (OnOffButton.isMouseOver())
            if (onOnOffReadout)
                onOnOffReadout();
        arp.setOn (OnOffButton.getToggleState() ? 1.0f : 0.0f);
    };
    SyncButton.onClick = [this]
    {
        if (SyncButton.isMouseOver())
            if (onSyncReadout)
                onSyncReadout();
        arp.setSync (SyncButton.getToggleState() ? 1.0f : 0.0f);
    };
    // Runs after onClick is installed, because updateSyncView calls SyncButton.onClick and so
    // writes the engine's sync value from the button's state.
    updateOnOffView();
    updateSyncView();

    // 5. Sliders from the engine, then their callbacks.
    speedSlider.setValue (controls.speed.load(), juce::sendNotificationAsync);
    speedSlider.onValueChange = [this]
    {
        // The free speed is written as the slider's proportion 0..1, clamped to that range.
        arp.setSpeed (juce::jlimit (0.0f, 1.0f, scaledProportionOf (speedSlider, 1.0)));
        if (speedSlider.isMouseOverOrDragging() && onSpeedReadout)
            onSpeedReadout();
    };
    speedSyncSlider.setValue (controls.speedSync.load(), juce::sendNotificationAsync);
    speedSyncSlider.onValueChange = [this]
    {
        // speedSyncSlider has ten steps over 0..9, so its proportion times 9 gives back the step
        // index: step 4 is 4/9 of the length, and 4/9 * 9 = 4.
        arp.setSpeedSync (scaledProportionOf (speedSyncSlider, 9.0));
        if (speedSyncSlider.isMouseOverOrDragging() && onSpeedSyncReadout)
            onSpeedSyncReadout();
    };
    patternSlider.setValue (controls.pattern.load(), juce::sendNotificationAsync);
    patternSlider.onValueChange = [this]
    {
        // Three steps over 0..2: the middle step is proportion 0.5, written as 1.0; the range
        // slider below works the same way.
        arp.setPattern (scaledProportionOf (patternSlider, 2.0));
        if (patternSlider.isMouseOverOrDragging() && onPatternReadout)
            onPatternReadout();
    };
    rangeSlider.setValue (controls.range.load(), juce::sendNotificationAsync);
    rangeSlider.onValueChange = [this]
    {
        arp.setRange (scaledProportionOf (rangeSlider, 2.0));
        if (rangeSlider.isMouseOverOrDragging() && onRangeReadout)
            onRangeReadout();
    };
}

ArpeggiatorComponent::~ArpeggiatorComponent()
{
    for (auto* slider : { &patternSlider, &rangeSlider, &speedSlider, &speedSyncSlider })
        slider->setLookAndFeel (nullptr);
}

// The proportion runs 0..1 along the slider's range, which starts at 0 for these sliders, so
// multiplying by the step count less one maps a stepped slider back to its step index.
float ArpeggiatorComponent::scaledProportionOf (juce::Slider& slider, double scale)
{
    // In double, so that a whole step comes out whole after the float rounding.
    return static_cast<float> (slider.valueToProportionOfLength (slider.getValue()) * scale);
}

std::unique_ptr<juce::Drawable> ArpeggiatorComponent::iconIn (const juce::Drawable* icon,
                                                              juce::Colour colour) const
{
    // A missing icon gives an empty pointer, so the button is given no image.
    if (icon == nullptr)
        return {};
    auto copy = icon->createCopy();
    // Only the exact black of the artwork is swapped, and only on a copy, so the stored icon stays
    // black and can be recoloured again later.
    copy->replaceColour (juce::Colours::black, colour);
    return copy;
}

void ArpeggiatorComponent::setSyncIconColour (bool lit)
{
    // The lit state is remembered so setTheme can redraw the icon in the new theme's colours and
    // paint can skip recolouring while the state is unchanged.
    syncIconLit = lit;
    auto image = iconIn (syncIcon.get(), lit ? lookAndFeel.activeColour : lookAndFeel.inactiveColour);
    SyncButton.setImages (image.get());
}

void ArpeggiatorComponent::updateOnOffView()
{
    const bool on = OnOffButton.getToggleState();
    auto image = iconIn (onOffIcon.get(), on ? lookAndFeel.activeColour : lookAndFeel.inactiveColour);
    OnOffButton.setImages (image.get());
    // The on state is kept in each slider's active flag; the sliders draw their value in the
    // active colour only while it is set, and paint reads patternSlider's flag back.
    for (auto* slider : { &patternSlider, &rangeSlider, &speedSlider, &speedSyncSlider })
    {
        slider->active = on;
        slider->repaint();
    }
    repaint();
}

void ArpeggiatorComponent::updateSyncView()
{
    const bool synced = SyncButton.getToggleState();
    speedSyncSlider.setVisible (synced);
    speedSlider.setVisible (!synced);
    // Calling onClick directly writes the engine's sync value from the toggle state; its readout
    // stays silent unless the mouse is over the button.
    if (SyncButton.onClick)
        SyncButton.onClick();
    repaint();
}

void ArpeggiatorComponent::buttonClicked (juce::Button* button)
{
    // Runs before the button's own click callback (which writes the engine).
    if (button->getComponentID() == "SyncButton")
    {
        // The same visibility swap as updateSyncView, done here without calling onClick, because
        // the button's own onClick runs next and writes the engine.
        const bool synced = SyncButton.getToggleState();
        speedSyncSlider.setVisible (synced);
        speedSlider.setVisible (!synced);
        repaint();
        if (onSyncReadout)
            onSyncReadout();
    }
    else if (button->getComponentID() == "OnOffButton")
    {
        updateOnOffView();
        if (onOnOffReadout)
            onOnOffReadout();
    }
}

void ArpeggiatorComponent::setFromPreset (float isOn, float speedSync, float sync, float speed, float pattern,
                                          float range)
{
    updateSyncView();
    // Silent toggles: the click callbacks don't run, so the engine's on value is written
    // explicitly below, and its sync value is written by updateSyncView at the end.
    OnOffButton.setToggleState (isOn != 0.0f, juce::dontSendNotification);
    SyncButton.setToggleState (sync != 0.0f, juce::dontSendNotification);

    // Switching on or off re-arms a burst of note-offs, so the engine only hears a real change
    // (a preset loaded just before a key goes down must not cut that key).
    const float on = isOn != 0.0f ? 1.0f : 0.0f;
    if (arp.getControls().isOn.load() != on)
        arp.setOn (on);
    // Keys held from before the preset are dropped from the engine.
    arp.clearHeldNotes();

    // A non-finite preset value (NaN or infinity) keeps the slider's current value, so setValue
    // then changes nothing and the engine keeps that control.
    auto valueOr = [] (float value, double fallback)
    { return std::isfinite (value) ? static_cast<double> (value) : fallback; };
    speedSlider.setValue (valueOr (speed, speedSlider.getValue()), juce::sendNotificationAsync);
    speedSyncSlider.setValue (valueOr (speedSync, speedSyncSlider.getValue()), juce::sendNotificationAsync);
    patternSlider.setValue (valueOr (pattern, patternSlider.getValue()), juce::sendNotificationAsync);
    rangeSlider.setValue (valueOr (range, rangeSlider.getValue()), juce::sendNotificationAsync);

    // Redraws from the new toggle states; updateSyncView also writes the new sync value to the
    // engine through onClick.
    updateOnOffView();
    updateSyncView();
}

void ArpeggiatorComponent::setTheme (int index)
{
    lookAndFeel.setThemeIndex (index);
    // Both icons are rebuilt in the new theme's colours: the sync icon keeps its lit state, and
    // the on/off icon follows the button.
    setSyncIconColour (syncIconLit);
    updateOnOffView();
}

void ArpeggiatorComponent::resized()
{
    const int w = getWidth();
    OnOffButton.setBounds (margin, titleRowY + 4, 32, 32);
    SyncButton.setBounds (w - margin - syncIconSize, titleRowY + 2, syncIconSize, syncIconSize);

    // Three columns: motion and octaves as narrow as their names, speed takes the rest.
    const int inner = w - 2 * margin, gap = 16;
    // Example with a width of 400: inner is 368, narrow is (368 - 32) * 3 / 10 = 100, the columns
    // start at 16, 132 and 248, and the speed column is 400 - 16 - 248 = 136 wide.
    const int narrow = (inner - 2 * gap) * 3 / 10;
    const int columnX[] = { margin, margin + narrow + gap, margin + 2 * (narrow + gap) };
    const int columnW[] = { narrow, narrow, w - margin - columnX[2] };
    juce::Label* labels[] = { &motionLabel, &octavesLabel, &speedLabel };
    for (int c = 0; c < 3; ++c)
        labels[c]->setBounds (columnX[c], labelRowY, columnW[c], labelRowHeight);

    // Centres a control of the given width in column c on the control row; with the numbers above,
    // the speed sliders get width 116 at x = 258.
    auto controlIn = [&] (int c, int width)
    {
        return juce::Rectangle<int> (columnX[c] + (columnW[c] - width) / 2, controlRowY, width,
                                     controlRowHeight);
    };
    patternSlider.setBounds (controlIn (0, 100));
    rangeSlider.setBounds (controlIn (1, 100));
    speedSyncSlider.setBounds (controlIn (2, columnW[2] - 20));
    // The two speed sliders share one place, since only one is visible at a time.
    speedSlider.setBounds (speedSyncSlider.getBounds());
}

void ArpeggiatorComponent::paint (juce::Graphics& g)
{
    // A hovered or dragged slider's readout follows every repaint of the strip.
    const std::pair<Arpeggiator_Slider*, std::function<void()>*> readouts[] = {
        { &patternSlider, &onPatternReadout },
        { &rangeSlider, &onRangeReadout },
        { &speedSlider, &onSpeedReadout },
        { &speedSyncSlider, &onSpeedSyncReadout },
    };
    // Only a visible slider under the mouse calls its readout, so the hidden speed slider never
    // reports.
    for (const auto& [slider, readout] : readouts)
        if (slider->isVisible() && slider->isMouseOver() && *readout)
            (*readout)();

    // patternSlider's active flag stands for the on/off state of all four sliders, since
    // updateOnOffView sets them together.
    const bool on = patternSlider.active;
    const auto labelColour = on ? lookAndFeel.textColour : lookAndFeel.inactiveColour;
    for (auto* label : { &motionLabel, &octavesLabel, &speedLabel })
        label->setColour (juce::Label::textColourId, labelColour);
    // The sync icon is lit only when both switches are on, and it is rebuilt only when that
    // changes, because each rebuild copies and recolours the drawable.
    const bool lit = on && SyncButton.getToggleState();
    if (lit != syncIconLit)
        setSyncIconColour (lit);

    const auto& colours = SurfaceStyle::get (lookAndFeel.themeIndex);
    SurfaceStyle::paintBox (g, getLocalBounds().toFloat(), colours);

    // Title row: the strip's name after the on/off icon, SYNC before the sync icon.
    g.setFont (EmbeddedAssets::getFont (SurfaceStyle::titleHeight));
    g.setColour (lookAndFeel.titleColour);
    const int titleX = OnOffButton.getRight() + 12;
    g.drawText ("ARPEGGIATOR",
                juce::Rectangle<int> (titleX, titleRowY, SyncButton.getX() - titleX, titleRowHeight),
                juce::Justification::centredLeft, false);
    g.setColour (lit ? lookAndFeel.textColour : lookAndFeel.inactiveColour);
    // SYNC shares the title's row rectangle but is right-aligned to end 10 pixels before the sync
    // icon.
    g.drawText ("SYNC",
                juce::Rectangle<int> (titleX, titleRowY, SyncButton.getX() - 10 - titleX, titleRowHeight),
                juce::Justification::centredRight, false);

    // A half-transparent divider, 1.5 pixels tall, runs under the title row between the margins.
    g.setColour (lookAndFeel.edgeColour.withAlpha (0.5f));
    g.fillRect (juce::Rectangle<float> (static_cast<float> (margin), static_cast<float> (dividerY),
                                        static_cast<float> (getWidth() - 2 * margin), 1.5f));
}

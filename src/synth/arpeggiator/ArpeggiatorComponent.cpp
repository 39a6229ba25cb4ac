#include "synth/arpeggiator/ArpeggiatorComponent.h"

#include "common/ui/EmbeddedAssets.h"

#include <cmath>

namespace
{
constexpr juce::uint32 outlineColour = 0xffd2d2d2;
constexpr float cornerRadius = 12.0f;
constexpr float labelHeight = 20.0f;
} // namespace

ArpeggiatorComponent::ArpeggiatorComponent (Arpeggiator& engine)
    : arp (engine)
{
    // 1. The two switches: icons in the inactive colour, transparent backgrounds.
    onOffIcon = EmbeddedAssets::getDrawable ("icon_arp_onoff.svg");
    syncIcon = EmbeddedAssets::getDrawable ("icon_arp_sync.svg");
    for (auto* button : { &OnOffButton, &SyncButton })
    {
        button->setComponentID (button->getName());
        button->setClickingTogglesState (true);
        button->addListener (this);
        button->setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (button);
    }
    auto onOffImage = iconIn (onOffIcon.get(), lookAndFeel.inactiveColour);
    OnOffButton.setImages (onOffImage.get());
    setSyncIconColour (false);

    // 2. The sliders: the speed pair is shown by the sync view.
    for (auto* slider : { &patternSlider, &rangeSlider, &speedSlider, &speedSyncSlider })
        slider->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (patternSlider);
    addAndMakeVisible (rangeSlider);
    addChildComponent (speedSlider);
    addChildComponent (speedSyncSlider);

    // 3. Labels.
    const std::pair<juce::Label*, const char*> labels[] = { { &motionLabel, "motion" },
                                                            { &octavesLabel, "octaves" },
                                                            { &speedLabel, "speed" } };
    for (const auto& [label, text] : labels)
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (EmbeddedAssets::getFont (labelHeight));
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::textColourId, lookAndFeel.activeColour);
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }

    // 4. Switches from the engine, then their callbacks.
    const auto& controls = arp.getControls();
    OnOffButton.setToggleState (controls.isOn.load() != 0.0f, juce::dontSendNotification);
    SyncButton.setToggleState (controls.sync.load() != 0.0f, juce::dontSendNotification);
    OnOffButton.onClick = [this]
    {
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
    updateOnOffView();
    updateSyncView();

    // 5. Sliders from the engine, then their callbacks.
    speedSlider.setValue (controls.speed.load(), juce::sendNotificationAsync);
    speedSlider.onValueChange = [this]
    {
        arp.setSpeed (juce::jlimit (0.0f, 1.0f, scaledProportionOf (speedSlider, 1.0)));
        if (speedSlider.isMouseOverOrDragging() && onSpeedReadout)
            onSpeedReadout();
    };
    speedSyncSlider.setValue (controls.speedSync.load(), juce::sendNotificationAsync);
    speedSyncSlider.onValueChange = [this]
    {
        arp.setSpeedSync (scaledProportionOf (speedSyncSlider, 9.0));
        if (speedSyncSlider.isMouseOverOrDragging() && onSpeedSyncReadout)
            onSpeedSyncReadout();
    };
    patternSlider.setValue (controls.pattern.load(), juce::sendNotificationAsync);
    patternSlider.onValueChange = [this]
    {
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

float ArpeggiatorComponent::scaledProportionOf (juce::Slider& slider, double scale)
{
    // In double, so that a whole step comes out whole after the float rounding.
    return static_cast<float> (slider.valueToProportionOfLength (slider.getValue()) * scale);
}

std::unique_ptr<juce::Drawable> ArpeggiatorComponent::iconIn (const juce::Drawable* icon,
                                                              juce::Colour colour) const
{
    if (icon == nullptr)
        return {};
    auto copy = icon->createCopy();
    copy->replaceColour (juce::Colours::black, colour);
    return copy;
}

void ArpeggiatorComponent::setSyncIconColour (bool lit)
{
    syncIconLit = lit;
    auto image = iconIn (syncIcon.get(), lit ? lookAndFeel.activeColour : lookAndFeel.inactiveColour);
    SyncButton.setImages (image.get());
}

void ArpeggiatorComponent::updateOnOffView()
{
    const bool on = OnOffButton.getToggleState();
    auto image = iconIn (onOffIcon.get(), on ? lookAndFeel.activeColour : lookAndFeel.inactiveColour);
    OnOffButton.setImages (image.get());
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
    if (SyncButton.onClick)
        SyncButton.onClick();
    repaint();
}

void ArpeggiatorComponent::buttonClicked (juce::Button* button)
{
    // Runs before the button's own click callback (which writes the engine).
    if (button->getComponentID() == "SyncButton")
    {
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
    OnOffButton.setToggleState (isOn != 0.0f, juce::dontSendNotification);
    SyncButton.setToggleState (sync != 0.0f, juce::dontSendNotification);

    // Switching on or off re-arms a burst of note-offs, so the engine only hears a real change
    // (a preset loaded just before a key goes down must not cut that key).
    const float on = isOn != 0.0f ? 1.0f : 0.0f;
    if (arp.getControls().isOn.load() != on)
        arp.setOn (on);
    arp.clearHeldNotes();

    auto valueOr = [] (float value, double fallback)
    { return std::isfinite (value) ? static_cast<double> (value) : fallback; };
    speedSlider.setValue (valueOr (speed, speedSlider.getValue()), juce::sendNotificationAsync);
    speedSyncSlider.setValue (valueOr (speedSync, speedSyncSlider.getValue()), juce::sendNotificationAsync);
    patternSlider.setValue (valueOr (pattern, patternSlider.getValue()), juce::sendNotificationAsync);
    rangeSlider.setValue (valueOr (range, rangeSlider.getValue()), juce::sendNotificationAsync);

    updateOnOffView();
    updateSyncView();
}

void ArpeggiatorComponent::setTheme (int index, juce::Colour panelColour)
{
    lookAndFeel.themeIndex = index;
    lookAndFeel.panelColour = panelColour;
    repaint();
}

void ArpeggiatorComponent::resized()
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    auto i = [] (float v) { return static_cast<int> (v); };

    OnOffButton.setBounds (12, 13, 20, 20);
    SyncButton.setBounds (334, 10, i (w * 0.0625f), i (h / 1.6f));

    const int sliderY = i (h / 1.8f), sliderH = i (h / 4.7f);
    patternSlider.setBounds (i (w / 7.5f), sliderY, i (w / 7.26f), sliderH);
    rangeSlider.setBounds (
        i (static_cast<float> (patternSlider.getRight()) + 1.8f * static_cast<float> (OnOffButton.getX())),
        sliderY, i (w / 7.26f), sliderH);
    speedSyncSlider.setBounds (i (w / 1.78f), sliderY, i (w / 3.63f), sliderH);
    speedSlider.setBounds (speedSyncSlider.getBounds());

    const int labelY = i (h / 10.0f);
    auto labelOver = [&] (juce::Label& label, const juce::Slider& slider, float xFactor, float widthFactor)
    {
        label.setBounds (i (static_cast<float> (slider.getX()) * xFactor), labelY,
                         i (static_cast<float> (slider.getWidth()) * widthFactor), slider.getHeight() * 2);
    };
    labelOver (motionLabel, patternSlider, 0.75f, 1.5f);
    labelOver (octavesLabel, rangeSlider, 0.9f, 1.5f);
    labelOver (speedLabel, speedSlider, 1.0f, 1.0f);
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
    for (const auto& [slider, readout] : readouts)
        if (slider->isVisible() && slider->isMouseOver() && *readout)
            (*readout)();

    const bool on = patternSlider.active;
    const auto labelColour = on ? lookAndFeel.activeColour : lookAndFeel.inactiveColour;
    for (auto* label : { &motionLabel, &octavesLabel, &speedLabel })
        label->setColour (juce::Label::textColourId, labelColour);
    const bool lit = on && SyncButton.getToggleState();
    if (lit != syncIconLit)
        setSyncIconColour (lit);

    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    g.setColour (lookAndFeel.panelColour);
    g.fillRoundedRectangle (3.0f, 3.0f, w - 6.0f, h - 6.0f, cornerRadius);

    const float t = lookAndFeel.lineThickness;
    g.setColour (juce::Colour (outlineColour));
    g.drawRoundedRectangle (t, t, w - 2.0f * t, h - 2.0f * t, cornerRadius, t);
    g.drawLine (w / 9.375f, t, w / 9.375f, h - t, t);
    g.drawLine (w / 2.0f, t, w / 2.0f, h - t, t);
}

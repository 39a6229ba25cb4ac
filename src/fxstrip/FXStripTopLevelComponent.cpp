/*
 * The effect strip's editor content. It builds one control per entry of the layout table, in table
 * order, and binds each to its parameter through an attachment. controls[i] therefore always
 * belongs to L::controls[i]; showDelayLength and resized index by that pairing. A timer checks the
 * processor's bypass flag to keep the cover in step. The same timer asks which component is under
 * the mouse, to show, move or hide the value bubble. paint draws the panel image, the label art
 * for the current sync state and the names, leaving out the area under the bubble.
 */
#include "fxstrip/FXStripTopLevelComponent.h"

#include "common/Global.h"
#include "common/ui/EmbeddedAssets.h"
#include "common/ui/HorizontalCustomSwitch.h"
#include "common/ui/VerticalCustomSlider.h"
#include "common/ui/VerticalCustomSwitch.h"
#include "fxstrip/TooltipText.h"
#include "fxstrip/Vireo_FXStrip_PluginProcessor.h"

namespace fxstrip
{
namespace
{
namespace L = FXStripLayout;

// The strip's own version, shown on the bypass cover.
const juce::String stripVersion{ "1.0" };

// componentUnderMouse holds this function, and the timer calls it at every tick.
juce::Component* pointerTarget()
{
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}
} // namespace

TopLevelComponent::TopLevelComponent (VireoFXStripAudioProcessor& p)
    : componentUnderMouse (pointerTarget)
    , bypassButtonLeft (nullptr)
    , bypassButtonRight (nullptr)
    , bypassOverlay (stripVersion, "fx_bypass_overlay.png")
    , processor (p)
    , background (EmbeddedAssets::getImage ("fx_panel.png"))
    , labelsSyncOff (EmbeddedAssets::getDrawable ("fx_labels_sync0.svg"))
    , labelsSyncOn (EmbeddedAssets::getDrawable ("fx_labels_sync1.svg"))
    , names (EmbeddedAssets::getDrawable ("fx_names.svg"))
{
    setOpaque (true);
    buildControls();

    // Both bypass areas share one handler.
    for (auto* b : { &bypassButtonLeft, &bypassButtonRight })
    {
        b->onClick = [this] { bypassClicked(); };
        addAndMakeVisible (*b);
    }

    tooltip.heightFactor = 0.75f; // 18 design pixels: legible at the smallest window
    tooltip.setBounds (L::initialTooltip);
    addChildComponent (tooltip);

    // The cover's visibility is the window's own; a window opened on a bypassed strip shows it, so the
    // next click on a bypass area still means "bypass off".
    bypassOverlay.callback = [this] { processor.switchBypass(); };
    addChildComponent (bypassOverlay);
    bypassOverlay.setVisible (processor.bypassed.load());

    setSize (L::designWidth, L::designHeight);
    startTimer (tooltipIntervalMs);
}

TopLevelComponent::~TopLevelComponent()
{
    // The timer is stopped first so no callback runs while members are being destroyed.
    stopTimer();
    // Attachments first, while the controls they bind still exist.
    sliderAttachments.clear();
    buttonAttachments.clear();
}

void TopLevelComponent::buildControls()
{
    auto& state = processor.apvts;
    for (const auto& spot : L::controls)
    {
        const juce::String id (spot.parameterId);
        switch (spot.kind)
        {
            case L::Kind::slider:
            {
                // This is the effect strip constructor, with no look-and-feel, so the fader uses
                // its own cap image.
                auto slider = std::make_unique<VerticalCustomSlider> (id);
                sliderAttachments.push_back (
                    std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id,
                                                                                            *slider));
                controls.push_back (std::move (slider));
                break;
            }
            case L::Kind::verticalSwitch:
            case L::Kind::horizontalSwitch:
            {
                std::unique_ptr<juce::Button> button;
                if (spot.kind == L::Kind::verticalSwitch)
                    button = std::make_unique<VerticalCustomSwitch> (id);
                else
                    button = std::make_unique<HorizontalCustomSwitch> (id);
                buttonAttachments.push_back (
                    std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id,
                                                                                            *button));
                controls.push_back (std::move (button));
                break;
            }
        }
        // Controls are added in table order, so a later entry lies above an earlier one.
        addAndMakeVisible (*controls.back());
    }

    // Without a sync switch, the delay-length controls keep their default visibility and the
    // labels stay on the sync-off art.
    if (auto* sync = dynamic_cast<juce::Button*> (getControl (Global::delaySyncParamID)))
    {
        sync->onStateChange = [this, sync]
        {
            // onStateChange can also fire for hover and press changes. Comparing the toggle state
            // with syncArt means the controls are swapped only when the sync state has really
            // changed.
            if (sync->getToggleState() != syncArt)
                showDelayLength (sync->getToggleState());
        };
        // This sets the delay-length controls and the labels to the sync state restored by the
        // attachment.
        showDelayLength (sync->getToggleState());
    }
}

juce::Component* TopLevelComponent::getControl (const juce::String& parameterId) const
{
    // First match by component ID; returns nullptr when no control has that ID.
    for (auto& c : controls)
        if (c->getComponentID() == parameterId)
            return c.get();
    return nullptr;
}

void TopLevelComponent::showDelayLength (bool synced)
{
    syncArt = synced;
    for (size_t i = 0; i < L::controls.size(); ++i)
    {
        const auto shown = L::controls[i].shown;
        if (shown != L::Shown::always)
            controls[i]->setVisible ((shown == L::Shown::whenSyncOn) == synced);
    }
    // The whole panel is repainted because the label art depends on syncArt.
    repaint();
}

void TopLevelComponent::bypassClicked()
{
    processor.switchBypass();
    // The cover is shown at once. If it disagrees with the processor's flag, the timer later sets
    // it to match.
    bypassOverlay.setVisible (true);
    bypassOverlay.toFront (false);
}

//==================================================================================================
void TopLevelComponent::paint (juce::Graphics& g)
{
    // This fill shows when the panel image is missing.
    g.fillAll (juce::Colour (0xff232528));
    if (background.isValid())
        g.drawImageAt (background, 0, 0);

    // The bubble is opaque: the art under it need not be drawn.
    if (tooltip.isVisible())
        g.excludeClipRegion (tooltip.getBounds());
    if (auto* labels = syncArt ? labelsSyncOn.get() : labelsSyncOff.get())
        labels->draw (g, 1.0f);
    if (names != nullptr)
        names->draw (g, 1.0f);
}

void TopLevelComponent::resized()
{
    // Each control gets its fixed design bounds from the table, at the same index.
    for (size_t i = 0; i < L::controls.size(); ++i)
        controls[i]->setBounds (L::controls[i].bounds());
    bypassButtonLeft.setBounds (L::bypassButtonLeft);
    bypassButtonRight.setBounds (L::bypassButtonRight);
    // The cover spans the whole window.
    bypassOverlay.setBounds (getLocalBounds());
}

//==================================================================================================
void TopLevelComponent::timerCallback()
{
    // A state restored while the window is open may switch the bypass: the cover follows it.
    if (bypassOverlay.isVisible() != processor.bypassed.load())
    {
        // The cover is raised so it stays above the controls and the bubble.
        bypassOverlay.setVisible (processor.bypassed.load());
        bypassOverlay.toFront (false);
    }
    // With no lookup function, the bubble is treated as having nothing under the mouse and is
    // hidden.
    updateTooltip (componentUnderMouse ? componentUnderMouse() : nullptr);
}

void TopLevelComponent::updateTooltip (juce::Component* underMouse)
{
    // The control that holds the component under the mouse, if any.
    const L::ControlSpot* spot = nullptr;
    juce::Component* control = nullptr;
    // The walk climbs from the component under the mouse through its parents until a visible
    // control is found or this component is reached. A hidden control, such as the delay length
    // not in use, never matches.
    for (auto* c = underMouse; c != nullptr && spot == nullptr; c = c->getParentComponent())
    {
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i].get() == c && c->isVisible())
            {
                spot = &L::controls[i];
                control = c;
                break;
            }
        if (c == this)
            break;
    }

    if (spot == nullptr)
    {
        if (tooltip.isVisible())
        {
            // The old area is repainted before hiding, because paint leaves the bubble's area out
            // and the art under it must be redrawn.
            repaint (tooltip.getBounds());
            tooltip.setVisible (false);
            tooltip.setText ({});
        }
        return;
    }

    const auto text = tooltipTextFor (*spot, *control);
    const auto bounds = spot->tooltipBounds();
    // When the place and text are unchanged, nothing is repainted.
    if (tooltip.isVisible() && tooltip.getBounds() == bounds && tooltip.getText() == text)
        return;
    if (tooltip.isVisible())
        repaint (tooltip.getBounds());
    tooltip.setText (text);
    tooltip.setBounds (bounds);
    tooltip.setVisible (true);
    tooltip.toFront (false);
    // The cover stays above the bubble.
    if (bypassOverlay.isVisible())
        bypassOverlay.toFront (false);
    repaint (bounds);
}

juce::String TopLevelComponent::tooltipTextFor (const L::ControlSpot& spot, juce::Component& control)
{
    // Buttons use the switch formats. Every other control built here is a VerticalCustomSlider,
    // which makes the cast below valid.
    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return TooltipText::forSwitch (spot.format, button->getToggleState());

    auto& slider = static_cast<juce::Slider&> (control);
    if (spot.format == L::ValueFormat::division)
    {
        // A value without a name keeps the bubble's text.
        const auto name = TooltipText::divisionName (juce::roundToInt (slider.getValue()));
        return name.isNotEmpty() ? name : tooltip.getText();
    }
    // The proportion runs from 0 at the minimum to 1 at the maximum.
    return TooltipText::forProportion (spot.format, slider.valueToProportionOfLength (slider.getValue()));
}
} // namespace fxstrip

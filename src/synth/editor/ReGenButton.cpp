/*
 * Draws the regenerate button from embedded SVG icons, recoloured at construction into white and
 * black copies of the idle and busy forms, and picks the set by lightIcon. A click sets pressed,
 * runs the regeneration as one edit, calls followUp and restarts the timer; the timer runs from
 * construction to destruction and clears pressed on its next tick. Hovering shows RE-GEN on the
 * scope readout and raises the idle icon's opacity.
 */
#include "synth/editor/ReGenButton.h"

#include "common/ui/EmbeddedAssets.h"

namespace
{
// The icons are drawn in black: light form white, dark form black.
std::unique_ptr<juce::Drawable> inColour (const juce::String& file, juce::Colour colour)
{
    // A missing asset gives null; the icon getters then return null and paint draws nothing.
    auto icon = EmbeddedAssets::getDrawable (file);
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}
} // namespace

ReGenButton::ReGenButton (juce::AudioProcessorValueTreeState& state, ChorusSetting& chorus,
                          ScopeReadout& scopeReadout)
    : regenerator (state, chorus)
    , readout (scopeReadout)
{
    setComponentID ("REGEN");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    idleLight = inColour ("icon_regen_idle.svg", juce::Colours::white);
    idleDark = inColour ("icon_regen_idle.svg", juce::Colours::black);
    busyLight = inColour ("icon_regen_busy.svg", juce::Colours::white);
    busyDark = inColour ("icon_regen_busy.svg", juce::Colours::black);
    // The timer ticks from here on; ticks while pressed is clear do nothing.
    startTimer (pressedMs);
}

ReGenButton::~ReGenButton()
{
    stopTimer();
}

const juce::Drawable* ReGenButton::idleIcon() const noexcept
{
    return lightIcon ? idleLight.get() : idleDark.get();
}

const juce::Drawable* ReGenButton::busyIcon() const noexcept
{
    return lightIcon ? busyLight.get() : busyDark.get();
}

void ReGenButton::setLightIcon (bool shouldBeLight)
{
    // Repaints only on a real change.
    if (lightIcon != shouldBeLight)
    {
        lightIcon = shouldBeLight;
        repaint();
    }
}

void ReGenButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // While pressed the busy icon is drawn fully opaque, whatever the hover state.
    if (pressed)
    {
        if (auto* icon = busyIcon())
            icon->drawWithin (g, bounds, juce::RectanglePlacement::stretchToFit, 1.0f);
        return;
    }
    if (auto* icon = idleIcon())
        icon->drawWithin (g, bounds, juce::RectanglePlacement::stretchToFit, hovered ? 1.0f : 0.65f);
}

void ReGenButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
    readout.show ("RE-GEN");
}

void ReGenButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
    readout.hide();
}

void ReGenButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
    onClick();
    // followUp runs after every click, even when the regeneration was skipped.
    if (followUp)
        followUp();
    // The timer turns the busy icon back after at least one full period.
    startTimer (pressedMs);
}

PatchRegenerator::Outcome ReGenButton::onClick()
{
    // The whole new sound is one edit.
    if (onEditStart)
        onEditStart();
    // Runs between onEditStart and onEditEnd whatever the outcome; both callbacks are optional.
    const auto outcome = regenerator.regenerate();
    if (onEditEnd)
        onEditEnd();
    // A skipped regeneration leaves the readout as it was; any other outcome hides it.
    if (outcome != PatchRegenerator::Outcome::skipped)
        readout.hide();
    return outcome;
}

void ReGenButton::timerCallback()
{
    // Since mouseDown restarts the timer, a click at 0 ms keeps the busy icon until the tick near
    // 333 ms.
    if (pressed)
    {
        pressed = false;
        repaint();
    }
}

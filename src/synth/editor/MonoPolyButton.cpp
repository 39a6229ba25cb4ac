/*
 * A toggle button drawing one of four icons: on or off, each in a light or a dark variant. It
 * shows "POLYPHONIC" or "MONOPHONIC" in the readout while hovered. The toggle state is copied into
 * cachedState at paint and at mouse enter, and the readout text is built from that copy.
 */
#include "synth/editor/MonoPolyButton.h"

#include "common/ui/EmbeddedAssets.h"

namespace
{
// Works on a copy so one loaded icon can yield both colour variants. A missing icon gives null.
std::unique_ptr<juce::Drawable> withColourSwapped (const juce::Drawable* icon, juce::Colour from,
                                                   juce::Colour to)
{
    if (icon == nullptr)
        return {};
    auto copy = icon->createCopy();
    copy->replaceColour (from, to);
    return copy;
}
} // namespace

MonoPolyButton::MonoPolyButton (ScopeReadout& scopeReadout)
    : juce::ToggleButton ("MONOPOLYSLIDER")
    , readout (scopeReadout)
{
    setComponentID ("MONOPOLYSLIDER");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    auto on = EmbeddedAssets::getDrawable ("icon_monopoly_on.svg");
    auto off = EmbeddedAssets::getDrawable ("icon_monopoly_off.svg");
    onIcon = withColourSwapped (on.get(), juce::Colours::black, juce::Colours::white);
    offIcon = withColourSwapped (off.get(), juce::Colours::black, juce::Colours::white);
    // The dark variants swap the other way, white to black, for light panels.
    onIconDark = withColourSwapped (on.get(), juce::Colours::white, juce::Colours::black);
    offIconDark = withColourSwapped (off.get(), juce::Colours::white, juce::Colours::black);
}

juce::String MonoPolyButton::getReadoutText() const
{
    return cachedState ? "POLYPHONIC" : "MONOPHONIC";
}

void MonoPolyButton::paintButton (juce::Graphics& g, bool, bool)
{
    // The highlight and down flags are ignored. Hover is tracked separately and only changes the
    // opacity.
    cachedState = getToggleState();
    const juce::Drawable* icon = cachedState ? (lightIcon ? onIcon.get() : onIconDark.get())
                                             : (lightIcon ? offIcon.get() : offIconDark.get());
    if (icon != nullptr)
        icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit,
                          getIconOpacity());
}

void MonoPolyButton::setLightIcon (bool shouldBeLight)
{
    lightIcon = shouldBeLight;
    repaint();
}

void MonoPolyButton::mouseEnter (const juce::MouseEvent& e)
{
    // Calls the base first so ToggleButton keeps its own hover handling.
    juce::ToggleButton::mouseEnter (e);
    hovered = true;
    // Refreshes the state first, since a host or preset may have flipped the toggle after the last
    // paint.
    cachedState = getToggleState();
    readout.show (getReadoutText());
    repaint();
}

void MonoPolyButton::mouseExit (const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseExit (e);
    hovered = false;
    readout.hide();
    repaint();
}

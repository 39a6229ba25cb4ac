#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Base of the panel's small icon buttons: hover highlight, a readout shown over the scope while the
// mouse is on the button, a click callback, and an SVG icon drawn dark or light. Icons are drawn in
// black and white: light drawing turns black parts white, dark drawing turns white parts black.
class IconButton : public juce::Component
{
public:
    // readout may be null (no scope in this window); iconFile may be empty (a plain hit area).
    IconButton (ScopeReadout* readout, const juce::String& iconFile);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // The text shown over the scope while hovered.
    virtual juce::String getReadoutText() const { return readoutText; }

    void setLightIcon (bool shouldBeLight);
    bool isLightIcon() const noexcept { return lightIcon; }
    bool isHovered() const noexcept { return hovered; }

    juce::String readoutText;
    std::function<void()> onClick;

protected:
    // Draws an icon stretched to the bounds in the light or dark form at the given opacity.
    static void drawIcon (juce::Graphics& g, const juce::Drawable* icon, juce::Rectangle<float> bounds,
                          float opacity);
    // A copy of a drawable with black and white swapped for the light or dark form.
    static std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable& icon, bool light);

    // The icon loaded from iconFile in the current light/dark form (null when missing).
    const juce::Drawable* getIcon() const noexcept { return lightIcon ? lightForm.get() : darkForm.get(); }
    void loadIcon (const juce::String& iconFile);

    ScopeReadout* readout;
    bool hovered = false;
    bool lightIcon = false;

private:
    std::unique_ptr<juce::Drawable> lightForm, darkForm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

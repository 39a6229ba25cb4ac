#pragma once

#include "common/ui/ScopeReadout.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The panel's face: the theme's background picture, the control labels and scales (one of eight
// documents, chosen by the three sync switches), the section names and the logo, recoloured by theme.
// It is cached as an image, so it repaints only when the theme, labels or range flag change.
class BkgComponent : public juce::Component
{
public:
    explicit BkgComponent (ScopeReadout& readout);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void setThemeIndex (int index);
    int getThemeIndex() const noexcept { return themeIndex; }

    // Chooses the label document for the LFO sync (l), delay sync (d) and attack sync (s) switches.
    void setLabelDocument (bool lfoSynced, bool delaySynced, bool attackSynced);
    juce::String getLabelDocumentName() const { return labelDocumentName; }

    // Shows the octave scale of the second oscillator's pitch fader instead of the fine one.
    void setRangeFlag (bool octaveRange);
    bool getRangeFlag() const noexcept { return rangeFlag; }

    // Called on a mouse press on the face (the panel closes its pop-ups).
    std::function<void()> callback;

private:
    void rebuildDrawables();

    ScopeReadout& readout;
    int themeIndex = 0;
    bool rangeFlag = false;
    juce::String labelDocumentName;
    std::unique_ptr<juce::XmlElement> labelSvg, sectionSvg, logoSvg, rangeSvg;
    std::unique_ptr<juce::Drawable> labels, sections, logo, range;
    juce::Image mask;
    bool drawablesValid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BkgComponent)
};

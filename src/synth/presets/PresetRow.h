#pragma once

#include "synth/presets/BrowserIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// One row of the preset list: a preset (its name, highlighted when it is the current preset, and
// its colour tag with a picker of five swatches) or a pack header (a band of the pack image under a
// dark gradient with the pack name).
class PresetRow : public juce::Component
{
public:
    PresetRow();

    void setPreset (const juce::File& preset, juce::Colour tagColour, bool isCurrent);
    void setHeader (const juce::File& pack, const juce::Image& packImage);
    const juce::File& getFile() const noexcept { return file; }
    bool isHeader() const noexcept { return header; }
    bool isCurrent() const noexcept { return current; }

    // Opens or closes the tag picker of this row.
    void showSwatches (bool shouldShow);
    bool areSwatchesShown() const noexcept { return swatchesShown; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void (const juce::File&)> onClick;
    std::function<void (PresetRow&)> onTagButton;
    std::function<void (const juce::File&, const juce::String& letter)> onTagChosen;

    static constexpr int height = 44;
    static constexpr const char* letters[] = { "g", "w", "y", "o", "r" };

    BrowserIconButton tagButton{ "presetSignleColour", {} };
    std::array<BrowserIconButton, 5> swatches{
        { { "g", {} }, { "w", {} }, { "y", {} }, { "o", {} }, { "r", {} } }
    };

private:
    juce::File file;
    juce::Image image;
    bool header = false, current = false, hovered = false, swatchesShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetRow)
};

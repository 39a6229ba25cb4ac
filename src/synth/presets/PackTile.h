#pragma once

#include "synth/presets/BrowserIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// One pack as an image tile: the pack image cropped to a square, the pack name, a white outline when
// selected. In the pack list a tile also has an eye button (show or hide the pack's presets) and an
// edit button that opens the four pack actions (rename, image, export, delete) over the tile; in the
// save-destination grid it is a plain choice.
class PackTile : public juce::Component
{
public:
    enum class Action
    {
        rename,
        image,
        exportPack,
        deletePack
    };

    explicit PackTile (bool withPackControls);

    // The pack, its image and whether the tile shows as selected.
    void setPack (const juce::File& pack, const juce::Image& packImage, bool selected);
    const juce::File& getPack() const noexcept { return pack; }
    bool isSelected() const noexcept { return selected; }
    bool isEditing() const noexcept { return editing; }
    void setEditing (bool shouldEdit);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void (const juce::File&)> onClick, onEye;
    std::function<void (const juce::File&, Action)> onAction;

    static constexpr int tileWidth = 190;
    static constexpr int tileHeight = 200;

    BrowserIconButton eyeButton{ "eye", "browser_eye_closed.svg" };
    BrowserIconButton editButton{ "presetEditPack", "browser_edit.svg" };
    BrowserIconButton closeEditButton{ "closeEdit", "browser_close.svg" };
    std::array<BrowserIconButton, 4> actionButtons{
        { { "Rename", {} }, { "Image", {} }, { "Export", {} }, { "Delete", {} } }
    };

    // Where the pack's name is drawn (two lines at the bottom; the top row while editing).
    juce::Rectangle<int> nameArea() const;

private:
    juce::Rectangle<int> tileBounds() const;
    static constexpr int nameRowHeight = 68, editTopRow = 42;

    const bool packControls;
    juce::File pack;
    juce::Image image;
    bool selected = false, editing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PackTile)
};

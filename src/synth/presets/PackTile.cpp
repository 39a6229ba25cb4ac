/*
 * Draws one square tile for a pack in the browser grid: the pack's image cropped to a square, a
 * dark overlay and the pack name. With pack controls, an eye button and an edit button appear;
 * edit switches to editing mode, where four action buttons and a close button take their place.
 * setPack supplies the pack, image and selection, and onClick, onEye and onAction report user
 * input together with the pack file. The editing flag decides which buttons show, how dark the
 * overlay is, where the name sits and whether clicks are reported.
 */
#include "synth/presets/PackTile.h"

#include "synth/presets/PresetBrowserLook.h"

PackTile::PackTile (bool withPackControls)
    : packControls (withPackControls)
{
    if (packControls)
    {
        setComponentID ("goto");
        eyeButton.setComponentID ("eye");
        editButton.setComponentID ("presetEditPack");
        eyeButton.onClick = [this]
        {
            if (onEye)
                onEye (pack);
        };
        editButton.onClick = [this] { setEditing (true); };
        closeEditButton.onClick = [this] { setEditing (false); };
        addAndMakeVisible (eyeButton);
        addAndMakeVisible (editButton);
        addChildComponent (closeEditButton);

        // actions[i] is read for each index of actionButtons, so both must have the same length
        // and the same order.
        const Action actions[] = { Action::rename, Action::image, Action::exportPack, Action::deletePack };
        for (size_t i = 0; i < actionButtons.size(); ++i)
        {
            auto& button = actionButtons[i];
            button.setLabel (button.getName(), PresetBrowserLook::tileTextHeight);
            button.onClick = [this, action = actions[i]]
            {
                // Editing ends before the action is reported, so the tile is back in its normal
                // state whatever the callback does.
                setEditing (false);
                if (onAction)
                    onAction (pack, action);
            };
            addChildComponent (button);
        }
    }
}

void PackTile::setPack (const juce::File& newPack, const juce::Image& packImage, bool isSelectedNow)
{
    // A tile reused for another pack leaves editing, so actions never apply to a pack the user did
    // not open.
    if (newPack != pack)
        setEditing (false);
    pack = newPack;
    selected = isSelectedNow;
    image = packImage;
    eyeButton.setIcon (selected ? "browser_eye_open.svg" : "browser_eye_closed.svg");
    repaint();
}

void PackTile::setEditing (bool shouldEdit)
{
    // Without pack controls editing never turns on, so mouseUp always reports clicks.
    editing = shouldEdit && packControls;
    for (auto& button : actionButtons)
        button.setVisible (editing);
    closeEditButton.setVisible (editing);
    editButton.setVisible (packControls && !editing);
    eyeButton.setVisible (packControls && !editing); // the name takes the top row meanwhile
    repaint();
}

juce::Rectangle<int> PackTile::tileBounds() const
{
    return getLocalBounds().withSizeKeepingCentre (tileWidth, tileHeight);
}

void PackTile::paint (juce::Graphics& g)
{
    const auto tile = tileBounds().toFloat();
    juce::Path shape;
    shape.addRoundedRectangle (tile, 10.0f);
    g.setColour (juce::Colours::black);
    g.fillPath (shape);

    // The clip to the rounded shape is undone when paint returns, so the image never spills past
    // the corners.
    juce::Graphics::ScopedSaveState clip (g);
    g.reduceClipRegion (shape);
    if (image.isValid())
    {
        // Example: a 400×300 image gives side 300, and the square taken is x 50 to 350.
        const int side = juce::jmin (image.getWidth(), image.getHeight());
        const auto square = image.getClippedImage (
            juce::Rectangle<int> (side, side).withCentre (image.getBounds().getCentre()));
        g.drawImage (square, tile.withTrimmedBottom ((float) nameRowHeight),
                     juce::RectanglePlacement::fillDestination);
    }
    // Selected tiles get the lightest overlay (0.15) so their image shows, editing the darkest
    // (0.85) so the buttons read clearly.
    g.setColour (juce::Colours::black.withAlpha (editing ? 0.85f : (selected ? 0.15f : 0.65f)));
    g.fillPath (shape);

    g.setColour (selected || editing ? PresetBrowserLook::text : PresetBrowserLook::dimText);
    g.setFont (PresetBrowserLook::font (PresetBrowserLook::tileTextHeight));
    if (editing) // the name moves to the top row, left of the close button, above the actions
        g.drawFittedText (pack.getFileName(), nameArea(), juce::Justification::centredLeft, 1, 0.8f);
    else
        g.drawFittedText (pack.getFileName(), nameArea(), juce::Justification::centredLeft, 2, 0.8f);
}

void PackTile::paintOverChildren (juce::Graphics& g)
{
    const auto tile = tileBounds().toFloat();
    // Drawn over the children, so the border also lies over any button at the edge.
    if (selected)
    {
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (tile.reduced (1.5f), 9.0f, 3.0f);
    }
    else
    {
        g.setColour (juce::Colours::grey.withAlpha ((juce::uint8) 0x40));
        g.drawRoundedRectangle (tile.reduced (1.0f), 9.0f, 2.0f);
    }
}

juce::Rectangle<int> PackTile::nameArea() const
{
    const auto tile = tileBounds();
    if (editing)
        return tile.withHeight (editTopRow).reduced (10, 2).withRight (closeEditButton.getX() - 4);
    // Two lines along the bottom, clear of the edit (pencil) button.
    return tile.withTrimmedTop (tile.getHeight() - nameRowHeight)
        .reduced (10, 2)
        .withTrimmedRight (packControls ? tile.getRight() - editButton.getX() - 6 : 0);
}

void PackTile::resized()
{
    const auto tile = tileBounds();
    eyeButton.setBounds (tile.getX() + 6, tile.getY() + 6, 36, 28);
    editButton.setBounds (tile.getRight() - 34, tile.getBottom() - 38, 26, 26);
    closeEditButton.setBounds (tile.getRight() - 34, tile.getY() + 8, 26, 26);
    auto area = tile.withTrimmedTop (editTopRow + 2).withTrimmedBottom (8).reduced (12, 0);
    // Integer division leaves any spare pixels empty below the last row.
    const int rowHeight = area.getHeight() / static_cast<int> (actionButtons.size());
    for (auto& button : actionButtons)
        button.setBounds (area.removeFromTop (rowHeight));
}

void PackTile::mouseUp (const juce::MouseEvent& e)
{
    // The component may be larger than the tile, so only clicks inside the tile count, and none
    // while editing.
    if (!editing && tileBounds().contains (e.getPosition()) && onClick)
        onClick (pack);
}

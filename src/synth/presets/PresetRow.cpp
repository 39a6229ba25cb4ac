/*
 * A list row that shows either a preset or a pack header, switched by setPreset and setHeader on
 * the same component. A preset row shows its name and colour tag; its tag button reports the row
 * through onTagButton, and the five swatches, hidden until showSwatches opens them, report a
 * chosen letter through onTagChosen. Clicks on preset rows go to onClick; header rows ignore
 * clicks.
 */
#include "synth/presets/PresetRow.h"

#include "synth/presets/PresetBrowserLook.h"

PresetRow::PresetRow()
{
    tagButton.setComponentID ("presetSignleColour");
    // Passes the row itself so the owner can decide which row's picker to open.
    tagButton.onClick = [this]
    {
        if (onTagButton)
            onTagButton (*this);
    };
    addChildComponent (tagButton);

    for (size_t i = 0; i < swatches.size(); ++i)
    {
        auto& swatch = swatches[i];
        swatch.setSwatch (PresetBrowserLook::swatchColour (letters[i]));
        // The letter is captured by value per swatch; the picker closes before the choice is
        // reported.
        swatch.onClick = [this, letter = juce::String (letters[i])]
        {
            showSwatches (false);
            if (onTagChosen)
                onTagChosen (file, letter);
        };
        addChildComponent (swatch);
    }
}

void PresetRow::setPreset (const juce::File& preset, juce::Colour tagColour, bool isCurrent)
{
    // The picker stays open only when the same file is set again on a row that was already a
    // preset row.
    if (preset != file || header)
        showSwatches (false);
    file = preset;
    header = false;
    current = isCurrent;
    image = {};
    tagButton.setSwatch (tagColour);
    tagButton.setVisible (true);
    repaint();
}

void PresetRow::setHeader (const juce::File& pack, const juce::Image& packImage)
{
    showSwatches (false);
    file = pack;
    header = true;
    current = false;
    image = packImage;
    tagButton.setVisible (false);
    repaint();
}

void PresetRow::showSwatches (bool shouldShow)
{
    // Header rows never show the picker, whatever is asked.
    swatchesShown = shouldShow && !header;
    for (auto& swatch : swatches)
        swatch.setVisible (swatchesShown);
    repaint();
}

void PresetRow::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    if (header)
    {
        g.fillAll (juce::Colours::black);
        if (image.isValid())
        {
            // Takes the middle fifth of the image: a 500-pixel-tall image gives the band y 200,
            // height 100. jmax keeps it at least 1 pixel tall for images under 5 pixels.
            const auto bandArea = juce::Rectangle<int> (0, image.getHeight() * 2 / 5, image.getWidth(),
                                                        juce::jmax (1, image.getHeight() / 5));
            g.drawImage (image.getClippedImage (bandArea), bounds.toFloat(),
                         juce::RectanglePlacement::fillDestination);
        }
        g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f,
                                                 juce::Colours::transparentBlack, (float) getWidth() * 1.25f,
                                                 (float) getHeight(), false));
        g.fillRect (bounds);
        g.setColour (juce::Colours::white);
        g.setFont (PresetBrowserLook::font ((float) getHeight() - 12.0f));
        g.drawText (file.getFileName(), bounds.reduced (12, 4), juce::Justification::centredLeft, true);
        return;
    }

    g.fillAll (current ? PresetBrowserLook::rowCurrent
                       : (hovered ? PresetBrowserLook::rowHover : juce::Colours::black));
    auto name = file.getFileNameWithoutExtension();
    // The init preset's file name is shown as INIT.
    if (name == "00 INIT")
        name = "INIT";
    g.setColour (PresetBrowserLook::text.withAlpha (current ? 1.0f : 0.85f));
    g.setFont (PresetBrowserLook::font (PresetBrowserLook::rowTextHeight));
    // Leaves room on the right for the tag button alone, or for the tag button and the open
    // swatches.
    auto textArea = bounds.reduced (0, 4).withTrimmedLeft (14).withTrimmedRight (swatchesShown ? 260 : 60);
    g.drawText (name, textArea, juce::Justification::centredLeft, true);
}

void PresetRow::resized()
{
    const int side = 30;
    tagButton.setBounds (getWidth() - side - 16, (getHeight() - side) / 2, side, side);
    int x = tagButton.getX() - 8;
    // Swatches are placed right to left with 8-pixel gaps. At width 600 the tag button sits at x
    // 554 and the swatches at 508, 470, 432, 394 and 356, index 0 leftmost.
    for (int i = (int) swatches.size() - 1; i >= 0; --i)
    {
        x -= side + 8;
        swatches[(size_t) i].setBounds (x, (getHeight() - side) / 2, side, side);
    }
}

void PresetRow::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetRow::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PresetRow::mouseUp (const juce::MouseEvent& e)
{
    // mouseWasClicked excludes drags, and header rows never report.
    if (!header && e.mouseWasClicked() && onClick)
        onClick (file);
}

/*
 * Draws JUCE pop-up menus in the surface colours of the theme whose index the look holds by
 * reference, so a theme change shows at the next paint without rebuilding the look. The background
 * and each item look up SurfaceStyle::get on every call. Item drawing and
 * getIdealPopupMenuItemSize share the font from getPopupMenuFont, so the measured width leaves
 * room for the tick column, the text and the arrow column that drawPopupMenuItem cuts from each
 * row.
 */
#include "synth/editor/SurfaceMenuLook.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/SurfaceStyle.h"

// Only the reference is kept, so the int must live as long as the look.
SurfaceMenuLook::SurfaceMenuLook (const int& themeIndex)
    : theme (themeIndex)
{
}

void SurfaceMenuLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // SurfaceStyle::get clamps the index, so an out-of-range theme draws with the nearest end of
    // the table.
    const auto& style = SurfaceStyle::get (theme);
    g.fillAll (juce::Colour (style.surface));
    g.setColour (juce::Colour (style.edge));
    // The 2-pixel outline lies inside the menu's bounds; the border size of 6 keeps items clear of
    // it.
    g.drawRect (0, 0, width, height, 2);
}

void SurfaceMenuLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                         bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                         bool hasSubMenu, const juce::String& text,
                                         const juce::String& shortcutKeyText, const juce::Drawable*,
                                         const juce::Colour*)
{
    const auto& style = SurfaceStyle::get (theme);
    if (isSeparator)
    {
        g.setColour (juce::Colour (style.edge).withAlpha (0.5f));
        // A separator is a 2-pixel bar centred in its row, 24 pixels narrower than the row, at
        // half the edge colour's opacity.
        g.fillRect (area.reduced (12, 0).withSizeKeepingCentre (area.getWidth() - 24, 2));
        return;
    }

    // r starts as the highlight band. The tick and arrow columns are then cut from it, which
    // leaves r as the text box.
    auto r = area.reduced (4, 1);
    if (isHighlighted && isActive)
    {
        g.setColour (juce::Colour (style.title).withAlpha (0.22f));
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
    }

    const auto font = getPopupMenuFont();
    g.setFont (font);
    const auto textColour = juce::Colour (isActive ? style.text : style.dim);

    // The tick column is square. For example, a 45-pixel item gives a 43-pixel r, so the column is
    // 43 wide and the dot is 12.9 across.
    auto tickArea = r.removeFromLeft (r.getHeight());
    if (isTicked)
    {
        g.setColour (juce::Colour (style.title));
        g.fillEllipse (tickArea.toFloat().withSizeKeepingCentre (tickArea.getHeight() * 0.3f,
                                                                 tickArea.getHeight() * 0.3f));
    }
    // Items with a submenu get a square arrow column; other items get only an 8-pixel margin.
    r.removeFromRight (hasSubMenu ? r.getHeight() : 8);
    if (hasSubMenu)
    {
        g.setColour (textColour);
        // The arrow fills the space from the text box's right end to the item's edge, inset by a
        // third of the item's height on each side.
        const auto arrow = area.withLeft (r.getRight()).reduced (area.getHeight() / 3).toFloat();
        juce::Path p;
        p.addTriangle (arrow.getX(), arrow.getY(), arrow.getRight(), arrow.getCentreY(), arrow.getX(),
                       arrow.getBottom());
        g.fillPath (p);
    }
    if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (juce::Colour (style.dim));
        // The shortcut is drawn right-aligned in the same box as the name, so a long name can run
        // under it.
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
    g.setColour (textColour);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
}

juce::Font SurfaceMenuLook::getPopupMenuFont()
{
    return EmbeddedAssets::getFont (SurfaceStyle::textHeight);
}

void SurfaceMenuLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                 int& idealWidth, int& idealHeight)
{
    const auto font = getPopupMenuFont();
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 14;
        return;
    }
    // For example, a font 30 high gives rows 45 high.
    idealHeight = juce::roundToInt (font.getHeight() * 1.5f);
    // The width adds two row heights, one for the tick and one for the arrow, plus 16. For
    // example, 100-pixel text with 45-pixel rows gives 100 + 90 + 16 = 206.
    idealWidth = juce::roundToInt (font.getStringWidthFloat (text)) + idealHeight * 2 + 16;
}

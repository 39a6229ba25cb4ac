/*
 * Paints the panel's face from embedded artwork and keeps it cached as an image. The three label
 * switches pick one of eight SVG label documents, and the theme index picks the colours. Either
 * change only drops the recoloured drawables. The next paint rebuilds them from the stored SVG
 * trees, then draws the theme picture, the labels, the section names and the masked logo. The
 * range overlay is drawn last, above the children, in paintOverChildren.
 */
#include "synth/editor/BkgComponent.h"

#include "common/ui/EmbeddedAssets.h"
#include "synth/editor/PanelLayout.h"
#include "synth/editor/ThemePalette.h"

namespace
{
// Turns white in the SVG into the theme colour. A missing SVG gives a null drawable, which paint
// then skips.
std::unique_ptr<juce::Drawable> recolouredDrawable (const juce::XmlElement* svg, juce::Colour colour)
{
    if (svg == nullptr)
        return {};
    auto drawable = juce::Drawable::createFromSVG (*svg);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colours::white, colour);
    return drawable;
}
} // namespace

// The label document is set here because labelDocumentName starts empty, so the first call always
// loads the all-off document.
BkgComponent::BkgComponent (ScopeReadout& scopeReadout)
    : readout (scopeReadout)
{
    setName ("background");
    sectionSvg = EmbeddedAssets::getSvg ("section_names.svg");
    logoSvg = EmbeddedAssets::getSvg ("logo.svg");
    rangeSvg = EmbeddedAssets::getSvg ("range_overlay.svg");
    mask = EmbeddedAssets::getImage ("logo_mask.png");
    setLabelDocument (false, false, false);
    setBufferedToImage (true);
}

void BkgComponent::setThemeIndex (int index)
{
    // An index outside the palette is ignored and the current theme stays.
    if (index < 0 || index >= ThemePalette::numThemes)
        return;
    themeIndex = index;
    // Only marks the drawables stale; they are recoloured at the next paint, not here.
    drawablesValid = false;
    repaint();
}

void BkgComponent::setLabelDocument (bool l, bool d, bool s)
{
    // For example, (true, false, true) gives "labels_l1_d0_s1.svg".
    const auto name = juce::String ("labels_l") + (l ? "1" : "0") + "_d" + (d ? "1" : "0") + "_s" +
                      (s ? "1" : "0") + ".svg";
    // The same switch positions again keep the loaded document and the recoloured drawables.
    if (name == labelDocumentName)
        return;
    labelDocumentName = name;
    labelSvg = EmbeddedAssets::getSvg (name);
    drawablesValid = false;
}

void BkgComponent::setRangeFlag (bool octaveRange)
{
    rangeFlag = octaveRange;
}

void BkgComponent::rebuildDrawables()
{
    const auto& theme = ThemePalette::get (themeIndex);
    labels = recolouredDrawable (labelSvg.get(), juce::Colour (theme.labelColour));
    range = recolouredDrawable (rangeSvg.get(), juce::Colour (theme.labelColour));
    sections = recolouredDrawable (sectionSvg.get(), juce::Colour (theme.accentA));
    logo = recolouredDrawable (logoSvg.get(), juce::Colour (theme.accentB));
    drawablesValid = true;
}

void BkgComponent::paint (juce::Graphics& g)
{
    if (!drawablesValid)
        rebuildDrawables();

    const auto& theme = ThemePalette::get (themeIndex);
    // Each theme has its own picture, named by index (theme 2 loads "panel_theme2.png"). Without
    // it the face is a darkened fill of the theme's panel colour.
    const auto face = EmbeddedAssets::getImage ("panel_theme" + juce::String (themeIndex) + ".png");
    if (face.isValid())
        g.drawImageAt (face, 0, 0);
    else
        g.fillAll (juce::Colour (theme.panelColour).darker (0.6f));

    // Restores the clip when paint returns, so the range cut and the logo mask never reach the
    // children or paintOverChildren.
    juce::Graphics::ScopedSaveState state (g);
    // Leaves the fine pitch-2 scale out of the label art so the octave overlay drawn over the
    // children does not overlap it.
    if (rangeFlag)
        g.excludeClipRegion (PanelLayout::rangeOverlayCut);

    if (labels != nullptr)
        labels->draw (g, theme.labelOpacity);
    if (sections != nullptr)
        sections->draw (g, theme.accentAOpacity);

    if (logo != nullptr)
    {
        // The mask is stretched to the component. At design size the scale is 2174/1306 ≈ 1.665
        // across and 836/502 ≈ 1.665 down. It clips only the logo because the logo is drawn last.
        if (mask.isValid())
            g.reduceClipRegion (
                mask, juce::AffineTransform::scale (
                          static_cast<float> (getWidth()) / static_cast<float> (mask.getWidth()),
                          static_cast<float> (getHeight()) / static_cast<float> (mask.getHeight())));
        logo->draw (g, theme.accentBOpacity);
    }
}

void BkgComponent::paintOverChildren (juce::Graphics& g)
{
    if (rangeFlag && range != nullptr)
        range->draw (g, ThemePalette::get (themeIndex).labelOpacity);
}

void BkgComponent::mouseEnter (const juce::MouseEvent&)
{
    // Clears the readout when the pointer reaches bare panel from a control.
    readout.clear();
}

void BkgComponent::mouseDown (const juce::MouseEvent&)
{
    if (callback)
        callback();
}

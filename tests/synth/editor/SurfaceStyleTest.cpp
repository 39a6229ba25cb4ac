// Every word on the surfaces around the main panel (pop-ups, preset bar, browser and its dialogs)
// stays readable at the smallest window: text and capital heights measured from the program's
// typeface at the sizes the surfaces use, and each text colour's contrast against what is behind it,
// in every theme. The last test reads the same figures off the live pop-ups.
#include "synth/editor/SurfaceStyle.h"
#include "../../tools/artwork/ArtworkStyle.h"
#include "common/ui/EmbeddedAssets.h"
#include "helpers/EditorFixture.h"
#include "helpers/MouseDriver.h"
#include "synth/editor/ThemePalette.h"
#include "synth/presets/PresetBrowserLook.h"

#include <gtest/gtest.h>

namespace
{
constexpr float minScreenTextHeight = 9.0f;
constexpr float minScreenCapHeight = 6.0f;
constexpr double minTextContrast = 4.5;
constexpr double minOffContrast = 3.0;

// Height of the typeface's capitals at a font height (the ink of an "H"), in the same units.
float capHeight (float fontHeight)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (EmbeddedAssets::getFont (fontHeight), "H", 0.0f, 0.0f);
    juce::Path ink;
    glyphs.createPath (ink);
    return ink.getBounds().getHeight();
}

void expectReadableAtTheSmallestWindow (const char* what, float fontHeight)
{
    SCOPED_TRACE (what);
    const float scale = SurfaceStyle::smallestScale;
    EXPECT_GE (fontHeight * scale, minScreenTextHeight);
    EXPECT_GE (capHeight (fontHeight) * scale, minScreenCapHeight);
}

double contrast (juce::Colour text, juce::Colour background)
{
    const auto bg = background.getARGB() | 0xff000000u;
    return ArtworkStyle::contrast (
        ArtworkStyle::over (text.getARGB() | 0xff000000u, text.getFloatAlpha(), bg), bg);
}

TEST (SurfaceStyle, TextSizesReadAtTheSmallestWindow)
{
    const std::pair<const char*, float> sizes[] = {
        { "pop-up words", SurfaceStyle::textHeight },
        { "pop-up titles", SurfaceStyle::titleHeight },
        { "preset rows", PresetBrowserLook::rowTextHeight },
        { "pack names", PresetBrowserLook::tileTextHeight },
        { "dialog titles", PresetBrowserLook::panelTitleHeight },
        { "dialog messages", PresetBrowserLook::panelMessageHeight },
        { "bar messages", PresetBrowserLook::barMessageHeight },
    };
    for (const auto& [what, height] : sizes)
        expectReadableAtTheSmallestWindow (what, height);
    // The measure itself: capitals are a good half of the font's height, never more than all of it.
    EXPECT_GT (capHeight (100.0f), 45.0f);
    EXPECT_LT (capHeight (100.0f), 100.0f);
}

TEST (SurfaceStyle, PopUpColoursKeepTheirContrastInEveryTheme)
{
    static_assert (SurfaceStyle::themes.size() == ThemePalette::numThemes);
    for (int i = 0; i < ThemePalette::numThemes; ++i)
    {
        SCOPED_TRACE (ThemePalette::get (i).buttonName);
        const auto& c = SurfaceStyle::get (i);
        const juce::Colour surface (c.surface);
        EXPECT_GE (contrast (juce::Colour (c.text), surface), minTextContrast);
        EXPECT_GE (contrast (juce::Colour (c.title), surface), minTextContrast);
        EXPECT_GE (contrast (juce::Colour (c.dim), surface), minOffContrast);
        EXPECT_GE (contrast (juce::Colour (c.edge), surface), minOffContrast); // the box shows
    }
}

TEST (SurfaceStyle, BrowserAndBarColoursKeepTheirContrast)
{
    namespace L = PresetBrowserLook;
    struct Case
    {
        const char* what;
        juce::Colour text, background;
        double minimum;
    };
    const Case cases[] = {
        { "rows", L::text, L::panel, minTextContrast },
        { "secondary text", L::dimText, L::panel, minTextContrast },
        { "current row", L::text, L::rowCurrent, minTextContrast },
        { "dialog text", L::text, L::band, minTextContrast },
        { "dialog messages", L::dimText, L::band, minTextContrast },
        { "dialog failures", L::failure, L::band, minTextContrast },
    };
    for (const auto& c : cases)
        EXPECT_GE (contrast (c.text, c.background), c.minimum) << c.what;

    // The bar is a translucent light box over each theme's top strip.
    for (int i = 0; i < ArtworkStyle::numThemes; ++i)
    {
        SCOPED_TRACE (ArtworkStyle::themes[(size_t) i].name);
        const juce::Colour bar (ArtworkStyle::over (L::barBackground.getARGB(),
                                                    L::barBackground.getFloatAlpha(),
                                                    ArtworkStyle::themes[(size_t) i].topBar));
        EXPECT_GE (contrast (L::barText, bar), minTextContrast);
        EXPECT_GE (contrast (L::barFailure, bar), minTextContrast);
    }
}

using SurfaceStyleOnThePanel = EditorFixture;

// The open pop-ups' labels, read off the components: their fonts at the smallest window and their
// colours against the pop-up's fill, in every theme.
TEST_F (SurfaceStyleOnThePanel, PopUpLabelsFollowTheThemeAndStayReadable)
{
    openEditor();
    paintOnce();
    MouseDriver::click (panel().arpButton);
    MouseDriver::click (panel().arpPanel.OnOffButton); // the strip's labels in their "on" colour
    for (auto& button : panel().themeButtons)
    {
        MouseDriver::click (*button);
        const int theme = processor->colourTheme;
        SCOPED_TRACE (ThemePalette::get (theme).buttonName);
        const juce::Colour surface (SurfaceStyle::get (theme).surface);
        panel().arpPanel.repaint();
        paintOnce();

        std::vector<juce::Label*> labels{ &panel().arpPanel.motionLabel, &panel().arpPanel.octavesLabel,
                                          &panel().arpPanel.speedLabel, &panel().lfoFadePanel.label,
                                          &panel().chaosPanel.label };
        for (auto* label : labels)
        {
            SCOPED_TRACE (label->getText());
            EXPECT_EQ (label->getText(), label->getText().toUpperCase());
            expectReadableAtTheSmallestWindow ("label", label->getFont().getHeight());
            EXPECT_GE (contrast (label->findColour (juce::Label::textColourId), surface), minTextContrast);
            const auto inParent = label->getBounds();
            EXPECT_TRUE (label->getParentComponent()->getLocalBounds().contains (inParent));
        }
        EXPECT_EQ (panel().arpPanel.getStripLookAndFeel().panelColour, surface);
        EXPECT_EQ (panel().lfoFadePanel.getPanelColour(), surface);
        EXPECT_EQ (panel().chaosPanel.getPanelColour(), surface);
    }
    processor->arpeggiator.setOn (0.0f);
}
} // namespace

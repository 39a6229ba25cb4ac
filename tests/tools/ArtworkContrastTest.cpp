// The artwork's colour table keeps its text legible: labels, the inactive grey and the section names
// against every background they sit on, in every theme, in the colours and opacities the editor
// paints them with.
#include "../../tools/artwork/ArtworkStyle.h"

#include <gtest/gtest.h>

namespace
{
TEST (ArtworkContrast, EveryThemeKeepsTextLegible)
{
    namespace S = ArtworkStyle;
    static_assert (S::numThemes == ThemePalette::numThemes);
    for (int i = 0; i < S::numThemes; ++i)
    {
        SCOPED_TRACE (S::themes[(size_t) i].name);
        EXPECT_GE (S::labelContrast (i), S::minLabelContrast);
        EXPECT_GE (S::inactiveContrast (i), S::minInactiveContrast);
        EXPECT_GE (S::sectionNameContrast (i), S::minSectionNameContrast);
    }
}

TEST (ArtworkContrast, ContrastRatioMatchesKnownPairs)
{
    namespace S = ArtworkStyle;
    struct Case
    {
        std::uint32_t a, b;
        double ratio;
    };
    const Case cases[] = {
        { 0xff000000, 0xffffffff, 21.0 }, // the extremes
        { 0xffffffff, 0xffffffff, 1.0 },  // no difference
        { 0xff777777, 0xffffffff, 4.48 }, // the usual "just below 4.5" grey
        { 0xff767676, 0xffffffff, 4.54 }, // and the first one above
    };
    for (const auto& c : cases)
        EXPECT_NEAR (S::contrast (c.a, c.b), c.ratio, 0.01);
    // white at half opacity over black blends to mid grey (0x80)
    EXPECT_EQ (S::over (0xffffffff, 0.5, 0xff000000), 0xff808080u);
}
} // namespace

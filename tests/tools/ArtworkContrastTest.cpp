// The artwork's colour table keeps its text legible: labels, the inactive grey and the section names
// against every background they sit on, in every theme, as the editor draws them.
#include "../../tools/artwork/ArtworkStyle.h"

#include <gtest/gtest.h>

namespace
{
TEST (ArtworkContrast, EveryThemeKeepsTextLegible)
{
    namespace S = ArtworkStyle;
    for (const auto& theme : S::themes)
    {
        SCOPED_TRACE (theme.name);
        EXPECT_GE (S::labelContrast (theme), S::minLabelContrast);
        EXPECT_GE (S::inactiveContrast (theme), S::minInactiveContrast);
        EXPECT_GE (S::sectionNameContrast (theme), S::minSectionNameContrast);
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

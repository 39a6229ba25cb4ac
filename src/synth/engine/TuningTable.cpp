/*
 * Builds and reads the table of key frequencies. The default constructor fills twelve-tone equal
 * temperament from key 69 = 440 Hz, while build maps a scale through a keyboard map into a local
 * table and copies it over the target only when every check passes. After each fill, sortSteps
 * gathers the sounding frequencies in ascending order so stepAtOrBelow can binary-search them.
 */
#include "synth/engine/TuningTable.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
// Rounds toward negative infinity, unlike plain int division: -1 / 12 gives -1 (not 0), so keys
// below the middle key fall into the previous period.
int floorDivide (int a, int b) noexcept
{
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Cents of a key above degree 0 at the middle key, or nothing for a silent key (the map's first and
// last keys are not applied here).
std::optional<double> centsOfKey (int key, const ScalaScale& scale, const KeyboardMap& map)
{
    const int offset = key - map.middleNote;

    // With a map size of 0, keys walk the scale's degrees in order: offset -1 on a 12-degree scale
    // gives periods -1, degree 11, so centsOf(11) minus one period.
    if (map.mapSize == 0)
    {
        const int n = scale.size();
        const int periods = floorDivide (offset, n);
        return scale.centsOf (offset - periods * n) + periods * scale.periodCents();
    }

    const int periods = floorDivide (offset, map.mapSize);
    const int entry = map.mapping[(size_t) (offset - periods * map.mapSize)];
    if (entry == KeyboardMap::unmapped)
        return std::nullopt;

    // A formal octave degree of 0 takes the scale's last degree as the period.
    const int octaveDegree = map.formalOctaveDegree == 0 ? scale.size() : map.formalOctaveDegree;
    return scale.centsOf (entry) + periods * scale.centsOf (octaveDegree);
}
} // namespace

TuningTable::TuningTable()
{
    for (int key = 0; key < numKeys; ++key)
        hz[(size_t) key] = 440.0 * std::pow (2.0, (key - 69) / 12.0);
    sortSteps();
}

void TuningTable::sortSteps() noexcept
{
    numSteps = 0;
    for (double f : hz)
        if (f > 0.0)
            steps[(size_t) numSteps++] = f;
    std::sort (steps.begin(), steps.begin() + numSteps);
}

double TuningTable::stepAtOrBelow (double frequencyHz) const noexcept
{
    const auto end = steps.begin() + numSteps;
    // upper_bound finds the first step strictly above, so the one before it is at or below, and an
    // exact match returns itself.
    auto above = std::upper_bound (steps.begin(), end, frequencyHz);
    return above == steps.begin() ? 0.0 : *(above - 1);
}

juce::Result TuningTable::build (const ScalaScale* scale, const KeyboardMap* map, TuningTable& table)
{
    ScalaScale twelve;
    if (scale == nullptr)
    {
        juce::String text = "twelve-tone equal temperament\n12\n";
        for (int i = 1; i <= 12; ++i)
            text << juce::String (i * 100) << ".0\n";
        ScalaScale::parse (text, twelve);
        scale = &twelve;
    }

    const KeyboardMap defaultMap;
    if (map == nullptr)
        map = &defaultMap;

    if (auto fits = map->checkFits (scale->size()); fits.failed())
        return fits;

    const auto referenceCents = centsOfKey (map->referenceNote, *scale, *map);
    if (!referenceCents)
        return juce::Result::fail ("the keyboard map's reference key " + juce::String (map->referenceNote) +
                                   " is a silent key");

    // Built locally so a failed build leaves table untouched.
    TuningTable result;
    result.standard = false;
    for (int key = 0; key < numKeys; ++key)
    {
        double f = 0.0;
        if (key >= map->firstNote && key <= map->lastNote)
            if (const auto cents = centsOfKey (key, *scale, *map))
                f = map->referenceHz * std::exp2 ((*cents - *referenceCents) / 1200.0);
        // Keys outside the map's range, or whose pitch is not finite or lies outside minHz..maxHz,
        // stay 0 and are silent.
        result.hz[(size_t) key] = (std::isfinite (f) && f >= minHz && f <= maxHz) ? f : 0.0;
    }
    result.sortSteps();

    table = result;
    return juce::Result::ok();
}

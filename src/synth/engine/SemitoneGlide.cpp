#include "synth/engine/SemitoneGlide.h"

#include "synth/engine/TuningTable.h"

#include <cmath>

namespace
{
constexpr double referenceHz = 440.0; // A4
constexpr double referenceNote = 69.0;
} // namespace

void SemitoneGlide::prepare (double newSampleRate) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
}

double SemitoneGlide::nextGlideStep (double targetHz, double startHz, double glideSeconds,
                                     const TuningTable* tuning) noexcept
{
    const double direction = startHz < targetHz ? 1.0 : -1.0;
    progressOctaves += direction / (2.0 * sampleRate * (glideSeconds + minimumGlideSeconds));

    if (tuning != nullptr && !tuning->isStandard())
    {
        // The highest key of the tuning at or below the continuous position (the same rounding as
        // the semitones below); where the table has none, the continuous position itself.
        const double position = startHz * std::exp2 (progressOctaves);
        const double step = tuning->stepAtOrBelow (position / tableScale) * tableScale;
        frequency = step > 0.0 ? step : position;

        if ((direction > 0.0 && frequency >= targetHz) || (direction < 0.0 && frequency <= targetHz))
            frequency = targetHz;
        return frequency;
    }

    // The continuous glide position, truncated to whole semitones: a glissando, not a portamento.
    const double note =
        std::trunc (12.0 * std::log2 (startHz * std::exp2 (progressOctaves) / referenceHz) + referenceNote);
    frequency = referenceHz * std::exp2 ((note - referenceNote) / 12.0);

    if ((direction > 0.0 && frequency >= targetHz) || (direction < 0.0 && frequency <= targetHz))
        frequency = targetHz;

    return frequency;
}

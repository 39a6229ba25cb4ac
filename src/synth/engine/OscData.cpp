#include "synth/engine/OscData.h"

#include "synth/engine/TuningTable.h"

#include <cmath>

OscData::OscData()
{
    // Usable before the engine prepares it: the ramp length of the default sample rate.
    levelSmoother.reset (44100.0, levelRampSeconds);
}

void OscData::prepare (double sampleRate) noexcept
{
    if (sampleRate > 0.0)
        levelSmoother.reset (sampleRate, levelRampSeconds);
}

double OscData::noteToFrequency (double noteNumber) noexcept
{
    return referenceFrequency * std::pow (2.0, (noteNumber - referenceNote) / 12.0);
}

double OscData::frequencyOf (int noteNumber, const TuningTable* tuning) noexcept
{
    if (tuning == nullptr || tuning->isStandard())
        return noteToFrequency (noteNumber);
    return 0.5 * tuning->frequency (noteNumber + tunedKeyOffset);
}

void OscData::setWaveFrequency (int noteNumber, const TuningTable* tuning) noexcept
{
    targetFrequency = frequencyOf (noteNumber, tuning);

    if (glideFromLastNote)
    {
        glideStartFrequency = frequencyOf (lastNote, tuning);
        lastNote = noteNumber;
    }

    // An unchanged target keeps the ramp in progress; a zero-length ramp jumps.
    levelSmoother.setTargetValue (velocityOn ? velocity : 1.0f);
}

#include "synth/engine/OscData.h"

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

void OscData::setWaveFrequency (int noteNumber) noexcept
{
    targetFrequency = noteToFrequency (noteNumber);

    if (glideFromLastNote)
    {
        glideStartFrequency = noteToFrequency (lastNote);
        lastNote = noteNumber;
    }

    // An unchanged target keeps the ramp in progress; a zero-length ramp jumps.
    levelSmoother.setTargetValue (velocityOn ? velocity : 1.0f);
}

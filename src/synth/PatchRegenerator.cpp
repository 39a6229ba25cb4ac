/*
 * Draws a new sound from a random generator, measures it and only then writes it. regenerate picks
 * the wild or normal path from the first draw. Each path calls write, which only queues a clamped
 * position, and reads earlier queued values back through position and choiceIndex, so later draws
 * can depend on them. trimmedOutputDb measures the queued sound and derives the output level.
 * commit then writes the queue in draw order, sets the chorus, writes VOLUME and records the trim
 * in RegenerationTrim. The busy flag brackets the whole sequence.
 */
#include "synth/PatchRegenerator.h"

#include <cmath>

namespace
{
const char* const outputLevelID = "VOLUME";
}

PatchRegenerator::PatchRegenerator (juce::AudioProcessorValueTreeState& s, ChorusSetting& c)
    : PatchRegenerator (s, c, 0)
{
    // The delegated constructor has already seeded with 0 and the generator is reseeded here, so
    // only the three-argument constructor gives a reproducible sequence.
    random.setSeedRandomly();
}

PatchRegenerator::PatchRegenerator (juce::AudioProcessorValueTreeState& s, ChorusSetting& c, juce::int64 seed)
    : state (s)
    , chorus (c)
    , trim (s)
    , random (seed)
    , peakMeter ([] (const PatchLevelProbe::Sound& sound) { return PatchLevelProbe::measurePeak (sound); })
{
}

const juce::StringArray& PatchRegenerator::untouchedParameters()
{
    static const juce::StringArray ids{ "MONOPOLYSLIDER", "XFADEMOD", "SYNCLFO",
                                        "RATES",          "ATTACKS",  "DELAYTIMEC" };
    return ids;
}

void PatchRegenerator::write (const char* id, float newPosition)
{
    // Unknown IDs are dropped silently. The same ID may be queued several times, and commit writes
    // every entry in order, so the last one wins.
    if (auto* parameter = state.getParameter (id))
        pending.push_back ({ parameter, juce::jlimit (0.0f, 1.0f, newPosition) });
}

float PatchRegenerator::position (const char* id) const
{
    auto* parameter = state.getParameter (id);
    if (parameter == nullptr)
        return 0.0f;
    // The search runs from the newest queued write backward, so the latest value for an ID is
    // found. It is snapped through the plain value: for a three-way choice, a queued 0.4 is plain
    // 0.8, snapped to 1, and reads back as 0.5.
    for (auto write = pending.rbegin(); write != pending.rend(); ++write)
        if (write->parameter == parameter) // as the parameter will store it (steps, choices)
            return parameter->convertTo0to1 (parameter->convertFrom0to1 (write->position));
    return parameter->getValue();
}

int PatchRegenerator::choiceIndex (const char* id) const
{
    // Rounding the plain value gives the index: for a four-way choice, position 0.2 is plain 0.6,
    // snapped to 1, so index 1.
    if (auto* parameter = state.getParameter (id))
        return juce::roundToInt (parameter->convertFrom0to1 (position (id)));
    return 0;
}

float PatchRegenerator::trimmedOutputDb()
{
    // The chorus drawn by this regeneration wins over the one playing now. Queued positions are
    // laid over the captured ones in queue order, snapped the way the parameters will store them.
    auto sound = PatchLevelProbe::capture (state, pendingChorus.value_or (chorus.amount()));
    for (const auto& write : pending)
        sound.positions[write.parameter->getParameterID()] =
            write.parameter->convertTo0to1 (write.parameter->convertFrom0to1 (write.position));

    // For a peak of 2.0 (about +6 dB), the trim is min(0, -1 - 6) ≈ -7 dB. A peak of 0.5 (about -6
    // dB) would ask for +5 dB and is clamped to 0, so the level is never raised.
    lastPeak = peakMeter ? peakMeter (sound) : 0.0f;
    lastTrimDb = 0.0f;
    // A sound that does not stay finite cannot be helped by a trim; silence needs none.
    if (std::isfinite (lastPeak) && lastPeak > 0.0f)
        lastTrimDb = juce::jmin (0.0f, headroomDb - juce::Decibels::gainToDecibels (lastPeak, -1000.0f));
    // The trim is counted from the level the user chose, not from the level VOLUME holds now.
    return userOutputDb + lastTrimDb;
}

void PatchRegenerator::commit (float outputDb)
{
    for (const auto& write : pending)
    {
        // Each value is written in its own gesture, and parameter listeners run from here;
        // regenerate's busy guard turns any re-entry from them into a skip.
        write.parameter->beginChangeGesture();
        write.parameter->setValueNotifyingHost (write.position);
        write.parameter->endChangeGesture();
    }
    pending.clear();
    // The normal path always sets pendingChorus; the wild path never does, so it leaves the chorus
    // alone.
    if (pendingChorus.has_value())
        chorus.set (*pendingChorus);
    pendingChorus.reset();

    if (auto* volume = state.getParameter (outputLevelID))
    {
        const auto& range = volume->getNormalisableRange();
        // The dB target is clamped into VOLUME's range first, so a very deep trim stops at the
        // bottom of the range.
        const float target = volume->convertTo0to1 (juce::jlimit (range.start, range.end, outputDb));
        // VOLUME is written only when it actually moves, so no host edit is produced for an
        // unchanged level.
        if (std::abs (target - volume->getValue()) > 1.0e-6f)
        {
            volume->beginChangeGesture();
            volume->setValueNotifyingHost (target);
            volume->endChangeGesture();
        }
        // The level VOLUME holds after the write is passed only when a trim was applied; otherwise
        // nullopt is passed.
        trim.remember (userOutputDb, lastTrimDb < 0.0f
                                         ? std::optional<float> (volume->convertFrom0to1 (volume->getValue()))
                                         : std::nullopt);
    }
}

PatchRegenerator::Outcome PatchRegenerator::regenerate()
{
    // A call while busy returns before drawing anything, so the random sequence and the flags are
    // left untouched.
    if (busy)
        return Outcome::skipped;
    busy = true;

    // The output level the user chose: the one found now, unless it is still the trim of the last
    // regeneration (made in this window or an earlier one).
    userOutputDb = trim.userOutputDb();

    // r0 is the first draw on both paths. With the threshold at 0.975, about one call in forty
    // goes wild, and r0 also shapes later values such as filter, convolution, drive and chorus.
    const float r0 = next();
    const bool wild = r0 > wildThreshold;
    if (wild)
        wildPath (r0);
    else
        normalPath (r0);

    // Measuring happens before commit, so nothing reaches the parameters until the whole sound has
    // been drawn and measured.
    commit (trimmedOutputDb());

    // Both paths flip A and C, although only the normal path reads them.
    flagA = !flagA;
    flagC = !flagC;
    busy = false;
    return wild ? Outcome::wild : Outcome::normal;
}

void PatchRegenerator::wildPath (float r0)
{
    const float r1 = next();
    write ("GLIDEMOD", r1);
    write ("PITCHBEND", next());
    write ("FEET", next());
    write ("FEET2", next());

    write ("OSC1WAVETYPE", next());
    // The check reads back the choice just queued, so pulse width is set only when the drawn wave
    // is the first choice.
    if (choiceIndex ("OSC1WAVETYPE") == 0) // PWM
        write ("PWMMOD", 0.7f * r1);

    write ("OSC2WAVETYPE", next());
    write ("OSCMIX", next());

    write ("DETUNERANGE", 1.0f); // +/-1 octave
    const float a = next();
    const float b = next();
    // With a and b in 0..1, the detune lies between 0.49 and 0.53.
    write ("DETUNE", 0.5f + 0.03f * a - 0.01f * b);

    write ("FM", next());

    // Only r0 of 0.999 or more randomises the cutoff, which also adds one draw; otherwise the
    // cutoff keeps its current value.
    if (r0 >= 0.999f)
        write ("FILTERFREQ", next());

    write ("FILTEREG", next());
    write ("SLOPE", next());
    write ("CONVAMNT", 1.0f);
}

void PatchRegenerator::normalPath (float r0)
{
    // Glide and a pitch offset of a few cents at most.
    const float r1 = next();
    write ("GLIDEMOD", 0.5f * r1);
    // r1 drives both glide and pitch offset, so stronger glide comes with a slightly higher
    // offset, within 0.49..0.53.
    write ("PITCHBEND", 0.5f + 0.03f * r1 - 0.01f * next());

    // Oscillator 2: an octave up, a fourth up or an octave down; or a few cents of detune.
    if (r1 > 0.8f)
    {
        write ("DETUNERANGE", 1.0f);
        // With r1 above 0.8, a quarter of draws get DETUNE 1.0. Half of the rest draw again for
        // 0.7 or 0.0, and the others get 0.0.
        if (next() > 0.75f)
        {
            write ("DETUNE", 1.0f);
        }
        else
        {
            const float c = next();
            if (c < 0.5f)
                write ("DETUNE", next() > 0.25f ? 0.7f : 0.0f);
            else
                write ("DETUNE", 0.0f);
        }
    }
    else
    {
        write ("DETUNERANGE", 0.0f);
        const float a = next();
        const float b = next();
        write ("DETUNE2", 0.5f + 0.03f * a - 0.01f * b);
    }

    // Octaves: oscillator 2 follows oscillator 1's draw.
    const float f = next();
    // The extra next() happens only when f is under 0.3, so the number of draws, and every later
    // value, depends on f.
    if (f < 0.3f && next() > 0.9f)
        write ("FEET", f);
    else
        write ("FEET", next());
    // For example, f = 0.7 gives 0.35, f = 0.3 gives 0.6, and f = 0.4 gives 0.8 - 0 = 0.8.
    write ("FEET2", f > 0.5f ? 0.5f * f : 2.0f * f - std::floor (2.0f * f));

    write ("OSC1WAVETYPE", next());
    if (choiceIndex ("OSC1WAVETYPE") == 0) // PWM
        write ("PWMMOD", 0.5f * r1);

    write ("OSCMIX", next());

    const float w = next();
    // Below 0.12, oscillator 2 keeps its current wave type.
    if (w >= 0.12f)
        write ("OSC2WAVETYPE", w);
    // w from 0.75 gives FM 0.6..0.8, w up to 0.25 gives 0..0.15, and anything between is centred.
    write ("FM", w >= 0.75f ? 0.8f * w : (w <= 0.25f ? 0.6f * w : 0.5f)); // 0.5 = no FM

    // Filter: a resonant filter gets a cutoff away from both ends and its envelope in any case.
    const float cf = next();
    if (cf >= 0.45f)
        write ("FILTERFREQ", cf);
    const float ce = next();
    if (ce <= 0.65f)
        write ("FILTEREG", ce);
    const float q = next();
    // Resonance above 0.45 is capped at 0.75 and forces both filter writes. Cutoffs at or below
    // 0.3, or at or above 0.7, become 0.7, and the envelope is written even when ce was over 0.65.
    if (q <= 0.45f)
    {
        write ("FILTERRES", q);
    }
    else
    {
        write ("FILTERRES", juce::jmin (q, 0.75f));
        write ("FILTERFREQ", (cf <= 0.3f || cf >= 0.7f) ? 0.7f : cf);
        write ("FILTEREG", ce);
    }

    write ("SLOPE", next());

    // Envelope: every second time percussive (no attack, no release).
    const float t = next();
    // With flagA unset, the attack is soft (capped at 0.6) and SNAP is off. With it set, the
    // attack is zero and SNAP turns on every second such time through flagB.
    if (!flagA)
    {
        write ("ATTACK", t > 0.6f ? 0.6f : t);
        write ("SNAP", 0.0f);
    }
    else
    {
        if (flagB)
            write ("SNAP", 1.0f);
        flagB = !flagB;
        write ("ATTACK", 0.0f);
    }

    write ("DECAY", next());
    if (flagC)
        write ("RELEASE", 0.0f);
    else
        write ("RELEASE", next());

    // position reads the queued ATTACK and DECAY, so a short attack with a short decay gets full
    // sustain.
    if (position ("ATTACK") < 0.5f && position ("DECAY") < 0.3f)
        write ("SUSTAIN", 1.0f);
    else
        write ("SUSTAIN", next());

    write ("CONVAMNT", r0 >= 0.78f ? 1.0f : 0.0f);

    // LFO.
    write ("MODDEST", next());
    const float rate = next();
    write ("LFOFREQ", rate >= 0.6f ? 0.6f : rate);
    const float l = next();
    write ("LFOMOD", l < 0.6f ? next() : 0.0f);

    // Sidechain pump, rarely.
    const float s = next();
    if (s > 0.67f && s < 0.86f && next() < 0.6f)
        write ("VCFZ", next());
    else
        write ("VCFZ", 0.0f);

    write ("TIMINGZ", next());

    // Tone shelves around their middle.
    {
        const float a = next();
        const float b = next();
        write ("BASSBOOST", 0.5f + 0.4f * a - 0.3f * b);
    }
    {
        const float a = next();
        const float b = next();
        write ("HIGHBOOST", 0.5f + 0.4f * a - 0.3f * b);
    }

    write ("DRIVEONOFF", next());
    // On this path r0 is at most 0.975, so drive is r0 below 0.72 and the chorus set below is
    // 0..0.0975.
    write ("DRIVE", r0 < 0.72f ? r0 : 0.0f);

    pendingChorus = r0 / 10.0f;

    const float d = next();
    // d in 0.5..0.8 is kept, d above 0.86 gives 0.4, and every other draw gives 1.0.
    write ("DRIFTAMNT", (d > 0.5f && d < 0.8f) ? d : (d > 0.86f ? 0.4f : 1.0f));

    write ("FXAMNT", next());
    const float v = next();
    // v up to 0.15 switches the reverb off; above that it is capped at 0.65.
    write ("REVAMNT", v <= 0.15f ? 0.0f : juce::jmin (v, 0.65f));

    write ("DELAYSYNC", next());
    write ("DELAYTIME", next());
    write ("REVTIME", next());
}

#include "synth/PatchRegenerator.h"

#include <cmath>

PatchRegenerator::PatchRegenerator (juce::AudioProcessorValueTreeState& s, float& chorus)
    : state (s)
    , chorusAmount (chorus)
{
    random.setSeedRandomly();
}

PatchRegenerator::PatchRegenerator (juce::AudioProcessorValueTreeState& s, float& chorus, juce::int64 seed)
    : state (s)
    , chorusAmount (chorus)
    , random (seed)
{
}

const juce::StringArray& PatchRegenerator::untouchedParameters()
{
    static const juce::StringArray ids{ "VOLUME", "MONOPOLYSLIDER", "XFADEMOD",   "SYNCLFO",
                                        "RATES",  "ATTACKS",        "DELAYTIMEC", "CHORUS" };
    return ids;
}

void PatchRegenerator::write (const char* id, float newPosition)
{
    if (auto* parameter = state.getParameter (id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, newPosition));
        parameter->endChangeGesture();
    }
}

float PatchRegenerator::position (const char* id) const
{
    if (auto* parameter = state.getParameter (id))
        return parameter->getValue();
    return 0.0f;
}

int PatchRegenerator::choiceIndex (const char* id) const
{
    if (auto* parameter = state.getParameter (id))
        return juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
    return 0;
}

PatchRegenerator::Outcome PatchRegenerator::regenerate()
{
    if (busy)
        return Outcome::skipped;
    busy = true;

    const float r0 = next();
    const bool wild = r0 > wildThreshold;
    if (wild)
        wildPath (r0);
    else
        normalPath (r0);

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
    if (choiceIndex ("OSC1WAVETYPE") == 0) // PWM
        write ("PWMMOD", 0.7f * r1);

    write ("OSC2WAVETYPE", next());
    write ("OSCMIX", next());

    write ("DETUNERANGE", 1.0f); // +/-1 octave
    const float a = next();
    const float b = next();
    write ("DETUNE", 0.5f + 0.03f * a - 0.01f * b);

    write ("FM", next());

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
    write ("PITCHBEND", 0.5f + 0.03f * r1 - 0.01f * next());

    // Oscillator 2: an octave up, a fourth up or an octave down; or a few cents of detune.
    if (r1 > 0.8f)
    {
        write ("DETUNERANGE", 1.0f);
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
    if (f < 0.3f && next() > 0.9f)
        write ("FEET", f);
    else
        write ("FEET", next());
    write ("FEET2", f > 0.5f ? 0.5f * f : 2.0f * f - std::floor (2.0f * f));

    write ("OSC1WAVETYPE", next());
    if (choiceIndex ("OSC1WAVETYPE") == 0) // PWM
        write ("PWMMOD", 0.5f * r1);

    write ("OSCMIX", next());

    const float w = next();
    if (w >= 0.12f)
        write ("OSC2WAVETYPE", w);
    write ("FM", w >= 0.75f ? 0.8f * w : (w <= 0.25f ? 0.6f * w : 0.5f)); // 0.5 = no FM

    // Filter: a resonant filter gets a cutoff away from both ends and its envelope in any case.
    const float cf = next();
    if (cf >= 0.45f)
        write ("FILTERFREQ", cf);
    const float ce = next();
    if (ce <= 0.65f)
        write ("FILTEREG", ce);
    const float q = next();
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
    write ("DRIVE", r0 < 0.72f ? r0 : 0.0f);

    chorusAmount = r0 / 10.0f;

    const float d = next();
    write ("DRIFTAMNT", (d > 0.5f && d < 0.8f) ? d : (d > 0.86f ? 0.4f : 1.0f));

    write ("FXAMNT", next());
    const float v = next();
    write ("REVAMNT", v <= 0.15f ? 0.0f : juce::jmin (v, 0.65f));

    write ("DELAYSYNC", next());
    write ("DELAYTIME", next());
    write ("REVTIME", next());
}

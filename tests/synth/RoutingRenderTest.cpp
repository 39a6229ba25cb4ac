// The sound routings, judged by ear-level numbers: each row sets controls on a fresh, seeded engine
// (no preset), plays a note and measures what a player would hear change - the pitch of an
// oscillator or of the FM layer, the filter's whistle (at full resonance the filter sings at its
// cutoff), the level of each oscillator in the cross-fade and of the FM layer, the LFO's rate, the
// length of the attack, or the moment an arpeggio starts against the host's beat. Expected values are worked
// out from the documented control formulas, never taken from an earlier render.
#include "common/dsp/LFO.h"
#include "helpers/EngineHarness.h"
#include "helpers/Spectrum.h"
#include "helpers/ToneMeasure.h"
#include "synth/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int blockSize = 256;
constexpr juce::int64 seed = 20261213;

// Choice indices.
constexpr float triangle = 4.0f; // "Tri" on either oscillator
constexpr float square = 2.0f;   // "Square" on oscillator 1
constexpr float octave32 = 0.0f, octave16 = 1.0f, octave8 = 2.0f, octave4 = 3.0f;
constexpr float off = 0.0f, on = 1.0f;
constexpr float toOsc1 = 1.0f; // "Target LFO": "OSC1" (0 = "Filter")
constexpr float octaveRange = 1.0f;
constexpr float semitoneRange = 0.0f;

// Documented modulation constants.
constexpr double lfoBias = 0.05;        // the main LFO's first reading sits this far below the table
constexpr double modulationBase = 1.16; // cutoff x 1.16^(12 f), osc 1 x 1.16^(0.25 p)
constexpr double envelopeOctaves = 8.0; // cutoff x 2^(8 e), e = depth x level x 1.5
constexpr double envelopeScale = 1.5;
constexpr double keyFollowScale = 128.0 / 18000.0;
constexpr double mixDipSlope = 1.28;             // cross-fade compensation C0 + 1.28 min(m, 1 - m)
constexpr double detunedMixBase = 1.13;          // C0 with oscillator 2 detuned
constexpr double attackTargetRatio = 0.22313017; // the attack aims this far past full level

// Fraction of the attack time at which the level passes 1/2: the attack rises as
// (1 + r)(1 - c^n) and reaches 1 at the attack time, so 1/2 falls at ln(1 - 0.5 / (1 + r)) /
// ln(r / (1 + r)) of it (about 0.309).
const double attackHalfWay = std::log (1.0 - 0.5 / (1.0 + attackTargetRatio)) /
                             std::log (attackTargetRatio / (1.0 + attackTargetRatio));

double hz (double midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69.0) / 12.0);
}

// Pitch-wheel value for a bend in octaves (the wheel spans one octave each way).
int wheelFor (double octaves)
{
    return 8192 + (int) std::lround (octaves * 8192.0);
}

// Where a row holds the main LFO: at the top or the bottom of its sine (synced at a rate of 0, with
// its phase placed there), so the modulation it gives is a steady, known value.
enum class Lfo
{
    crest,
    trough
};

// A fresh engine with a fixed seed, both oscillators on the triangle, and the events of one render.
struct Rig
{
    Rig()
    {
        h.engine->setRandomSeed (seed);
        h.prepare (rate, blockSize);
        h.set ("OSC1WAVETYPE", triangle);
        h.set ("OSC2WAVETYPE", triangle);
    }

    void set (const char* id, float plainValue) { h.set (id, plainValue); }

    void holdLfo (Lfo where)
    {
        h.set ("SYNCLFO", on);
        h.engine->setSyncedLfoFrequency (0.0f);
        h.engine->mainLfo->phase = where == Lfo::crest ? 0x40000000u : 0xC0000000u;
    }

    void modWheel (int value)
    {
        h.engine->ccMode = 1;
        events.addEvent (juce::MidiMessage::controllerEvent (1, 1, value), 0);
    }

    void wheel (int value) { events.addEvent (juce::MidiMessage::pitchWheel (1, value), 0); }

    void note (int number, int velocity = 100, double atSeconds = 0.0)
    {
        events.addEvent (juce::MidiMessage::noteOn (1, number, (juce::uint8) velocity),
                         (int) (atSeconds * rate));
    }

    void release (int number, double atSeconds)
    {
        events.addEvent (juce::MidiMessage::noteOff (1, number), (int) (atSeconds * rate));
    }

    // Channel 0 of a render of the given length.
    std::vector<float> render (double seconds)
    {
        const auto out = h.renderSamples ((int) std::ceil (seconds * rate), blockSize, events);
        return { out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples() };
    }

    EngineHarness h;
    juce::MidiBuffer events;
};

// Amplitude of the component at hz over [fromSeconds, fromSeconds + length).
double amplitudeAt (const std::vector<float>& signal, double componentHz, double fromSeconds, int length)
{
    return testhelpers::toneAmplitude (signal.data() + (int) (fromSeconds * rate), length, componentHz, rate);
}
} // namespace

//==================================================================================================
// Pitch: each row sounds one source alone and finds the frequency of its strongest component.
//  - osc 1 / osc 2: the cross-fade fully on that oscillator (triangles: the fundamental dominates);
//  - FM layer: the render minus the same render with FM centred, which leaves the layer alone; at
//    an FM amount of 0.1 its strongest line is the carrier (band factor x modulator frequency);
//  - cutoff: full resonance hands the output to the filter's sine, which sings at the cutoff.
// The window starts once every control has settled (the cutoff glides 0.1 s behind its modulation).
namespace
{
enum class Probe
{
    osc1,
    osc2,
    fmLayer,
    cutoff
};

struct FrequencyRow
{
    const char* what;
    Probe probe;
    int note;
    std::function<void (Rig&)> setup;
    double expectedHz;
    double fromSeconds = 0.15; // analysis window: start and length (samples)
    int length = 4096;
};

constexpr float cutoffHz = 300.0f; // the cutoff probe's base cutoff

void setUpProbe (Rig& r, Probe probe)
{
    switch (probe)
    {
        case Probe::osc1:
            r.set ("OSCMIX", 1.0f);
            break;
        case Probe::osc2:
            r.set ("OSCMIX", 0.0f);
            break;
        case Probe::fmLayer:
            r.set ("OSCMIX", 1.0f);
            break;
        case Probe::cutoff:
            r.set ("FILTERRES", 1.0f);
            r.set ("FILTERFREQ", cutoffHz);
            break;
    }
}

std::vector<float> renderRow (const FrequencyRow& row, bool centreFm)
{
    Rig r;
    setUpProbe (r, row.probe);
    row.setup (r);
    if (centreFm)
        r.set ("FM", 0.5f);
    r.note (row.note);
    return r.render (row.fromSeconds + row.length / rate + 0.01);
}

double measureFrequency (const FrequencyRow& row)
{
    auto signal = renderRow (row, false);

    if (row.probe == Probe::fmLayer)
    {
        const auto withoutLayer = renderRow (row, true);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] -= withoutLayer[i];
    }

    const auto spectrum =
        testhelpers::computeSpectrum (signal.data() + (int) (row.fromSeconds * rate), row.length, rate);
    return testhelpers::peakFrequency (spectrum, 20.0);
}
} // namespace

TEST (RoutingRender, ControlsMoveThePitchOfOscillatorsFmLayerAndCutoff)
{
    const double a4 = hz (69); // note 69 with octave "8" sounds at its written pitch
    const double crest = 1.0 - lfoBias, trough = -1.0 - lfoBias;

    const FrequencyRow rows[] = {
        // Octaves and detune.
        { "osc 1 octave 16", Probe::osc1, 69, [] (Rig& r) { r.set ("FEET", octave16); }, a4 / 2.0 },
        { "osc 2 follows its own octave 4, not osc 1's 32", Probe::osc2, 69,
          [] (Rig& r)
          {
              r.set ("FEET", octave32);
              r.set ("FEET2", octave4);
          },
          a4 * 2.0 },
        { "osc 2 octave 32 under osc 1 at 4", Probe::osc2, 69,
          [] (Rig& r)
          {
              r.set ("FEET", octave4);
              r.set ("FEET2", octave32);
          },
          a4 / 4.0 },
        { "osc 2 detune in the octave range: 7/12 of an octave up", Probe::osc2, 69,
          [] (Rig& r)
          {
              r.set ("DETUNERANGE", octaveRange);
              r.set ("DETUNE", 7.0f / 12.0f);
          },
          a4 * std::pow (2.0, 7.0 / 12.0) },
        { "osc 2 detune in the semitone range: half a semitone up", Probe::osc2, 69,
          [] (Rig& r)
          {
              r.set ("DETUNERANGE", semitoneRange);
              r.set ("DETUNE2", 0.5f);
          },
          a4 * std::pow (2.0, 0.5 / 12.0) },
        { "the octave-range detune is idle in the semitone range", Probe::osc2, 69,
          [] (Rig& r)
          {
              r.set ("DETUNERANGE", semitoneRange);
              r.set ("DETUNE", 7.0f / 12.0f);
          },
          a4 },
        { "detune leaves osc 1 alone", Probe::osc1, 69,
          [] (Rig& r)
          {
              r.set ("DETUNERANGE", octaveRange);
              r.set ("DETUNE", 7.0f / 12.0f);
          },
          a4 },

        // OSC1 Pitch and the pitch wheel reach both oscillators.
        { "OSC1 Pitch +1 semitone on osc 1", Probe::osc1, 69, [] (Rig& r) { r.set ("PITCHBEND", 1.0f); },
          a4 * std::pow (2.0, 1.0 / 12.0) },
        { "OSC1 Pitch -1/2 semitone on osc 2", Probe::osc2, 69, [] (Rig& r) { r.set ("PITCHBEND", -0.5f); },
          a4 * std::pow (2.0, -0.5 / 12.0) },
        { "pitch wheel half an octave up on osc 1", Probe::osc1, 69,
          [] (Rig& r) { r.wheel (wheelFor (0.5)); }, a4 * std::pow (2.0, 0.5) },
        { "pitch wheel a quarter octave down on osc 2", Probe::osc2, 69,
          [] (Rig& r) { r.wheel (wheelFor (-0.25)); }, a4 * std::pow (2.0, -0.25) },

        // LFO on OSC1 (depth 1), held at the top and the bottom of its swing.
        { "LFO to OSC1 at its crest", Probe::osc1, 69,
          [] (Rig& r)
          {
              r.set ("MODDEST", toOsc1);
              r.set ("LFOMOD", 1.0f);
              r.holdLfo (Lfo::crest);
          },
          a4 * std::pow (modulationBase, 0.25 * crest) },
        { "LFO to OSC1 at its trough", Probe::osc1, 69,
          [] (Rig& r)
          {
              r.set ("MODDEST", toOsc1);
              r.set ("LFOMOD", 1.0f);
              r.holdLfo (Lfo::trough);
          },
          a4 * std::pow (modulationBase, 0.25 * trough) },
        { "LFO to OSC1 leaves osc 2 alone", Probe::osc2, 69,
          [] (Rig& r)
          {
              r.set ("MODDEST", toOsc1);
              r.set ("LFOMOD", 1.0f);
              r.holdLfo (Lfo::crest);
          },
          a4 },

        // A draining battery sags every pitch by 2^(-4 b^3), b = 1 - Battery. The drift that comes with
        // it starts from nothing, so the window sits right after the attack.
        { "battery at 0.6 sags osc 1", Probe::osc1, 69, [] (Rig& r) { r.set ("DRIFTAMNT", 0.6f); },
          a4 * std::pow (2.0, -4.0 * 0.4 * 0.4 * 0.4), 0.02, 2048 },
        { "battery at 0.6 sags osc 2", Probe::osc2, 69, [] (Rig& r) { r.set ("DRIFTAMNT", 0.6f); },
          a4 * std::pow (2.0, -4.0 * 0.4 * 0.4 * 0.4), 0.02, 2048 },

        // FM layer of note 57 (110 Hz before the octave factor): modulator = osc 1 octave x note x 2
        // above the FM centre, x 0.5 below; carrier = 10 x modulator under 1 kHz, 2 x up to 4 kHz.
        { "FM above centre: carrier 10 x (2 x 110)", Probe::fmLayer, 57,
          [] (Rig& r)
          {
              r.set ("FEET", octave16);
              r.set ("FM", 0.55f);
          },
          10.0 * 2.0 * 110.0 },
        { "FM below centre: carrier 10 x (0.5 x 110)", Probe::fmLayer, 57,
          [] (Rig& r)
          {
              r.set ("FEET", octave16);
              r.set ("FM", 0.45f);
          },
          10.0 * 0.5 * 110.0 },
        { "osc 1 octave 8 doubles the modulator", Probe::fmLayer, 57,
          [] (Rig& r)
          {
              r.set ("FEET", octave8);
              r.set ("FM", 0.55f);
          },
          10.0 * 2.0 * 2.0 * 110.0 },
        { "a modulator of 1.76 kHz takes a carrier of 2 x", Probe::fmLayer, 81,
          [] (Rig& r)
          {
              r.set ("FEET", octave8);
              r.set ("FM", 0.55f);
          },
          2.0 * 2.0 * 2.0 * 440.0 },
        { "pitch wheel bends the FM layer", Probe::fmLayer, 57,
          [] (Rig& r)
          {
              r.set ("FEET", octave16);
              r.set ("FM", 0.55f);
              r.wheel (wheelFor (0.5));
          },
          10.0 * 2.0 * 110.0 * std::pow (2.0, 0.5) },
        { "OSC1 Pitch moves the FM layer", Probe::fmLayer, 57,
          [] (Rig& r)
          {
              r.set ("FEET", octave16);
              r.set ("FM", 0.55f);
              r.set ("PITCHBEND", 1.0f);
          },
          10.0 * 2.0 * 110.0 * std::pow (2.0, 1.0 / 12.0) },

        // Cutoff (300 Hz): envelope depth x level x 1.5 in eighths of 8 octaves, key follow, LFO and
        // mod wheel on the filter.
        { "cutoff alone", Probe::cutoff, 69, [] (Rig&) {}, cutoffHz },
        { "envelope depth 0.25 at full sustain", Probe::cutoff, 69,
          [] (Rig& r) { r.set ("FILTEREG", 0.25f); },
          cutoffHz * std::pow (2.0, envelopeOctaves * 0.25 * 1.0 * envelopeScale) },
        { "envelope depth 0.25 at sustain 0.5", Probe::cutoff, 69,
          [] (Rig& r)
          {
              r.set ("FILTEREG", 0.25f);
              r.set ("SUSTAIN", 0.5f);
          },
          cutoffHz * std::pow (2.0, envelopeOctaves * 0.25 * 0.5 * envelopeScale) },
        { "key follow on note 69", Probe::cutoff, 69, [] (Rig& r) { r.set ("SLOPE", on); },
          cutoffHz * keyFollowScale * hz (69 - 12) },
        { "key follow on note 81", Probe::cutoff, 81, [] (Rig& r) { r.set ("SLOPE", on); },
          cutoffHz * keyFollowScale * hz (81 - 12) },
        { "key follow off ignores the note", Probe::cutoff, 81, [] (Rig&) {}, cutoffHz },
        { "LFO depth 0.5 on the filter at its crest", Probe::cutoff, 69,
          [] (Rig& r)
          {
              r.set ("LFOMOD", 0.5f);
              r.holdLfo (Lfo::crest);
          },
          cutoffHz * std::pow (modulationBase, 12.0 * crest * 0.5) },
        { "LFO depth 0.5 on the filter at its trough", Probe::cutoff, 69,
          [] (Rig& r)
          {
              r.set ("LFOMOD", 0.5f);
              r.holdLfo (Lfo::trough);
          },
          cutoffHz * std::pow (modulationBase, 12.0 * trough * 0.5) },
        { "mod wheel at 64 adds depth 0.5", Probe::cutoff, 69,
          [] (Rig& r)
          {
              r.modWheel (64);
              r.holdLfo (Lfo::crest);
          },
          cutoffHz * std::pow (modulationBase, 12.0 * crest * 0.5) },
        { "mod wheel at 32 on top of depth 0.25", Probe::cutoff, 69,
          [] (Rig& r)
          {
              r.set ("LFOMOD", 0.25f);
              r.modWheel (32);
              r.holdLfo (Lfo::crest);
          },
          cutoffHz * std::pow (modulationBase, 12.0 * crest * 0.5) },
        { "mod wheel ignored with controllers off", Probe::cutoff, 69,
          [] (Rig& r)
          {
              r.modWheel (64);
              r.h.engine->ccMode = 0;
              r.holdLfo (Lfo::crest);
          },
          cutoffHz },
        { "LFO to OSC1 leaves the cutoff alone", Probe::cutoff, 69,
          [] (Rig& r)
          {
              r.set ("MODDEST", toOsc1);
              r.set ("LFOMOD", 1.0f);
              r.holdLfo (Lfo::crest);
          },
          cutoffHz },
    };

    for (const auto& row : rows)
    {
        const double measured = measureFrequency (row);
        EXPECT_NEAR (measured / row.expectedHz, 1.0, 0.005)
            << row.what << ": " << measured << " Hz, expected " << row.expectedHz << " Hz";
    }
}

// FM layer level: the strongest line of the layer is its carrier, whose amplitude is
// k x amount x J0(band factor x amount) (k = 0.4 above the FM centre, 0.55 below; J0 is the share of
// a frequency-modulated sine left at its centre frequency). Each row compares two layers whose
// carriers sit at the same frequency, so the filters treat both alike.
TEST (RoutingRender, FmLayerLevelFollowsAmountAndSide)
{
    struct Layer
    {
        float fm;
        int note;
    };

    struct Row
    {
        const char* what;
        Layer layer, reference;
        double carrierHz;
        double expectedRatio;
    };

    const double from = 0.05;
    const int length = 4096;

    const auto carrierLevel = [&] (const Layer& layer, double carrierHz)
    {
        const FrequencyRow row{ "",
                                Probe::fmLayer,
                                layer.note,
                                [&layer] (Rig& r)
                                {
                                    r.set ("FEET", octave16);
                                    r.set ("FM", layer.fm);
                                },
                                carrierHz,
                                from,
                                length };
        auto signal = renderRow (row, false);
        const auto withoutLayer = renderRow (row, true);
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] -= withoutLayer[i];
        return amplitudeAt (signal, carrierHz, from, length);
    };

    const auto line = [] (double weight, double amount, double bandFactor)
    { return weight * amount * std::cyl_bessel_j (0.0, bandFactor * amount); };

    const Row rows[] = {
        { "amount 0.2 against 0.1 above the centre",
          { 0.6f, 57 },
          { 0.55f, 57 },
          10.0 * 2.0 * 110.0,
          line (0.4, 0.2, 10.0) / line (0.4, 0.1, 10.0) },
        { "amount 0.05 against 0.1 below the centre",
          { 0.475f, 57 },
          { 0.45f, 57 },
          10.0 * 0.5 * 110.0,
          line (0.55, 0.05, 10.0) / line (0.55, 0.1, 10.0) },
        { "below the centre against above, one carrier (modulator 110 Hz both)",
          { 0.45f, 69 },
          { 0.55f, 45 },
          10.0 * 110.0,
          line (0.55, 0.1, 10.0) / line (0.4, 0.1, 10.0) },
    };

    for (const auto& row : rows)
    {
        const double ratio =
            carrierLevel (row.layer, row.carrierHz) / carrierLevel (row.reference, row.carrierHz);
        EXPECT_NEAR (ratio / row.expectedRatio, 1.0, 0.01)
            << row.what << ": " << ratio << ", expected " << row.expectedRatio;
    }
}

//==================================================================================================
// Level: osc 1 at 440 Hz and osc 2 an octave lower, each measured by its own fundamental against a
// render of that oscillator alone. Mix m puts m on osc 1 and 1 - m on osc 2, and the sum is lifted by
// C0 + 1.28 min(m, 1 - m) (C0 = 1.13 with osc 2 detuned, else 1). With "xFade Modulation" the mix
// becomes l x depth + (1 - depth) x m, l being the LFO (the lift still follows the set mix).
TEST (RoutingRender, CrossFadeLevelsFollowMixCompensationAndLfo)
{
    struct Row
    {
        const char* what;
        std::function<void (Rig&)> setup;
        double osc1Gain, osc2Gain;
    };

    const double osc1Hz = hz (69), osc2Hz = hz (57);
    const double from = 0.05;
    const int length = 8192;

    const auto render = [&] (const std::function<void (Rig&)>& setup)
    {
        Rig r;
        r.set ("FEET2", octave16);
        setup (r);
        r.note (69);
        const auto out = r.render (from + length / rate + 0.01);
        return std::make_pair (amplitudeAt (out, osc1Hz, from, length),
                               amplitudeAt (out, osc2Hz, from, length));
    };

    const double osc1Alone = render ([] (Rig& r) { r.set ("OSCMIX", 1.0f); }).first;
    const double osc2Alone = render ([] (Rig& r) { r.set ("OSCMIX", 0.0f); }).second;

    const auto lift = [] (double mix, double base = 1.0)
    { return base + mixDipSlope * std::min (mix, 1.0 - mix); };

    const Row rows[] = {
        { "even mix", [] (Rig& r) { r.set ("OSCMIX", 0.5f); }, 0.5 * lift (0.5), 0.5 * lift (0.5) },
        { "quarter mix", [] (Rig& r) { r.set ("OSCMIX", 0.25f); }, 0.25 * lift (0.25), 0.75 * lift (0.25) },
        { "osc 2 detuned a semitone, mix on osc 1",
          [] (Rig& r)
          {
              r.set ("OSCMIX", 1.0f);
              r.set ("DETUNE2", 1.0f);
          },
          lift (1.0, detunedMixBase), 0.0 },
        { "xFade Modulation, LFO at its trough, depth 0.5, mix on osc 1",
          [] (Rig& r)
          {
              r.set ("OSCMIX", 1.0f);
              r.set ("XFADEMOD", on);
              r.set ("LFOMOD", 0.5f);
              r.holdLfo (Lfo::trough);
          },
          0.0, 1.0 },
        { "xFade Modulation, LFO at its crest, depth 0.25, even mix",
          [] (Rig& r)
          {
              r.set ("OSCMIX", 0.5f);
              r.set ("XFADEMOD", on);
              r.set ("LFOMOD", 0.25f);
              r.holdLfo (Lfo::crest);
          },
          (0.25 + 0.75 * 0.5) * lift (0.5), (1.0 - (0.25 + 0.75 * 0.5)) * lift (0.5) },
        { "without xFade Modulation the LFO leaves the mix",
          [] (Rig& r)
          {
              r.set ("OSCMIX", 1.0f);
              r.set ("LFOMOD", 0.5f);
              r.holdLfo (Lfo::trough);
          },
          1.0, 0.0 },
    };

    for (const auto& row : rows)
    {
        const auto [osc1, osc2] = render (row.setup);
        EXPECT_NEAR (osc1 / osc1Alone, row.osc1Gain, 0.03) << row.what << ": osc 1";
        EXPECT_NEAR (osc2 / osc2Alone, row.osc2Gain, 0.03) << row.what << ": osc 2";
    }
}

// Rate: with "xFade Modulation" at depth 1 and the mix centred, the mix is the LFO itself (its
// second, unbiased reading), so osc 1's line at 440 Hz is multiplied by a sine with no offset and
// splits into two lines at 440 Hz +- the LFO's rate. The main LFO is read twice per sample (once for
// the filter or pitch, once for the cross-fade), so it turns at twice the rate it is given.
TEST (RoutingRender, LfoRateSetsTheCrossFadeSweep)
{
    struct Row
    {
        const char* what;
        std::function<void (Rig&)> setup;
        double sweepHz;
    };

    const Row rows[] = {
        { "LFO SPD 4 Hz", [] (Rig& r) { r.set ("LFOFREQ", 4.0f); }, 2.0 * 4.0 },
        { "LFO SPD 3 Hz", [] (Rig& r) { r.set ("LFOFREQ", 3.0f); }, 2.0 * 3.0 },
        { "LFO Sync at 2.5 Hz overrides LFO SPD",
          [] (Rig& r)
          {
              r.set ("LFOFREQ", 4.0f);
              r.set ("SYNCLFO", on);
              r.h.engine->setSyncedLfoFrequency (2.5f);
          },
          2.0 * 2.5 },
    };

    const double osc1Hz = hz (69);
    const double from = 0.1;
    const int length = 32768; // 1.35 Hz per bin

    for (const auto& row : rows)
    {
        Rig r;
        r.set ("FEET2", octave16);
        r.set ("OSCMIX", 0.5f);
        r.set ("XFADEMOD", on);
        r.set ("LFOMOD", 1.0f);
        row.setup (r);
        r.note (69);
        const auto out = r.render (from + length / rate + 0.01);

        const auto spectrum = testhelpers::computeSpectrum (out.data() + (int) (from * rate), length, rate);
        const double upper = testhelpers::peakFrequency (spectrum, osc1Hz + 2.0, osc1Hz + 30.0) - osc1Hz;
        const double lower = osc1Hz - testhelpers::peakFrequency (spectrum, osc1Hz - 30.0, osc1Hz - 2.0);

        EXPECT_NEAR (upper, row.sweepHz, 0.3) << row.what << ": upper line";
        EXPECT_NEAR (lower, row.sweepHz, 0.3) << row.what << ": lower line";
    }
}

// Mono: holding A, playing E over it and letting E go brings A back with A's own velocity.
TEST (RoutingRender, MonoReturnToTheHeldNoteKeepsItsVelocity)
{
    struct Row
    {
        int heldVelocity, topVelocity;
    };

    const Row rows[] = { { 100, 30 }, { 30, 100 } };
    const int length = 4096;

    for (const auto& row : rows)
    {
        Rig r;
        r.h.setMono (true);
        r.set ("OSCMIX", 1.0f);
        r.note (69, row.heldVelocity, 0.0);
        r.note (76, row.topVelocity, 0.25);
        r.release (76, 0.5);
        const auto out = r.render (0.8);

        const double before = amplitudeAt (out, hz (69), 0.05, length);
        const double top = amplitudeAt (out, hz (76), 0.3, length);
        const double after = amplitudeAt (out, hz (69), 0.6, length);

        EXPECT_NEAR (after / before, 1.0, 0.03) << row.heldVelocity << " under " << row.topVelocity;
        EXPECT_GT (top, 0.1 * before) << "the top note sounds";
    }
}

//==================================================================================================
// Timing: the attack's length, from the time the level passes half its final value (about 0.309 of
// the attack time on the attack's curve). With "Attack Sync" on the attack lasts 60 / tempo x the beats
// of the "Attack Sync'd" entry: {0.05, 0.25, 5/12, 0.5, 0.75, 5/6, 1, 1.5, 2, 4}.
TEST (RoutingRender, AttackLengthFollowsTheFreeOrTheSyncedTime)
{
    struct Row
    {
        const char* what;
        float snap;
        float syncedEntry;
        double bpm;
        double expectedSeconds;
    };

    constexpr float freeAttack = 0.3f;

    const Row rows[] = {
        { "synced entry 2 (1/4 beat) at 120 bpm", on, 2.0f, 120.0, 0.25 * 60.0 / 120.0 },
        { "synced entry 3 (5/12 beat) at 90 bpm", on, 3.0f, 90.0, 5.0 / 12.0 * 60.0 / 90.0 },
        { "synced entry 9 (2 beats) at 150 bpm", on, 9.0f, 150.0, 2.0 * 60.0 / 150.0 },
        { "free attack while sync is off", off, 9.0f, 150.0, freeAttack },
    };

    const int window = 100; // about one period of the 440 Hz square

    for (const auto& row : rows)
    {
        Rig r;
        r.set ("OSC1WAVETYPE", square);
        r.set ("OSCMIX", 1.0f);
        r.set ("ATTACK", freeAttack);
        r.set ("SNAP", row.snap);
        r.set ("ATTACKS", row.syncedEntry);
        r.h.tempoBpm = row.bpm;
        r.note (69);
        const auto out = r.render (row.expectedSeconds + 0.3);

        const int settledAt = (int) ((row.expectedSeconds + 0.1) * rate);
        const double settled = testhelpers::rms (out.data() + settledAt, 20 * window);

        // Level per window (one period), taken at the window's centre; the first crossing of half
        // the settled level, interpolated between window centres.
        double previous = 0.0, halfWay = -1.0;

        for (int start = 0; start + window < settledAt; start += window / 4)
        {
            const double level = testhelpers::rms (out.data() + start, window);
            const double centre = (start + window / 2) / rate;

            if (level >= 0.5 * settled)
            {
                const double step = (window / 4) / rate;
                halfWay = centre - step * (level - 0.5 * settled) / std::max (1e-12, level - previous);
                break;
            }

            previous = level;
        }

        if (!(halfWay > 0.0))
        {
            ADD_FAILURE() << row.what << ": the level never reached half its final value";
            continue;
        }

        EXPECT_NEAR (halfWay / attackHalfWay / row.expectedSeconds, 1.0, 0.015)
            << row.what << ": attack " << halfWay / attackHalfWay << " s, expected " << row.expectedSeconds;
    }
}

//==================================================================================================
// Timing against the host: a synced arpeggio (an eighth per step) whose chord is pressed while the
// host plays starts on a beat of the time signature - at once in the first beat of a bar or when
// the transport starts, otherwise at the next beat. Rendered through the processor with a play head
// that reports tempo, position, bar start and time signature.
namespace
{
class BeatPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    PositionInfo info;
};
} // namespace

TEST (RoutingRender, SyncedArpeggioStartsOnTheHostBeat)
{
    struct Row
    {
        const char* what;
        int numerator, denominator;
        double startPpq, pressPpq; // quarter notes: transport start, chord pressed
        double expectedPpq;        // first arpeggiated note
    };

    const Row rows[] = {
        { "4/4, chord held as the transport starts", 4, 4, 0.0, 0.0, 0.0 },
        { "4/4, first beat of bar 2", 4, 4, 3.5, 4.5, 4.5 },
        { "4/4, between beats 2 and 3 of bar 2", 4, 4, 4.5, 5.5, 6.0 },
        { "3/4, first beat of bar 2", 3, 4, 2.5, 3.5, 3.5 },
        { "6/8, between the fifth and the sixth eighth", 6, 8, 0.5, 1.25, 1.5 },
    };

    constexpr double arpRate = 48000.0;
    constexpr int arpBlock = 400; // 60 blocks per quarter note at 120 bpm: quarters start blocks
    constexpr double bpm = 120.0;
    constexpr juce::int64 samplesPerQuarter = 24000;

    for (const auto& row : rows)
    {
        TestSynthAudioProcessor processor { juce::File() }; // no start-up preset
        processor.fadeRequested = false;
        processor.chorus.set (0.0f);
        processor.setRandomSeed (seed);
        BeatPlayHead head;
        processor.setPlayHead (&head);
        processor.prepareToPlay (arpRate, arpBlock);
        processor.arpeggiator.setSync (1.0f);
        processor.arpeggiator.setSpeedSync (4.0f); // half a quarter note per step
        processor.arpeggiator.setOn (1.0f);

        const auto start = (juce::int64) std::llround (row.startPpq * samplesPerQuarter);
        const auto press = (juce::int64) std::llround (row.pressPpq * samplesPerQuarter);
        const auto end = (juce::int64) std::llround ((row.expectedPpq + 1.5) * samplesPerQuarter);
        const double barLength = row.numerator * 4.0 / row.denominator; // quarter notes

        std::vector<float> afterPress;
        juce::AudioBuffer<float> buffer (2, arpBlock);
        juce::MidiBuffer midi;

        for (auto now = start; now < end; now += arpBlock)
        {
            const double ppq = (double) now / (double) samplesPerQuarter;
            juce::AudioPlayHead::PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (bpm);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ row.numerator, row.denominator });
            info.setPpqPosition (ppq);
            info.setPpqPositionOfLastBarStart (std::floor (ppq / barLength) * barLength);
            head.info = info;

            midi.clear();
            if (now == press)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

            buffer.clear();
            processor.processBlock (buffer, midi);

            if (now >= press)
                afterPress.insert (afterPress.end(), buffer.getReadPointer (0),
                                   buffer.getReadPointer (0) + arpBlock);
        }

        const float peak = testhelpers::peakLevel (afterPress);
        if (!(peak > 0.0f))
        {
            ADD_FAILURE() << row.what << ": no note within a beat and a half";
            continue;
        }

        const auto onset = std::find_if (afterPress.begin(), afterPress.end(),
                                         [peak] (float x) { return std::abs (x) > 0.05f * peak; });
        const double onsetPpq = row.pressPpq + (double) (onset - afterPress.begin()) / samplesPerQuarter;

        EXPECT_NEAR (onsetPpq, row.expectedPpq, 0.01) // 5 ms
            << row.what << ": first note at " << onsetPpq << " quarter notes";
    }
}

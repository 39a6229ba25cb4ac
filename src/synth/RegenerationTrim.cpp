/*
 * Keeps the output level a regeneration trim replaced as two dB properties on the parameter tree's
 * root. remember always clears first and then writes both or neither. The trim counts as live only
 * while both properties read back as in-range numbers and VOLUME sits within 0.001 dB of the
 * trimmed level. userOutputDb and withdraw both rest on that test, and withdraw always ends by
 * forgetting.
 */
#include "synth/RegenerationTrim.h"

#include "common/RestoredParameterValues.h"

#include <cmath>

namespace
{
// A restored state brings VOLUME back through its text form; this much difference (dB) still counts
// as the same level.
constexpr float sameLevelDb = 1.0e-3f;
} // namespace

RegenerationTrim::RegenerationTrim (juce::AudioProcessorValueTreeState& s)
    : state (s)
    , volume (s.getParameter ("VOLUME"))
{
    jassert (volume != nullptr);
}

float RegenerationTrim::volumeDb() const
{
    return volume->convertFrom0to1 (volume->getValue());
}

// Reads a root property as a number in VOLUME's plain range, snapped to a legal value. A value
// that parseNumber rejects, or one outside the range, gives nullopt, and the trim then counts as
// absent.
std::optional<float> RegenerationTrim::remembered (const char* property) const
{
    const auto value = RestoredParameterValues::parseNumber (state.state.getProperty (property).toString());
    const auto& range = volume->getNormalisableRange();
    if (!value.has_value() || !RestoredParameterValues::isInRange (*value, range))
        return std::nullopt;
    return range.snapToLegalValue ((float) *value);
}

bool RegenerationTrim::volumeHoldsTrim() const
{
    const auto trimmed = remembered (trimmedLevelProperty);
    // A user level that no longer reads back also voids the trim, so userOutputDb never
    // dereferences an empty optional.
    return trimmed.has_value() && remembered (userLevelProperty).has_value() &&
           std::abs (volumeDb() - *trimmed) <= sameLevelDb;
}

float RegenerationTrim::userOutputDb() const
{
    return volumeHoldsTrim() ? *remembered (userLevelProperty) : volumeDb();
}

void RegenerationTrim::remember (float userDb, std::optional<float> trimmedDb)
{
    forget();
    if (!trimmedDb.has_value())
        return;
    state.state.setProperty (userLevelProperty, (double) userDb, nullptr);
    state.state.setProperty (trimmedLevelProperty, (double) *trimmedDb, nullptr);
}

void RegenerationTrim::withdraw()
{
    if (volumeHoldsTrim())
    {
        // Converted to 0..1 because setValueNotifyingHost takes a normalised value; the gesture
        // brackets it so the host records one edit.
        const float target = volume->convertTo0to1 (*remembered (userLevelProperty));
        volume->beginChangeGesture();
        volume->setValueNotifyingHost (target);
        volume->endChangeGesture();
    }
    forget();
}

void RegenerationTrim::forget()
{
    state.state.removeProperty (userLevelProperty, nullptr);
    state.state.removeProperty (trimmedLevelProperty, nullptr);
}

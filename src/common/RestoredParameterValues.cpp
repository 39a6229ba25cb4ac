/*
 * Each PARAM child's value text is parsed by parseNumber and checked against its parameter's range
 * by isInRange. When either check fails, the text is overwritten in place with the parameter's
 * current value. toFloat is a separate helper for code that narrows parsed numbers to float.
 */
#include "common/RestoredParameterValues.h"

#include <cmath>
#include <limits>

std::optional<double> RestoredParameterValues::parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    // The framework's reader, not strtod: it does not depend on the host's locale.
    auto cursor = trimmed.getCharPointer();
    const auto start = cursor;
    const double value = juce::CharacterFunctions::readDoubleValue (cursor);
    // An unmoved cursor means no number was read. Leftover characters, as in "1.5abc", mean
    // trailing junk. An overflow to infinity is also refused.
    if (cursor == start || !cursor.isEmpty() || !std::isfinite (value))
        return std::nullopt;
    return value;
}

float RestoredParameterValues::toFloat (double value) noexcept
{
    constexpr double largest = (double) std::numeric_limits<float>::max();
    if (std::isfinite (value) && std::abs (value) > largest)
        return value > 0.0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return (float) value;
}

bool RestoredParameterValues::isInRange (double value, const juce::NormalisableRange<float>& range)
{
    // Example: a range of 0..10 gives a slack of 1e-5, so 10.000005 passes and 10.0001 fails. A
    // zero span allows only the exact value.
    const double slack = 1.0e-6 * std::abs ((double) range.end - (double) range.start);
    return value >= (double) range.start - slack && value <= (double) range.end + slack;
}

void RestoredParameterValues::keepCurrentWhereInvalid (juce::XmlElement& state,
                                                       juce::AudioProcessorValueTreeState& tree)
{
    for (auto* child : state.getChildIterator())
    {
        auto* parameter = tree.getParameter (child->getStringAttribute ("id"));
        if (parameter == nullptr)
            continue;

        const auto value = parseNumber (child->getStringAttribute ("value"));
        if (value.has_value() && isInRange (*value, parameter->getNormalisableRange()))
            continue;

        // The current value is converted back from 0..1 into the parameter's own units, so the
        // restore leaves the parameter where it is.
        child->setAttribute ("value", (double) parameter->convertFrom0to1 (parameter->getValue()));
    }
}

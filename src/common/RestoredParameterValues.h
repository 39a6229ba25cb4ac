#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Screens the parameter values of a restored state before they reach the parameter tree. A state
// holds one PARAM child per parameter ("id", "value" in the parameter's own units); a value that is
// not a number, not finite, or outside the parameter's range says the state is damaged, and that
// parameter keeps the value it has now instead of taking whatever the framework would make of it
// (NaN passes straight through to the audio code, and a range clamp turns garbage into an extreme).
class RestoredParameterValues
{
public:
    // Replaces every such value in the state element by the parameter's current value. Children
    // that name no parameter of the tree are left alone. Message thread.
    static void keepCurrentWhereInvalid (juce::XmlElement& state, juce::AudioProcessorValueTreeState& tree);

    // The number a value text holds, or nothing when the text is not one finite number (leading and
    // trailing spaces allowed).
    static std::optional<double> parseNumber (const juce::String& text);

    // A number read from a file as a float: finite values beyond the float range become the infinity
    // of their sign (a plain cast would be undefined), so readers treat them like the infinities
    // and NaN they are meant to refuse.
    static float toFloat (double value) noexcept;

    // True when the value lies inside the range (allowing a rounding error of a millionth of the span).
    static bool isInRange (double value, const juce::NormalisableRange<float>& range);
};

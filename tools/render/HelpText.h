#pragma once

#include <juce_core/juce_core.h>

// The texts of vireo-render --help: every option, with examples.
class HelpText
{
public:
    // vireo-render --help: both modes.
    static juce::String text();
    // vireo-render --fx --help: the effect strip's usage, options and examples only (the caller adds
    // the parameter list).
    static juce::String effectText();
};

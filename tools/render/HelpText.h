#pragma once

#include <juce_core/juce_core.h>

// The text of vireo-render --help: every option, with examples.
class HelpText
{
public:
    static juce::String text();
};

#pragma once

#include "common/ui/IconButton.h"

// Returns the instrument to its initial sound.
class ResetButton : public IconButton
{
public:
    explicit ResetButton (ScopeReadout& readout);
    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResetButton)
};

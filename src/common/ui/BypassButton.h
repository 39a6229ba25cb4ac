#pragma once

#include "common/ui/IconButton.h"

// Switches the whole instrument into bypass. In the synthesizer it shows its icon and the readout
// "BYPASS"; in the effect strip (no readout) it is a transparent hit area over the panel art.
class BypassButton : public IconButton
{
public:
    explicit BypassButton (ScopeReadout* readout);

    void paint (juce::Graphics& g) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassButton)
};

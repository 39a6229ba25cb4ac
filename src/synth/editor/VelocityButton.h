#pragma once

#include "common/ui/IconButton.h"

// Switches whether notes follow their velocity (the processor's velocityMode, 1 = on).
class VelocityButton : public IconButton
{
public:
    VelocityButton (int& velocityMode, ScopeReadout& readout);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;
    juce::String getReadoutText() const override;

private:
    int& velocityMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityButton)
};

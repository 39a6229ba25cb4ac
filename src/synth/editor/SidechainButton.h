#pragma once

#include "common/ui/IconButton.h"

// Chooses what keys the pump: the sidechain input (1, "EXT") or the tempo (0, "INT"). A hit area over
// the panel art; it draws nothing itself.
class SidechainButton : public IconButton
{
public:
    SidechainButton (int& sidechainOn, ScopeReadout& readout);

    void mouseDown (const juce::MouseEvent&) override;
    juce::String getReadoutText() const override;

private:
    int& sidechainOn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainButton)
};

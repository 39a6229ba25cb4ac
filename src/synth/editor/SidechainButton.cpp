/*
 * Toggles the referenced sidechain flag on each click and shows the new source on the scope
 * readout before the base class handles the press.
 */
#include "synth/editor/SidechainButton.h"

SidechainButton::SidechainButton (int& source, ScopeReadout& scopeReadout)
    : IconButton (&scopeReadout, {})
    , sidechainOn (source)
{
}

juce::String SidechainButton::getReadoutText() const
{
    return sidechainOn == 1 ? "SC: EXT" : "SC: INT";
}

void SidechainButton::mouseDown (const juce::MouseEvent& e)
{
    // Flips the referenced int between 0 and 1 before the readout, so it names the new source.
    sidechainOn = 1 - sidechainOn;
    if (readout != nullptr)
        readout->show (getReadoutText());
    IconButton::mouseDown (e);
}

#pragma once

#include "fxstrip/FXStripLayout.h"

#include <juce_core/juce_core.h>

// The texts of the effect strip's value bubble. Pure functions, message thread or any thread.
namespace TooltipText
{
// Text for a fader in one of the numeric formats, from its position as a proportion of its travel
// (0 at the bottom, 1 at the top).
juce::String forProportion (FXStripLayout::ValueFormat format, double proportion);

// Note value of the synced echo length 1..8 ("1/16" .. "1/2"); empty for other values.
juce::String divisionName (int value);

// Text for a switch in the given state ("od"/"circuit" or "off"/"on").
juce::String forSwitch (FXStripLayout::ValueFormat format, bool on);
} // namespace TooltipText

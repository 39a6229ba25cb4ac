#pragma once

#include "render/RenderOptions.h"

// Renders a MIDI file or a note list through the synthesizer processor into a WAV file: the
// processor is prepared like a host would prepare it, the preset is loaded, and the events are
// handed over block by block at their exact sample positions while the play head rolls.
class SynthRenderer
{
public:
    explicit SynthRenderer (const RenderOptions& options);

    // Checks the inputs, renders, writes the file and prints the summary. Returns the exit code.
    int run();

private:
    const RenderOptions& options;
};

#pragma once

#include <atomic>

class TuningTable;
class MpeZone;

// What the engine tells its synthesiser and voices for the block being rendered: the tuning table
// (null: standard tuning) and, with MPE on, the per-channel expression (null: MPE off). Written by
// the engine at the start of every block on the audio thread.
struct VoiceContext
{
    std::atomic<const TuningTable*> tuning{ nullptr };
    std::atomic<const MpeZone*> expression{ nullptr };
};

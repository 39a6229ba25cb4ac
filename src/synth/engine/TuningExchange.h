#pragma once

#include "synth/engine/TuningTable.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

// Hands tuning tables from the message thread to the audio thread without locks or allocation on
// the audio thread. The message thread publishes a finished table; the audio thread picks up the
// newest at the start of each block and says so; tables it can no longer be reading (neither the
// one it plays nor the newest) are freed on the message thread at the next publish, the rest with
// the exchange.
class TuningExchange
{
public:
    TuningExchange() = default;
    ~TuningExchange() = default;

    // Message thread: makes table the tuning from the next block on (null: standard tuning).
    void publish (std::unique_ptr<TuningTable> table);

    // Message thread: the table last published (null: standard tuning).
    const TuningTable* getPublished() const noexcept { return latest.load(); }

    // Audio thread, once per block: stores the table to play this block in destination (null:
    // standard tuning) and returns it. Whatever destination held before may be freed afterwards.
    const TuningTable* acquire (std::atomic<const TuningTable*>& destination) noexcept
    {
        // While the newest table is being fetched nothing may be freed: the mark matches no table.
        inUse.store (readingMark());
        const auto* table = latest.load();
        destination.store (table);
        inUse.store (table);
        return table;
    }

    // Number of tables kept alive (the published one and those waiting to be freed).
    int getNumKeptTables() const noexcept { return (int) owned.size(); }

private:
    void freeUnused();
    const TuningTable* readingMark() const noexcept { return reinterpret_cast<const TuningTable*> (&mark); }

    char mark = 0;

    std::atomic<const TuningTable*> latest{ nullptr };
    std::atomic<const TuningTable*> inUse{ nullptr };
    std::vector<std::unique_ptr<TuningTable>> owned; // message thread only

    JUCE_DECLARE_NON_COPYABLE (TuningExchange)
};

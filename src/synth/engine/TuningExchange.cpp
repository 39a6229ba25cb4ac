#include "synth/engine/TuningExchange.h"

void TuningExchange::publish (std::unique_ptr<TuningTable> table)
{
    const auto* next = table.get();
    if (table != nullptr)
        owned.push_back (std::move (table));
    latest.store (next);
    freeUnused();
}

void TuningExchange::freeUnused()
{
    // The audio thread plays the table it last took (inUse) and, from its next block, the newest;
    // it never goes back to an older one, so every other table can go. While it is fetching (the
    // mark) nothing is freed.
    const auto* newest = latest.load();
    const auto* playing = inUse.load();
    if (playing == readingMark())
        return;

    owned.erase (std::remove_if (owned.begin(), owned.end(),
                                 [newest, playing] (const std::unique_ptr<TuningTable>& t)
                                 { return t.get() != newest && t.get() != playing; }),
                 owned.end());
}

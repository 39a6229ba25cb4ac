#include "common/dsp/SineTable.h"

#include <cmath>

const std::vector<float>& getSineTable()
{
    // Built on first use (thread-safe), so static initialisers elsewhere may call this too.
    static const std::vector<float> table = []
    {
        std::vector<float> t (static_cast<size_t> (sineTableSize));
        constexpr double twoPi = 6.283185307179586476925286766559;
        for (int i = 0; i < sineTableSize; ++i)
            t[static_cast<size_t> (i)] = static_cast<float> (std::sin (twoPi * i / sineTableSize));
        return t;
    }();
    return table;
}

const std::vector<float> sineTable = getSineTable();

#pragma once

#include <vector>

// One period of a sine in 2300 points (point i = sin(2 pi i / 2300)), read by the filters'
// self-oscillation. The table is computed once, on first use.
constexpr int sineTableSize = 2300;

// The table itself. Do not read it from another file's static initialiser (initialisation order
// between files is unspecified): use getSineTable() there.
extern const std::vector<float> sineTable;

// The same table, safe to call at any time including during static initialisation.
const std::vector<float>& getSineTable();

#pragma once

#include <cstring>

// Four floats side by side, as the compiler's portable vector type, with unaligned loads and stores
// (the block loops read and write plain float arrays through these).
typedef float Float4 __attribute__ ((vector_size (16)));

inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store4 (float* p, Float4 v) noexcept
{
    std::memcpy (p, &v, sizeof (v));
}

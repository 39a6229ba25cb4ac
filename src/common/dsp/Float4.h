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

// Four ints side by side (lane masks and lane indices).
typedef int Int4 __attribute__ ((vector_size (16)));

// Lanes i, j, k, l of a and b side by side (0..3 from a, 4..7 from b). GCC and Clang name the
// built-in differently.
template <int i, int j, int k, int l>
inline Float4 shuffle4 (Float4 a, Float4 b) noexcept
{
#if defined(__clang__)
    return __builtin_shufflevector (a, b, i, j, k, l);
#else
    return __builtin_shuffle (a, b, Int4{ i, j, k, l });
#endif
}

// Rows to columns: four vectors of four samples of four lines in, four vectors of the four lines'
// values at one sample out (and the same back).
inline void transpose4 (Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    const Float4 ab0 = shuffle4<0, 4, 1, 5> (a, b);
    const Float4 ab1 = shuffle4<2, 6, 3, 7> (a, b);
    const Float4 cd0 = shuffle4<0, 4, 1, 5> (c, d);
    const Float4 cd1 = shuffle4<2, 6, 3, 7> (c, d);
    a = shuffle4<0, 1, 4, 5> (ab0, cd0);
    b = shuffle4<2, 3, 6, 7> (ab0, cd0);
    c = shuffle4<0, 1, 4, 5> (ab1, cd1);
    d = shuffle4<2, 3, 6, 7> (ab1, cd1);
}

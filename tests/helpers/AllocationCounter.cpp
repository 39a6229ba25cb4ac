// Intercepts the C allocator of the test process (glibc allows replacing malloc and friends; the
// replacements forward to glibc's own entry points, so the heap itself is unchanged) and counts the
// calls made by threads that currently hold an AllocationCounter.
#include "helpers/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C"
{
    void* __libc_malloc (std::size_t size);
    void* __libc_calloc (std::size_t count, std::size_t size);
    void* __libc_realloc (void* ptr, std::size_t size);
    void* __libc_memalign (std::size_t alignment, std::size_t size);
    void __libc_free (void* ptr);
}

namespace
{
// Plain zero-initialised thread-locals of the executable itself: reading them never allocates,
// which matters because they are read inside malloc.
thread_local int activeCounters = 0;
thread_local std::int64_t allocationCount = 0;

inline void noteAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocationCount;
}

inline bool isPowerOfTwo (std::size_t value) noexcept
{
    return value != 0 && (value & (value - 1)) == 0;
}
} // namespace

AllocationCounter::AllocationCounter() noexcept
{
    ++activeCounters;
    startCount = allocationCount;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
}

std::int64_t AllocationCounter::getCount() const noexcept
{
    return allocationCount - startCount;
}

// Under AddressSanitizer the allocator belongs to the sanitizer: replacing it here would hand the
// sanitizer's blocks to glibc's free. Nothing is counted there (counts stay 0); the allocation checks
// run in the normal builds.
#if !defined(__SANITIZE_ADDRESS__)
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* ptr, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (ptr, size);
    }

    void free (void* ptr) noexcept
    {
        __libc_free (ptr);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (!isPowerOfTwo (alignment) || alignment % sizeof (void*) != 0)
            return EINVAL;

        noteAllocation();
        void* block = __libc_memalign (alignment, size);

        if (block == nullptr)
            return ENOMEM;

        *result = block;
        return 0;
    }
}
#endif

#pragma once

#include <cstdint>

// Counts heap allocations made by the calling thread while an instance is alive, so a test can
// assert that an audio-thread routine never touches the heap:
//
//     AllocationCounter counter;
//     unit.process (...);
//     EXPECT_EQ (counter.getCount(), 0);
//
// Every allocation path ends in the C allocator (operator new, std::vector, juce::HeapBlock and
// juce::Array growth), which this helper intercepts: malloc, calloc, realloc, memalign,
// posix_memalign and aligned_alloc each count once. Frees are not counted. Other threads (the
// framework's timer or message threads) are never counted. Counters nest. In builds under
// AddressSanitizer (tools/sanitize.sh) the sanitizer owns the allocator and nothing is counted.
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    // Allocations made by this thread since this counter was created.
    std::int64_t getCount() const noexcept;

private:
    std::int64_t startCount;
};

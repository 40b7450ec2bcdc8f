#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

// Sizes come from file systems, a server's among them, and may be absurd: a
// sum of them stops at the largest figure rather than wrapping to a small one.
inline uint64_t SaturatingAdd(uint64_t sum, uint64_t size)
{
    return size > std::numeric_limits<uint64_t>::max() - sum ? std::numeric_limits<uint64_t>::max() : sum + size;
}

inline void AddSaturating(std::atomic<uint64_t>& total, uint64_t size)
{
    uint64_t seen = total.load(std::memory_order_relaxed);
    while (!total.compare_exchange_weak(seen, SaturatingAdd(seen, size), std::memory_order_relaxed)) {
    }
}

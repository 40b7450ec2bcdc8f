#pragma once

#include "framework/UniqueHandle.h"

#include <cstddef>
#include <cstdint>

#ifndef _WIN32
#include <cstdlib>
#endif

// A buffer that a raw volume read may land in: page-aligned. Empty (no
// data) when the memory could not be had.
class AlignedBuffer {
public:
    explicit AlignedBuffer(size_t bytes) : m_data(Allocate(bytes)), m_size(m_data ? bytes : 0) {}
    uint8_t* data() const { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    static uint8_t* Allocate(size_t bytes)
    {
#ifdef _WIN32
        return static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
#else
        // The reader's build for Linux (its fuzzer): the same alignment.
        constexpr size_t kPage = 4096;
        return static_cast<uint8_t*>(std::aligned_alloc(kPage, (bytes + kPage - 1) / kPage * kPage));
#endif
    }

    UniquePages m_data;
    size_t m_size;
};

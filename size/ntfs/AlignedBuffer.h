#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

// A buffer that a raw volume read may land in: page-aligned. Empty (no
// data) when the memory could not be had.
class AlignedBuffer {
public:
    explicit AlignedBuffer(size_t bytes) : m_data(Allocate(bytes)), m_size(m_data ? bytes : 0) {}
    ~AlignedBuffer()
    {
#ifdef _WIN32
        if (m_data)
            VirtualFree(m_data, 0, MEM_RELEASE);
#else
        std::free(m_data);
#endif
    }
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    uint8_t* data() const { return m_data; }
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

    uint8_t* m_data;
    size_t m_size;
};

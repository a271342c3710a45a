#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad::PRendering {

// A ring over memory it does not own, cut into equal windows: each batch of records (or of their
// argument data) owns one window, and committing opens the next. The render thread reads only
// windows that have been handed over; the writer's credits keep it out of them.
class PRenderCommandRingBuffer
{
public:
    PResult initialize(void* base, uint32_t size, uint32_t windowSize); // 0
    void reset();                                                         // every field 0

    // Where n bytes would land from position: the returned end, and in begin the start or null
    // when the request cannot fit even at the ring's start.
    uint8_t* place(uint8_t* position, uint32_t n, uint8_t** begin) const;
    // n bytes at the write position, wrapping to the start when needed; null when n does not fit
    // the whole ring, and then the write position stays where it was.
    uint8_t* allocate(uint32_t n);
    // Opens the next window; the rest of the current one is skipped.
    void commit();

    // Whether n bytes still fit before the current window's limit.
    bool fits(uint32_t n) const;

    uint8_t* getStart() const { return m_start; }
    uint8_t* getEnd() const { return m_end; }
    uint8_t* getWritePosition() const { return m_write; }
    uint8_t* getWindowLimit() const { return m_windowLimit; }
    uint32_t getWindowSize() const { return m_windowSize; }

private:
    uint8_t* m_start = nullptr;
    uint8_t* m_end = nullptr;
    uint8_t* m_write = nullptr;
    uint8_t* m_windowLimit = nullptr; // null until the first commit
    uint32_t m_windowSize = 0;
};

} // namespace Vudad::PRendering

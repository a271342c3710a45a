#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/mutex.h"
#include "engine/platform/result.h"

namespace Vudad::PRendering {

// A block of the preprocess ring: a 16-byte header, then the data. Whoever holds a block clears
// its busy word when done; the ring reclaims released blocks in allocation order.
struct PPreprocessRingBufferBlock
{
    PPreprocessRingBufferBlock* m_next; // the start when the following block wrapped there
    std::atomic<uint32_t> m_busy;
    uint32_t m_size; // the bytes asked for; a filler block at the wrap point holds its own length

    void* getData() { return this + 1; }
    void release() { m_busy.store(0, std::memory_order_release); }
};
static_assert(sizeof(PPreprocessRingBufferBlock) == 16);

// The process's ring of variable-size blocks for data made on the main thread while a draw is
// recorded and read later, possibly by the render thread.
class PPreprocessRingBuffer
{
public:
    static PPreprocessRingBuffer& getInstance(); // built on first use, no memory until initialize

    PResult initialize(void* memory, uint32_t size); // 0
    // A block of n bytes, not busy; null when its block would be the whole ring or more, or
    // before initialize. A full ring waits until the oldest busy block is released.
    PPreprocessRingBufferBlock* allocate(uint32_t n);
    PPreprocessRingBufferBlock* allocateBusy(uint32_t n); // allocate, then marked busy
    // Waits until every block is released, then forgets the memory; 0.
    PResult terminate();

    PPreprocessRingBufferBlock* getHead() const { return m_head; }
    PPreprocessRingBufferBlock* getTail() const { return m_tail; }

private:
    PPreprocessRingBuffer() = default;

    bool fits(uint32_t blockBytes) const;
    void reclaim();

    PMutex m_lock;
    uint8_t* m_start = nullptr;
    uint8_t* m_end = nullptr;
    uint32_t m_size = 0;
    PPreprocessRingBufferBlock* m_head = nullptr; // null: no memory
    PPreprocessRingBufferBlock* m_tail = nullptr; // head = tail: empty
    PPreprocessRingBufferBlock* m_last = nullptr;
};

} // namespace Vudad::PRendering

/*
 * Hands out blocks from one range of caller-supplied memory in ring order and takes them back
 * oldest first. allocate places a block at the head under the lock; a block counts as released
 * once its busy value is 0, and reclaim then moves the tail past it. initialize must come before
 * the first allocation, and terminate waits for the blocks still in use. A full ring makes
 * allocate wait while holding the lock, so releasing a block must not depend on that lock.
 */
#include "engine/rendering/preprocess_ring_buffer.h"

#include "engine/core/log.h"
#include "engine/core/thread.h"

namespace Vudad::PRendering {

namespace {

constexpr uint32_t kHeaderSize = sizeof(PPreprocessRingBufferBlock);

uint8_t* bytes(PPreprocessRingBufferBlock* block)
{
    return reinterpret_cast<uint8_t*>(block);
}

PPreprocessRingBufferBlock* blockAt(uint8_t* address)
{
    return reinterpret_cast<PPreprocessRingBufferBlock*>(address);
}

} // namespace

PPreprocessRingBuffer& PPreprocessRingBuffer::getInstance()
{
    static PPreprocessRingBuffer instance;
    return instance;
}

PResult PPreprocessRingBuffer::initialize(void* memory, uint32_t size)
{
    // The memory stays the caller's. Block headers are written straight into it, so it must be
    // suitably aligned and outlive the ring's use.
    m_start = static_cast<uint8_t*>(memory);
    m_end = m_start + size;
    m_size = size;
    m_head = m_tail = blockAt(m_start);
    m_last = nullptr;
    m_lock.initialize();
    return Result::Ok;
}

// Reaching the tail exactly is refused, so head = tail always means empty.
bool PPreprocessRingBuffer::fits(uint32_t blockBytes) const
{
    const uintptr_t head = reinterpret_cast<uintptr_t>(m_head);
    const uintptr_t tail = reinterpret_cast<uintptr_t>(m_tail);
    if (head < tail && head + blockBytes >= tail)
        return false;
    // A block that reaches or passes the end sends the head back to the start. If the tail is
    // still there, the two would meet and a full ring would look empty.
    return !(head + blockBytes >= reinterpret_cast<uintptr_t>(m_end) && m_tail == blockAt(m_start));
}

void PPreprocessRingBuffer::reclaim()
{
    // The walk stops at the first busy block even if later ones are released, because free space
    // must stay one continuous run behind the tail.
    while (m_tail != m_head && m_tail->m_busy.load(std::memory_order_acquire) == 0)
        m_tail = m_tail->m_next;
}

PPreprocessRingBufferBlock* PPreprocessRingBuffer::allocate(uint32_t n)
{
    // The payload is rounded up to 16 bytes, so 20 becomes 32, plus the header. The 64-bit sum
    // keeps a request near the 32-bit limit from wrapping to a small size.
    const uint64_t blockBytes = ((uint64_t{n} + 15) & ~uint64_t{15}) + kHeaderSize;
    // A block as large as the whole ring could never fit, and the wait below would not end.
    if (blockBytes >= m_size || !m_head)
        return nullptr;
    const auto size = static_cast<uint32_t>(blockBytes);
    m_lock.lock();
    for (;;) {
        if (!fits(size)) {
            reclaim();
            while (!fits(size)) {
                printMessage(MessageInfo,
                             "Trying to make space in PPreprocessRingBuffer, waiting on PPreprocessRingBufferBlock "
                             "%p to be not busy\n",
                             static_cast<void*>(m_tail));
                PThread::sleep(1);
                reclaim();
            }
        }
        if (bytes(m_head) + size > m_end) {
            // The rest up to the end becomes a released filler; the request starts again at the start.
            PPreprocessRingBufferBlock* filler = m_head;
            filler->m_next = blockAt(m_start);
            filler->m_busy.store(0, std::memory_order_relaxed);
            filler->m_size = static_cast<uint32_t>(m_end - bytes(m_head));
            m_head = blockAt(m_start);
            // The space at the start has not been checked against the tail yet, so the fit test
            // has to run again from the new head.
            continue;
        }
        break;
    }
    PPreprocessRingBufferBlock* block = m_head;
    uint8_t* next = bytes(m_head) + size;
    PPreprocessRingBufferBlock* newHead = blockAt(next == m_end ? m_start : next);
    block->m_next = newHead;
    block->m_busy.store(0, std::memory_order_relaxed);
    // This is the requested size without rounding; reclaim follows m_next and does not need it.
    block->m_size = n;
    m_head = newHead;
    m_last = block;
    m_lock.unlock();
    return block;
}

PPreprocessRingBufferBlock* PPreprocessRingBuffer::allocateBusy(uint32_t n)
{
    PPreprocessRingBufferBlock* block = allocate(n);
    if (block)
        block->m_busy.store(1, std::memory_order_relaxed);
    return block;
}

// Waits before the lock goes, so the lock is never used after its end.
PResult PPreprocessRingBuffer::terminate()
{
    if (m_head) {
        reclaim();
        while (m_tail != m_head) {
            PThread::sleep(1);
            reclaim();
        }
    }
    m_lock.terminate();
    m_start = m_end = nullptr;
    // With a size of 0 a later allocate returns null before it touches the lock.
    m_size = 0;
    m_head = m_tail = m_last = nullptr;
    return Result::Ok;
}

} // namespace Vudad::PRendering

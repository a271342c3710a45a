#pragma once

#include "engine/core/mutex.h"
#include "engine/core/thread.h"

namespace Vudad {

// A ring of Block records between m_start and m_end: a writer fills them at m_write, a
// reader passes them at m_read, under m_lock. A Block says whether it is still in use
// (isInUse).
template <typename Block>
class PRingBuffer
{
public:
    // For shutting down: the lock goes, then the reader passes every block that is no longer
    // in use, sleeping 1 ms between attempts, until it meets the writer or an attempt passes
    // nothing; then the ring forgets its storage.
    void drain()
    {
        m_lock.terminate();
        while (m_read != m_write) {
            const Block* before = m_read;
            while (m_read != m_write && !m_read->isInUse())
                m_read = m_read + 1 == m_end ? m_start : m_read + 1;
            if (m_read == m_write || m_read == before)
                break;
            PThread::sleep(1);
        }
        m_start = m_end = m_read = m_write = nullptr;
    }

    PMutex m_lock;
    Block* m_start = nullptr;
    Block* m_end = nullptr;
    Block* m_read = nullptr;
    Block* m_write = nullptr;
};

} // namespace Vudad

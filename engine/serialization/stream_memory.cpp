/*
 * Reads from a memory block that the caller owns and must keep alive while the stream is open.
 * readBytes and skipBytes work from the base class's position but leave it to read and skip to
 * advance it.
 */
#include "engine/serialization/stream_memory.h"

#include <algorithm>
#include <cstring>

namespace Vudad::PSerialization {

PStreamReaderMemory::PStreamReaderMemory(const void* data, uint32_t size)
{
    m_data = static_cast<const unsigned char*>(data);
    m_dataSize = size;
    m_size = size;
}

bool PStreamReaderMemory::close()
{
    m_data = nullptr;
    m_dataSize = 0;
    return true;
}

bool PStreamReaderMemory::isOpen() const
{
    return m_data != nullptr;
}

bool PStreamReaderMemory::open(const char*)
{
    return false;
}

bool PStreamReaderMemory::rewind()
{
    // A closed stream stays closed, since the block pointer is gone.
    m_position = 0;
    return true;
}

// The position outlives close, so it may lie past the (then empty) block.
uint32_t PStreamReaderMemory::readBytes(void* buffer, uint32_t count)
{
    if (!isOpen() || m_position >= m_dataSize || count == 0)
        return 0;
    const uint32_t got = std::min(count, m_dataSize - m_position);
    std::memcpy(buffer, m_data + m_position, got);
    return got;
}

uint32_t PStreamReaderMemory::skipBytes(uint32_t count)
{
    // A skip is all or nothing: at 90 of 100, skipping 10 works and 20 gives 0.
    if (!isOpen() || m_position > m_dataSize || count > m_dataSize - m_position)
        return 0;
    return count;
}

} // namespace Vudad::PSerialization

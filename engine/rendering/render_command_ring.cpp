#include "engine/rendering/render_command_ring.h"

namespace Vudad::PRendering {

namespace {

// Addresses are compared as integers: a ring without memory has null positions, and offsets from
// null are not pointer arithmetic.
uintptr_t address(const uint8_t* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

uint8_t* pointer(uintptr_t value)
{
    return reinterpret_cast<uint8_t*>(value);
}

} // namespace

PResult PRenderCommandRingBuffer::initialize(void* base, uint32_t size, uint32_t windowSize)
{
    m_start = m_write = static_cast<uint8_t*>(base);
    m_end = pointer(address(m_start) + size);
    m_windowSize = windowSize;
    m_windowLimit = nullptr;
    return Result::Ok;
}

void PRenderCommandRingBuffer::reset()
{
    m_start = m_end = m_write = m_windowLimit = nullptr;
    m_windowSize = 0;
}

uint8_t* PRenderCommandRingBuffer::place(uint8_t* position, uint32_t n, uint8_t** begin) const
{
    uintptr_t at = address(position);
    uintptr_t end = at + n;
    if (end > address(m_end)) {
        at = address(m_start);
        end = at + n;
    }
    *begin = end > address(m_end) ? nullptr : pointer(at);
    return end > address(m_end) ? pointer(at) : pointer(end);
}

uint8_t* PRenderCommandRingBuffer::allocate(uint32_t n)
{
    uintptr_t at = address(m_write);
    uintptr_t end = at + n;
    if (end > address(m_end)) {
        at = address(m_start);
        end = at + n;
    }
    // Moving the write position to the start here would let the next records land in windows
    // the render thread may still be reading.
    if (end > address(m_end))
        return nullptr;
    m_write = pointer(end);
    return pointer(at);
}

void PRenderCommandRingBuffer::commit()
{
    if (m_windowLimit)
        m_write = m_windowLimit;
    const uintptr_t span = address(m_end) - address(m_start);
    auto wrapped = [&](uintptr_t limit) { return limit > address(m_end) ? limit - span : limit; };
    uintptr_t limit = wrapped(address(m_write) + m_windowSize);
    if (limit < address(m_write)) {
        m_write = m_start;
        limit = wrapped(address(m_start) + m_windowSize);
    }
    m_windowLimit = pointer(limit);
}

bool PRenderCommandRingBuffer::fits(uint32_t n) const
{
    uint8_t* begin = nullptr;
    const uintptr_t end = address(place(m_write, n, &begin));
    const uintptr_t write = address(m_write);
    const uintptr_t limit = address(m_windowLimit);
    if (begin && address(begin) >= write)
        return !(write <= limit && limit < end);
    return !(write <= limit);
}

} // namespace Vudad::PRendering

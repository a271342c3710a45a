#include "engine/rendering/text_buffer.h"

#include <cstdio>
#include <cstring>

#include "engine/core/memory.h"

namespace Vudad {

namespace {

constexpr uint32_t kHeadroom = 128;

} // namespace

// New storage of that capacity holding the first `kept` bytes of the old; the old storage
// goes when owned. False (nothing changed) when it cannot be allocated.
bool PTextBuffer::install(uint32_t capacity, uint32_t kept)
{
    char* storage = static_cast<char*>(engineAllocate(capacity, 1));
    if (!storage)
        return false;
    if (kept)
        std::memcpy(storage, m_characters.m_els, kept);
    m_characters.setStorage(storage, capacity);
    return true;
}

void PTextBuffer::assign(const char* text)
{
    if (!text) {
        m_length = 0;
        return;
    }
    const uint32_t length = uint32_t(std::strlen(text));
    // The whole word is compared, so borrowed storage always differs.
    if (m_characters.m_count != length + kHeadroom + 1 && !install(length + kHeadroom + 1, 0))
        return;
    m_length = length + 1;
    std::memcpy(m_characters.m_els, text, length + 1);
}

PResult PTextBuffer::append(const void* bytes, uint32_t count)
{
    if (count == 0 && m_length != 0)
        return Result::Ok;
    // Storage of more than 2 GB is never asked for; such a count would wrap the sizes below.
    if (count > kArrayCountMask - kHeadroom - m_length)
        return Result::OutOfMemory;
    const bool empty = m_length == 0;
    const uint32_t needed = m_length + count + (empty ? 1 : 0);
    const uint32_t capacity = m_characters.getCount();
    if (needed > capacity) {
        const uint32_t size = m_length + count + kHeadroom;
        if (!install(size, size < capacity ? size : capacity))
            return Result::OutOfMemory;
    }
    char* at = m_characters.m_els + (empty ? 0 : m_length - 1);
    if (count)
        std::memcpy(at, bytes, count);
    m_length += empty ? count + 1 : count;
    m_characters.m_els[m_length - 1] = '\0';
    if (const void* zero = count ? std::memchr(at, 0, count) : nullptr)
        m_length = uint32_t(static_cast<const char*>(zero) - m_characters.m_els) + 1;
    return Result::Ok;
}

void PTextBuffer::appendText(const char* text)
{
    if (!text)
        text = "NULL Pointer";
    append(text, uint32_t(std::strlen(text)));
}

void PTextBuffer::appendInteger(int32_t value)
{
    char digits[50];
    const int length = std::snprintf(digits, sizeof(digits), "%d", value);
    append(digits, uint32_t(length));
}

} // namespace Vudad

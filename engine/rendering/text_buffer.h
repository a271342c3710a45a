#pragma once

#include <cstdint>

#include "engine/core/array.h"

namespace Vudad {

// A small growable zero-terminated text that keeps headroom, so runs of appends reallocate
// rarely. m_length counts the terminator; 0 means empty (no terminator counted). Storage is a
// byte PArray: borrowed storage (count bit 31) is left behind, never freed, when the buffer
// grows. A plain value: no locking.
class PTextBuffer
{
public:
    explicit PTextBuffer(const char* text = nullptr) { assign(text); }

    // Replaces the contents; null only empties the text (the storage stays). Storage whose
    // capacity word is not exactly length + 129 is replaced. When new storage cannot be had
    // the buffer stays as it was.
    void assign(const char* text);
    // Appends count bytes; a zero among them ends the text there. Grows to length + count +
    // 128 when needed; when that storage cannot be had nothing is appended. The result carries
    // no meaning.
    PResult append(const void* bytes, uint32_t count);
    // Null appends "NULL Pointer".
    void appendText(const char* text);
    void appendInteger(int32_t value);

    const char* c_str() const { return m_length ? m_characters.m_els : ""; }
    uint32_t getLength() const { return m_length; }
    uint32_t getCapacity() const { return m_characters.m_count; }

    PArray<char, 1> m_characters; // the capacity word, then the storage
    uint32_t m_length = 0;

private:
    bool install(uint32_t capacity, uint32_t kept);
};

} // namespace Vudad

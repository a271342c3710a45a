#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad {

// A text in one word. Null is the empty string. Bit 0 set means the text is borrowed
// (loaded cluster data) and never freed here; owned text is allocated with alignment 2
// so that bit is free. A word of exactly 1 is a borrowed empty string.
class PString
{
public:
    char* m_buffer = nullptr; // the text address, bit 0 the borrowed flag

    PString() = default;
    PString(const PString& other); // an owned duplicate; empty when it cannot be allocated
    PString& operator=(const PString& other); // as assign; the old text stays when the copy fails
    ~PString();

    // Copies the text (null: empty) before freeing the old one, so a string's own text
    // may be passed. 13 when the copy cannot be allocated; the old text is kept.
    PResult assign(const char* text);

    const char* c_str() const; // null for an empty string
    uint32_t getBufferSize() const; // 0 for null, 1 for a borrowed empty word, else length + 1

    // Borrows text the string will never free. 5 for an odd address (bit 0 is the flag),
    // the string unchanged. The count is not used.
    PResult setExternalBuffer(const char* text, uint32_t count);

    // Equal when both name the same text (two empty strings included), unequal when only
    // one is empty, otherwise compared byte by byte.
    bool operator==(const char* text) const;
    bool operator==(const PString& other) const { return *this == other.c_str(); }
};

} // namespace Vudad

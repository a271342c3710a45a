/*
 * Stores a text as a tagged address, either owned or borrowed. Reads go through c_str, which
 * strips the flag, and releases go through freeIfOwned, which tests it, so m_buffer must not be
 * used directly as a text pointer. assign installs an owned copy, setExternalBuffer a borrowed
 * address, and the reflection table at the end uses the latter to attach loaded text without
 * copying it.
 */
#include "engine/core/pstring.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/core/reflection.h"

namespace Vudad {

namespace {

constexpr uintptr_t kBorrowed = 1;

uintptr_t word(const char* buffer)
{
    return reinterpret_cast<uintptr_t>(buffer);
}

char* duplicate(const char* text)
{
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(engineAllocate(size, 2));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

void freeIfOwned(char* buffer)
{
    // An empty word of 0 has the flag clear, so engineFree is also called with null.
    if ((word(buffer) & kBorrowed) == 0)
        engineFree(buffer);
}

} // namespace

PString::PString(const PString& other)
{
    const char* text = other.c_str();
    if (text)
        m_buffer = duplicate(text);
}

PString& PString::operator=(const PString& other)
{
    assign(other.c_str());
    return *this;
}

PString::~PString()
{
    freeIfOwned(m_buffer);
}

PResult PString::assign(const char* text)
{
    char* copy = nullptr;
    if (text) {
        copy = duplicate(text);
        if (!copy)
            return Result::OutOfMemory;
    }
    // The old text goes only after the copy has succeeded, as text may point into it.
    freeIfOwned(m_buffer);
    m_buffer = copy;
    return Result::Ok;
}

const char* PString::c_str() const
{
    // A word of 0x2001 reads as address 0x2000; words 0 and 1 both read as null.
    return reinterpret_cast<const char*>(word(m_buffer) & ~kBorrowed);
}

uint32_t PString::getBufferSize() const
{
    const char* text = c_str();
    if (!text)
        return uint32_t(word(m_buffer)); // 0 empty, 1 borrowed empty
    return uint32_t(std::strlen(text) + 1);
}

PResult PString::setExternalBuffer(const char* text, uint32_t count)
{
    // Accepting 0x1003 would make c_str return 0x1002, one byte before the text.
    if (word(text) & kBorrowed)
        return Result::InvalidArgument;
    // The string's own text is kept rather than freed, so it cannot be left pointing at freed memory.
    if (text != c_str())
        freeIfOwned(m_buffer);
    // Null is stored without the flag, giving the plain empty word 0 rather than 1. Passing the
    // string's own text marks it borrowed from here on.
    m_buffer = text ? reinterpret_cast<char*>(word(text) | kBorrowed) : nullptr;
    return Result::Ok;
}

bool PString::operator==(const char* text) const
{
    const char* own = c_str();
    if (own == text)
        return true;
    if (!own || !text)
        return false;
    return std::strcmp(own, text) == 0;
}

namespace {

constexpr PElementStorageAccess kTextAccess = {
    [](const void* text) { return static_cast<const PString*>(text)->getBufferSize(); },
    [](void* text) -> void* { return const_cast<char*>(static_cast<PString*>(text)->c_str()); },
    // Loaded text comes with its element count: it must end inside it, or every later read of
    // the string runs past the bytes it was given.
    [](void* text, void* data, int count) {
        // Four elements holding "abc" and its terminator pass; three elements holding just "abc"
        // are refused. The sign test comes first because a negative count would turn into a huge
        // size_t. Null data skips the check and empties the string.
        if (data && (count <= 0 || !std::memchr(data, 0, size_t(count))))
            return PResult(Result::InvalidArgument);
        return static_cast<PString*>(text)->setExternalBuffer(static_cast<const char*>(data), uint32_t(count));
    },
};

} // namespace

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PString, Vudad::PBase, Concrete)
    static Vudad::PClassDataMemberArrayDynamic vudad_member_m_buffer(
        &vudadDescriptor, Vudad::getType<Vudad::PChar>(), "m_buffer", int32_t(offsetof(Class, m_buffer)), 0, 2,
        Vudad::kTextAccess);
    VUDAD_METHOD("c_str", &Class::c_str)
VUDAD_CLASS_END()

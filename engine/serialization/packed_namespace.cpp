/*
 * Checks, reads and byte-swaps a packed namespace, a single block with a header, tables of types,
 * classes and members, a string table and default data. A block in the other byte order has to go
 * through swap first, because check accepts only the native marker. check then ties the counts in
 * the header to the size of the block, and validate relies on that when it walks the tables and
 * tests the offsets in them.
 */
#include "engine/serialization/packed_namespace.h"

#include <cstring>
#include <vector>

#include "engine/core/log.h"

namespace Vudad::PSerialization::PBinary {

namespace {

uint32_t swapWord(uint32_t word)
{
    return __builtin_bswap32(word);
}

void swapWords(unsigned char* words, uint64_t count)
{
    // Goes through memcpy, so the words need not be aligned.
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, words + 4 * i, 4);
        word = swapWord(word);
        std::memcpy(words + 4 * i, &word, 4);
    }
}

// The declared total computed from the counts, wide enough not to wrap.
uint64_t computedSize(const PPackedNamespaceHeader& header)
{
    // The sum is 64-bit from its first term, so the 32-bit sizes added last cannot wrap it either.
    return uint64_t(kPackedHeaderSize) + 4ull * header.m_typeCount + uint64_t(kPackedClassSize) * header.m_classCount +
           uint64_t(kPackedMemberSize) * header.m_memberCount + header.m_stringTableSize + header.m_defaultDataSize;
}

// Returns false so that callers can return its result directly. For faults of a whole table, index
// carries the table's size or count.
bool refuse(const char* what, uint32_t index)
{
    printMessage(MessageError, "Packed namespace is corrupt: %s (record %u)\n", what, index);
    return false;
}

} // namespace

bool PPackedNamespace::check() const
{
    // The size is tested before the header is read, as a shorter block does not hold one.
    if (!m_block || m_size < kPackedHeaderSize)
        return false;
    const PPackedNamespaceHeader& header = getHeader();
    return header.m_marker == kPackedNamespaceMarker && header.m_size == computedSize(header) &&
           header.m_size == m_size;
}

const char* PPackedNamespace::getString(uint32_t offset) const
{
    // Only the start is tested. The string ends inside the table because validate insists on a
    // final zero byte.
    return offset < getHeader().m_stringTableSize ? stringTable() + offset : nullptr;
}

const unsigned char* PPackedNamespace::getDefaultData(uint32_t oneBasedOffset) const
{
    // Offset 1 is the first byte and 0 means no data, so an offset equal to the size is still
    // valid and names the last byte.
    if (oneBasedOffset == 0 || oneBasedOffset > getHeader().m_defaultDataSize)
        return nullptr;
    return reinterpret_cast<const unsigned char*>(stringTable()) + getHeader().m_stringTableSize + oneBasedOffset - 1;
}

bool PPackedNamespace::validate() const
{
    const PPackedNamespaceHeader& header = getHeader();
    uint32_t strings = header.m_stringTableSize;
    if (strings != 0 && stringTable()[strings - 1] != '\0')
        return refuse("string table not terminated", strings);
    for (uint32_t i = 0; i < header.m_typeCount; ++i) {
        if (!getTypeName(i))
            return refuse("type name outside the string table", i);
    }
    uint64_t members = 0;
    for (uint32_t i = 0; i < header.m_classCount; ++i) {
        const PPackedClass& record = getClass(i);
        if (!getString(record.m_name))
            return refuse("class name outside the string table", i);
        // The whole object has to fit, not just its first byte. With 100 bytes of data, a 40-byte
        // object may start at offset 61, since 60 + 40 = 100, but not at 62.
        if (record.m_defaultData != 0 &&
            uint64_t(record.m_defaultData) - 1 + record.getSize() > header.m_defaultDataSize)
            return refuse("default object outside the default data", i);
        members += record.m_memberCount;
    }
    // Summed in 64 bits, so that large counts cannot wrap round to the expected total.
    if (members != header.m_memberCount)
        return refuse("class member counts do not add up to the member table", header.m_classCount);
    for (uint32_t i = 0; i < header.m_memberCount; ++i) {
        if (!getString(getMember(i).m_name))
            return refuse("member name outside the string table", i);
    }
    return parentChainsEnd();
}

// A parent chain that returns to a class would make every walk up the chain endless.
bool PPackedNamespace::parentChainsEnd() const
{
    // OnPath marks classes of the walk in progress and Ends those known to reach a top. Later
    // walks stop at Ends, so each class is followed only once.
    enum : uint8_t { Unvisited, OnPath, Ends };
    uint32_t count = getClassCount();
    std::vector<uint8_t> state(count, Unvisited);
    std::vector<uint32_t> path;
    for (uint32_t start = 0; start < count; ++start) {
        path.clear();
        uint32_t at = start;
        while (at < count && state[at] == Unvisited) {
            state[at] = OnPath;
            path.push_back(at);
            at = getClass(at).m_parent - 1; // 0 (none) wraps past every index
        }
        // Meeting the current path again is a loop: if class 0 names parent 2 and class 1 names
        // parent 1, the walk goes 0, 1 and back to 0.
        if (at < count && state[at] == OnPath)
            return refuse("parent chain loops", at);
        for (uint32_t visited : path)
            state[visited] = Ends;
    }
    return true;
}

void PPackedNamespace::swap(void* block, uint32_t size)
{
    auto* bytes = static_cast<unsigned char*>(block);
    if (size < kPackedHeaderSize)
        return;
    // The counts are those of whichever order reads the marker, so swapping twice restores.
    PPackedNamespaceHeader header;
    std::memcpy(&header, bytes, sizeof(header));
    swapWords(bytes, kPackedHeaderSize / 4);
    // The copy taken before the swap is kept if its marker was native; otherwise the header is
    // read again, now in native order.
    if (header.m_marker != kPackedNamespaceMarker)
        std::memcpy(&header, bytes, sizeof(header));
    // Records beyond the block are not touched; the check refuses such a namespace anyway.
    uint64_t room = size - kPackedHeaderSize;
    auto swapTable = [&](uint64_t offset, uint64_t count, uint32_t recordSize) {
        if (offset > room)
            return;
        // Rounds down to whole records: with room for 100 bytes, offset 40 and records of 24
        // bytes, two records are swapped.
        uint64_t fitting = (room - offset) / recordSize;
        swapWords(bytes + kPackedHeaderSize + offset, (count < fitting ? count : fitting) * (recordSize / 4));
    };
    uint64_t types = 4ull * header.m_typeCount;
    uint64_t classes = uint64_t(kPackedClassSize) * header.m_classCount;
    // Strings and default data are left out: characters have no word order, and default objects
    // hold fields of various sizes.
    swapTable(types, header.m_classCount, kPackedClassSize);
    swapTable(types + classes, header.m_memberCount, kPackedMemberSize);
    swapTable(0, header.m_typeCount, 4);
}

} // namespace Vudad::PSerialization::PBinary

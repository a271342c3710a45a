#pragma once

#include <cstdint>

namespace Vudad::PSerialization::PBinary {

constexpr uint32_t kPackedNamespaceMarker = 0x01020304;

// The records of a packed namespace, as 32-bit words in the loading machine's byte order.
struct PPackedNamespaceHeader
{
    uint32_t m_marker;
    uint32_t m_size; // 32 + 4T + 36C + 24M + S + E
    uint32_t m_typeCount;
    uint32_t m_classCount;
    uint32_t m_memberCount;
    uint32_t m_stringTableSize;
    uint32_t m_reserved;
    uint32_t m_defaultDataSize;
};

struct PPackedClass
{
    uint32_t m_parent;           // 1-based index in the class table, 0 for none
    uint32_t m_sizeAndAlignment; // bits 0-27 the size, 28-31 log2 of the alignment
    uint32_t m_name;             // offset in the string table
    uint32_t m_memberCount;
    uint32_t m_offsetFromParent;
    uint32_t m_offsetToBase;
    uint32_t m_offsetToBaseInAllocatedBlock;
    uint32_t m_flags;
    uint32_t m_defaultData; // 1 + offset in the default data, 0 for none

    uint32_t getSize() const { return m_sizeAndAlignment & 0x0FFFFFFF; }
    uint32_t getAlignment() const { return 1u << (m_sizeAndAlignment >> 28); }
};

struct PPackedMember
{
    uint32_t m_name;
    uint32_t m_typeID;
    uint32_t m_offset;
    uint32_t m_elementSize;
    uint32_t m_flags;
    uint32_t m_elementCount;

    // Elements the member spans: a plain member counts as one.
    uint32_t getSpanCount() const { return m_elementCount > 1 ? m_elementCount : 1; }
};

namespace PackedClassFlags {
enum : uint32_t
{
    Dynamic = 0x1, // may be built from the file when the runtime lacks it
    Header = 0x4,  // carries child objects after its own bytes
};
} // namespace PackedClassFlags

constexpr uint32_t kPackedHeaderSize = sizeof(PPackedNamespaceHeader);
constexpr uint32_t kPackedClassSize = sizeof(PPackedClass);
constexpr uint32_t kPackedMemberSize = sizeof(PPackedMember);
static_assert(kPackedHeaderSize == 32 && kPackedClassSize == 36 && kPackedMemberSize == 24);

// A read-only view of a packed namespace block (4-byte aligned), used in place.
class PPackedNamespace
{
public:
    PPackedNamespace() = default;
    PPackedNamespace(const void* block, uint32_t size) : m_block(static_cast<const unsigned char*>(block)), m_size(size)
    {
    }

    // The marker, and the declared size against the header's counts and against the bytes
    // at hand.
    bool check() const;
    // Every name inside the string table, every default object inside the default data,
    // member counts that add up, parent chains without cycles. Logs what it refuses.
    bool validate() const;
    // Swaps the words of the header and of every record that lies within the block, with
    // the counts of the order that reads the marker (the swapped header's, for a file of
    // the other byte order). Strings and default data stay.
    static void swap(void* block, uint32_t size);

    const PPackedNamespaceHeader& getHeader() const { return *reinterpret_cast<const PPackedNamespaceHeader*>(m_block); }
    uint32_t getTypeCount() const { return getHeader().m_typeCount; }
    uint32_t getClassCount() const { return getHeader().m_classCount; }
    uint32_t getMemberCount() const { return getHeader().m_memberCount; }

    const uint32_t* getTypeEntry(uint32_t index) const { return typeTable() + index; }
    const char* getTypeName(uint32_t index) const { return getString(typeTable()[index]); }
    const PPackedClass& getClass(uint32_t index) const { return classTable()[index]; }
    const PPackedMember& getMember(uint32_t index) const { return memberTable()[index]; }
    // A name of the string table; null for an offset outside it.
    const char* getString(uint32_t offset) const;
    // A class's default object, null for 0.
    const unsigned char* getDefaultData(uint32_t oneBasedOffset) const;

private:
    const uint32_t* typeTable() const { return reinterpret_cast<const uint32_t*>(m_block + kPackedHeaderSize); }
    const PPackedClass* classTable() const
    {
        return reinterpret_cast<const PPackedClass*>(m_block + kPackedHeaderSize + 4 * getTypeCount());
    }
    const PPackedMember* memberTable() const
    {
        return reinterpret_cast<const PPackedMember*>(reinterpret_cast<const unsigned char*>(classTable()) +
                                                      kPackedClassSize * getClassCount());
    }
    const char* stringTable() const
    {
        return reinterpret_cast<const char*>(memberTable()) + kPackedMemberSize * getMemberCount();
    }
    bool parentChainsEnd() const;

    const unsigned char* m_block = nullptr;
    uint32_t m_size = 0;
};

} // namespace Vudad::PSerialization::PBinary

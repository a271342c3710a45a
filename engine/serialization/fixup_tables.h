#pragma once

#include <cstdint>

#include "engine/platform/result.h"

namespace Vudad::PSerialization::PBinary {

// Member reference of a fix-up: a member-table index, or with this bit a byte offset into
// the stored object.
constexpr uint32_t kMemberOffsetReference = 0x80000000;
constexpr uint32_t kNoUserFixup = 0xFFFFFFFF;

struct PPointerFixup
{
    uint32_t m_member;
    uint32_t m_object;
    uint32_t m_targetObject;
    uint32_t m_targetList;
    uint32_t m_targetOffset; // within the target object, or within its list's array bytes
    uint32_t m_arrayIndex;
    uint32_t m_userFixup; // kNoUserFixup for none
};

// An array fix-up or a pointer-array fix-up (whose offset is not read).
struct PArrayFixup
{
    uint32_t m_member;
    uint32_t m_object;
    uint32_t m_count;
    uint32_t m_offset;
};

static_assert(sizeof(PPointerFixup) == 28 && sizeof(PArrayFixup) == 16);

enum class PFixupTableKind
{
    Pointer,
    Array, // array and pointer-array tables
};

// The control byte of a group: its kind and flags.
namespace FixupControl {
enum : uint8_t
{
    KindMask = 0x07,
    NoArrayIndex = 0x08,   // pointer tails without array index; array tails without count
    NoUserFixup = 0x10,    // pointer tails name a target, never a user fix-up
    SharedTargetList = 0x20,
    ZeroTargetOffset = 0x40,
};
} // namespace FixupControl

// Unpacks a packed fix-up table list by list. Records are the table kind's structs. The
// table is untrusted: nothing is read past its end, no list gets more records than it
// declares, and object sets name only objects of the list.
class PFixupTableReader
{
public:
    PFixupTableReader(const unsigned char* table, uint32_t size, PFixupTableKind kind);
    PFixupTableReader(const PFixupTableReader&) = delete;
    PFixupTableReader& operator=(const PFixupTableReader&) = delete;
    ~PFixupTableReader();

    // Unpacks the records of one list of objectCount objects and appends them. Result::Ok;
    // Result::CorruptData (logged at level 3) for an unknown kind, a table that ends early or gives
    // other counts; Result::OutOfMemory without memory.
    PResult unpackList(uint32_t objectCount, uint32_t recordCount);

    uint32_t getRecordCount() const { return m_count; }
    const PPointerFixup* getPointerRecords() const { return static_cast<const PPointerFixup*>(m_records); }
    const PArrayFixup* getArrayRecords() const { return static_cast<const PArrayFixup*>(m_records); }

private:
    struct Record;
    bool readByte(uint8_t& value);
    bool readVarint(uint32_t& value);
    bool readObjectIndex(uint32_t objectCount, uint32_t& value);
    bool readTail(uint8_t control, Record& record);
    bool readObjectSet(uint8_t kind, uint32_t objectCount, uint32_t*& objects, uint32_t& count);
    PResult readGroup(uint32_t objectCount, uint32_t end);
    PResult append(const Record& record, uint32_t object, uint32_t end);

    const unsigned char* m_at;
    const unsigned char* m_end;
    PFixupTableKind m_kind;
    uint32_t m_recordSize;
    void* m_records = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    uint32_t* m_objects = nullptr; // scratch for one object set
    uint32_t m_objectCapacity = 0;
};

} // namespace Vudad::PSerialization::PBinary

/*
 * Unpacks a packed fix-up table into a growing array of pointer or array fix-up records. The
 * reader keeps one position in the table, so unpackList has to be called once per list, in the
 * order the table stores them. It reads groups until the declared number of records is there. Each
 * group gives a member, a way of naming objects and one or more tails with the remaining fields;
 * append then joins member, object and tail into one record. A failed call is not rolled back: the
 * read position and the records appended so far stay as they are.
 */
#include "engine/serialization/fixup_tables.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/memory.h"

namespace Vudad::PSerialization::PBinary {

// The fields a tail can set; a group starts from a cleared record.
struct PFixupTableReader::Record
{
    // Top bit set means a byte offset and not a table index, see kMemberOffsetReference.
    uint32_t m_member = 0;
    uint32_t m_targetObject = 0;
    uint32_t m_targetList = 0;
    uint32_t m_targetOffset = 0;
    uint32_t m_arrayIndex = 0;
    uint32_t m_userFixup = kNoUserFixup;
    // This and m_offset are filled by array tails; the target, array index and user fix-up fields
    // by pointer tails.
    uint32_t m_count = 0;
    uint32_t m_offset = 0;
};

namespace {

PResult corrupt(const char* what)
{
    printMessage(MessageError, "Fix-up table is corrupt: %s\n", what);
    return Result::CorruptData;
}

// Grows a block of records to hold at least needed, doubling, never beyond limit.
bool grow(void*& block, uint32_t& capacity, uint32_t needed, uint32_t limit, uint32_t recordSize)
{
    if (needed <= capacity)
        return true;
    // Widened first, because doubling a capacity of 2^31 or more would wrap in 32 bits.
    uint64_t wanted = capacity ? uint64_t(capacity) * 2 : 64;
    if (wanted < needed)
        wanted = needed;
    if (wanted > limit)
        wanted = limit;
    void* larger = engineAllocate(size_t(wanted) * recordSize, 4);
    if (!larger)
        return false;
    if (block)
        std::memcpy(larger, block, size_t(capacity) * recordSize);
    engineFree(block);
    // The contents may have moved, so pointers from getPointerRecords or getArrayRecords hold only
    // until the next unpackList call.
    block = larger;
    capacity = uint32_t(wanted);
    return true;
}

} // namespace

// Only pointers into the table are kept, so its bytes have to outlive the unpacking.
PFixupTableReader::PFixupTableReader(const unsigned char* table, uint32_t size, PFixupTableKind kind)
    : m_at(table), m_end(table + size), m_kind(kind),
      m_recordSize(kind == PFixupTableKind::Pointer ? sizeof(PPointerFixup) : sizeof(PArrayFixup))
{
}

PFixupTableReader::~PFixupTableReader()
{
    engineFree(m_records);
    engineFree(m_objects);
}

bool PFixupTableReader::readByte(uint8_t& value)
{
    if (m_at == m_end)
        return false;
    value = *m_at++;
    return true;
}

// Seven bits per byte, lowest first, with the top bit set on every byte but the last. The bytes AC
// 02 give 0x2C + (2 << 7) = 300.
bool PFixupTableReader::readVarint(uint32_t& value)
{
    value = 0;
    for (uint32_t shift = 0;; shift += 7) {
        uint8_t byte;
        if (!readByte(byte))
            return false;
        // Shifting a 32-bit value by 32 or more is undefined, so the bits of overlong numbers are
        // consumed but dropped.
        if (shift < 32)
            value |= uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return true;
    }
}

// The width depends on the list, not on the index: index 200 is the single byte C8 in a list of
// 255 objects, but the varint C8 01 in a list of 256.
bool PFixupTableReader::readObjectIndex(uint32_t objectCount, uint32_t& value)
{
    if (objectCount > 255)
        return readVarint(value);
    uint8_t byte;
    if (!readByte(byte))
        return false;
    value = byte;
    return true;
}

// Fields that a tail leaves out either get a fixed value or keep what the previous tail of the
// group put in the record. That is why readGroup passes the same record to each tail.
bool PFixupTableReader::readTail(uint8_t control, Record& record)
{
    if (m_kind == PFixupTableKind::Array) {
        record.m_count = 0;
        if (!(control & FixupControl::NoArrayIndex) && !readVarint(record.m_count))
            return false;
        return readVarint(record.m_offset);
    }
    // Stays 0 when the flag says no number is stored, which selects the target branch below.
    uint32_t user = 0;
    if (!(control & FixupControl::NoUserFixup) && !readVarint(user))
        return false;
    if (user > 0) {
        // Stored one higher so that 0 can mean none: a stored 1 is user fix-up 0.
        record.m_userFixup = user - 1; // the target fields stay as they were
    } else {
        record.m_userFixup = kNoUserFixup;
        if (!readVarint(record.m_targetObject))
            return false;
        // With the shared flag, readGroup has already read the list once for the whole group.
        if (!(control & FixupControl::SharedTargetList) && !readVarint(record.m_targetList))
            return false;
        record.m_targetOffset = 0;
        if (!(control & FixupControl::ZeroTargetOffset) && !readVarint(record.m_targetOffset))
            return false;
    }
    record.m_arrayIndex = 0;
    return (control & FixupControl::NoArrayIndex) || readVarint(record.m_arrayIndex);
}

// The objects a set of kind 2, 3, 4 or 6 names, in the order it names them. A set names
// no more objects than the list has.
bool PFixupTableReader::readObjectSet(uint8_t kind, uint32_t objectCount, uint32_t*& objects, uint32_t& count)
{
    objects = m_objects;
    count = 0;
    uint32_t n = 0;
    switch (kind) {
    case 2:
        if (!readVarint(n) || n > objectCount)
            return false;
        for (; count < n; ++count) {
            if (!readObjectIndex(objectCount, m_objects[count]))
                return false;
        }
        return true;
    case 3: {
        if (!readVarint(n) || n > objectCount)
            return false;
        // Mark the left-out objects in place, then keep the others in object order.
        if (objectCount)
            std::memset(m_objects, 0, size_t(objectCount) * sizeof(uint32_t));
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t left;
            if (!readObjectIndex(objectCount, left))
                return false;
            if (left < objectCount)
                m_objects[left] = 1;
        }
        // Compacting in place works because count never passes i, so a mark is read before its
        // slot is overwritten. With 5 objects and 1 and 3 left out, the result is 0, 2, 4.
        for (uint32_t i = 0; i < objectCount; ++i) {
            if (!m_objects[i])
                m_objects[count++] = i;
        }
        return true;
    }
    case 4:
        // One bit per object, lowest bit first. Ten objects take two bytes: 05 02 names objects 0,
        // 2 and 9, and the six spare bits of the second byte are ignored.
        for (uint32_t base = 0; base < objectCount; base += 8) {
            uint8_t mask;
            if (!readByte(mask))
                return false;
            for (uint32_t bit = 0; bit < 8 && base + bit < objectCount; ++bit) {
                if (mask & (1u << bit))
                    m_objects[count++] = base + bit;
            }
        }
        return true;
    case 6: {
        uint32_t start, step;
        if (!readVarint(start) || !readVarint(step) || !readVarint(n) || n > objectCount)
            return false;
        // An arithmetic series: start 2, step 3 and n 3 give 2, 5, 8.
        for (; count < n; ++count)
            m_objects[count] = start + count * step;
        return true;
    }
    default:
        return false;
    }
}

// end is the total m_count may reach once the current list is done, not the length of that list.
PResult PFixupTableReader::append(const Record& record, uint32_t object, uint32_t end)
{
    if (m_count >= end)
        return corrupt("a list gives more records than it declares");
    // Passing end as the limit lets memory grow with the records that really arrive, so a large
    // declared count alone allocates nothing big.
    if (!grow(m_records, m_capacity, m_count + 1, end, m_recordSize))
        return Result::OutOfMemory;
    if (m_kind == PFixupTableKind::Pointer) {
        static_cast<PPointerFixup*>(m_records)[m_count] = {record.m_member,       object,
                                                           record.m_targetObject, record.m_targetList,
                                                           record.m_targetOffset, record.m_arrayIndex,
                                                           record.m_userFixup};
    } else {
        static_cast<PArrayFixup*>(m_records)[m_count] = {record.m_member, object, record.m_count, record.m_offset};
    }
    ++m_count;
    return Result::Ok;
}

PResult PFixupTableReader::readGroup(uint32_t objectCount, uint32_t end)
{
    uint8_t control;
    uint32_t reference;
    Record record;
    if (!readByte(control) || !readVarint(reference))
        return corrupt("the table ends inside a group");
    // Rotates the lowest bit to the top, where it becomes kMemberOffsetReference. A stored 10 is
    // member index 5; a stored 11 is byte offset 5.
    record.m_member = (reference >> 1) | (reference << 31);
    if (m_kind == PFixupTableKind::Pointer && (control & FixupControl::SharedTargetList) &&
        !readVarint(record.m_targetList))
        return corrupt("the table ends inside a group");
    uint8_t kind = control & FixupControl::KindMask;
    uint32_t* objects = nullptr;
    uint32_t count = 0;
    switch (kind) {
    case 0:
        for (uint32_t i = 0; i < objectCount; ++i) {
            if (!readTail(control, record))
                return corrupt("the table ends inside a group");
            if (PResult result = append(record, i, end))
                return result;
        }
        return Result::Ok;
    case 1:
        // Sub-groups share one tail each, until every object of the list has its record.
        for (uint64_t produced = 0; produced < objectCount; produced += count) {
            uint8_t subKind;
            if (!readByte(subKind))
                return corrupt("the table ends inside a group");
            if (subKind != 2 && subKind != 3 && subKind != 4 && subKind != 6) {
                printMessage(MessageError, "Unexpected unpacking value for group'%d'\n", 1);
                return Result::CorruptData;
            }
            // Here the tail comes before the object set, while the plain set kinds below store the
            // set first and then one tail per object.
            if (!readTail(control, record) || !readObjectSet(subKind, objectCount, objects, count))
                return corrupt("a sub-group is cut short or names too many objects");
            for (uint32_t i = 0; i < count; ++i) {
                if (PResult result = append(record, objects[i], end))
                    return result;
            }
        }
        return Result::Ok;
    case 5: {
        uint32_t n;
        if (!readVarint(n))
            return corrupt("the table ends inside a group");
        // Objects are named one by one and may repeat, so n is not compared with objectCount;
        // append stops it at the declared record count. A list of one object stores no index.
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t object = 0;
            if ((objectCount != 1 && !readVarint(object)) || !readTail(control, record))
                return corrupt("the table ends inside a group");
            if (PResult result = append(record, object, end))
                return result;
        }
        return Result::Ok;
    }
    case 7:
        printMessage(MessageError, "Unexpected unpacking value '%d'\n", int(kind));
        return Result::CorruptData;
    default:
        if (!readObjectSet(kind, objectCount, objects, count))
            return corrupt("an object set is cut short or names too many objects");
        for (uint32_t i = 0; i < count; ++i) {
            if (!readTail(control, record))
                return corrupt("the table ends inside a group");
            if (PResult result = append(record, objects[i], end))
                return result;
        }
        return Result::Ok;
    }
}

PResult PFixupTableReader::unpackList(uint32_t objectCount, uint32_t recordCount)
{
    // Keeps the sum for end below from wrapping, which would end the loop at once.
    if (uint64_t(m_count) + recordCount > 0xFFFFFFFFull)
        return corrupt("a list declares too many records");
    // needed and limit are equal here, so growing reserves exactly objectCount entries.
    if (recordCount && !grow(reinterpret_cast<void*&>(m_objects), m_objectCapacity, objectCount, objectCount,
                             sizeof(uint32_t)))
        return Result::OutOfMemory;
    uint32_t end = m_count + recordCount;
    // A group may yield no records, but it always consumes its control byte, so the loop ends at
    // the latest with the table.
    while (m_count < end) {
        if (PResult result = readGroup(objectCount, end))
            return result;
    }
    return Result::Ok;
}

} // namespace Vudad::PSerialization::PBinary

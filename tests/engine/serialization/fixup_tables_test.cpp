/*
 * Feeds hand-made byte tables to PFixupTableReader and compares the records that come out. The
 * tests go through unpack, which runs the reader once for a list with given object and record
 * counts and copies its records into vectors. A table starts with a control byte and a member
 * reference; the objects and their tails follow in the form the control byte picks. The last test
 * passes broken tables and expects CorruptData together with a logged message.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/serialization/fixup_tables.h"
#include "tests/support/log_capture.h"

namespace {

using namespace Vudad;
using namespace Vudad::PSerialization::PBinary;
using Bytes = std::vector<unsigned char>;

struct Unpacked
{
    PResult result;
    std::vector<PPointerFixup> pointers;
    std::vector<PArrayFixup> arrays;
};

Unpacked unpack(const Bytes& table, PFixupTableKind kind, uint32_t objects, uint32_t records)
{
    PFixupTableReader reader(table.data(), uint32_t(table.size()), kind);
    // unpackList has to run first: the record count and the record arrays read below are its
    // output.
    Unpacked out{reader.unpackList(objects, records), {}, {}};
    for (uint32_t i = 0; i < reader.getRecordCount(); ++i) {
        // Only the vector that matches the kind is filled; the other stays empty.
        if (kind == PFixupTableKind::Pointer)
            out.pointers.push_back(reader.getPointerRecords()[i]);
        else
            out.arrays.push_back(reader.getArrayRecords()[i]);
    }
    return out;
}

TEST(FixupTable, KindTwoOverManyObjectsNamesThemByVarints)
{
    // Member index 3 (v = 6); three objects of 300: 1, 200, 299; tails: count 0 (bit 3), offsets.
    Bytes table = {0x0A, 6, 3, 1, 0xC8, 0x01, 0xAB, 0x02, 4, 8, 12};
    // 0x0A is kind 2 in the low three bits plus bit 3. Varints carry seven bits a byte, low bits
    // first: 0xC8 0x01 is 72 + 128 = 200 and 0xAB 0x02 is 43 + 256 = 299.
    Unpacked out = unpack(table, PFixupTableKind::Array, 300, 3);
    ASSERT_EQ(out.result, Result::Ok);
    ASSERT_EQ(out.arrays.size(), 3u);
    EXPECT_EQ(out.arrays[0].m_object, 1u);
    EXPECT_EQ(out.arrays[1].m_object, 200u);
    EXPECT_EQ(out.arrays[2].m_object, 299u);
    EXPECT_EQ(out.arrays[2].m_offset, 12u);
    // An even member value is an index, stored doubled: 6 gives 3.
    EXPECT_EQ(out.arrays[0].m_member, 3u);
}

TEST(FixupTable, KindFourUsesAMaskOfWholeBytes)
{
    // Nine objects, a 2-byte mask for objects 0, 3 and 8; member by byte offset 5 (v = 11).
    Bytes table = {0x04, 11, 0x09, 0x01, 2, 10, 3, 20, 4, 30};
    // Mask bits count from the lowest: 0x09 has bits 0 and 3, and bit 0 of the second byte is
    // object 8. Bit 3 of the control byte is clear, so each tail is a count and then an offset: 4
    // and 30 for object 8.
    Unpacked out = unpack(table, PFixupTableKind::Array, 9, 3);
    ASSERT_EQ(out.result, Result::Ok);
    ASSERT_EQ(out.arrays.size(), 3u);
    EXPECT_EQ(out.arrays[1].m_object, 3u);
    EXPECT_EQ(out.arrays[2].m_object, 8u);
    EXPECT_EQ(out.arrays[2].m_count, 4u);
    // An odd member value is a byte offset: 11 halves to 5, and the flag keeps it apart from
    // member index 5.
    EXPECT_EQ(out.arrays[0].m_member, kMemberOffsetReference | 5u);
}

TEST(FixupTable, ControlByte0x58GivesTailsOfTargetObjectAndList)
{
    Bytes table = {0x58, 2, 7, 1, 8, 2};
    // The low bits give kind 0, which takes the objects in list order and stores no indices. That
    // leaves two bytes a tail: 7, 1 and then 8, 2.
    Unpacked out = unpack(table, PFixupTableKind::Pointer, 2, 2);
    ASSERT_EQ(out.result, Result::Ok);
    ASSERT_EQ(out.pointers.size(), 2u);
    EXPECT_EQ(out.pointers[0].m_targetObject, 7u);
    EXPECT_EQ(out.pointers[0].m_targetList, 1u);
    EXPECT_EQ(out.pointers[1].m_targetObject, 8u);
    EXPECT_EQ(out.pointers[1].m_targetList, 2u);
    EXPECT_EQ(out.pointers[1].m_targetOffset, 0u);
    EXPECT_EQ(out.pointers[1].m_arrayIndex, 0u);
    // A user fix-up left out of the tails reads as kNoUserFixup, while the other left-out fields
    // read as 0.
    EXPECT_EQ(out.pointers[1].m_userFixup, kNoUserFixup);
    EXPECT_EQ(out.pointers[1].m_member, 1u);
}

TEST(FixupTable, KindsOneThreeFiveAndSixAndUserFixups)
{
    // Kind 1 over four objects: sub-group 6 (objects 0, 2) with user fix-up 4, then sub-group
    // 3 leaving out 0 and 2 with target object 9 of list 1 at offset 16, array index 2.
    Bytes kind1 = {0x01, 0, 6, 5, 1, 0, 2, 2, 3, 0, 9, 1, 16, 2, 2, 0, 2};
    Unpacked out = unpack(kind1, PFixupTableKind::Pointer, 4, 4);
    ASSERT_EQ(out.result, Result::Ok);
    ASSERT_EQ(out.pointers.size(), 4u);
    // The table holds user fix-ups one higher, so the stored 5 reads back as 4.
    EXPECT_EQ(out.pointers[0].m_userFixup, 4u);
    EXPECT_EQ(out.pointers[1].m_object, 2u);
    // Records keep the order of the sub-groups, not of the objects: 0 and 2 first, then 1 and 3.
    EXPECT_EQ(out.pointers[2].m_object, 1u);
    EXPECT_EQ(out.pointers[2].m_targetOffset, 16u);
    EXPECT_EQ(out.pointers[3].m_object, 3u);
    EXPECT_EQ(out.pointers[3].m_arrayIndex, 2u);
    // Kind 5 on a one-object list stores no object indices; records may repeat the object.
    Bytes kind5 = {0x0D, 0, 2, 4, 8};
    Unpacked five = unpack(kind5, PFixupTableKind::Array, 1, 2);
    ASSERT_EQ(five.result, Result::Ok);
    EXPECT_EQ(five.arrays[1].m_object, 0u);
    EXPECT_EQ(five.arrays[1].m_offset, 8u);
    // Kind 6: objects 1, 4, 7.
    Bytes kind6 = {0x0E, 0, 1, 3, 3, 0, 0, 0};
    Unpacked six = unpack(kind6, PFixupTableKind::Array, 8, 3);
    ASSERT_EQ(six.result, Result::Ok);
    EXPECT_EQ(six.arrays[2].m_object, 7u);
}

TEST(FixupTable, UnknownKindsAndBrokenTablesAreRefused)
{
    struct Case
    {
        const char* what;
        Bytes table;
        uint32_t objects, records;
        const char* message;
    };
    // A bad sub-kind is reported by its group kind, 1, and not by its own value, 5. The oversized
    // set declares five records, as many as it names, so that the object limit refuses it and not
    // the record limit.
    const Case cases[] = {
        {"kind 7", {0x07, 0}, 2, 1, "Unexpected unpacking value '7'\n"},
        {"sub-kind 5", {0x01, 0, 5, 0, 0}, 2, 2, "Unexpected unpacking value for group'1'\n"},
        {"ends inside a tail", {0x00, 0, 1}, 2, 2, "Fix-up table is corrupt: the table ends inside a group\n"},
        {"more records than declared", {0x08, 0, 1, 2}, 2, 1,
         "Fix-up table is corrupt: a list gives more records than it declares\n"},
        {"a set larger than the list", {0x0A, 0, 5, 0, 1, 0, 1, 0}, 2, 5,
         "Fix-up table is corrupt: an object set is cut short or names too many objects\n"},
        {"endless varint", {0x00, 0x80, 0x80}, 1, 1, "Fix-up table is corrupt: the table ends inside a group\n"},
    };
    for (const Case& c : cases) {
        vtest::LogCapture log;
        EXPECT_EQ(unpack(c.table, PFixupTableKind::Array, c.objects, c.records).result, Result::CorruptData) << c.what;
        EXPECT_TRUE(log.contains(3, c.message)) << c.what;
    }
}

} // namespace

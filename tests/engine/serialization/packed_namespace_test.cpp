/*
 * Builds small namespace blocks in memory and checks how PPackedNamespace accepts, swaps and reads
 * them. Block holds the sections as vectors; build lays them out behind a header of eight words,
 * and a test then views the words with the exact size from size(). The tests use the view in two
 * stages: check compares the marker and the declared size, and validate follows the references
 * between sections. Most tests start from sample() and change it before build, since the words are
 * a copy.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/serialization/packed_namespace.h"
#include "tests/support/log_capture.h"

namespace {

using namespace Vudad::PSerialization::PBinary;

// A namespace block built word by word: T types, C classes, M members, the string table
// and E bytes of default data.
struct Block
{
    std::vector<uint32_t> types;
    std::vector<PPackedClass> classes;
    std::vector<PPackedMember> members;
    std::string strings;
    std::vector<unsigned char> defaults;

    // sizeAdjustment changes only the size declared in the header, not the data, so that a block
    // can lie about its length.
    std::vector<uint32_t> build(int sizeAdjustment = 0) const
    {
        // Room for the header is kept free here and filled in last, when the total size is known.
        // The order of the appends below is the layout of the block.
        std::vector<unsigned char> bytes(32);
        auto append = [&](const void* data, size_t size) {
            bytes.insert(bytes.end(), static_cast<const unsigned char*>(data),
                         static_cast<const unsigned char*>(data) + size);
        };
        append(types.data(), 4 * types.size());
        append(classes.data(), sizeof(PPackedClass) * classes.size());
        append(members.data(), sizeof(PPackedMember) * members.size());
        append(strings.data(), strings.size());
        append(defaults.data(), defaults.size());
        uint32_t header[8] = {kPackedNamespaceMarker, uint32_t(int(bytes.size()) + sizeAdjustment),
                              uint32_t(types.size()),   uint32_t(classes.size()),
                              uint32_t(members.size()), uint32_t(strings.size()),
                              0,                        uint32_t(defaults.size())};
        // The header is written before the padding is added, so the declared size leaves the
        // padding out. With two bytes of default data, sample() declares 310 bytes but takes 312
        // bytes of storage.
        std::memcpy(bytes.data(), header, 32);
        bytes.resize((bytes.size() + 3) / 4 * 4); // word storage; the view gets the exact size
        std::vector<uint32_t> words(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        return words;
    }
    // Gives the size without the padding: a class record takes 36 bytes and a member record 24.
    // For sample() that is 32 + 8 + 108 + 120 + 40 = 308.
    uint32_t size() const
    {
        return uint32_t(32 + 4 * types.size() + 36 * classes.size() + 24 * members.size() + strings.size() +
                        defaults.size());
    }
};

// T = 2, C = 3, M = 5, S = 40, E = 0, as a valid namespace.
Block sample()
{
    Block block;
    // The explicit length keeps the zeros inside the text. Names are referred to by their byte
    // offset: float is at 8, Base at 14, Derived at 19, Other at 27, m_a at 33 and mb at 37.
    block.strings = std::string("PUInt32\0float\0Base\0Derived\0Other\0m_a\0mb\0", 40);
    block.types = {0, 8};
    // Parents are numbered from 1, so the 1 in Derived means Base and 0 means none. The member
    // counts 0, 3 and 2 must add up to the five member records.
    block.classes = {{0, 4, 14, 0, 0, 0, 0, 0, 0}, {1, 0x40000030, 19, 3, 0, 0, 0, 0, 0}, {0, 8, 27, 2, 0, 0, 0, 1, 0}};
    block.members = {{33, 0, 0, 4, 0, 0}, {37, 1, 4, 4, 0, 0}, {33, 0, 8, 4, 0, 0}, {33, 1, 0, 4, 0, 0},
                     {37, 0, 4, 4, 0, 0}};
    return block;
}

TEST(PackedNamespace, TheCheckComparesTheMarkerAndTheDeclaredSize)
{
    Block block = sample();
    EXPECT_EQ(block.size(), 308u);
    std::vector<uint32_t> words = block.build();
    EXPECT_TRUE(PPackedNamespace(words.data(), 308).check());
    EXPECT_FALSE(PPackedNamespace(words.data(), 312).check()) << "the size must be the block's";
    // The block now declares 307 bytes while the view is given 308.
    std::vector<uint32_t> wrongSize = block.build(-1);
    EXPECT_FALSE(PPackedNamespace(wrongSize.data(), 308).check());
    words[0] = 0x04030201;
    EXPECT_FALSE(PPackedNamespace(words.data(), 308).check());
}

TEST(PackedNamespace, SwappingTwiceRestoresAndASwappedBlockPassesAfterItsSwap)
{
    std::vector<uint32_t> words = sample().build();
    std::vector<uint32_t> original = words;
    PPackedNamespace::swap(words.data(), 308);
    EXPECT_EQ(words[0], 0x04030201u);
    // The offset adds up the header, types, classes and members, which is where the strings begin;
    // the eight bytes include the terminator.
    EXPECT_EQ(0, std::memcmp(reinterpret_cast<char*>(words.data()) + 32 + 8 + 108 + 120, "PUInt32", 8))
        << "strings are not swapped";
    PPackedNamespace::swap(words.data(), 308);
    EXPECT_EQ(words, original);
    EXPECT_TRUE(PPackedNamespace(words.data(), 308).check());
}

TEST(PackedNamespace, RecordsReadAsTheFileDescribesThem)
{
    Block block = sample();
    block.defaults = {1, 2, 3, 4, 5, 6, 7, 8};
    // References to default data are also numbered from 1: the value 1 is the first byte, and 0
    // means that the class has none.
    block.classes[2].m_defaultData = 1;
    std::vector<uint32_t> words = block.build();
    PPackedNamespace packed(words.data(), block.size());
    ASSERT_TRUE(packed.check() && packed.validate());
    // Size and alignment share one word: 0x40000030 gives size 48 (0x30) and alignment 16.
    EXPECT_EQ(packed.getClass(1).getSize(), 48u);
    EXPECT_EQ(packed.getClass(1).getAlignment(), 16u);
    EXPECT_STREQ(packed.getTypeName(1), "float");
    EXPECT_STREQ(packed.getString(packed.getClass(2).m_name), "Other");
    const unsigned char* defaults = packed.getDefaultData(packed.getClass(2).m_defaultData);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults[0], 1);
    EXPECT_EQ(packed.getDefaultData(0), nullptr);
}

TEST(PackedNamespace, ValidationRefusesReferencesOutsideTheBlock)
{
    struct Case
    {
        const char* what;
        void (*forge)(Block&);
    };
    // Each entry breaks one reference. Name offset 40 is the first past the 40-byte string table,
    // a count of 4 makes the members add up to 6 instead of 5, and two default bytes are too few
    // for a class of size 8. Parent 2 in Base closes a loop with Derived, and 3 is the number of
    // Other itself.
    const Case cases[] = {
        {"type name", [](Block& b) { b.types[1] = 40; }},
        {"class name", [](Block& b) { b.classes[0].m_name = 1000; }},
        {"member name", [](Block& b) { b.members[4].m_name = 0xFFFFFFFF; }},
        {"string table not terminated", [](Block& b) { b.strings.back() = 'x'; }},
        {"member counts", [](Block& b) { b.classes[1].m_memberCount = 4; }},
        {"default object", [](Block& b) { b.defaults = {1, 2}; b.classes[2].m_defaultData = 1; }},
        {"parent loop", [](Block& b) { b.classes[0].m_parent = 2; }},
        {"parent to itself", [](Block& b) { b.classes[2].m_parent = 3; }},
    };
    for (const Case& c : cases) {
        Block block = sample();
        c.forge(block);
        std::vector<uint32_t> words = block.build();
        PPackedNamespace packed(words.data(), block.size());
        vtest::LogCapture log;
        // The marker and size are still right, so check alone does not find these faults; validate
        // has to refuse them and log why.
        EXPECT_TRUE(packed.check()) << c.what;
        EXPECT_FALSE(packed.validate()) << c.what;
        EXPECT_FALSE(log.lines.empty()) << c.what;
    }
}

TEST(PackedNamespace, AParentBeyondTheTableIsNoLoop)
{
    Block block = sample();
    block.classes[2].m_parent = 99; // names no class: the class has none
    std::vector<uint32_t> words = block.build();
    EXPECT_TRUE(PPackedNamespace(words.data(), block.size()).validate());
}

} // namespace

/*
 * Checks an array that keeps a single element in a slot inside itself and more than one in a heap
 * block or in storage borrowed from the caller. The count word also carries the kArrayNotOwned
 * flag, which marks borrowed storage that the array must not free. The tests take arrays from one
 * of these states to another and check where the storage lies, which elements survive and who owns
 * them. The last test does the same with strings, which have buffers of their own to release.
 */
#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/core/pstring.h"
#include "engine/core/sharray.h"

using namespace Vudad;

namespace {

struct BufferRecord // as the GL resources keep them: {GL name, busy count}
{
    uint32_t name;
    uint32_t busy;
};

// Larger than a pointer, so the slot has to take the size of the element instead.
struct Wide
{
    double values[2];
};

// At 65536 bytes an element, a large count asks for more memory than can be had.
struct Huge
{
    char bytes[1 << 16];
};

// The slot's address as bytes. Storage at this address is inline; any other address is a heap
// block or borrowed storage.
unsigned char* slotOf(PSharray<BufferRecord>& array)
{
    return array.m_u;
}

} // namespace

TEST(PSharrayLayout, CountWordThenASlotOfOneElementAtLeastAPointer)
{
    // 32-bit build: count at 0, slot at 4. Natively the slot is pointer-aligned.
    EXPECT_EQ(offsetof(PSharray<BufferRecord>, m_count), 0u);
    EXPECT_EQ(offsetof(PSharray<BufferRecord>, m_u), 8u);
    EXPECT_EQ(sizeof(PSharray<BufferRecord>().m_u), sizeof(void*));
    EXPECT_EQ(sizeof(PSharray<uint8_t>().m_u), sizeof(void*));
    EXPECT_EQ(sizeof(PSharray<Wide>().m_u), sizeof(Wide));
}

TEST(PSharray, OneElementLivesInTheSlotAndTwoGoToTheHeap)
{
    PSharray<BufferRecord> array;
    EXPECT_EQ(array.getStorage(), nullptr);

    ASSERT_EQ(array.resize(1), Result::Ok);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(array.getStorage()), slotOf(array));
    array.getStorage()[0] = {11, 0};

    // Growing past one element moves the array out of the slot: the 11 written there must come
    // along, and the last new element must read as zero.
    ASSERT_EQ(array.resize(3), Result::Ok);
    BufferRecord* block = array.getStorage();
    EXPECT_NE(reinterpret_cast<unsigned char*>(block), slotOf(array));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u);
    EXPECT_EQ(block[0].name, 11u);
    EXPECT_EQ(block[2].name, 0u);
    block[1] = {22, 1};

    // Shrinking keeps the elements below the new count, here the 22 at index 1.
    ASSERT_EQ(array.resize(2), Result::Ok);
    EXPECT_EQ(array.getStorage()[1].name, 22u);

    ASSERT_EQ(array.resize(1), Result::Ok); // back inline, the block freed
    EXPECT_EQ(reinterpret_cast<unsigned char*>(array.getStorage()), slotOf(array));
    EXPECT_EQ(array.getStorage()[0].name, 11u);

    array.reset();
    EXPECT_EQ(array.m_count, 0u);
    EXPECT_EQ(array.getStorage(), nullptr);
    for (unsigned char byte : array.m_u)
        EXPECT_EQ(byte, 0); // count 0: the slot is null
}

TEST(PSharray, ExternalStorageIsBorrowedExceptASingleElementWhichIsCopiedInline)
{
    BufferRecord external[3] = {{1, 0}, {2, 0}, {3, 0}};
    {
        PSharray<BufferRecord> array;
        ASSERT_EQ(array.resize(2), Result::Ok);
        ASSERT_EQ(array.setExternalStorage(external, 3), Result::Ok); // frees the owned block
        // The flag sits in the same word as the count, so code that wants the number alone has to
        // mask it off.
        EXPECT_EQ(array.m_count, 3u | kArrayNotOwned);
        EXPECT_EQ(array.getStorage(), external);

        // This is the record named 2. The array owns its copy, so the count is a plain 1 without
        // the flag.
        ASSERT_EQ(array.setExternalStorage(external + 1, 1), Result::Ok);
        EXPECT_EQ(array.m_count, 1u);
        EXPECT_EQ(reinterpret_cast<unsigned char*>(array.getStorage()), slotOf(array));
        EXPECT_EQ(array.getStorage()[0].name, 2u);

        // The array's own slot: the element stays where it is.
        ASSERT_EQ(array.setExternalStorage(array.getStorage(), 1), Result::Ok);
        EXPECT_EQ(array.getStorage()[0].name, 2u);

        EXPECT_EQ(array.setExternalStorage(external, -1), Result::InvalidArgument);
        ASSERT_EQ(array.setExternalStorage(external, 3), Result::Ok);
        array.reset(); // leaves the stack storage alone
        // Leaves the array with borrowed storage at the end of the block, so its destructor too
        // must leave external alone.
        ASSERT_EQ(array.setExternalStorage(external, 2), Result::Ok);
    }
    EXPECT_EQ(external[2].name, 3u);
}

TEST(PSharray, CopiesOwnTheirStorage)
{
    BufferRecord external[2] = {{5, 0}, {6, 0}};
    PSharray<BufferRecord> borrowed;
    ASSERT_EQ(borrowed.setExternalStorage(external, 2), Result::Ok);

    // The copy gets a block of its own and a count without the flag, although its source only
    // borrows.
    PSharray<BufferRecord> copy(borrowed);
    EXPECT_EQ(copy.m_count, 2u);
    EXPECT_NE(copy.getStorage(), external);
    EXPECT_EQ(copy.getStorage()[1].name, 6u);

    ASSERT_EQ(borrowed.resize(2), Result::Ok); // same count, borrowed: becomes owned
    EXPECT_EQ(borrowed.m_count, 2u);
    EXPECT_NE(borrowed.getStorage(), external);

    PSharray<BufferRecord> single;
    ASSERT_EQ(single.resize(1), Result::Ok);
    single.getStorage()[0] = {9, 0};
    // Takes the copy from a heap block of two elements to a single one in the slot.
    copy = single;
    EXPECT_EQ(copy.m_count, 1u);
    EXPECT_EQ(copy.getStorage()[0].name, 9u);
    // Assigning an array to itself must not release the element before it has been read.
    copy = copy;
    EXPECT_EQ(copy.getStorage()[0].name, 9u);
}

TEST(PSharray, AllocateCopyThenSetStorage)
{
    BufferRecord source[2] = {{7, 0}, {8, 0}};
    PSharray<BufferRecord> array;
    BufferRecord* block = array.allocateCopy(2, source);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(array.m_count, 0u); // the array is untouched until the block is installed
    // From here on the array owns the block and counts its two elements.
    array.setStorage(block, 2);
    EXPECT_EQ(array.getStorage()[1].name, 8u);

    // Below two the copy goes straight into the slot; installing it frees the block.
    BufferRecord* slot = array.allocateCopy(1, source + 1);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(slot), slotOf(array));
    array.setStorage(slot, 1);
    EXPECT_EQ(array.getStorage()[0].name, 8u);
}

TEST(PSharray, ResizeThatCannotAllocateKeepsTheArray)
{
    PSharray<Huge> array;
    ASSERT_EQ(array.resize(1), Result::Ok);
    array.getStorage()[0].bytes[0] = 42;
    // The allocation has to fail before the count or the slot is touched, so the one element and
    // its 42 are still there.
    EXPECT_EQ(array.resize(kArrayCountMask), Result::OutOfMemory);
    EXPECT_EQ(array.m_count, 1u);
    EXPECT_EQ(array.getStorage()[0].bytes[0], 42);
}

TEST(PSharrayOfStrings, InlineAndHeapStringsAreOwnedAndReleased)
{
    PSharray<PString> names;
    ASSERT_EQ(names.resize(3), Result::Ok);
    ASSERT_EQ(names.getStorage()[0].assign("alpha"), Result::Ok);
    ASSERT_EQ(names.getStorage()[2].assign("gamma"), Result::Ok);

    ASSERT_EQ(names.resize(1), Result::Ok); // keeps the first, frees the others
    EXPECT_STREQ(names.getStorage()[0].c_str(), "alpha");

    PSharray<PString> copy(names);
    // Different buffers, so each array can free its own string without harming the other's.
    EXPECT_NE(copy.getStorage()[0].c_str(), names.getStorage()[0].c_str());

    alignas(2) static const char text[] = "loaded";
    PString loaded[2];
    ASSERT_EQ(loaded[0].setExternalBuffer(text, 0), Result::Ok);
    ASSERT_EQ(loaded[1].assign("second"), Result::Ok);
    ASSERT_EQ(names.setExternalStorage(loaded, 1), Result::Ok); // frees the inline "alpha"
    EXPECT_STREQ(names.getStorage()[0].c_str(), "loaded");
    // With two elements the array refers to loaded itself, so index 1 is the caller's own
    // "second".
    ASSERT_EQ(names.setExternalStorage(loaded, 2), Result::Ok); // releases the inline copy
    EXPECT_STREQ(names.getStorage()[1].c_str(), "second");
    names.reset(); // borrowed: the strings stay with their owner
    EXPECT_STREQ(loaded[1].c_str(), "second");
}

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

#include "engine/core/array.h"
#include "engine/core/memory.h"
#include "engine/core/pstring.h"

using namespace Vudad;

namespace {

// Counts live objects so construction and destruction by the containers can be checked.
struct Tracked
{
    static inline int live = 0;
    int value = -1;
    Tracked() { ++live; }
    Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& other) : value(other.value) { ++live; }
    ~Tracked() { --live; }
};

// So large that any count near 2^31 cannot be allocated.
struct Huge
{
    char bytes[1 << 16];
};

class PArrayTest : public testing::Test
{
protected:
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0); }

    static void fill(PArray<Tracked>& array, std::initializer_list<int> values)
    {
        ASSERT_EQ(array.resize(uint32_t(values.size())), Result::Ok);
        int i = 0;
        for (int v : values)
            array.m_els[i++].value = v;
    }
};

} // namespace

TEST(PArrayLayout, CountWordThenNativePointer)
{
    // On the 32-bit build: count at 0, pointer at 4, 8 bytes. Natively the pointer is 8
    // bytes and 8-aligned, so 4 bytes of padding follow the count.
    EXPECT_EQ(offsetof(PArray<int>, m_count), 0u);
    EXPECT_EQ(offsetof(PArray<int>, m_els), 8u);
    EXPECT_EQ(sizeof(PArray<int>), 16u);
}

TEST(PArrayLayout, StorageHonoursTheArrayAlignmentAndTheElementsOwn)
{
    PArray<float, 16> vectors;
    ASSERT_EQ(vectors.resize(3), Result::Ok);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vectors.m_els) % 16, 0u);
    // Alignment 4 is too little for a native pointer: the element's own wins.
    PArray<void*, 4> pointers;
    ASSERT_EQ(pointers.resize(3), Result::Ok);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointers.m_els) % alignof(void*), 0u);
    EXPECT_EQ(pointers.m_els[2], nullptr); // plain elements start zeroed
}

TEST_F(PArrayTest, ResizeKeepsTheFirstElementsAndConstructsTheRest)
{
    PArray<Tracked> array;
    fill(array, {1, 2, 3});
    ASSERT_EQ(array.resize(5), Result::Ok);
    EXPECT_EQ(array.m_count, 5u);
    EXPECT_EQ(Tracked::live, 5);
    EXPECT_EQ(array.m_els[2].value, 3);
    EXPECT_EQ(array.m_els[3].value, -1);

    ASSERT_EQ(array.resize(2), Result::Ok);
    EXPECT_EQ(Tracked::live, 2);
    EXPECT_EQ(array.m_els[0].value, 1);
    EXPECT_EQ(array.m_els[1].value, 2);

    Tracked* before = array.m_els;
    ASSERT_EQ(array.resize(2), Result::Ok); // same count word: nothing changes
    EXPECT_EQ(array.m_els, before);

    ASSERT_EQ(array.resize(0), Result::Ok);
    EXPECT_EQ(array.m_els, nullptr);
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(PArrayTest, BorrowedStorageIsNeverFreedOrDestroyed)
{
    Tracked external[3] = {7, 8, 9};
    {
        PArray<Tracked> array;
        fill(array, {1});
        ASSERT_EQ(array.setExternalStorage(external, 3), Result::Ok); // frees the owned element
        EXPECT_EQ(array.m_count, 3u | kArrayNotOwned);
        EXPECT_EQ(array.getCount(), 3u);
        EXPECT_EQ(array.m_els, external);
        EXPECT_EQ(Tracked::live, 3);

        EXPECT_EQ(array.setExternalStorage(nullptr, -1), Result::Ok); // ignored
        EXPECT_EQ(array.m_els, external);

        array.reset();
        EXPECT_EQ(array.m_count, 0u);
        EXPECT_EQ(array.m_els, nullptr);
        EXPECT_EQ(Tracked::live, 3);

        ASSERT_EQ(array.setExternalStorage(external, 3), Result::Ok);
    } // the destructor leaves the stack storage alone (the sanitizer would catch a free)
    EXPECT_EQ(Tracked::live, 3);
    EXPECT_EQ(external[1].value, 8);
}

TEST_F(PArrayTest, ResizeOrCopyOfBorrowedStorageMakesAnOwnedCopy)
{
    Tracked external[2] = {4, 5};
    PArray<Tracked> array;
    ASSERT_EQ(array.setExternalStorage(external, 2), Result::Ok);
    ASSERT_EQ(array.resize(2), Result::Ok); // same count, but the count word differs
    EXPECT_NE(array.m_els, external);
    EXPECT_EQ(array.m_count, 2u);
    EXPECT_EQ(array.m_els[1].value, 5);

    PArray<Tracked> borrowed;
    ASSERT_EQ(borrowed.setExternalStorage(external, 2), Result::Ok);
    PArray<Tracked> copy(borrowed);
    EXPECT_EQ(copy.m_count, 2u);
    EXPECT_NE(copy.m_els, external);

    borrowed = borrowed; // even a self-assignment leaves an owned copy
    EXPECT_EQ(borrowed.m_count, 2u);
    EXPECT_NE(borrowed.m_els, external);
    EXPECT_EQ(borrowed.m_els[0].value, 4);

    array = copy;
    EXPECT_EQ(array.m_count, 2u);
    EXPECT_NE(array.m_els, copy.m_els);
    array = PArray<Tracked>();
    EXPECT_EQ(array.m_els, nullptr);
    EXPECT_EQ(array.m_count, 0u);
}

TEST_F(PArrayTest, SetStorageFreesOnlyOwnedDifferentStorage)
{
    PArray<Tracked> array;
    fill(array, {1, 2});
    Tracked* owned = array.m_els;
    array.setStorage(owned, 1); // same block: kept, only the count word changes
    EXPECT_EQ(array.m_els, owned);
    EXPECT_EQ(Tracked::live, 2);
    array.setStorage(owned, 2);

    Tracked* block = static_cast<Tracked*>(engineAllocate(sizeof(Tracked), alignof(Tracked)));
    PArray<Tracked>::constructElements(block, 1);
    EXPECT_EQ(Tracked::live, 3);
    array.setStorage(block, 1); // the old block is destroyed and freed
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(array.m_els, block);
}

TEST_F(PArrayTest, RawElementOperations)
{
    Tracked* block = static_cast<Tracked*>(engineAllocate(3 * sizeof(Tracked), alignof(Tracked)));
    Tracked source[3] = {1, 2, 3};
    PArray<Tracked>::copyElements(block, source, 3);
    EXPECT_EQ(block[2].value, 3);
    EXPECT_EQ(Tracked::live, 6);
    PArray<Tracked>::deleteElements(block, 3);
    EXPECT_EQ(Tracked::live, 3);
    PArray<Tracked>::deleteElements(nullptr, 3); // nothing to do
}

TEST(PArrayFailure, ResizeThatCannotAllocateKeepsTheArray)
{
    PArray<Huge> array;
    ASSERT_EQ(array.resize(1), Result::Ok);
    array.m_els[0].bytes[0] = 42;
    Huge* before = array.m_els;
    EXPECT_EQ(array.resize(kArrayCountMask), Result::OutOfMemory);
    EXPECT_EQ(array.m_els, before);
    EXPECT_EQ(array.m_count, 1u);
    EXPECT_EQ(array.m_els[0].bytes[0], 42);
    // A count with bit 31 would read as borrowed storage.
    EXPECT_EQ(array.resize(kArrayNotOwned | 1), Result::InvalidArgument);
    EXPECT_EQ(array.m_count, 1u);
}

TEST(PArrayFailure, CopyAssignmentThatCannotAllocateKeepsTheOldContents)
{
    static Huge tiny[1];
    PArray<Huge> hugeSource; // a borrowed count that no block can hold; never read
    ASSERT_EQ(hugeSource.setExternalStorage(tiny, int(kArrayCountMask)), Result::Ok);

    PArray<Huge> array;
    ASSERT_EQ(array.resize(1), Result::Ok);
    Huge* before = array.m_els;
    array = hugeSource;
    EXPECT_EQ(array.m_els, before);
    EXPECT_EQ(array.m_count, 1u);
}

TEST(PArrayOfStrings, ElementsAreDeepCopiedAndFreed)
{
    PArray<PString> names;
    ASSERT_EQ(names.resize(2), Result::Ok);
    EXPECT_EQ(names.m_els[1].c_str(), nullptr);
    ASSERT_EQ(names.m_els[0].assign("first"), Result::Ok);
    ASSERT_EQ(names.m_els[1].assign("second"), Result::Ok);

    PArray<PString> copy;
    copy = names;
    EXPECT_NE(copy.m_els[0].c_str(), names.m_els[0].c_str());
    EXPECT_STREQ(copy.m_els[1].c_str(), "second");

    ASSERT_EQ(names.resize(3), Result::Ok);
    EXPECT_STREQ(names.m_els[1].c_str(), "second");
    ASSERT_EQ(names.resize(1), Result::Ok); // the dropped strings free their text
    EXPECT_STREQ(names.m_els[0].c_str(), "first");
}

/*
 * Checks the in-memory reader and the reading helpers that streams share. countingBytes supplies
 * data whose values show their place, and the tests compare buffers, lengths and positions after
 * reads and skips near the end. A memory reader is open from construction and knows its size,
 * while TrickleReader stands for a source that does not, which makes readAll and readAllInto
 * collect the data piece by piece. Buffers from readAll belong to the caller and are released with
 * engineFree.
 */
#include <cstring>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/array.h"
#include "engine/core/memory.h"
#include "engine/serialization/stream_memory.h"

using namespace Vudad;
using namespace Vudad::PSerialization;

namespace {

// The values wrap after 255, so byte 300 holds 44.
std::vector<unsigned char> countingBytes(size_t count)
{
    std::vector<unsigned char> bytes(count);
    std::iota(bytes.begin(), bytes.end(), 0);
    return bytes;
}

// A source without a known size that hands out its bytes a little at a time.
class TrickleReader : public PStreamReader
{
public:
    explicit TrickleReader(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}
    bool close() override { return true; }
    bool isOpen() const override { return true; }
    bool open(const char*) override { return false; }
    bool rewind() override { return false; }
    uint32_t readBytes(void* buffer, uint32_t count) override
    {
        // A call gives at most 700 bytes however many are asked for, so 5000 bytes take at least
        // eight calls. With nothing left it gives 0, which marks the end.
        const uint32_t got = std::min({count, 700u, uint32_t(m_bytes.size() - m_next)});
        std::memcpy(buffer, m_bytes.data() + m_next, got);
        m_next += got;
        return got;
    }
    // This source can neither skip nor rewind, so a second pass needs a new reader.
    uint32_t skipBytes(uint32_t) override { return 0; }

private:
    std::vector<unsigned char> m_bytes;
    size_t m_next = 0;
};

} // namespace

TEST(StreamReaderMemory, StartsOpenWithoutNameAndStatusNotOpen)
{
    const auto bytes = countingBytes(8);
    PStreamReaderMemory reader(bytes.data(), 8);
    EXPECT_TRUE(reader.isOpen());
    EXPECT_EQ(reader.getStatus(), Result::AccessDenied);
    EXPECT_EQ(reader.getName(), nullptr);
    EXPECT_EQ(reader.getSize(), 8u);
    // A memory reader has no names to open; the call fails and leaves the current data in place.
    EXPECT_FALSE(reader.open("anything"));
    EXPECT_TRUE(reader.isOpen());
}

TEST(StreamReaderMemory, ReadExactPastTheEndCopiesWhatIsThereAndFails)
{
    const auto bytes = countingBytes(50);
    PStreamReaderMemory reader(bytes.data(), 50);
    std::vector<unsigned char> buffer(84, 0xEE);
    EXPECT_EQ(reader.readExact(buffer.data(), 84), Result::UnknownError);
    // The read counts even though it fails: the position moves over the 50 bytes that were there.
    EXPECT_EQ(reader.getPosition(), 50u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
    // The filler byte after the copied data shows that the missing 34 bytes were not written.
    EXPECT_EQ(buffer[50], 0xEE);

    reader.rewind();
    EXPECT_EQ(reader.readExact(buffer.data(), 50), Result::Ok);
}

TEST(StreamReaderMemory, SkipStaysWithinTheData)
{
    // A skip that would pass the end does not move at all, unlike a file reader, which goes beyond
    // it. For the count 0xFFFFFFFF - 50, adding 90 in 32 bits wraps to 39, so comparing that sum
    // with the size of 100 would wrongly let it through.
    const struct
    {
        uint32_t count;
        uint32_t position;
    } cases[] = {
        {9, 99},
        {10, 100}, // ending exactly at the end is allowed, as for files
        {11, 90},
        {0xFFFFFFFFu - 50, 90}, // position + count wraps below the size: still too far
        {0xFFFFFFFFu, 90},
    };
    const auto bytes = countingBytes(100);
    for (const auto& c : cases) {
        PStreamReaderMemory reader(bytes.data(), 100);
        // Position 90 leaves ten bytes, so the counts 9, 10 and 11 lie on both sides of the limit.
        reader.skip(90);
        ASSERT_EQ(reader.getPosition(), 90u);
        reader.skip(c.count);
        EXPECT_EQ(reader.getPosition(), c.position) << "skip " << c.count;
    }
}

TEST(StreamReaderMemory, ClosedReaderReadsAndSkipsNothing)
{
    const auto bytes = countingBytes(100);
    PStreamReaderMemory reader(bytes.data(), 100);
    unsigned char buffer[10];
    reader.read(buffer, 10);
    EXPECT_TRUE(reader.close());
    EXPECT_FALSE(reader.isOpen());
    // The position (10) outlives close; the block it pointed into is gone.
    EXPECT_EQ(reader.read(buffer, 10), 0u);
    reader.skip(1);
    EXPECT_EQ(reader.getPosition(), 10u);
    // rewind succeeds on a closed reader and resets the position, but it does not bring the data
    // back.
    EXPECT_TRUE(reader.rewind());
    EXPECT_EQ(reader.getPosition(), 0u);
    EXPECT_EQ(reader.read(buffer, 10), 0u);
}

TEST(StreamReaderMemory, ReadAllReturnsTheRestWithOptionalTerminator)
{
    const auto bytes = countingBytes(100);
    for (bool terminate : {false, true}) {
        PStreamReaderMemory reader(bytes.data(), 100);
        reader.skip(40);
        uint32_t length = 0;
        auto* all = static_cast<unsigned char*>(reader.readAll(&length, terminate));
        ASSERT_NE(all, nullptr);
        // The flag adds one to the length, 61 instead of 60, because the terminator is counted.
        EXPECT_EQ(length, 60u + terminate);
        EXPECT_EQ(std::memcmp(all, bytes.data() + 40, 60), 0);
        if (terminate) {
            EXPECT_EQ(all[60], 0);
        }
        // The terminator is not part of the source, so the position ends at 100 in both rounds.
        EXPECT_EQ(reader.getPosition(), 100u);
        engineFree(all);
    }
    PStreamReaderMemory reader(bytes.data(), 100);
    // The length is optional; a null pointer for it is accepted.
    void* all = reader.readAll(nullptr, true);
    EXPECT_NE(all, nullptr);
    engineFree(all);
}

TEST(StreamReaderMemory, ReadAllIntoReusesLargeEnoughStorageAndReplacesSmallStorage)
{
    const auto bytes = countingBytes(20);
    unsigned char borrowed[32];
    std::memset(borrowed, 0xEE, sizeof(borrowed));

    PArray<unsigned char, 1> roomy;
    // The array borrows this buffer and does not free it, so the buffer is declared first and
    // outlives both arrays.
    roomy.setExternalStorage(borrowed, 32);
    PStreamReaderMemory reader(bytes.data(), 20);
    ASSERT_EQ(reader.readAllInto(roomy, true), Result::Ok);
    EXPECT_EQ(roomy.m_els, borrowed);
    // m_count holds the count together with the kArrayNotOwned flag. The count is 20 bytes and the
    // terminator, and the flag stays because the borrowed storage was large enough.
    EXPECT_EQ(roomy.m_count, 21u | kArrayNotOwned);
    EXPECT_EQ(std::memcmp(borrowed, bytes.data(), 20), 0);
    EXPECT_EQ(borrowed[20], 0);

    std::memset(borrowed, 0xEE, sizeof(borrowed));
    PArray<unsigned char, 1> cramped;
    cramped.setExternalStorage(borrowed, 4);
    // The first read left the reader at the end of its data.
    reader.rewind();
    ASSERT_EQ(reader.readAllInto(cramped, false), Result::Ok);
    EXPECT_NE(cramped.m_els, borrowed);
    EXPECT_EQ(cramped.m_count, 20u); // new storage is the array's own
    EXPECT_EQ(std::memcmp(cramped.m_els, bytes.data(), 20), 0);
    // The borrowed buffer is left as it was, not partly filled before the change of storage.
    EXPECT_EQ(borrowed[0], 0xEE);

    // Nothing left: an owned array ends empty, its storage freed.
    ASSERT_EQ(reader.readAllInto(cramped, false), Result::Ok);
    EXPECT_EQ(cramped.m_count, 0u);
    EXPECT_EQ(cramped.m_els, nullptr);
}

TEST(StreamReader, SourceWithoutSizeIsReadInChunks)
{
    const auto bytes = countingBytes(5000);
    TrickleReader reader(bytes);
    uint32_t length = 0;
    auto* all = static_cast<unsigned char*>(reader.readAll(&length, true));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(length, 5001u);
    EXPECT_EQ(std::memcmp(all, bytes.data(), 5000), 0);
    EXPECT_EQ(all[5000], 0);
    // TrickleReader does not count for the base class, so this position is the sum of what its
    // readBytes returned.
    EXPECT_EQ(reader.getPosition(), 5000u);
    engineFree(all);

    TrickleReader intoArray(bytes);
    PArray<unsigned char, 1> array;
    ASSERT_EQ(intoArray.readAllInto(array, false), Result::Ok);
    ASSERT_EQ(array.getCount(), 5000u);
    EXPECT_EQ(std::memcmp(array.m_els, bytes.data(), 5000), 0);
}

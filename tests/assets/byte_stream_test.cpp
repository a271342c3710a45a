/*
 * Checks ByteStreamWriter and ByteStreamReader, which work on a ByteStream that the caller sets up
 * and which move its position as they go. A stream either owns its buffer, which the writer may
 * then enlarge, or borrows memory, where whatever does not fit is refused. The file tests write a
 * stream out through a FileManager, load it back into a reader, and provoke failures of the open
 * and of the write.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "assets/byte_stream.h"
#include "assets/file_manager.h"
#include "tests/support/file_contents.h"
#include "tests/support/full_disk.h"
#include "tests/support/log_capture.h"
#include "tests/support/open_files.h"
#include "tests/support/temp_dir.h"

using namespace Vudad;

namespace {

// Takes the length separately because stream.size is the room in the buffer, which can be more
// than was written.
std::string contents(const ByteStream& stream, int32_t length)
{
    return std::string(reinterpret_cast<const char*>(stream.data), static_cast<size_t>(length));
}

} // namespace

TEST(ByteStreamWriter, WritesAtThePositionAndPatchesEarlierBytesInPlace)
{
    ByteStream stream;
    ASSERT_EQ(stream.Allocate(16), Result::Ok);
    EXPECT_EQ(stream.open, 1);
    EXPECT_EQ(stream.owns, 1);
    ByteStreamWriter writer(stream);
    EXPECT_TRUE(writer.Write("head", 4));
    EXPECT_TRUE(writer.Write("tail", 4));
    // Patching leaves the position alone: it stays at 8, after the two writes of 4 bytes.
    EXPECT_TRUE(writer.WriteAt(0, "HE", 2));
    EXPECT_EQ(writer.GetPosition(), 8);
    EXPECT_EQ(contents(stream, 8), "HEadtail");
    EXPECT_EQ(stream.size, 16);
    // Until now size was the 16 bytes allocated; Trim cuts it down to the position, 8.
    ASSERT_EQ(writer.Trim(), Result::Ok);
    EXPECT_EQ(stream.size, 8);
    EXPECT_EQ(contents(stream, 8), "HEadtail");
    EXPECT_FALSE(writer.HasError());
    stream.Close();
    EXPECT_EQ(stream.data, nullptr);
    EXPECT_EQ(stream.size, 0);
}

TEST(ByteStreamWriter, AnOwningBufferGrowsAndKeepsItsBytes)
{
    ByteStream stream;
    // Starts with 3 bytes, so the fourth write already has to enlarge the buffer.
    ASSERT_EQ(stream.Allocate(3), Result::Ok);
    ByteStreamWriter writer(stream);
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        const char byte = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(writer.Write(&byte, 1));
        expected += byte;
    }
    // Not an exact match, as growing may leave spare room.
    EXPECT_GE(stream.size, 1000);
    EXPECT_EQ(contents(stream, 1000), expected);
    // Patching past the end grows too, and the gap reads as zeros.
    EXPECT_TRUE(writer.WriteAt(stream.size + 4, "z", 1));
    // If the buffer grew by exactly the five bytes needed, this is the last byte of the gap, just
    // before the "z".
    EXPECT_EQ(stream.data[stream.size - 2], 0);
    EXPECT_EQ(writer.GetPosition(), 1000);
    EXPECT_FALSE(writer.HasError());
    stream.Close();
}

TEST(ByteStreamWriter, ABorrowedBufferRefusesWhatDoesNotFit)
{
    uint8_t memory[8] = {};
    // The size is 6 over 8 bytes of memory, so the last two show any write past the size.
    ByteStream stream{6, 0, memory, 1, 0};
    ByteStreamWriter writer(stream);
    EXPECT_TRUE(writer.Write("abcd", 4));
    // 4 + 3 is 7, more than 6, so the write is refused whole: not even the two bytes that would
    // fit are copied.
    EXPECT_FALSE(writer.Write("efg", 3));
    EXPECT_TRUE(writer.HasError());
    EXPECT_EQ(writer.GetPosition(), 4);
    EXPECT_FALSE(writer.WriteAt(5, "xy", 2));
    EXPECT_FALSE(writer.WriteAt(-1, "x", 1));
    EXPECT_FALSE(writer.Write("x", -1));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 8), std::string("abcd\0\0\0\0", 8));
    // Trimming a borrowed buffer only moves its size.
    EXPECT_EQ(writer.Trim(), Result::Ok);
    EXPECT_EQ(stream.size, 4);
    EXPECT_EQ(stream.data, memory);
    stream.Close();
    // Close keeps the pointer here, while for an owning stream it sets data to null.
    EXPECT_EQ(stream.data, memory);
}

TEST(ByteStreamReader, ReadsAndSkipsWithinSizeOnly)
{
    uint8_t memory[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    // The size leaves out the sixth byte, 'f', which must never be read.
    ByteStream stream{5, 0, memory, 1, 0};
    ByteStreamReader reader(stream);
    char text[8] = {};
    EXPECT_TRUE(reader.Read(text, 2));
    EXPECT_TRUE(reader.Skip(1));
    EXPECT_FALSE(reader.HasError());
    // Past size: nothing copied, the position stays, the error flag is set.
    EXPECT_FALSE(reader.Read(text + 2, 3));
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(stream.position, 3);
    EXPECT_STREQ(text, "ab");
    EXPECT_FALSE(reader.Skip(3));
    EXPECT_FALSE(reader.Read(text, -1));
    // The error flag does not block later calls. The refused ones left the position at 3, so this
    // reads 'd' and 'e' up to the end.
    EXPECT_TRUE(reader.Read(text + 2, 2));
    EXPECT_STREQ(text, "abde");
    // Zero bytes can be read even at the end.
    EXPECT_TRUE(reader.Read(text, 0));

    ByteStreamReader none;
    EXPECT_FALSE(none.Read(text, 1));
    EXPECT_TRUE(none.HasError());
    // Release has to be harmless on a reader without a stream.
    none.Release();
}

class ByteStreamFiles : public ::testing::Test
{
protected:
    vtest::TempDir m_dir;
    FileManager m_files;
};

TEST_F(ByteStreamFiles, WrittenBytesComeBackThroughLoadFile)
{
    ByteStream stream;
    ASSERT_EQ(stream.Allocate(64), Result::Ok);
    ByteStreamWriter writer(stream);
    // The count of 10 takes in the written zero after the nine visible characters.
    writer.Write("__BEGIN__\0", 10);
    const uint32_t marker = 0xDEADBEEF;
    writer.Write(&marker, 4);
    // The path goes in with backslashes, yet the file is found with forward slashes, in folders
    // that the test does not make.
    const std::string path = m_dir.file("Savegames\\Deep\\slot.sav");
    // Writes up to the position, 10 + 4 = 14 bytes, not the 64 allocated.
    ASSERT_EQ(writer.WriteToFile(path.c_str(), m_files), Result::Ok);
    stream.Close();
    EXPECT_EQ(vtest::readFileContents(m_dir.file("Savegames/Deep/slot.sav")),
              std::string("__BEGIN__\0\xEF\xBE\xAD\xDE", 14));
    // An empty first slot shows that WriteToFile gave back the file it opened.
    EXPECT_EQ(m_files.GetOpenFile(0), nullptr);

    ByteStreamReader reader;
    ASSERT_EQ(reader.LoadFile(path.c_str()), Result::Ok);
    EXPECT_FALSE(vtest::fileIsOpen(m_dir.file("Savegames/Deep/slot.sav"))); // read whole and closed
    ASSERT_NE(reader.GetStream(), nullptr);
    EXPECT_EQ(reader.GetStream()->size, 14);
    EXPECT_EQ(reader.GetStream()->owns, 1);
    EXPECT_TRUE(reader.Skip(10));
    uint32_t read = 0;
    EXPECT_TRUE(reader.Read(&read, 4));
    EXPECT_EQ(read, marker);
    reader.Release();
    EXPECT_EQ(reader.GetStream(), nullptr);
}

TEST_F(ByteStreamFiles, AMissingFileLeavesTheReaderAsItWas)
{
    uint8_t memory[2] = {1, 2};
    ByteStream stream{2, 0, memory, 1, 0};
    ByteStreamReader reader(stream);
    EXPECT_EQ(reader.LoadFile(m_dir.file("absent.sav").c_str()), Result::FileNotFound);
    EXPECT_EQ(reader.GetStream(), &stream);
    // Release lets go of a stream that LoadFile made; one handed in by the caller stays attached
    // with its memory.
    reader.Release();
    EXPECT_EQ(reader.GetStream(), &stream);
    EXPECT_EQ(stream.data, memory);
}

TEST_F(ByteStreamFiles, WriteToFileReportsAFileThatCannotBeMade)
{
    // A plain file takes the folder's name, so the folder for the save cannot be made and the open
    // fails.
    vtest::writeFileContents(m_dir.file("blocker"), "a file where a folder should be");
    ByteStream stream;
    ASSERT_EQ(stream.Allocate(4), Result::Ok);
    ByteStreamWriter writer(stream);
    writer.Write("data", 4);
    vtest::LogCapture log;
    const std::string path = m_dir.file("blocker/save.sav");
    EXPECT_EQ(writer.WriteToFile(path.c_str(), m_files), Result::FileNotFound);
    EXPECT_TRUE(log.contains(MessageError, "ByteStreamWriter: cannot open " + path + " for writing\n"));
    EXPECT_EQ(m_files.GetOpenFile(0), nullptr);
    stream.Close();
}

TEST_F(ByteStreamFiles, WriteToFileReportsBytesThatCannotBeWritten)
{
    ByteStream stream;
    ASSERT_EQ(stream.Allocate(4), Result::Ok);
    ByteStreamWriter writer(stream);
    writer.Write("data", 4);
    vtest::LogCapture log;
    // A full disk takes the open but no byte (a device such as /dev/full is not opened at all).
    const std::string path = m_dir.file("full.sav");
    {
        // Lives in its own block, so the disk is full during the write alone.
        const vtest::FullDisk full;
        // The result differs from that of a failed open, so a caller can tell the two apart.
        EXPECT_EQ(writer.WriteToFile(path.c_str(), m_files), Result::UnknownError);
    }
    EXPECT_TRUE(log.contains(MessageError, "ByteStreamWriter: cannot write 4 bytes to " + path + "\n"));
    stream.Close();
}

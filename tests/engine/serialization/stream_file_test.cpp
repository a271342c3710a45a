/*
 * Exercises the file readers and writers on real files in a temporary directory. The fixture makes
 * the input files, and the tests compare positions, statuses and contents after opening, skipping,
 * rewinding and closing. Two rules run through them: the status does not tell whether a file is
 * open, which is what isOpen is for, and a plain reader must be closed by hand. A written file is
 * compared only after the writer has closed it, since closing cuts the file to the written length.
 */
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/memory.h"
#include "engine/serialization/stream_file.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_dir.h"

using namespace Vudad;
using namespace Vudad::PSerialization;
namespace fs = std::filesystem;

namespace {

// Counts the entries that Linux lists for this process. The listing itself holds a descriptor open
// while it is counted, so only the difference between two calls means something.
size_t openDescriptorCount()
{
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::string readAllText(PStreamReader& reader)
{
    uint32_t length = 0;
    // The caller owns the buffer that readAll returns and must release it with engineFree. No
    // terminator is asked for, so the text is built from the length.
    char* text = static_cast<char*>(reader.readAll(&length, false));
    std::string result(text, length);
    engineFree(text);
    return result;
}

class FileStreams : public ::testing::Test
{
protected:
    // The name may contain folders, as in Data/Scripts/Intro.txt.
    std::string make(const std::string& name, const std::string& contents)
    {
        const std::string path = m_dir.file(name);
        vtest::writeFileContents(path, contents);
        return path;
    }

    // GoogleTest builds a new fixture for each test, so no test sees the files of another.
    vtest::TempDir m_dir;
};

} // namespace

TEST_F(FileStreams, DefaultReaderIsClosedAndCannotRewind)
{
    PStreamReaderFile reader;
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.getStatus(), Result::AccessDenied);
    EXPECT_EQ(reader.getSize(), kUnknownStreamSize);
    EXPECT_FALSE(reader.rewind());
    // The failed rewind replaces the initial AccessDenied with NullPointer.
    EXPECT_EQ(reader.getStatus(), Result::NullPointer);
    char byte;
    EXPECT_EQ(reader.read(&byte, 1), 0u);
    reader.skip(5);
    // A skip on a closed reader leaves the position where it was.
    EXPECT_EQ(reader.getPosition(), 0u);
}

TEST_F(FileStreams, NamedReaderOpensButKeepsStatusNotOpen)
{
    const std::string path = make("a.txt", "0123456789");
    PStreamReaderFile reader(path.c_str());
    EXPECT_TRUE(reader.isOpen());
    // The constructor opens the file without touching the status, so AccessDenied here does not
    // mean a failure. The first rewind sets it to Ok.
    EXPECT_EQ(reader.getStatus(), Result::AccessDenied);
    EXPECT_STREQ(reader.getName(), path.c_str());
    EXPECT_EQ(reader.getSize(), 10u);
    reader.skip(3);
    EXPECT_EQ(readAllText(reader), "3456789");
    EXPECT_TRUE(reader.rewind());
    EXPECT_EQ(reader.getStatus(), Result::Ok);
    EXPECT_EQ(reader.getPosition(), 0u);
    EXPECT_EQ(readAllText(reader), "0123456789");
    reader.close();

    PStreamReaderFile missing(m_dir.file("absent").c_str());
    EXPECT_FALSE(missing.isOpen());
    // A failed open in the constructor leaves the same status as a successful one; only isOpen
    // tells them apart. Calling open, as the next test does, reports FileNotFound.
    EXPECT_EQ(missing.getStatus(), Result::AccessDenied);
    EXPECT_EQ(missing.getSize(), kUnknownStreamSize);
}

TEST_F(FileStreams, OpeningAMissingFileForReadingFails)
{
    PStreamReaderFile reader;
    EXPECT_FALSE(reader.open(m_dir.file("absent.txt").c_str()));
    EXPECT_EQ(reader.getStatus(), Result::FileNotFound);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.getSize(), kUnknownStreamSize);
}

TEST_F(FileStreams, SkipMayEndAtOrPassTheEndOfAFile)
{
    const std::string path = make("a.txt", std::string(100, 'x'));
    PStreamReaderFile reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    reader.skip(100);
    EXPECT_EQ(reader.getPosition(), 100u);
    reader.skip(20);
    EXPECT_EQ(reader.getPosition(), 120u);
    // Past the end nothing is left: not a remainder wrapped around to four gigabytes.
    uint32_t length = 99;
    void* rest = reader.readAll(&length, true);
    ASSERT_NE(rest, nullptr);
    // The one byte is the terminator, which counts towards the length. Taking 120 from the size of
    // 100 in 32 bits would give 4294967276 instead.
    EXPECT_EQ(length, 1u);
    engineFree(rest);
    reader.close();
}

TEST_F(FileStreams, WritingOverALongerFileLeavesOnlyWhatWasWritten)
{
    const std::string path = make("save.dat", std::string(100, 'o'));
    PStreamWriterFile writer(path.c_str());
    ASSERT_TRUE(writer.isOpen());
    EXPECT_EQ(writer.write("0123456789", 10), Result::Ok);
    EXPECT_EQ(writer.getWritten(), 10u);
    writer.close();
    // The 90 old bytes behind the new ones are gone.
    EXPECT_EQ(vtest::readFileContents(path), "0123456789");
}

TEST_F(FileStreams, RewindStartsTheFileAgain)
{
    const std::string path = m_dir.file("log.txt");
    PStreamWriterFile writer(path.c_str());
    ASSERT_EQ(writer.write("first", 5), Result::Ok);
    ASSERT_TRUE(writer.rewind());
    EXPECT_EQ(writer.getWritten(), 0u);
    ASSERT_EQ(writer.write("2nd", 3), Result::Ok);
    writer.close();
    // Without the cut the file would read 2ndst, the new text over the start of the old.
    EXPECT_EQ(vtest::readFileContents(path), "2nd");
    EXPECT_EQ(writer.write("x", 1), Result::UnknownError); // closed
}

TEST_F(FileStreams, WriteOpenFailuresTellProtectedFromUnreachable)
{
    // Tests run as root, which ignores permission bits: the file layer itself refuses to write a
    // file without write bits, as Windows refuses a file with the read-only attribute.
    const std::string readOnly = make("read-only.dat", "keep");
    // The write bits are removed only after make has written the contents.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const struct
    {
        std::string name;
        PResult result;
    } cases[] = {
        {readOnly, Result::WriteProtected},
        {m_dir.file("no-such-folder/new.dat"), Result::FileNotFound},
    };
    for (const auto& c : cases) {
        // A null name leaves the writer closed, so the status compared below comes from open.
        PStreamWriterFile writer(nullptr);
        EXPECT_FALSE(writer.open(c.name.c_str())) << c.name;
        EXPECT_EQ(writer.getStatus(), c.result) << c.name;
        EXPECT_FALSE(writer.isOpen()) << c.name;
    }
    // A refused open must leave no trace: the protected file keeps its contents and the missing
    // folder is not created.
    EXPECT_EQ(vtest::readFileContents(readOnly), "keep");
    EXPECT_FALSE(fs::exists(m_dir.file("no-such-folder")));
}

TEST_F(FileStreams, CreateReturnsAWriterWhateverTheOpenResult)
{
    // create returns an object even when the open fails, so callers must ask isOpen and not
    // compare the pointer with null. The caller deletes the object in both cases.
    PStreamWriterFile* failed = PStreamWriterFile::create(m_dir.file("no-such-folder/a").c_str());
    ASSERT_NE(failed, nullptr);
    EXPECT_FALSE(failed->isOpen());
    EXPECT_EQ(failed->getStatus(), Result::AccessDenied);
    delete failed;

    PStreamWriterFile* writer = PStreamWriterFile::create(m_dir.file("made.txt").c_str());
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->isOpen());
    writer->close();
    delete writer;
    EXPECT_TRUE(fs::exists(m_dir.file("made.txt")));
}

TEST_F(FileStreams, OpenClosesTheFileAlreadyOpen)
{
    const std::string first = make("first.txt", std::string(100, 'a'));
    const std::string second = make("second.txt", "b");

    PStreamReaderFile reader(first.c_str());
    const size_t descriptors = openDescriptorCount();
    ASSERT_TRUE(reader.open(second.c_str()));
    // The count was taken with the first file open, so an equal count means that open closed that
    // file before or after taking the second.
    EXPECT_EQ(openDescriptorCount(), descriptors);
    EXPECT_EQ(readAllText(reader), "b");
    reader.close();

    // The writer's first file is closed the ordinary way: cut after its last written byte.
    PStreamWriterFile writer(first.c_str());
    ASSERT_EQ(writer.write("12345", 5), Result::Ok);
    ASSERT_TRUE(writer.open(second.c_str()));
    // The writer has moved on to the second file, yet the first is already cut from 100 bytes to
    // 5.
    EXPECT_EQ(vtest::readFileContents(first), "12345");
    writer.close();
}

TEST_F(FileStreams, AScopedReaderClosesItsFileWhenItsScopeEnds)
{
    const std::string path = make("scoped.txt", "s");
    const size_t before = openDescriptorCount();
    {
        PStreamReaderFile plain;
        ASSERT_TRUE(plain.open(path.c_str()));
        {
            PScopedReaderFile scoped;
            ASSERT_TRUE(scoped.open(path.c_str()));
            // Two more than before: one for the plain reader and one for the scoped reader.
            EXPECT_EQ(openDescriptorCount(), before + 2);
        }
        EXPECT_EQ(openDescriptorCount(), before + 1);
        plain.close(); // a plain reader leaves its file open when destroyed
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST_F(FileStreams, WindowsStyleNamesFindTheFile)
{
    make("Data/Scripts/Intro.txt", "intro");
    make("\xF0\x9F\x98\x80.txt", "smile"); // a 4-byte UTF-8 sequence (a surrogate pair in UTF-16)
    // The names differ from the file on disk in their separators, in their letter case, or in both
    // ways across the three, and each must find the same file.
    const std::string names[] = {
        m_dir.path() + "\\Data\\Scripts\\Intro.txt",
        m_dir.path() + "\\data\\scripts\\INTRO.TXT",
        m_dir.file("DATA/scripts/intro.txt"),
    };
    for (const std::string& name : names) {
        PStreamReaderFile reader;
        ASSERT_TRUE(reader.open(name.c_str())) << name;
        EXPECT_EQ(readAllText(reader), "intro");
        // The reader is plain, so leaving the loop body would not close its file.
        reader.close();
    }
    PStreamReaderFile reader(m_dir.file("\xF0\x9F\x98\x80.txt").c_str());
    EXPECT_EQ(readAllText(reader), "smile");
    reader.close();
}

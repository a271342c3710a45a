/*
 * Checks ArchiveManager on archives that the data kit writes into a temporary folder. The fixture
 * saves an archive at one fixed path and opens it; the tests then ask for entries by name or index
 * and compare the bytes behind the returned handles. The second argument of GetEntry decides
 * whether an entry may be read from disk: with false, the answer is what memory already holds,
 * which is how the tests see whether an entry is loaded. Damaged archives are made with forged
 * sizes and offsets or with raw bytes, and captured log lines show what was reported.
 */
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "assets/archive_manager.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/open_files.h"
#include "tests/support/temp_dir.h"
#include "tools/data_kit/archive.h"

using namespace Vudad;
namespace kit = Vellmark::DataKit;

namespace {

// The length comes from the handle, so the bytes need no terminating zero and may contain zeros.
std::string bytesOf(const ArchiveEntryHandle& handle)
{
    return std::string(reinterpret_cast<const char*>(handle.data), handle.size);
}

kit::ArchiveEntry entry(const std::string& name, const std::string& text)
{
    return {name, kit::Bytes(text.begin(), text.end())};
}

// Members are initialised in the order of their declaration, and m_path takes its value from
// m_dir, so m_dir has to stay above it.
class Archive : public ::testing::Test
{
protected:
    // Writes the archive with the kit and opens it.
    PResult open(const std::vector<kit::ArchiveEntry>& entries, bool forge = false)
    {
        kit::Bytes bytes;
        kit::WriteOptions options;
        options.m_forge = forge;
        // An ASSERT cannot stand in a function that returns a value, so a failed write is recorded
        // here and the open still goes ahead.
        EXPECT_EQ(kit::writeArchive(entries, bytes, options), Result::Ok);
        save(bytes);
        return m_archive.Open(m_path.c_str());
    }

    // Replaces the file alone: m_archive keeps the directory it read before until Open is called
    // again.
    void save(const kit::Bytes& bytes) { vtest::writeFileContents(m_path, std::string(bytes.begin(), bytes.end())); }

    vtest::TempDir m_dir;
    std::string m_path = m_dir.file("Vellmark.wad");
    ArchiveManager m_archive;
};

// Asks with loading allowed, so null data means that there is no such entry, not that it is
// waiting to be loaded.
void expectAbsent(ArchiveManager& archive, const std::string& name)
{
    EXPECT_FALSE(archive.Contains(name)) << name;
    EXPECT_EQ(archive.FindIndex(name), -1) << name;
    EXPECT_EQ(archive.GetEntry(name, true).data, nullptr) << name;
}

} // namespace

TEST_F(Archive, EntriesLoadOnDemandByExactName)
{
    ASSERT_EQ(open({entry("GL/vellmark_rooms.bin", "rooms"), entry("Fonts/a.fnt", ""), entry("A", "upper"),
                    entry("a", "lower")}),
              Result::Ok);
    EXPECT_EQ(m_archive.GetEntryCount(), 4u);
    EXPECT_TRUE(m_archive.Contains("GL/vellmark_rooms.bin"));
    // Letter case and the direction of the slash both count in a name.
    expectAbsent(m_archive, "gl/vellmark_rooms.bin");
    expectAbsent(m_archive, "GL\\vellmark_rooms.bin");
    // The entry exists, but false forbids the read, so data is null. This has to come before the
    // loading call below.
    EXPECT_EQ(m_archive.GetEntry("GL/vellmark_rooms.bin", false).data, nullptr);

    const ArchiveEntryHandle rooms = m_archive.GetEntry("GL/vellmark_rooms.bin", true);
    EXPECT_EQ(bytesOf(rooms), "rooms");
    EXPECT_EQ(rooms.index, 0);
    EXPECT_EQ(bytesOf(m_archive.GetEntry("A", true)), "upper");
    EXPECT_EQ(bytesOf(m_archive.GetEntry("a", true)), "lower");
    // An empty entry still counts as loaded.
    const ArchiveEntryHandle empty = m_archive.GetEntryByIndex(1, true);
    EXPECT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.size, 0u);
    // With four entries the last index is 3, so 4 is the first one past the end.
    EXPECT_EQ(m_archive.GetEntryByIndex(4, true).data, nullptr);
    EXPECT_EQ(m_archive.GetEntryByIndex(-1, true).data, nullptr);
}

TEST_F(Archive, OfTwoEqualNamesTheFirstWins)
{
    ASSERT_EQ(open({entry("same", "first"), entry("same", "second")}, true), Result::Ok);
    EXPECT_EQ(m_archive.FindIndex("same"), 0);
    EXPECT_EQ(bytesOf(m_archive.GetEntry("same", true)), "first");
    // The second entry can be reached by index alone. Its bytes are kept apart from those of the
    // first, although the names are equal.
    EXPECT_EQ(bytesOf(m_archive.GetEntryByIndex(1, true)), "second");
}

TEST_F(Archive, AnEmptyOrMissingArchiveHasNothing)
{
    // An archive with no entries is valid and opens with Ok, unlike the absent file below.
    ASSERT_EQ(open({}), Result::Ok);
    EXPECT_EQ(m_archive.GetEntryCount(), 0u);
    expectAbsent(m_archive, "");
    expectAbsent(m_archive, "GL/vellmark_rooms.bin");
    EXPECT_EQ(m_archive.GetEntryByIndex(0, true).data, nullptr);

    ArchiveManager missing;
    EXPECT_EQ(missing.Open(m_dir.file("absent.wad").c_str()), Result::FileNotFound);
    expectAbsent(missing, "GL/vellmark_rooms.bin");
}

TEST_F(Archive, BytesAreReadOnceUntilReleased)
{
    ASSERT_EQ(open({entry("one", "old!"), entry("two", "2")}), Result::Ok);
    EXPECT_FALSE(vtest::fileIsOpen(m_path));
    const ArchiveEntryHandle first = m_archive.GetEntry("one", true);
    EXPECT_EQ(bytesOf(first), "old!");
    // The file is open only while an entry is read.
    EXPECT_FALSE(vtest::fileIsOpen(m_path));

    // Change the bytes on disk: only a new read can see them.
    std::string file = vtest::readFileContents(m_path);
    // The new text is as long as the old, so the sizes and offsets that the manager read at Open
    // still fit the file.
    file.replace(file.find("old!"), 4, "new!");
    vtest::writeFileContents(m_path, file);
    const ArchiveEntryHandle again = m_archive.GetEntry("one", true);
    EXPECT_EQ(again.data, first.data);
    EXPECT_EQ(bytesOf(again), "old!");

    // The zero handle names no entry's bytes: releasing it changes nothing.
    m_archive.ReleaseEntry(ArchiveEntryHandle{});
    EXPECT_EQ(m_archive.GetEntry("one", false).data, first.data);

    // One release drops the bytes although GetEntry handed them out several times: handles are not
    // counted. After this line neither first.data nor again.data may be read.
    m_archive.ReleaseEntry(again);
    EXPECT_EQ(m_archive.GetEntry("one", false).data, nullptr);
    EXPECT_EQ(bytesOf(m_archive.GetEntry("one", true)), "new!");
}

TEST_F(Archive, AnEntryBeyondTheEndGivesTheZeroHandle)
{
    kit::ArchiveEntry beyond = entry("beyond", "data");
    beyond.m_forgedSize = 5000;
    kit::ArchiveEntry far = entry("far", "data");
    // This offset lies 16 below 2^32, so adding 16 or more to it in 32 bits would wrap round to a
    // small, plausible position.
    far.m_forgedOffset = 0xFFFFFFF0;
    ASSERT_EQ(open({entry("fine", "ok"), beyond, far}, true), Result::Ok);
    vtest::LogCapture log;
    for (const char* name : {"beyond", "far"}) {
        const ArchiveEntryHandle handle = m_archive.GetEntry(name, true);
        EXPECT_EQ(handle.data, nullptr) << name;
        EXPECT_EQ(handle.size, 0u) << name;
        // Index 0 is also the index of a real entry, here "fine", so a caller has to test data,
        // not index, to notice a failure.
        EXPECT_EQ(handle.index, 0) << name;
    }
    EXPECT_EQ(log.lines.size(), 2u);
    // rfind with position 0 can match at the start alone, so this compares the beginning of the
    // line and leaves the offset after it open.
    EXPECT_EQ(log.lines[0].second.rfind("ArchiveManager: entry beyond (5000 bytes at ", 0), 0u);
    EXPECT_EQ(bytesOf(m_archive.GetEntry("fine", true)), "ok");
}

// A reader over an entry reads its bytes from the file, none past them, and keeps none in memory.
TEST_F(Archive, AnEntryReaderReadsTheEntrysBytesAloneFromTheFile)
{
    kit::ArchiveEntry beyond = entry("beyond", "data");
    beyond.m_forgedSize = 5000;
    ASSERT_EQ(open({entry("first", "abc"), entry("middle", "0123456789"), entry("empty", ""), beyond}, true),
              Result::Ok);
    struct Case
    {
        const char* name;
        bool opens;
        const char* bytes; // all the reader gives, asked for more than the entry holds
        // A missing or empty entry is refused without a log line; one whose bytes are not all in
        // the file is reported.
        size_t errorLines;
    };
    const Case cases[] = {
        {"middle", true, "0123456789", 0},
        {"first", true, "abc", 0},
        {"absent", false, "", 0},
        {"empty", false, "", 0},
        {"beyond", false, "", 1},
    };
    for (const Case& test : cases) {
        vtest::LogCapture log;
        ArchiveEntryReader reader;
        EXPECT_EQ(m_archive.OpenEntry(test.name, reader), test.opens) << test.name;
        EXPECT_EQ(reader.isOpen(), test.opens) << test.name;
        // Larger than the longest entry, 10 bytes, so a reader that ran on into the next entry
        // would return too much.
        char bytes[32] = {};
        const uint32_t got = reader.read(bytes, sizeof(bytes));
        EXPECT_EQ(std::string(bytes, got), test.bytes) << test.name;
        EXPECT_EQ(log.lines.size(), test.errorLines) << test.name;
        // Had OpenEntry loaded the entry into memory, this call would return its bytes even with
        // false.
        EXPECT_EQ(m_archive.GetEntry(test.name, false).data, nullptr) << test.name;
    }

    ArchiveEntryReader reader;
    ASSERT_TRUE(m_archive.OpenEntry("middle", reader));
    // Skipping 4 of "0123456789" puts the reader on '4', so the next two bytes are "45".
    reader.skip(4);
    char two[2] = {};
    EXPECT_EQ(reader.read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "45");
    reader.skip(100); // stops at the entry's end
    EXPECT_EQ(reader.read(two, 2), 0u);
    // Goes back to the start of the entry, not of the file, where "abc" was written ahead of it.
    ASSERT_TRUE(reader.rewind());
    EXPECT_EQ(reader.read(two, 2), 2u);
    EXPECT_EQ(std::string(two, 2), "01");
}

TEST_F(Archive, ADirectoryClaimingMoreThanTheFileLeavesTheArchiveEmpty)
{
    const struct
    {
        const char* name;
        kit::Bytes bytes;
        PResult result;
    } cases[] = {
        {"count", {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}, Result::CorruptData},
        {"name length", {0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0}, Result::CorruptData},
        {"short record",
         {0, 0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         Result::InsufficientData},
        {"short header", {0, 0, 0, 0, 1}, Result::InsufficientData},
    };
    // One manager opens all the cases in turn, so each refused archive must leave it empty again.
    for (const auto& c : cases) {
        save(c.bytes);
        vtest::LogCapture log;
        EXPECT_EQ(m_archive.Open(m_path.c_str()), c.result) << c.name;
        // Fatal, because the next check reads the first line and would run off an empty list.
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_EQ(log.lines[0].second,
                  "ArchiveManager: the directory of " + m_path + " is damaged; the archive is left empty\n");
        EXPECT_EQ(m_archive.GetEntryCount(), 0u) << c.name;
        expectAbsent(m_archive, "a");
    }
}

TEST_F(Archive, EveryTruncationIsSafe)
{
    kit::Bytes bytes;
    ASSERT_EQ(kit::writeArchive({entry("GL/one", "first entry"), entry("two", "second"), entry("", "x")}, bytes),
              Result::Ok);
    vtest::LogCapture quiet;
    // Tries each length from zero to one byte short of the whole. Results are not compared, since
    // a cut file may open or be refused; the test is that loading and releasing whatever is listed
    // does not crash.
    for (size_t length = 0; length < bytes.size(); ++length) {
        save(kit::Bytes(bytes.begin(), bytes.begin() + length));
        m_archive.Open(m_path.c_str());
        for (int32_t index = 0; index < int32_t(m_archive.GetEntryCount()); ++index) {
            const ArchiveEntryHandle handle = m_archive.GetEntryByIndex(index, true);
            m_archive.ReleaseEntry(handle);
        }
        // Not released, so when this load succeeds, the next Open meets a manager that still holds
        // an entry's bytes.
        m_archive.GetEntry("two", true);
    }
}

TEST_F(Archive, TwoThreadsShareTheArchive)
{
    ASSERT_EQ(open({entry("GL/one", std::string(4000, '1')), entry("GL/two", std::string(3000, '2'))}), Result::Ok);
    // Each thread keeps to its own entry, because a release drops the bytes for all holders: on a
    // shared entry, one thread could free them while the other compares. Releasing in each round
    // makes the next one load again, and the different lengths and fill bytes reveal a mix-up.
    auto reader = [this](const char* name, char byte, size_t size, bool& allRight) {
        allRight = true;
        for (int round = 0; round < 200; ++round) {
            const ArchiveEntryHandle handle = m_archive.GetEntry(name, true);
            allRight = allRight && bytesOf(handle) == std::string(size, byte);
            m_archive.ReleaseEntry(handle);
        }
    };
    bool oneRight = false, twoRight = false;
    std::thread other(reader, "GL/one", '1', 4000, std::ref(oneRight));
    reader("GL/two", '2', 3000, twoRight);
    // The join must come before oneRight is read, as the other thread writes it through the
    // reference.
    other.join();
    EXPECT_TRUE(oneRight);
    EXPECT_TRUE(twoRight);
}

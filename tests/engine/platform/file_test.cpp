#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/file.h"
#include "tests/support/file_contents.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_dir.h"

using namespace Vudad;
using namespace Vudad::Platform;
namespace fs = std::filesystem;

TEST(NativePath, BackslashesBecomeSlashesAndALeadingOneMeansTheWorkingDirectory)
{
    const struct
    {
        const char* name;
        const char* path;
    } cases[] = {
        {"data\\levels\\one.vudad", "data/levels/one.vudad"},
        {"\\saves\\slot1", "saves/slot1"},
        {"\\\\saves", "saves"},
        {"\\", "."},
        {"/already/native", "/already/native"},
        {"mixed/kinds\\of", "mixed/kinds/of"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nativePath(c.name), c.path) << c.name;
}

TEST(NativePath, NamesInsideTheWorkingDirectoryHaveNoRootAndNoParentStep)
{
    const struct
    {
        const char* name;
        bool inside;
    } cases[] = {
        {"\\Music\\a.ogg", true}, {"Music/a.ogg", true}, {"a..b\\..c", true}, {"", true},
        {"..\\x.txt", false},     {"/x/y", false},       {"\\\\x", false},    {"Levels\\..\\..\\x", false},
        {"a/..", false},          {"\\..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isNameInsideWorkingDirectory(c.name), c.inside) << c.name;
}

class FileLayer : public ::testing::Test
{
protected:
    void SetUp() override { vtest::writeFileContents(m_dir.file("Data/Levels/One.vudad"), "level"); }

    vtest::TempDir m_dir;
};

TEST_F(FileLayer, ResolvePathFindsEachComponentIgnoringCase)
{
    const std::string exact = m_dir.file("Data/Levels/One.vudad");
    EXPECT_EQ(resolvePath(exact), exact);
    EXPECT_EQ(resolvePath(m_dir.file("data/LEVELS/one.VUDAD")), exact);
    EXPECT_EQ(resolvePath(m_dir.path() + "\\DATA\\levels\\ONE.vudad"), exact);
    // A file about to be created keeps its own name inside the matched folder.
    EXPECT_EQ(resolvePath(m_dir.file("DATA/New.txt")), m_dir.file("Data/New.txt"));
    EXPECT_EQ(resolvePath(m_dir.file("missing/DATA/x")), m_dir.file("missing/DATA/x"));
}

TEST_F(FileLayer, ResolvePathPrefersTheExactNameThenTheSmallestMatch)
{
    vtest::writeFileContents(m_dir.file("Data/one.vudad"), "other");
    vtest::writeFileContents(m_dir.file("Data/ONE.vudad"), "other");
    EXPECT_EQ(resolvePath(m_dir.file("Data/one.vudad")), m_dir.file("Data/one.vudad"));
    EXPECT_EQ(resolvePath(m_dir.file("data/oNe.vudad")), m_dir.file("Data/ONE.vudad"));
}

TEST_F(FileLayer, LeadingBackslashOpensFromTheWorkingDirectory)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.path());
    PFileHandle handle = kInvalidFileHandle;
    const PResult result = openFile("\\data\\levels\\one.vudad", PFileAccess::Read, handle);
    fs::current_path(previous);
    ASSERT_EQ(result, Result::Ok);
    char text[8] = {};
    EXPECT_EQ(readFile(handle, text, sizeof(text)), 5u);
    EXPECT_STREQ(text, "level");
    closeFile(handle);
}

TEST_F(FileLayer, OpenFailuresMapToResultCodes)
{
    const std::string readOnly = m_dir.file("read-only.txt");
    vtest::writeFileContents(readOnly, "fixed");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // A pipe nobody writes or reads: its open would wait for the other end for ever.
    const std::string pipe = m_dir.file("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(m_dir.file("folder.tmp"));

    const struct
    {
        std::string name;
        PFileAccess access;
        PResult result;
    } cases[] = {
        {m_dir.file("absent.txt"), PFileAccess::Read, Result::FileNotFound},
        {m_dir.file("absent/x.txt"), PFileAccess::Write, Result::FileNotFound},
        {m_dir.file("Data/Levels/One.vudad/x"), PFileAccess::Read, Result::FileNotFound},
        {m_dir.file("Data"), PFileAccess::Read, Result::WrongType},
        {m_dir.file("Data"), PFileAccess::Write, Result::WrongType},
        {readOnly, PFileAccess::Write, Result::AccessDenied},
        {readOnly, PFileAccess::Read, Result::Ok},
        {pipe, PFileAccess::Read, Result::WrongType},
        {pipe, PFileAccess::Write, Result::WrongType},
        {"/dev/null", PFileAccess::Read, Result::WrongType},
        {m_dir.file("folder.tmp"), PFileAccess::Temporary, Result::WrongType},
    };
    for (const auto& c : cases) {
        PFileHandle handle = kInvalidFileHandle;
        EXPECT_EQ(openFile(c.name.c_str(), c.access, handle), c.result) << c.name;
        EXPECT_EQ(handle == kInvalidFileHandle, c.result != Result::Ok) << c.name;
        if (handle != kInvalidFileHandle)
            closeFile(handle);
    }
    EXPECT_EQ(vtest::readFileContents(readOnly), "fixed");
}

TEST_F(FileLayer, WriteMovesAndTruncatesAtThePointer)
{
    const std::string path = m_dir.file("Data/Levels/One.vudad");
    PFileHandle handle = kInvalidFileHandle;
    ASSERT_EQ(openFile(path.c_str(), PFileAccess::Write, handle), Result::Ok);
    EXPECT_EQ(vtest::readFileContents(path), "level"); // opening for writing keeps the contents
    EXPECT_TRUE(writeFile(handle, "LE", 2));
    EXPECT_TRUE(moveFilePointer(handle, 1));
    EXPECT_FALSE(moveFilePointer(handle, -10));
    EXPECT_TRUE(truncateAtFilePointer(handle));
    uint64_t size = 0;
    EXPECT_TRUE(getFileSize(handle, size));
    EXPECT_EQ(size, 3u);
    closeFile(handle);
    EXPECT_EQ(vtest::readFileContents(path), "LEv");
}

TEST_F(FileLayer, FoldersAreMadeOneLevelAtATimeAndFilesRemoved)
{
    EXPECT_TRUE(folderExists(m_dir.path() + "\\DATA\\levels"));
    EXPECT_FALSE(folderExists(m_dir.file("Data/Levels/One.vudad")));
    EXPECT_EQ(createFolder(m_dir.file("new/inner")), Result::FileNotFound);
    EXPECT_EQ(createFolder(m_dir.file("new")), Result::Ok);
    EXPECT_EQ(createFolder(m_dir.file("NEW")), Result::AlreadyExists);
    EXPECT_EQ(createFolder(m_dir.file("new/inner")), Result::Ok);
    EXPECT_TRUE(fs::is_directory(m_dir.file("new/inner")));

    EXPECT_EQ(removeFile(m_dir.file("new")), Result::AccessDenied);
    EXPECT_EQ(removeFile(m_dir.path() + "\\data\\levels\\ONE.vudad"), Result::Ok);
    EXPECT_FALSE(fs::exists(m_dir.file("Data/Levels/One.vudad")));
    EXPECT_EQ(removeFile(m_dir.file("Data/Levels/One.vudad")), Result::FileNotFound);
}

TEST_F(FileLayer, CopiesOverwriteButNeverEmptyTheirOwnSource)
{
    const std::string source = m_dir.file("Data/Levels/One.vudad");
    const std::string target = m_dir.file("Data/two.vudad");
    vtest::writeFileContents(target, "a longer old text");
    EXPECT_EQ(copyFile(m_dir.path() + "\\data\\LEVELS\\one.vudad", target), Result::Ok);
    EXPECT_EQ(vtest::readFileContents(target), "level");
    EXPECT_EQ(copyFile(source, m_dir.file("DATA/levels/ONE.vudad")), Result::AlreadyExists);
    EXPECT_EQ(vtest::readFileContents(source), "level");
    EXPECT_EQ(copyFile(m_dir.file("absent"), target), Result::FileNotFound);
    EXPECT_EQ(copyFile(source, m_dir.file("absent/x")), Result::FileNotFound);
    EXPECT_EQ(vtest::readFileContents(target), "level");
}

TEST_F(FileLayer, FullPathsStartAtTheWorkingDirectory)
{
    const fs::path previous = fs::current_path();
    fs::current_path(m_dir.path());
    const std::string here = fs::current_path().string();
    EXPECT_EQ(fullPath("\\Levels\\a.lvl"), here + "/Levels/a.lvl");
    EXPECT_EQ(fullPath("a"), here + "/a");
    EXPECT_EQ(fullPath("\\"), here);
    EXPECT_EQ(fullPath("/x/y"), "/x/y");
    fs::current_path(previous);
}

// The replace step: a full disk (the file size limit, or a small tmpfs where root may mount one)
// and a writer killed in the middle of its write leave the old file whole and no temporary behind;
// only a complete write replaces it. Whatever stands at the temporary's name is never written
// into: not a file outside the folder a link leads to, not another writer's temporary.
class ReplaceStep : public FileLayer
{
protected:
    std::string target() const { return m_dir.file("Data/record.txt"); }
    std::string temporary() const { return replaceTemporaryName(target()); }
    void writeOld() const { vtest::writeFileContents(target(), "old record\r\n"); }
};

TEST_F(ReplaceStep, ACompleteWriteReplacesTheFileAndLeavesNoTemporary)
{
    writeOld();
    EXPECT_EQ(replaceFile(target(), "new record\r\n"), Result::Ok);
    EXPECT_EQ(vtest::readFileContents(target()), "new record\r\n");
    EXPECT_FALSE(fs::exists(temporary()));
    // The same into a folder that is missing fails without a trace.
    EXPECT_EQ(replaceFile(m_dir.file("Missing/record.txt"), "x"), Result::FileNotFound);
}

// The temporary's name is matched exactly, in the open, the rename and the removal of a failed
// step alike: a file whose name differs only in case is someone else's and keeps its bytes. A
// folder at the temporary's name is refused as what it is and stays, until it is moved aside.
TEST_F(ReplaceStep, OnlyTheTemporarysExactNameIsTheStepsOwn)
{
    writeOld();
    const std::string capitals = m_dir.file("Data/RECORD.TXT.TMP");
    vtest::writeFileContents(capitals, "someone else's file\r\n");
    EXPECT_EQ(replaceFile(target(), "new record\r\n"), Result::Ok);
    {
        const vtest::FullDisk full;
        EXPECT_NE(replaceFile(target(), "newer record\r\n"), Result::Ok);
    }
    discardReplace(target());
    EXPECT_EQ(vtest::readFileContents(capitals), "someone else's file\r\n");
    EXPECT_EQ(vtest::readFileContents(target()), "new record\r\n");

    fs::create_directory(temporary());
    EXPECT_EQ(replaceFile(target(), "newer record\r\n"), Result::WrongType);
    EXPECT_TRUE(fs::is_directory(temporary()));
    std::string aside;
    ASSERT_EQ(moveAside(temporary(), aside), Result::Ok);
    EXPECT_EQ(aside, temporary() + ".aside");
    fs::create_directory(temporary());
    ASSERT_EQ(moveAside(temporary(), aside), Result::Ok);
    EXPECT_EQ(aside, temporary() + ".aside2");
    EXPECT_EQ(replaceFile(target(), "newer record\r\n"), Result::Ok);
    EXPECT_EQ(vtest::readFileContents(target()), "newer record\r\n");
    EXPECT_TRUE(fs::is_directory(temporary() + ".aside") && fs::is_directory(temporary() + ".aside2"));

    // A folder at the file's own name refuses the rename as what it is; the folder stays whole.
    fs::remove(target());
    fs::create_directory(target());
    vtest::writeFileContents(target() + "/inside.txt", "kept\r\n");
    EXPECT_TRUE(folderStandsAt(target()));
    EXPECT_FALSE(folderStandsAt(temporary()));
    EXPECT_EQ(replaceFile(target(), "newest record\r\n"), Result::WrongType);
    EXPECT_EQ(vtest::readFileContents(target() + "/inside.txt"), "kept\r\n");
    EXPECT_FALSE(fs::exists(temporary()));
}

TEST_F(ReplaceStep, AFullDiskKeepsTheOldFile)
{
    writeOld();
    {
        const vtest::FullDisk full;
        EXPECT_NE(replaceFile(target(), "new record\r\n"), Result::Ok);
    }
    EXPECT_EQ(vtest::readFileContents(target()), "old record\r\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary())));
}

// A link at the temporary's name (to a file outside the game's folder) is taken away, not
// followed: the file it led to keeps its bytes. A temporary another writer still holds open is
// not written into either: its late bytes never land in the file this write finished.
TEST_F(ReplaceStep, NothingAtTheTemporarysNameIsWrittenInto)
{
    writeOld();
    const std::string outside = m_dir.file("outside.txt");
    vtest::writeFileContents(outside, "the player's own file\n");
    fs::create_symlink(outside, temporary());
    EXPECT_EQ(replaceFile(target(), "new record\r\n"), Result::Ok);
    EXPECT_EQ(vtest::readFileContents(outside), "the player's own file\n");
    EXPECT_EQ(vtest::readFileContents(target()), "new record\r\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary())));

    const int other = open(temporary().c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(other, 0);
    EXPECT_EQ(write(other, "slow", 4), 4);
    EXPECT_EQ(replaceFile(target(), "newer record\r\n"), Result::Ok);
    EXPECT_EQ(write(other, " bytes of another game", 22), 22);
    close(other);
    EXPECT_EQ(vtest::readFileContents(target()), "newer record\r\n");
}

TEST_F(ReplaceStep, ASmallTmpfsThatFillsKeepsTheOldFile)
{
    const std::string mount = m_dir.file("small");
    fs::create_directories(mount);
    const std::string command = "mount -t tmpfs -o size=512k tmpfs '" + mount + "' 2>/dev/null";
    if (geteuid() != 0 || std::system(command.c_str()) != 0)
        GTEST_SKIP() << "a tmpfs can be mounted only by root; the full disk is checked through the file size limit";
    const std::string name = mount + "/record.txt";
    vtest::writeFileContents(name, "old record\r\n");
    const PResult full = replaceFile(name, std::string(1024 * 1024, 'x'));
    const std::string kept = vtest::readFileContents(name);
    const bool temporaryLeft = fs::exists(replaceTemporaryName(name));
    EXPECT_EQ(std::system(("umount '" + mount + "'").c_str()), 0);
    EXPECT_NE(full, Result::Ok);
    EXPECT_EQ(kept, "old record\r\n");
    EXPECT_FALSE(temporaryLeft);
}

TEST_F(ReplaceStep, AWriterKilledInTheMiddleOfItsWriteLeavesTheOldFileWhole)
{
    writeOld();
    // The system kills the writer with part of its bytes written.
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        vtest::killWritesPast(1000);
        replaceFile(target(), std::string(1024 * 1024, 'x'));
        _exit(0);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(vtest::readFileContents(target()), "old record\r\n");
    // The next write takes the temporary it left.
    EXPECT_EQ(replaceFile(target(), "new record\r\n"), Result::Ok);
    EXPECT_EQ(vtest::readFileContents(target()), "new record\r\n");
}

// One program at a time writes a folder's files: a second holder of the folder's lock is told so
// until the first lets it go.
TEST_F(FileLayer, AFoldersLockIsHeldByOneHolderAtATime)
{
    PFileHandle first = kInvalidFileHandle, second = kInvalidFileHandle;
    ASSERT_EQ(lockFolder(m_dir.path(), first), Result::Ok);
    EXPECT_EQ(lockFolder(m_dir.path(), second), Result::AlreadyExists);
    EXPECT_EQ(second, kInvalidFileHandle);
    EXPECT_TRUE(closeFile(first));
    ASSERT_EQ(lockFolder(m_dir.path(), second), Result::Ok);
    EXPECT_TRUE(closeFile(second));
    EXPECT_EQ(lockFolder(m_dir.file("missing"), first), Result::FileNotFound);
}

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/platform/file.h"
#include "tests/support/file_contents.h"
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

    const struct
    {
        std::string name;
        PFileAccess access;
        PResult result;
    } cases[] = {
        {m_dir.file("absent.txt"), PFileAccess::Read, Result::FileNotFound},
        {m_dir.file("absent/x.txt"), PFileAccess::Write, Result::FileNotFound},
        {m_dir.file("Data/Levels/One.vudad/x"), PFileAccess::Read, Result::FileNotFound},
        {m_dir.file("Data"), PFileAccess::Read, Result::AccessDenied},
        {m_dir.file("Data"), PFileAccess::Write, Result::AccessDenied},
        {readOnly, PFileAccess::Write, Result::AccessDenied},
        {readOnly, PFileAccess::Read, Result::Ok},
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

/*
 * Runs the opening built-ins against a small xdg-open script that appends its arguments to a file,
 * then compares that file with the launches expected. The fixture changes the working directory,
 * PATH and the openable folder, which are process-wide and have to be put back after each test.
 * Launches are awaited by polling the file, and refusals are checked through the captured log.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gml/shell_builtins.h"
#include "gml/services.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

using namespace gml;
namespace fs = std::filesystem;

namespace {

// The game runs in game/; an xdg-open that writes each call's arguments, one call a line, is
// first on the path.
class Opening : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir.file("bin"));
        const std::string opener = m_dir.file("bin/xdg-open");
        // The argument count goes before the bar because $* joins arguments with spaces and would
        // hide a split. A line starting with 1| proves that the whole target arrived as one
        // argument.
        vtest::writeFileContents(opener, "#!/bin/sh\necho \"$#|$*\" >> '" + m_dir.file("calls") + "'\n");
        fs::permissions(opener, fs::perms::owner_all);
        setenv("PATH", (m_dir.file("bin") + ":" + m_path).c_str(), 1);

        fs::create_directories(m_dir.file("game/Extras/Soundtrack"));
        fs::create_directories(m_dir.file("game/Levels"));
        vtest::writeFileContents(m_dir.file("game/Extras/a.txt"), "extra");
        vtest::writeFileContents(m_dir.file("game/x"), "plain");
        vtest::writeFileContents(m_dir.file("outside.txt"), "outside");
        // The link lies under Extras but leads out of the game folder, so a check of the spelled
        // path alone would let it through.
        fs::create_symlink(m_dir.file("outside.txt"), m_dir.file("game/Extras/link.txt"));
        fs::current_path(m_dir.file("game"));
        gameExports().openableFilesFolder = "Extras";
    }

    void TearDown() override
    {
        gameExports().openableFilesFolder = nullptr;
        // m_dir is destroyed after TearDown, so the working directory leaves the temporary folder
        // first.
        fs::current_path(m_previous);
        setenv("PATH", m_path.c_str(), 1);
    }

    std::vector<std::string> calls() const
    {
        std::istringstream text(vtest::readFileContents(m_dir.file("calls")));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        // The launches may write their lines in a different order from the calls, so sorting makes
        // the result comparable.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    fs::path m_previous = fs::current_path();
    // Read when the fixture is constructed, before SetUp changes PATH. The test for null is needed
    // because a std::string cannot be built from a null pointer.
    std::string m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    vtest::TempDir m_dir;
};

} // namespace

TEST_F(Opening, WebPagesFoldersAndExtrasOpenAsOneArgument)
{
    const std::string game = fs::current_path().string();
    // The spellings vary on purpose: backslashes, a trailing separator, a leading dot and the
    // wrong case. For example, .\extras\A.TXT has to find Extras/a.txt, and \Levels means the
    // folder inside the game's, not one at the file system's root.
    const char16_t* opened[] = {u"https://example.org/a?b=1&c=2", u"Extras\\Soundtrack\\", u".\\extras\\A.TXT",
                                u"\\Levels"};
    for (const char16_t* target : opened)
        execute_shell(target, u"");
    ASSERT_TRUE(vtest::waitUntil([&] { return calls().size() == std::size(opened); }));
    const std::vector<std::string> expected = {"1|" + game + "/Extras/Soundtrack", "1|" + game + "/Extras/a.txt",
                                               "1|" + game + "/Levels", "1|https://example.org/a?b=1&c=2"};
    EXPECT_EQ(calls(), expected);
}

TEST_F(Opening, EverythingElseOpensNothingAndIsLogged)
{
    // x exists but lies outside Extras, and Extras\..\Levels is refused although \Levels by itself
    // opens.
    const char16_t* refused[] = {u"file:///x/y", u"x", u"Extras\\..\\x", u"..\\", u"https://x y", u"x; touch y",
                                 u"http://a\tb", u"http://", u"Extras\\link.txt", u"Extras\\missing.txt",
                                 u"/tmp", u"Extras\\..\\Levels"};
    vtest::LogCapture log;
    for (const char16_t* target : refused)
        shell_open_path(GMLVarHandle::none(), GMLVarHandle::none(), target);
    // The arguments are not passed on; the page still opens, and it is the last call made.
    execute_shell(u"http://example.org", u"--x");
    ASSERT_TRUE(vtest::waitUntil([&] { return !calls().empty(); }));
    EXPECT_EQ(calls(), std::vector<std::string>{"1|http://example.org"});
    for (const char16_t* target : refused) {
        // Narrows unit by unit, which loses nothing because these targets are plain ASCII.
        const std::string name(target, target + std::char_traits<char16_t>::length(target));
        EXPECT_TRUE(log.contains(Vudad::MessageError, "Refused to open " + name + "\n")) << name;
    }
    EXPECT_TRUE(log.contains(Vudad::MessageWarning, "execute_shell: the arguments --x are not passed on\n"));
    EXPECT_FALSE(fs::exists("y"));
}

TEST_F(Opening, AMissingOpenerIsLoggedOnceAndTheGameGoesOn)
{
    fs::remove(m_dir.file("bin/xdg-open"));
    // PATH now holds nothing but the emptied folder, so an xdg-open installed on the machine
    // cannot be found instead.
    setenv("PATH", m_dir.file("bin").c_str(), 1);
    vtest::LogCapture log;
    execute_shell(u"https://example.org", u"");
    execute_shell(u"Extras\\Soundtrack", u"");
    const auto missing = std::count_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
        return line.second == "xdg-open was not found: nothing can be opened\n";
    });
    EXPECT_EQ(missing, 1);
}

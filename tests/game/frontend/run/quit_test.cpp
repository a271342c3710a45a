// The quit sequence in room F1 with a stand-in xdg-open first in PATH that records its one
// argument: the autosave and the rows it runs, the extra opened (the last request in the test
// order), the sound shut down, and the quit request of the controller's step, which opens
// global 1228's link when the opener allows it and ends the game either way.
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "gml/resource_handles.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/upper_stand_ins.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::first;
using game::global;
using game::Self;
namespace BuiltinGlobals = gml::BuiltinGlobals;

bool logged(const LogCapture& log, const std::string& line)
{
    return std::any_of(log.lines.begin(), log.lines.end(), [&](const auto& each) { return each.second == line; });
}

class QuitRun : public FrontendRun
{
protected:
    // The stand-in opener in a folder of its own, first in PATH; it appends its argument to
    // opened.txt in the working folder.
    void SetUp() override
    {
        FrontendRun::SetUp();
        const fs::path bin = fs::absolute("opener");
        fs::create_directories(bin);
        m_record = fs::absolute("opened.txt");
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_record.string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + m_path).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_path.c_str(), 1); }

    // The lines the opener recorded once it has written that many (or after two seconds).
    std::vector<std::string> opened(size_t expected) const
    {
        std::vector<std::string> lines;
        for (int wait = 0; wait < 200 && lines.size() < expected; ++wait) {
            if (wait > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lines.clear();
            std::ifstream record(m_record);
            for (std::string line; std::getline(record, line);)
                lines.push_back(line);
        }
        return lines;
    }

    fs::path m_record;
    std::string m_path;
};

TEST_F(QuitRun, TheCleanupSavesFreesTheSoundAndOpensOnlyTheLastExtraAskedFor)
{
    fs::create_directories("Extras/Soundtrack");
    fs::create_directories("Extras/Prototype Pack");
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        installUpperStandIns();
        LogCapture log;
        fs::create_directories("Settings");
        std::ofstream("Settings/Music.vmk") << "113\r\n1\r\n2";
        global(glb::extras_soundtrack_request) = 1;
        global(glb::extras_making_of_request) = 1;
        global(glb::controls_locked) = 0;
        global(glb::editor_mode) = 0;
        controller()[var::quit_request] = 1;
        frontend::game_quit_cleanup(controller());
        EXPECT_EQ(controller().real(var::quit_request), 0);
        EXPECT_EQ(controller().real(var::quit_extra), 2);
        EXPECT_EQ(global(glb::extras_soundtrack_request).real(), 0);
        EXPECT_EQ(global(glb::extras_making_of_request).real(), 0);
        EXPECT_EQ(upperCalls(), (std::vector<std::string>{"settings_save", "game_state_save Savegames\\Latest.vmk",
                                                          "stat_log_session_end"}));
        EXPECT_FALSE(fs::exists("Settings/Music.vmk"));
        EXPECT_TRUE(logged(log, "GML_STUB_ASSERT: ext_FMODfree\n"));
        EXPECT_TRUE(logged(log, "GML_STUB_ASSERT: external_free\n"));
        const auto free = std::find(log.lines.begin(), log.lines.end(),
                                    std::pair<int, std::string>{Vudad::MessageTrace, "GML_STUB_ASSERT: ext_FMODfree\n"});
        EXPECT_TRUE(std::any_of(free, log.lines.end(),
                                [](const auto& line) { return line.second == "GML_STUB_ASSERT: external_free\n"; }));
        EXPECT_EQ(opened(1), std::vector<std::string>{fs::canonical("Extras/Soundtrack").string()});

        // No control or the editor: no autosave. The hub saves the progress; the resolution room
        // leaves no latest autosave. The prototype pack asked for alone opens alone.
        for (int32_t held : {glb::controls_locked, glb::editor_mode}) {
            global(held) = 1;
            upperCalls().clear();
            frontend::game_quit_cleanup(controller());
            EXPECT_EQ(upperCalls(), std::vector<std::string>{"stat_log_session_end"}) << held;
            global(held) = 0;
        }
        upperCalls().clear();
        asIfInRoom(rm::Hub, [] { frontend::game_quit_cleanup(controller()); });
        EXPECT_EQ(upperCallCount("progress_save"), 1);
        fs::create_directories("Savegames");
        std::ofstream("Savegames/Latest.vmk") << "save";
        asIfInRoom(rm::ResolutionChooser, [] { frontend::game_quit_cleanup(controller()); });
        EXPECT_FALSE(fs::exists("Savegames/Latest.vmk"));
        // The editor's room, editing or test-playing, writes no latest autosave and leaves none (a
        // test play's start wrote one): the next start resumed the test play.
        for (double editing : {1, 0}) {
            global(glb::editor_mode) = editing;
            std::ofstream("Savegames/Latest.vmk") << "test play";
            upperCalls().clear();
            asIfInRoom(rm::Editor, [] { frontend::game_quit_cleanup(controller()); });
            EXPECT_EQ(upperCalls(), std::vector<std::string>{"stat_log_session_end"}) << editing;
            EXPECT_FALSE(fs::exists("Savegames/Latest.vmk")) << editing;
        }
        global(glb::extras_prototype_request) = 1;
        frontend::game_quit_cleanup(controller());
        EXPECT_EQ(controller().real(var::quit_extra), 3);
        EXPECT_EQ(opened(2).back(), fs::canonical("Extras/Prototype Pack").string());

        // A save root a save brought back that leads out of the working folder opens nothing.
        global(glb::save_root) = u"..\\";
        global(glb::extras_soundtrack_request) = 1;
        frontend::game_quit_cleanup(controller());
        EXPECT_TRUE(logged(log, "Refused to open ..\\Extras\\Soundtrack\\\n"));
    }));
    EXPECT_EQ(opened(3).size(), 2u);
}

// On a full disk the quit's autosave keeps the old file: the quit stops once with a notice, and a
// second quit while the notice is up leaves without saving. In the hub the progress save fails on
// the same disk and puts up its own notice over the quit's: the second quit still leaves.
TEST_F(QuitRun, AQuitWhoseAutosaveCannotBeWrittenStopsOnceWithANotice)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        installUpperStandIns();
        global(glb::controls_locked) = 0;
        global(glb::editor_mode) = 0;
        for (const bool hub : {false, true}) {
            SCOPED_TRACE(hub ? "in the hub" : "in a level");
            upperCalls().clear();
            global(glb::player_notice) = game::Value::none();
            upperSavesWrite() = false;
            controller()[var::quit_request] = 1;
            global(glb::extras_prototype_request) = 1;
            const auto quit = [hub] {
                bool left = false;
                const auto once = [&left] { left = frontend::game_quit_cleanup(controller()); };
                if (hub)
                    asIfInRoom(rm::Hub, once);
                else
                    once();
                return left;
            };
            EXPECT_FALSE(quit());
            EXPECT_EQ(controller().real(var::quit_request), 0);
            EXPECT_EQ(global(glb::extras_prototype_request).real(), 1) << "the extra waits for the quit";
            if (!hub) {
                EXPECT_EQ(global(glb::player_notice).text(),
                          u"Your progress was not saved: the disk may be full. Quit again to leave without saving.");
            }
            EXPECT_EQ(upperCallCount("stat_log_session_end"), 0);
            EXPECT_TRUE(quit());
            EXPECT_EQ(upperCallCount("stat_log_session_end"), 1);
            EXPECT_EQ(global(glb::extras_prototype_request).real(), 0);
            EXPECT_EQ(controller().real(var::quit_extra), 3);
        }
        upperSavesWrite() = true;
    }));
}

// The quit request of the step: a web link opens, a path the opener does not allow is refused and
// logged; the game ends in both runs at the step after the request.
struct LinkCase
{
    const char16_t* link;
    bool opens;
};

class QuitLink : public QuitRun, public testing::WithParamInterface<LinkCase>
{
};

TEST_P(QuitLink, TheQuitRequestOpensOnlyAnAllowedLinkAndEndsTheGame)
{
    int lastFrame = 0;
    EXPECT_FALSE(run(6, [&](int frame) {
        lastFrame = frame;
        if (frame != 2)
            return;
        installUpperStandIns();
        global(glb::quit_open_link) = GetParam().link;
        global(glb::controls_locked) = 1;
        controller()[var::quit_request] = 1;
    }));
    EXPECT_EQ(lastFrame, 2);
    const std::u16string link = GetParam().link;
    const std::string narrow(link.begin(), link.end());
    std::ifstream in("debug.log", std::ios::binary);
    const std::string debugLog{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (GetParam().opens) {
        EXPECT_EQ(opened(1), std::vector<std::string>{narrow});
    } else {
        EXPECT_NE(debugLog.find("Refused to open " + narrow + "\n"), std::string::npos);
        EXPECT_TRUE(opened(0).empty());
    }
    EXPECT_EQ(upperCalls(), std::vector<std::string>{"stat_log_session_end"});
}

INSTANTIATE_TEST_SUITE_P(Links, QuitLink,
                         testing::Values(LinkCase{u"https://example.org/x", true}, LinkCase{u"/bin/sh", false}));

} // namespace
} // namespace vtest

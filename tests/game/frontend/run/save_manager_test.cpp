// The load-game list in room F1: its text built from the save files at its creation, and its keys,
// which load (through a recorder of the story's game_load_logged) only once the list has faded in
// above 0, only for files that exist and never in the editor.
#include "app/objects/instance_builtins.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/upper_stand_ins.h"

#include <filesystem>
#include <fstream>

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::first;
using game::global;
using game::Self;

// The engine's values of the keys 1, 3, 4 and R, which the injection takes.
constexpr uint32_t kKey1 = 53, kKey3 = 55, kKey4 = 56, kKeyR = 44;

void save(const std::string& name)
{
    fs::create_directories("Savegames");
    std::ofstream("Savegames/" + name) << "save";
}

std::u16string listText()
{
    const Self list = Self::of(gml::instance_create(0, 0, game::object(obj::SaveManager).as_object()));
    const std::u16string text = list.text(var::message_text);
    gml::instance_destroy(list.instance(), nullptr);
    return text;
}

// The loads asked for so far (the Player's own autosaves are recorded beside them).
std::vector<std::string> loads()
{
    std::vector<std::string> found;
    for (const std::string& call : upperCalls())
        if (call.starts_with("game_load_logged "))
            found.push_back(call);
    return found;
}

class SaveManagerRun : public FrontendRun
{
};

TEST_F(SaveManagerRun, TheListNamesTheSavesThatExistWithTheirAgesAtItsOpening)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        const Self player = first(obj::Player);
        player[var::autosave_number] = 0;
        EXPECT_EQ(listText(), u"Load a saved game:##########Esc. Back");
        player[var::autosave_number] = 3;
        player[var::autosave_age] = 2;
        player[var::autosave_interval] = 5;
        for (const char* name : {"Save 3.vmk", "Save 2.vmk", "Manual save.vmk", "Restart.vmk"})
            save(name);
        EXPECT_EQ(listText(), u"Load a saved game:##1. Autosaved 2 seconds ago.##2. Autosaved 7 seconds ago.####"
                              u"4. Last manual save.##R. Restart this mission.##Esc. Back");
        fs::remove("Savegames/Manual save.vmk");
        fs::remove("Savegames/Restart.vmk");
        EXPECT_EQ(listText(), u"Load a saved game:##1. Autosaved 2 seconds ago.##2. Autosaved 7 seconds ago.####"
                              u"##Esc. Back");
    }));
}

// Opened after a knock-down (alarm 1 at 30): nothing fades in until the alarm has fired and gone
// on to -1; a key released before does nothing, as do a key without its file and a key in the
// editor; 1 and R load their files from the save root.
TEST_F(SaveManagerRun, KeysLoadOnlyOnceFadedInAndOnlyFilesThatExist)
{
    constexpr int kMade = 2;
    int fadedIn = -1;
    struct Tap
    {
        int frame;
        uint32_t key;
        int editor;
    };
    const Tap taps[] = {{5, kKey1, 0}, {40, kKey3, 0}, {46, kKey1, 0}, {52, kKey4, 1}, {58, kKeyR, 0}};
    ASSERT_TRUE(run(64, [&](int frame) {
        if (frame == kMade) {
            installUpperStandIns();
            const Self player = first(obj::Player);
            player[var::autosave_number] = 3;
            for (const char* name : {"Save 3.vmk", "Save 2.vmk", "Manual save.vmk", "Restart.vmk"})
                save(name);
            make(obj::SaveManager, 0, 0).alarm(1) = 30;
        }
        const Self list = first(obj::SaveManager);
        if (frame > kMade && fadedIn < 0 && list.real(var::fade_alpha) > 0) {
            fadedIn = frame;
            EXPECT_DOUBLE_EQ(list.real(var::fade_alpha), 1.0 / 60);
            EXPECT_TRUE(loads().empty());
        }
        for (const Tap& tap : taps) {
            if (frame == tap.frame) {
                global(glb::editor_mode) = tap.editor;
                press(tap.key, true);
            }
            if (frame == tap.frame + 2)
                press(tap.key, false);
        }
    }));
    EXPECT_EQ(fadedIn, kMade + 31);
    EXPECT_EQ(loads(), (std::vector<std::string>{"game_load_logged .\\Savegames\\Save 3.vmk",
                                                      "game_load_logged .\\Savegames\\Restart.vmk"}));
}

} // namespace
} // namespace vtest

#include <filesystem>

#include "app/save/game_save.h"
#include "game/tables/game.h"
#include "names/globals.h"
#include "names/rooms.h"
#include "gml/globals.h"
#include "tests/game/story/story_world.h"

namespace {

using vtest::StoryWorld;
namespace fs = std::filesystem;

// Level names and Workshop ids come back from saves as whatever the file held (here the results
// page of a level played from the editor, which keeps its level's name): the rooms that see them
// join neither into an address, and a path joined from them is refused by the file name check
// (its refusal line is the only one that names it).
TEST_F(StoryWorld, SavedNamesSteerNoPathOutOfTheWorkingFolder)
{
    const fs::path work = fs::path(dir.path()) / "work";
    fs::create_directories(work);
    fs::current_path(work);
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_TRUE(enter(rm::Results));
    game::setEach(obj::MenuController, var::next_room, game::room(rm::Editor));
    global(glb::editor_level_name).assign_string(u"..\\..\\x");
    global(glb::workshop_item_id).assign_string(u"1 x");
    gml::game_save(u"Savegames\\Unsafe.vmk");
    ASSERT_TRUE(exists("Savegames/Unsafe.vmk"));
    global(glb::editor_level_name).assign_string(u"");
    global(glb::workshop_item_id).assign_string(u"0");
    const auto loadTheSave = [this] {
        gml::game_load(u"Savegames\\Unsafe.vmk");
        gml::processDeferredGameLoad();
        ASSERT_EQ(global(glb::editor_level_name).as_string(), u"..\\..\\x");
        ASSERT_EQ(global(glb::workshop_item_id).as_string(), u"1 x");
    };
    loadTheSave();

    log.lines.clear();
    ASSERT_TRUE(enter(rm::Hub));
    // The hub ends a play of the editor's levels, the name with it: the save brings it back.
    loadTheSave();
    ASSERT_TRUE(enter(rm::Editor));
    ASSERT_TRUE(enter(rm::Hub));
    std::vector<std::string> outside;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path()))
        outside.push_back(entry.path().filename().string());
    EXPECT_EQ(outside, std::vector<std::string>{"work"});
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(work))
        EXPECT_EQ(entry.path().filename().string().find('x'), std::string::npos) << entry.path();
    int refusals = 0;
    for (const std::string& line : lines()) {
        EXPECT_EQ(line.find("1 x"), std::string::npos) << line;
        if (line == "Refused the file name .\\Levels\\..\\..\\x.lvl: it leaves the working directory")
            ++refusals;
        else
            EXPECT_EQ(line.find("..\\..\\x"), std::string::npos) << line;
    }
    EXPECT_GE(refusals, 1);
}

} // namespace

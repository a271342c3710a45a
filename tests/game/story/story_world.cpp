/*
 * Builds small object and room tables for the story's rooms and gives each test its own world on
 * top of them. A global test environment installs the tables, the exports of three game modules
 * and the simulation before the first test runs. The StoryWorld constructor then connects its
 * managers to the shell, creates the globals and moves into a temporary folder, and the destructor
 * takes these down again. Tests change rooms with enter and follow, and read the outcome through
 * global, value, count and the captured log.
 */
#include "tests/game/story/story_world.h"

#include <algorithm>

#include "app/save/game_save.h"
#include "game/devices/devices.h"
#include "game/editor/editor.h"
#include "game/editor/level_file.h"
#include "game/story/story.h"
#include "game/tables/module.h"
#include "gml/services.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "gml/deferred_destroys.h"
#include "gml/events.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/resource_handles.h"
#include "gml/simulation.h"
#include "gml/value_builtins.h"
#include "tests/app/support/installed_asset_tables.h"
#include "tests/support/file_contents.h"
#include "tools/data_kit/asset_tables.h"

namespace vtest {
namespace {

namespace kit = Vellmark::DataKit;
namespace fs = std::filesystem;

constexpr int32_t kFirstPlacedId = 100001;
constexpr int32_t kRoomSize = 640;

const int32_t kControllers[] = {obj::Player, obj::MenuController, obj::MessageBox, obj::MissionResults,
                                obj::MusicController};
const int32_t kLevelObjects[] = {obj::LevelExit,     obj::ObjectiveLaptop, obj::CommentatorA,
                                 obj::CommentatorA2, obj::CommentatorB,    obj::CommentatorB2,
                                 obj::CommentaryComposer, obj::TimedTransition648,
                                 // What their creates make (the exit's marker, a hover description):
                                 // a save holding an instance without a record would not load, and
                                 // is not written.
                                 obj::LevelExitMarker, obj::DescriptionHotspot};

// One row per object index: the palette pass skips an index already listed, so a controller keeps
// its persistent flag. Parents are set last, when the list is complete.
std::vector<kit::Object> storyObjects()
{
    std::vector<kit::Object> objects;
    for (int32_t controller : kControllers)
        objects.push_back({.m_index = controller, .m_persistent = 1});
    for (int32_t object : kLevelObjects)
        objects.push_back({.m_index = object});
    // storyRooms places none of these; they have rows so that running code can create them.
    for (int32_t object : {obj::PhoneCallScreen, obj::LevelEditor, obj::CommentaryCharacter, obj::TimedTransition,
                           obj::SaveManager})
        objects.push_back({.m_index = object});
    // The editor's palette objects, whose values the editor keeps (and a save of it holds).
    for (int32_t object = 0; object < obj::kCapacity; ++object)
        if (editor::isPaletteObject(object) &&
            std::none_of(objects.begin(), objects.end(), [object](const kit::Object& listed) { return listed.m_index == object; }))
            objects.push_back({.m_index = object});
    // The commentary characters' parents, as the game's name list gives them.
    for (kit::Object& object : objects) {
        // The second commentators reach CommentaryCharacter in two steps, CommentatorA2 through
        // CommentatorA and CommentatorB2 through CommentatorB.
        if (object.m_index == obj::CommentatorA || object.m_index == obj::CommentatorB ||
            object.m_index == obj::CommentaryComposer)
            object.m_parent = obj::CommentaryCharacter;
        else if (object.m_index == obj::CommentatorA2)
            object.m_parent = obj::CommentatorA;
        else if (object.m_index == obj::CommentatorB2)
            object.m_parent = obj::CommentatorB;
    }
    return objects;
}

kit::RoomTable storyRooms()
{
    kit::RoomTable table;
    // Ids run on across rooms, so no two placed instances share one: the boot room takes 100001
    // and 100002, and the next room's ten objects take 100003 to 100012.
    int32_t id = kFirstPlacedId;
    kit::Room boot{.m_index = rm::Boot, .m_width = kRoomSize, .m_height = kRoomSize};
    // Only two of the five controllers are placed; the others exist only once running code creates
    // them.
    for (int32_t object : {obj::MenuController, obj::MessageBox})
        boot.m_instances.push_back({.m_id = id++, .m_object = object});
    table.m_rooms.push_back(boot);
    table.m_order.push_back(rm::Boot);
    for (int32_t index : codedRooms()) {
        // The boot room was added above with its own instances; without this skip it would get a
        // second row and a second place in the order.
        if (index == rm::Boot)
            continue;
        kit::Room room{.m_index = index, .m_width = kRoomSize, .m_height = kRoomSize};
        for (int32_t object : kLevelObjects)
            room.m_instances.push_back({.m_id = id++, .m_object = object});
        table.m_rooms.push_back(room);
        table.m_order.push_back(index);
    }
    return table;
}

InstalledAssetTables::Tables storyTables()
{
    InstalledAssetTables::Tables tables;
    // EXPECT_EQ does not stop the function, so a failed write is reported and the tables are still
    // returned.
    EXPECT_EQ(kit::writeObjects(storyObjects(), tables.objects), 0u);
    EXPECT_EQ(kit::writeRooms(storyRooms(), tables.rooms), 0u);
    return tables;
}

// The tables and the simulation, once per process.
class StoryData : public testing::Environment
{
public:
    // The tables go in first, then the module exports, then the simulation starts; TearDown undoes
    // these steps in reverse order.
    void SetUp() override
    {
        m_tables = std::make_unique<InstalledAssetTables>(storyTables());
        const game::GameModule modules[] = {game::devicesModule(), story::storyModule(), editor::editorModule()};
        gml::installGameExports(game::installGameModules(modules));
        gml::startGMLSimulation();
    }
    void TearDown() override
    {
        gml::stopGMLSimulation();
        gml::installGameExports({});
        m_tables.reset();
    }

private:
    std::unique_ptr<InstalledAssetTables> m_tables;
};

// Registered during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it, so nothing here may.
[[maybe_unused]] testing::Environment* const g_storyData = testing::AddGlobalTestEnvironment(new StoryData);

} // namespace

// Asks the modules directly instead of the installed exports, because storyTables needs the list
// before SetUp installs them. Duplicates are kept, so a room listed twice would also get two room
// rows.
std::vector<int32_t> codedRooms()
{
    std::vector<int32_t> rooms;
    for (const game::GameModule& module : {story::storyModule(), editor::editorModule()}) {
        for (game::RoomCodeList list : module.roomCodes) {
            for (const game::RoomCode& code : list)
                rooms.push_back(code.room);
        }
    }
    return rooms;
}

StoryWorld::StoryWorld()
{
    shell::RoomManager::SetStartRoomSleep(0);
    gml::shellServices().objects = objects.get();
    rooms->SetObjectManager(objects.get());
    // These are plain pointers into this fixture, which is why the destructor has to withdraw
    // them.
    shell::installSaveGameManagers({rooms.get(), objects.get(), &files});
    gml::shellServices().files = &files;
    // From here relative paths, such as those given to make and exists, resolve inside the
    // temporary folder. The member previous was initialised before this body ran, so it still
    // holds the old folder.
    fs::current_path(dir.path());
    gml::createGlobalVariableTable();
    gml::initGlobalDefaults();
    // A known 0 in both keeps a restart request or a persistent room from affecting the first room
    // a test enters.
    gml::BuiltinGlobals::game_restart_request.assign_int(0);
    gml::BuiltinGlobals::room_persistent.assign_int(0);
}

StoryWorld::~StoryWorld()
{
    // Pending destroys run first, while both managers still exist.
    gml::processDeferredDestroys();
    shell::installSaveGameManagers({});
    gml::shellServices().files = nullptr;
    rooms->ReleaseOtherRooms();
    // The object manager was constructed with a pointer to the room manager, so it has to go
    // first.
    objects.reset();
    rooms.reset();
    gml::shellServices().objects = nullptr;
    gml::freeObjectTable();
    // Leaves the temporary folder before the member dir is destroyed, which happens after this
    // body.
    fs::current_path(previous);
}

bool StoryWorld::enter(int32_t room)
{
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
    const bool entered = rooms->LoadRoom();
    gml::processDeferredDestroys();
    return entered;
}

// Unlike enter, this assigns no room and drops LoadRoom's result, so the returned index alone does
// not tell whether a change took place.
int32_t StoryWorld::follow()
{
    rooms->LoadRoom();
    gml::processDeferredDestroys();
    return rooms->GetCurrentRoomIndex();
}

gml::GMLVarHandle& StoryWorld::global(int32_t n)
{
    return *gml::globalVar(n);
}

// Returns by value, so assigning to the result does not set the instance's variable; global
// returns a reference for that purpose.
gml::GMLVarHandle StoryWorld::value(int32_t object, int32_t n)
{
    gml::GMLObjectInstance* first = gml::getOrCreateGMLObject(object)->firstInstance();
    return first ? *first->instanceVar(n) : gml::GMLVarHandle::none();
}

int32_t StoryWorld::count(int32_t object)
{
    return int32_t(gml::getOrCreateGMLObject(object)->GetInstanceList().size());
}

// Cuts all trailing line ends. A text made only of them gives npos, and npos + 1 wraps to 0, so it
// stays in the list as an empty string.
std::vector<std::string> StoryWorld::lines() const
{
    std::vector<std::string> found;
    // Read under the capture's lock: a thread the run started may still be logging.
    for (const auto& [level, text] : log.snapshot())
        found.push_back(text.substr(0, text.find_last_not_of('\n') + 1));
    return found;
}

// Counts whole-line matches, not substrings, over a fresh snapshot at each call.
int StoryWorld::timesLogged(const std::string& line) const
{
    int times = 0;
    for (const std::string& text : lines())
        times += text == line;
    return times;
}

// The text is 130 lines of 0 and a closing END line: 130 * 3 + 5 = 395 characters.
void StoryWorld::makeStatLog()
{
    constexpr int kEntries = 130;
    std::string log;
    for (int entry = 0; entry < kEntries; ++entry)
        log += "0\r\n";
    make("StatLog.vml", log + "END\r\n");
}

void StoryWorld::make(const std::string& relative, const std::string& text)
{
    writeFileContents(fs::absolute(relative).string(), text);
}

} // namespace vtest

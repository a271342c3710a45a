// The LevelEditor in the editor room: its set-up and the level it opens, the placing grid, the
// shortcut keys, the undo snapshots and test play.
#include <cstring>
#include <string>
#include <vector>

#include <filesystem>

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_instance.h"
#include "app/save/game_save.h"
#include "app/sound/sound_builtins.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/tables/self.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "gml/resource_handles.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/sounds.h"
#include "names/variables.h"
#include "game/tables/entries.h"
#include "tests/game/editor/workshop_stand_in.h"
#include "tests/game/story/story_world.h"
#include "tests/support/file_contents.h"
#include "tests/support/full_disk.h"
#include "tests/support/without_permission_override.h"

namespace {

namespace fs = std::filesystem;
using vtest::StoryWorld;
using game::Self;

// The template: ground, the start marker, a floor, an indoors area and elevator doors.
const std::string kTemplate = vtest::crlfLines(
    {"1", "489", "0", "704", "606", "96", "672", "136", "320", "576", "615", "640", "672", "608", "800", "672"});

std::vector<std::string> g_sounds;

void recordSound(const std::string& line)
{
    g_sounds.push_back(line);
}

struct EditorRoom : StoryWorld
{
    EditorRoom()
    {
        g_sounds.clear();
        gml::installSoundObserver(recordSound);
        global(glb::save_root).assign_string(u".\\");
        global(glb::workshop_item_id).assign_string(u"0");
        global(glb::editor_level_name).assign_string(u"");
        global(glb::editor_mode).assign_int(1);
        global(glb::editor_snapshot_counter).assign_int(0);
        global(glb::debug_allowed).assign_int(1);
        global(glb::undo_level_name).assign_string(u"");
        make("Levels/Template/Template.lvl", kTemplate);
    }
    ~EditorRoom() override { gml::installSoundObserver(nullptr); }

    static Self editor() { return game::first(obj::LevelEditor); }
    static std::string file(const std::string& relative) { return vtest::readFileContents(relative); }
    // The editor's own answer to an event.
    static void run(unsigned type, int sub)
    {
        for (const ObjectEvent& event : editor::kLevelEditorEventList)
            if (event.type == type && event.sub == sub)
                event.function(editor().instance(), nullptr);
    }
    static void release(int key) { run(EventType::KeyRelease, key); }
    int roomRestarts() const { return timesLogged("room_goto_scaled 102"); }
    static int played(int sound)
    {
        int times = 0;
        for (const std::string& line : g_sounds)
            times += line == "play " + std::to_string(sound);
        return times;
    }
};

TEST_F(EditorRoom, ANewLevelOpensTheTemplateUntitledAndWritesTheFirstSnapshot)
{
    ASSERT_TRUE(enter(rm::Editor));
    const Self self = editor();
    ASSERT_TRUE(self.exists());
    EXPECT_EQ(self.text(var::level_name), u"Untitled");
    EXPECT_EQ(self.integer(var::item_count), 5);
    EXPECT_EQ(count(obj::PlayerStartMarker), 1);
    EXPECT_EQ(count(obj::EditorIndoorsArea), 1);
    EXPECT_EQ(file("Levels/Autosaves/1.lvl"), kTemplate);
    EXPECT_FALSE(exists("Levels/(Autosaved) Untitled.lvl"));
    EXPECT_EQ(global(glb::editor_snapshot_counter).to_int(), 1);
    EXPECT_EQ(global(glb::editor_level_name).as_string(), u"");
    EXPECT_EQ(self.real(gml::builtin::x), -200);
    EXPECT_EQ(self.real(gml::builtin::y), -200);
    EXPECT_EQ(self.integer(var::grid), 8);
    EXPECT_EQ(self.real(var::save_indicator), 1);
    const Self player = game::first(obj::Player);
    EXPECT_FALSE(player.truthy(gml::builtin::visible));
    EXPECT_EQ(player.real(gml::builtin::gravity), 0);
    EXPECT_EQ(global(glb::player_can_move).to_int(), 0);
    EXPECT_EQ(global(glb::player_can_act).to_int(), 0);
    EXPECT_EQ(gml::BuiltinGlobals::view_yview.element(0).to_real(),
              gml::BuiltinGlobals::room_height.to_real() - gml::BuiltinGlobals::view_hview.element(0).to_real());
}

TEST_F(EditorRoom, TheLevelToOpenComesFromAnUndoTheNameOrIsMissing)
{
    make("Levels/Autosaves/1.lvl", kTemplate);
    global(glb::editor_level_name).assign_string(u"Autosaves\\1");
    global(glb::undo_level_name).assign_string(u"Lab");
    global(glb::editor_snapshot_counter).assign_int(1);
    ASSERT_TRUE(enter(rm::Editor));
    EXPECT_EQ(editor().text(var::level_name), u"Lab");
    EXPECT_EQ(global(glb::undo_level_name).as_string(), u"");
    EXPECT_EQ(editor().integer(var::item_count), 5);
    EXPECT_FALSE(exists("Levels/Autosaves/2.lvl"));

    // A name never saved opens empty under that name.
    ASSERT_TRUE(enter(rm::Boot));
    global(glb::editor_mode).assign_int(1);
    global(glb::editor_level_name).assign_string(u"Never saved");
    ASSERT_TRUE(enter(rm::Editor));
    EXPECT_EQ(editor().text(var::level_name), u"Never saved");
    EXPECT_EQ(editor().integer(var::item_count), 0);
}

// The origin goes on the grid whatever the piece's picture: a floor drawn from its top-left and a
// door drawn from its foot land on the same points.
TEST_F(EditorRoom, TheHeldInstanceSnapsToTheGrid)
{
    ASSERT_TRUE(enter(rm::Editor));
    const Self self = editor();
    self[var::grid] = 32;
    struct Case
    {
        double mouse;
        double at;
    };
    const Self door = Self::of(gml::instance_create(0, 0, game::object(obj::LockedDoor).as_object()));
    for (const Self held : {game::first(obj::NormalFloor), door}) {
        self[var::held_instance] = held;
        for (const Case& c : {Case{47.9, 32}, Case{48, 64}, Case{-16, 0}, Case{-17, -32}}) {
            gml::BuiltinGlobals::mouse_x.assign_real(c.mouse);
            gml::BuiltinGlobals::mouse_y.assign_real(c.mouse);
            run(EventType::Step, EventSub::NormalStep);
            EXPECT_EQ(held.real(gml::builtin::x), c.at) << held.object() << " " << c.mouse;
            EXPECT_EQ(held.real(gml::builtin::y), c.at) << held.object() << " " << c.mouse;
        }
    }
}

// A piece drawn from its foot has its origin on the ground line under its picture, so snapped to
// the grid line a floor's top lies on, it stands on that floor. Left out: the start marker and the
// terminal, whose origins place the Player (he keeps his origin on the row over his floor, and
// hacks a terminal from a stand below its origin), the trapdoor, which lies in its floor, and the
// decor, whose origin is the top-left corner of the tiles it becomes in play.
TEST_F(EditorRoom, AFootDrawnPieceSnappedOnAFloorLineStandsOnTheFloor)
{
    ASSERT_TRUE(enter(rm::Editor));
    const Self self = editor();
    constexpr double kLine = 64;
    const Self floor = game::first(obj::NormalFloor);
    const int32_t pieces[] = {obj::DoorFramePiece, obj::LockedDoor,     obj::EditorStairwell, obj::ElevatorDoors608,
                              obj::ElevatorCar,    obj::LightSwitch,    obj::MotionDetector,  obj::VaultDoor,
                              obj::PowerSocket,    obj::CircuitBox107,  obj::CircuitBox110,   obj::CircuitBox111,
                              obj::CircuitBox283,  obj::PatrolMarker,   obj::ObjectiveLaptop, obj::LevelExit215,
                              obj::BatteryPickup513};
    for (const int32_t piece : pieces) {
        const Self held = Self::of(gml::instance_create(0, 0, game::object(piece).as_object()));
        for (const Self each : {floor, held}) {
            self[var::held_instance] = each;
            gml::BuiltinGlobals::mouse_x.assign_real(0);
            gml::BuiltinGlobals::mouse_y.assign_real(kLine);
            run(EventType::Step, EventSub::NormalStep);
        }
        EXPECT_EQ(floor.real(gml::builtin::bbox_top), kLine) << piece;
        // The box's bottom edge is the line under its last row.
        EXPECT_EQ(held.real(gml::builtin::bbox_bottom), kLine) << piece;
    }
}

TEST_F(EditorRoom, TheGridKeysWorkOnlyWhileShortcutsDo)
{
    ASSERT_TRUE(enter(rm::Editor));
    const int grids[] = {2, 8, 16, 32};
    for (int key = 0; key < 4; ++key) {
        global(glb::debug_allowed).assign_int(0);
        editor()[var::grid] = 5;
        release('1' + key);
        EXPECT_EQ(editor().integer(var::grid), 5);
        global(glb::debug_allowed).assign_int(1);
        global(glb::workshop_publish_busy).assign_int(1);
        release('1' + key);
        EXPECT_EQ(editor().integer(var::grid), grids[key]);
    }
    // While a publish runs the other keys do nothing.
    for (const int key : {int('Z'), 13, 116, 120})
        release(key);
    EXPECT_EQ(roomRestarts(), 0);
    EXPECT_FALSE(exists("Levels/Untitled.lvl"));
}

TEST_F(EditorRoom, SaveRevertAndUndoKeys)
{
    ASSERT_TRUE(enter(rm::Editor));
    release(116);
    EXPECT_EQ(file("Levels/Untitled.lvl"), kTemplate);
    EXPECT_EQ(played(snd::MenuClick), 1);
    EXPECT_EQ(editor().real(var::save_indicator), 0.3);

    // Two changes, then undo twice: snapshots 2 and 1; a third undo does nothing.
    editor::AutosaveLevel(editor());
    editor::AutosaveLevel(editor());
    ASSERT_EQ(global(glb::editor_snapshot_counter).to_int(), 3);
    for (const char16_t* snapshot : {u"Autosaves\\2", u"Autosaves\\1"}) {
        release('Z');
        EXPECT_EQ(global(glb::editor_level_name).as_string(), snapshot);
        EXPECT_EQ(global(glb::undo_level_name).as_string(), u"Untitled");
        EXPECT_EQ(global(glb::editor_mode).to_int(), 1);
    }
    EXPECT_EQ(roomRestarts(), 2);
    release('Z');
    EXPECT_EQ(roomRestarts(), 2);
    EXPECT_EQ(global(glb::editor_snapshot_counter).to_int(), 1);
    global(glb::debug_allowed).assign_int(0);
    global(glb::editor_snapshot_counter).assign_int(3);
    release('Z');
    EXPECT_EQ(roomRestarts(), 2);

    release(120);
    EXPECT_EQ(global(glb::editor_level_name).as_string(), u"Untitled");
    EXPECT_EQ(global(glb::editor_snapshot_counter).to_int(), 3);
    EXPECT_EQ(roomRestarts(), 3);
}

// F5 while a name is typed is the Save button: a name the box refuses (here an existing level's,
// which it is too scared to overwrite) writes nothing, and that level stays byte for byte; a valid
// one saves and ends the typing. Not typing, F5 writes the level under its name.
TEST_F(EditorRoom, F5WhileANameIsTypedGoesThroughTheNameBoxsChecks)
{
    const std::string kept = vtest::crlfLines({"1", "136", "8", "16"});
    make("Levels/Lab.lvl", kept);
    ASSERT_TRUE(enter(rm::Editor));
    const Self self = editor();
    self[var::name_typing] = 1;
    self[var::name_before_typing] = u"Untitled";
    gml::BuiltinGlobals::keyboard_string.assign_string(u"Lab");
    run(EventType::Draw, 0);
    ASSERT_EQ(self.integer(var::name_valid), 0);
    release(116);
    EXPECT_EQ(file("Levels/Lab.lvl"), kept);
    EXPECT_EQ(self.integer(var::name_typing), 1);
    EXPECT_EQ(played(snd::MenuClick), 0);

    gml::BuiltinGlobals::keyboard_string.assign_string(u"Lab2");
    run(EventType::Draw, 0);
    ASSERT_EQ(self.integer(var::name_valid), 1);
    release(116);
    EXPECT_EQ(file("Levels/Lab2.lvl"), kTemplate);
    EXPECT_EQ(file("Levels/Lab.lvl"), kept);
    EXPECT_EQ(self.integer(var::name_typing), 0);
    EXPECT_EQ(played(snd::MenuClick), 1);
}

TEST_F(EditorRoom, SnapshotsWriteTheAutomaticCopyFromTheSecondOn)
{
    ASSERT_TRUE(enter(rm::Editor));
    editor()[var::save_indicator] = 0.3;
    editor::AutosaveLevel(editor());
    EXPECT_EQ(file("Levels/Autosaves/2.lvl"), kTemplate);
    EXPECT_EQ(file("Levels/(Autosaved) Untitled.lvl"), kTemplate);
    EXPECT_EQ(editor().real(var::save_indicator), 1);

    editor()[var::level_name] = u"(Autosaved) Lab";
    editor::AutosaveLevel(editor());
    EXPECT_TRUE(exists("Levels/(Autosaved) Lab.lvl"));
    EXPECT_FALSE(exists("Levels/(Autosaved) (Autosaved) Lab.lvl"));
}

TEST_F(EditorRoom, AConfirmedNameSavesAndDropsTheOldCopy)
{
    ASSERT_TRUE(enter(rm::Editor));
    const Self self = editor();
    make("Levels/(Autosaved) Untitled.lvl", kTemplate);
    self[var::name_typing] = 1;
    self[var::name_before_typing] = u"Untitled";
    self[var::level_name] = u"Lab";
    global(glb::debug_allowed).assign_int(0);

    self[var::name_valid] = 0;
    editor::editor_confirm_name(self);
    EXPECT_FALSE(exists("Levels/Lab.lvl"));
    EXPECT_EQ(self.integer(var::name_typing), 1);

    // Enter while typing: the editor snapshot, the name confirmed, no play.
    self[var::name_valid] = 1;
    release(13);
    EXPECT_TRUE(exists("Savegames/EditorSave.vmk"));
    EXPECT_EQ(file("Levels/Lab.lvl"), kTemplate);
    EXPECT_EQ(played(snd::MenuClick), 1);
    EXPECT_FALSE(exists("Levels/(Autosaved) Untitled.lvl"));
    EXPECT_EQ(self.integer(var::name_typing), 0);
    EXPECT_EQ(global(glb::debug_allowed).to_int(), 1);
    EXPECT_EQ(global(glb::editor_mode).to_int(), 1);
    EXPECT_EQ(roomRestarts(), 0);
}

TEST_F(EditorRoom, TestPlayStartsOnlyInTheEditorRoom)
{
    ASSERT_TRUE(enter(rm::Editor));
    const Self self = editor();
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(rm::Boot));
    editor::TestPlayLevel(self);
    EXPECT_FALSE(exists("Savegames/EditorSave.vmk"));
    EXPECT_EQ(roomRestarts(), 0);

    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(rm::Editor));
    editor::TestPlayLevel(self);
    EXPECT_TRUE(exists("Savegames/EditorSave.vmk"));
    EXPECT_EQ(file("Levels/Untitled.lvl"), kTemplate);
    EXPECT_EQ(global(glb::editor_mode).to_int(), 0);
    EXPECT_EQ(global(glb::editor_level_name).as_string(), u"Untitled");
    EXPECT_EQ(played(snd::DedaziravLeave), 1);
    EXPECT_EQ(roomRestarts(), 1);
}

// A test play whose editor snapshot cannot be written leaves none behind (an earlier play's would
// bring back that game): the way back then opens the level, as test play saved it, in the editor.
TEST_F(EditorRoom, ATestPlayWithoutItsSnapshotReturnsToTheEditorThroughTheLevel)
{
    make("Levels/Template/Template.lvl", vtest::crlfLines({"1", "173", "64", "64"}));
    make("Savegames/EditorSave.vmk", "an earlier play's snapshot");
    ASSERT_TRUE(enter(rm::Editor));
    editor()[var::level_name] = u"Lab";
    {
        // The level (a few bytes) is written; the snapshot, larger, is not.
        const vtest::FullDisk full(4096);
        editor::TestPlayLevel(editor());
    }
    ASSERT_EQ(roomRestarts(), 1);
    EXPECT_FALSE(exists("Savegames/EditorSave.vmk"));
    EXPECT_EQ(file("Levels/Lab.lvl"), vtest::crlfLines({"1", "173", "64", "64"}));
    ASSERT_TRUE(enter(rm::Boot));
    global(glb::editor_mode).assign_int(0);
    global(glb::editor_level_name).assign_string(u"Lab");
    ASSERT_TRUE(enter(rm::Editor));
    ASSERT_EQ(count(obj::LevelEditor), 0);

    game::entries().editor_return_from_play(game::first(obj::Player));
    EXPECT_EQ(global(glb::game_load_failed).to_int(), 1);
    EXPECT_EQ(global(glb::editor_mode).to_int(), 1);
    EXPECT_EQ(global(glb::editor_level_name).as_string(), u"Lab");
    EXPECT_EQ(roomRestarts(), 2);
    gml::processDeferredGameLoad();
    // The restart as before, the boot room in between.
    ASSERT_TRUE(enter(rm::Boot));
    global(glb::editor_mode).assign_int(1);
    global(glb::editor_level_name).assign_string(u"Lab");
    ASSERT_TRUE(enter(rm::Editor));
    ASSERT_EQ(count(obj::LevelEditor), 1);
    EXPECT_EQ(editor().text(var::level_name), u"Lab");
    EXPECT_EQ(editor().integer(var::item_count), 1);
}

TEST_F(EditorRoom, PlayModeMakesTheLevelPlayable)
{
    make("Levels/Lab.lvl", kTemplate);
    global(glb::editor_mode).assign_int(0);
    global(glb::editor_level_name).assign_string(u"Lab");
    global(glb::gravity_step).assign_real(0.75);
    gml::instance_create(0, 0, gml::getOrCreateGMLObject(obj::MenuController));
    ASSERT_TRUE(enter(rm::Editor));
    EXPECT_EQ(count(obj::LevelEditor), 0);
    EXPECT_EQ(count(obj::PlayerStartMarker), 0);
    EXPECT_EQ(count(obj::EditorIndoorsArea), 0);
    EXPECT_EQ(count(obj::LightingZone57), 1);
    EXPECT_EQ(count(obj::NoiseArea), 1);
    EXPECT_EQ(count(obj::ElevatorShaft), 1);
    EXPECT_EQ(count(obj::ElevatorDoors608), 1);
    const Self player = game::first(obj::Player);
    EXPECT_TRUE(player.truthy(gml::builtin::visible));
    EXPECT_EQ(player.real(gml::builtin::x), 96);
    EXPECT_EQ(player.real(gml::builtin::y), 672);
    EXPECT_EQ(player.real(gml::builtin::gravity), 0.75);
    EXPECT_EQ(global(glb::player_can_move).to_int(), 1);
    EXPECT_EQ(global(glb::player_can_act).to_int(), 1);
    EXPECT_EQ(value(obj::MenuController, var::next_room).to_int(), rm::Editor);
}

// A Workshop item opens its own file in the account's folder, "My" for the user's own item and
// "Subscriptions" for another's, under the item's title; an item whose details are not known yet
// opens under the lookup's answer, its file still found through the id.
TEST_F(EditorRoom, AWorkshopItemOpensItsOwnFileUnderItsTitle)
{
    const vtest::WorkshopStandIn steam;
    struct Case
    {
        const char16_t* item;
        const char* file;
        const char16_t* name;
    };
    for (const Case& c : {Case{u"77", "Levels/Workshop/1/My/77.lvl", u"Mine"},
                          Case{u"5", "Levels/Workshop/1/Subscriptions/5.lvl", u"T"},
                          Case{u"9", "Levels/Workshop/1/Subscriptions/9.lvl", u"WORKSHOP_ERROR"}}) {
        make(c.file, kTemplate);
        global(glb::workshop_item_id).assign_string(c.item);
        global(glb::editor_level_name).assign_string(u"Lab");
        global(glb::editor_mode).assign_int(1);
        ASSERT_TRUE(enter(rm::Editor));
        EXPECT_EQ(editor().text(var::level_name), c.name) << c.file;
        EXPECT_EQ(editor().integer(var::item_count), 5) << c.file;
        ASSERT_TRUE(enter(rm::Boot));
    }
}

// Play start shows the two background tile layers (no other) and centres the view on the top of
// the first ground piece.
TEST_F(EditorRoom, PlayStartShowsTheBackgroundLayersAndCentresOnTheGround)
{
    make("Levels/Lab.lvl", vtest::crlfLines({"1", "489", "0", "300", "489", "0", "100", "606", "96", "272"}));
    global(glb::editor_level_name).assign_string(u"Lab");
    ASSERT_TRUE(enter(rm::Editor));
    shell::installDrawingManagers({.m_rooms = rooms.get()});
    shell::TileLayerList& tiles = rooms->GetCurrentRoom()->tileLayers;
    const int32_t depths[] = {900000, 899990, 5};
    for (const int32_t depth : depths) {
        tiles.AddTile(0, 0, 0, 0, 0, 16, 16, depth, 1);
        tiles.HideLayer(depth);
    }
    editor::level_play_start(editor());
    shell::installDrawingManagers({});
    for (const shell::TileLayer* layer : tiles.layers())
        EXPECT_EQ(layer->hidden, layer->depth == depths[2]) << layer->depth;
    const double height = gml::BuiltinGlobals::view_hview.element(0).to_real();
    ASSERT_LT(height, 2 * 300);
    EXPECT_EQ(gml::BuiltinGlobals::view_yview.element(0).to_real(), 300 - height / 2);
}

// The way back from a test play of a level the player may edit (here the user's own Workshop item)
// plays sound 61 and loads the editor as test play left it; a damaged snapshot is refused and the
// level opens in the editor instead (the player is never left in the played level).
TEST_F(EditorRoom, TheWayBackLoadsTheSnapshotOrLeavesPlayGoingOn)
{
    const vtest::WorkshopStandIn steam;
    global(glb::steam_available).assign_int(1);
    // A save holds only objects of the world's tables: a level of one laptop.
    make("Levels/Template/Template.lvl", vtest::crlfLines({"1", "173", "64", "64"}));
    ASSERT_TRUE(enter(rm::Editor));
    editor::TestPlayLevel(editor());
    ASSERT_EQ(roomRestarts(), 1);
    // The restart, as the program's room change makes it (the boot room in between sets its own
    // globals).
    ASSERT_TRUE(enter(rm::Boot));
    global(glb::editor_mode).assign_int(0);
    global(glb::editor_level_name).assign_string(u"Untitled");
    ASSERT_TRUE(enter(rm::Editor));
    ASSERT_EQ(count(obj::LevelEditor), 0);
    global(glb::workshop_item_id).assign_string(u"77");

    const std::string snapshot = file("Savegames/EditorSave.vmk");
    make("Savegames/EditorSave.vmk", snapshot.substr(0, snapshot.size() / 2));
    game::entries().editor_return_from_play(game::first(obj::Player));
    EXPECT_EQ(played(snd::DedaziravEnter), 1);
    EXPECT_EQ(global(glb::game_load_failed).to_int(), 1);
    gml::processDeferredGameLoad();
    EXPECT_EQ(global(glb::editor_mode).to_int(), 1);
    EXPECT_EQ(roomRestarts(), 2);
    global(glb::editor_mode).assign_int(0);

    make("Savegames/EditorSave.vmk", snapshot);
    game::entries().editor_return_from_play(game::first(obj::Player));
    EXPECT_EQ(played(snd::DedaziravEnter), 2);
    EXPECT_EQ(global(glb::game_load_failed).to_int(), 0);
    gml::processDeferredGameLoad();
    EXPECT_EQ(global(glb::editor_mode).to_int(), 1);
    ASSERT_EQ(count(obj::LevelEditor), 1);
    EXPECT_EQ(editor().integer(var::item_count), 1);
    EXPECT_EQ(editor().text(var::level_name), u"Untitled");
}

} // namespace

namespace {

std::vector<std::string> g_messages;

void recordMessage(const game::Value& text, const game::Value&, const game::Value&)
{
    const std::u16string wide = text.as_string();
    g_messages.emplace_back(wide.begin(), wide.end());
}

// A level refused for its size (more items than the game holds, or a file over 1 MiB) opens
// empty under its name; Play writes that empty level under the name, and the file the user made
// stays whole beside it, as a damaged one does: the second beside the first, under a name of its
// own.
TEST_F(EditorRoom, ALevelRefusedForItsSizeIsKeptWholeThroughPlay)
{
    std::vector<std::string> lines = {"1"};
    for (int k = 0; k < 1600; ++k)
        for (const int value : {obj::NormalFloor, 64 * (k % 40), 16 * (k / 40)})
            lines.push_back(std::to_string(value));
    const std::string tooMany = vtest::crlfLines(lines);
    std::string tooLarge = tooMany;
    while (tooLarge.size() <= size_t(1) << 20)
        tooLarge += tooMany;
    const char* keptAs[] = {"Levels/Big.lvl.refused", "Levels/Big.lvl.refused2"};
    for (size_t round = 0; round < std::size(keptAs); ++round) {
        const std::string& bytes = round == 0 ? tooMany : tooLarge;
        SCOPED_TRACE(bytes.size());
        make("Levels/Big.lvl", bytes);
        global(glb::editor_mode).assign_int(1);
        global(glb::editor_level_name).assign_string(u"Big");
        global(glb::editor_snapshot_counter).assign_int(0);
        ASSERT_TRUE(enter(rm::Editor));
        EXPECT_EQ(editor().integer(var::item_count), 0);
        editor::TestPlayLevel(editor());
        EXPECT_EQ(roomRestarts(), 1);
        EXPECT_EQ(file("Levels/Big.lvl"), "1\r\n");
        EXPECT_EQ(file(keptAs[round]), bytes);
        EXPECT_EQ(file(keptAs[0]), tooMany);
        EXPECT_EQ(timesLogged(std::string("Level file .\\Levels\\Big.lvl kept whole as .\\Levels\\") +
                              (keptAs[round] + std::strlen("Levels/"))),
                  1);
        ASSERT_TRUE(enter(rm::Boot));
        log.lines.clear();
    }
}

// A damaged level that could not be kept beside itself (the disk full while the editor opened it)
// is not played and not written over: Play refuses the save in a notice and the room stays the
// editor; under another name the level saves and plays, the player's file whole all along.
TEST_F(EditorRoom, ARefusedLevelThatCouldNotBeKeptIsWholeAfterPlay)
{
    static std::vector<std::u16string> notices;
    notices.clear();
    const game::Entries before = game::entries();
    game::Entries table = before;
    table.player_notice_show = [](const game::Value& text) { notices.push_back(text.as_string()); };
    game::installEntries(table);
    const std::string damaged = vtest::crlfLines({"1", "136", "0640", "352"});
    make("Levels/Lab.lvl", damaged);
    global(glb::editor_level_name).assign_string(u"Lab");
    {
        const vtest::FullDisk full;
        ASSERT_TRUE(enter(rm::Editor));
    }
    EXPECT_EQ(editor().integer(var::item_count), 0);
    EXPECT_EQ(timesLogged("Level file .\\Levels\\Lab.lvl could not be kept beside itself: no save writes over it"), 1);
    editor::TestPlayLevel(editor());
    EXPECT_EQ(roomRestarts(), 0);
    EXPECT_EQ(global(glb::editor_mode).to_int(), 1);
    EXPECT_EQ(file("Levels/Lab.lvl"), damaged);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(u"Type another name to save the level."), std::u16string::npos);
    release(116);
    EXPECT_EQ(file("Levels/Lab.lvl"), damaged);
    EXPECT_EQ(notices.size(), 2u);

    editor()[var::level_name] = u"Lab copy";
    editor::TestPlayLevel(editor());
    EXPECT_EQ(roomRestarts(), 1);
    EXPECT_EQ(file("Levels/Lab copy.lvl"), "1\r\n");
    EXPECT_EQ(file("Levels/Lab.lvl"), damaged);
    game::installEntries(before);
}

// A level file that stands but does not open (a placeholder whose file cannot be fetched, a file
// the player may not read) opens empty under its name with a line that says why, and the empty
// level never replaces it: F5, the Save button and Play each refuse the save in a notice, Play
// stays in the editor, and the name box refuses its name for another level; under another name the
// level saves and plays. Root reads any file: the unreadable one is opened in a child without
// that override.
TEST_F(EditorRoom, AnUnreadableLevelIsWholeAfterF5SaveAndPlayWithItsLine)
{
    static std::vector<std::u16string> notices;
    const game::Entries before = game::entries();
    game::Entries table = before;
    table.player_notice_show = [](const game::Value& text) { notices.push_back(text.as_string()); };
    game::installEntries(table);
    const std::string kept = vtest::crlfLines({"1", "136", "640", "352"});
    // What stands at the level's name: a link's target, or the file's bytes.
    const auto standing = [] {
        return fs::is_symlink("Levels/Lab.lvl") ? "link to " + fs::read_symlink("Levels/Lab.lvl").string()
                                                : file("Levels/Lab.lvl");
    };
    const auto open = [this] {
        notices.clear();
        log.lines.clear();
        global(glb::editor_mode).assign_int(1);
        global(glb::editor_level_name).assign_string(u"Lab");
        if (!enter(rm::Editor))
            return 0;
        int passed = editor().integer(var::item_count) == 0 ? 1 : 0;
        release(116);
        // The Save button, on a name the box takes.
        run(EventType::Draw, 0);
        editor::editor_confirm_name(editor());
        editor::TestPlayLevel(editor());
        passed |= notices.size() == 3 && roomRestarts() == 0 && global(glb::editor_mode).to_int() == 1 ? 2 : 0;
        const Self self = editor();
        self[var::name_typing] = 1;
        self[var::name_before_typing] = u"Lab copy";
        gml::BuiltinGlobals::keyboard_string.assign_string(u"Lab");
        run(EventType::Draw, 0);
        passed |= self.integer(var::name_valid) == 0 ? 4 : 0;
        self[var::name_typing] = 0;
        self[var::level_name] = u"Lab copy";
        editor::TestPlayLevel(self);
        passed |= roomRestarts() == 1 && file("Levels/Lab copy.lvl") == "1\r\n" ? 8 : 0;
        return passed;
    };
    struct Case
    {
        const char* what;
        const char* line;
        bool withoutOverride;
    };
    const Case cases[] = {
        {"a placeholder whose file cannot be fetched",
         "Level file .\\Levels\\Lab.lvl cannot be read: it links to a file that is not there; no save writes over it",
         false},
        {"a file the player may not read",
         "Level file .\\Levels\\Lab.lvl cannot be read: Permission denied; no save writes over it", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(enter(rm::Boot));
        fs::remove("Levels/Lab.lvl");
        fs::remove("Levels/Lab copy.lvl");
        if (c.withoutOverride) {
            make("Levels/Lab.lvl", kept);
            fs::permissions("Levels/Lab.lvl", fs::perms::none);
        } else {
            fs::create_symlink("../Cloud/Lab.lvl", "Levels/Lab.lvl");
        }
        const std::string was = standing();
        const auto opened = [&] { return open() | (timesLogged(c.line) == 1 ? 16 : 0); };
        const int ran = c.withoutOverride ? vtest::runWithoutOverridingPermissions(opened) : opened();
        if (c.withoutOverride)
            fs::permissions("Levels/Lab.lvl", fs::perms::owner_all);
        if (ran < 0) {
            game::installEntries(before);
            GTEST_SKIP() << "a file the player may not read needs a process without root's permission override";
        }
        EXPECT_EQ(ran, 31) << "1 opens empty, 2 F5, Save and Play refused, 4 the name box refuses it, 8 another "
                              "name saves and plays, 16 the line";
        EXPECT_EQ(standing(), was);
    }
    game::installEntries(before);
}

// Test play restarts the editor room from itself, and the program's room change makes the new
// room's level before the old room lets go of its instances: a level the editor took (up to its
// share of the pools) is played whole all the same, since its items go first. A level beyond the
// share (written by hand) is refused in play with a message, not left standing empty unsaid.
TEST_F(EditorRoom, TestPlayPlaysEveryLevelTheEditorTakesAndSaysWhyItRefusesOne)
{
    game::Entries table = game::entries();
    table.message_box_show = recordMessage;
    game::installEntries(table);
    struct Case
    {
        int floors;
        bool played;
    };
    for (const Case c : {Case{1000, true}, Case{1535, true}, Case{1600, false}}) {
        SCOPED_TRACE(c.floors);
        g_messages.clear();
        std::vector<std::string> lines = {"1", "489", "0", "704"};
        for (int k = 0; k < c.floors; ++k)
            for (const int value : {obj::NormalFloor, 64 * (k % 40), 16 * (k / 40)})
                lines.push_back(std::to_string(value));
        make("Levels/Big.lvl", vtest::crlfLines(lines));
        global(glb::editor_mode).assign_int(1);
        global(glb::editor_level_name).assign_string(u"Big");
        ASSERT_TRUE(enter(rm::Editor));
        // Beyond the share the editor opens nothing; the file is played as it stands.
        EXPECT_EQ(count(obj::NormalFloor), c.played ? c.floors : 0);
        if (c.played) {
            editor()[var::level_name] = u"Big";
            editor::TestPlayLevel(editor());
        } else {
            global(glb::editor_mode).assign_int(0);
            global(glb::editor_level_name).assign_string(u"Big");
        }
        // The restart as the program's room change makes it: the room from itself.
        rooms->RequestRoom(rm::Editor);
        follow();
        EXPECT_EQ(global(glb::editor_mode).to_int(), 0);
        EXPECT_EQ(count(obj::NormalFloor), c.played ? c.floors : 0);
        // Refused, once by the editor and once in play.
        EXPECT_EQ(timesLogged("Refused level file .\\Levels\\Big.lvl: its " + std::to_string(c.floors + 1) +
                              " items need more instances than the game can hold"),
                  c.played ? 0 : 2);
        EXPECT_EQ(g_messages, c.played ? std::vector<std::string>{}
                                       : std::vector<std::string>{"This level is too large to play: the game cannot "
                                                                  "hold its items. Enter: back to the editor."});
        ASSERT_TRUE(enter(rm::Boot));
        log.lines.clear();
    }
}

} // namespace

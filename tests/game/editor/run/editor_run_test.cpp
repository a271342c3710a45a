// The editor's palette, picking and name rules in the program over the editor area's test data
// (the editor room first, no level files: the editor opens an empty "Untitled"), one run per test.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "app/drawing/drawing_builtins.h"
#include "app/text/text_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/save/game_save.h"
#include "assets/byte_stream.h"
#include "engine/framework/input_injection.h"
#include "game/demo/demo_module.h"
#include "game/devices/devices.h"
#include "game/editor/editor.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/frontend/frontend.h"
#include "game/guards/guards.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "gml/globals.h"
#include "gml/pools.h"
#include "gml/steam_statistics.h"
#include "gml/string_builtins.h"
#include "tests/game/player/player_run.h"
#include "tests/support/file_contents.h"
#include "tests/support/log_capture.h"

namespace vtest {

std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(),       game::devicesModule(), game::guardsModule(),
            frontend::frontendModule(), story::storyModule(),  editor::editorModule(),
            demo::scenarioProbeModule()};
}

} // namespace vtest

namespace {

using game::Self;
using vtest::PlayerRun;

constexpr int kGlobalLeftPressed = 53;
constexpr int kGlobalRightPressed = 54;
constexpr int kGlobalLeftReleased = 56;
constexpr uint32_t kLeftButtonValue = 11;

// The texts the game drew while a draw event ran here: the recorder is test code.
std::vector<std::u16string> g_texts;

void recordText(const shell::DrawCall& call)
{
    if (call.kind == shell::DrawCall::Kind::Text)
        g_texts.emplace_back(call.text);
}

// The palette's circuit boxes, as level files hold them.
bool isCircuitBox(int32_t object)
{
    constexpr int32_t kCircuitBoxes[] = {110, 111, 283, 107};
    return std::find(std::begin(kCircuitBoxes), std::end(kCircuitBoxes), object) != std::end(kCircuitBoxes);
}

struct EditorRun : PlayerRun
{
    static Self editor() { return game::first(obj::LevelEditor); }
    static void pointAt(double x, double y)
    {
        gml::BuiltinGlobals::mouse_x.assign_int(int32_t(x));
        gml::BuiltinGlobals::mouse_y.assign_int(int32_t(y));
    }
    static void mouse(int sub) { runEvent(editor(), EventType::Mouse, sub); }
    // A placed item of the object at (x, y) in the next slot, as a drop would have recorded it.
    static Self item(int32_t object, double x, double y)
    {
        const Self made = make(object, x, y);
        const Self self = editor();
        const int32_t slot = self.integer(var::item_count);
        made[var::item_slot] = slot;
        self[var::item_object][uint32_t(slot)] = game::object(object);
        self[var::item_x][uint32_t(slot)] = x;
        self[var::item_y][uint32_t(slot)] = y;
        self[var::item_count] = slot + 1;
        self[var::item_object][uint32_t(slot + 1)] = game::Value::none();
        return made;
    }
    // The editor as the game opens it at 1024 x 600: the room's view 600 high over the room's 768.
    void openAt1024x600()
    {
        changeData([](Vellmark::DataKit::DataSet& data) {
            for (Vellmark::DataKit::Room& room : data.m_rooms.m_rooms)
                if (room.m_index == rm::Editor)
                    room.m_views[0].m_hView = room.m_views[0].m_hPort = 600;
        });
        commandLineSize = "-resolution=1024x600";
    }
    int played(int32_t sound) const
    {
        int times = 0;
        for (const std::string& line : sounds)
            times += line == "play " + std::to_string(sound);
        return times;
    }
};

// The Player stands hidden while a level is edited, and no palette piece acts on him, in the
// editor as the game opens it at 1024 x 600. Pieces placed left of him (where the exit taken from
// its cell stands when the palette lies left of the room) and right of him leave him where he
// stands, in his state; then pieces placed on him too (a solid one moves him out of itself, as any
// solid does) leave his charge, controls and the objectives as they were. None ends the editor,
// nor leaves the level itself.
TEST_F(EditorRun, NoPalettePieceActsOnTheHiddenPlayer)
{
    openAt1024x600();
    constexpr double kAt[] = {600, 400};
    constexpr double kBeside[] = {-150, 150};
    constexpr int kOnHimFrame = 15;
    constexpr int kFrames = 30;
    std::vector<int32_t> objects;
    for (int32_t object = 0; object < obj::kCapacity; ++object)
        if (editor::isPaletteObject(object))
            objects.push_back(object);
    const int32_t watched[] = {glb::gadget_charge,  glb::player_can_move, glb::player_can_act,
                               glb::main_objectives_complete, glb::controls_locked, glb::player_state};
    // As text: a value kept past the run would outlive the pools it lives in.
    std::vector<std::u16string> before;
    ASSERT_TRUE(run(kFrames, [&](int frame) {
        const Self player = game::first(obj::Player);
        ASSERT_TRUE(player.exists());
        if (frame == 1) {
            player[gml::builtin::x] = kAt[0];
            player[gml::builtin::y] = kAt[1];
            game::global(glb::charge_capacity) = 1;
            game::global(glb::gadget_charge) = 0.5;
            game::global(glb::main_objectives_complete) = 0;
            for (const int32_t global : watched)
                before.push_back(gml::string(game::global(global).value()).as_string());
            for (const int32_t object : objects)
                for (const double dx : kBeside)
                    item(object, kAt[0] + dx, kAt[1]);
            return;
        }
        const bool beside = frame <= kOnHimFrame;
        EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), rm::Editor) << frame;
        EXPECT_EQ(player.real(gml::builtin::visible), 0) << frame;
        if (beside) {
            EXPECT_EQ(player.real(gml::builtin::x), kAt[0]) << frame;
            EXPECT_EQ(player.real(gml::builtin::y), kAt[1]) << frame;
        }
        // The last one, his state, only while nothing stands on him.
        for (size_t n = 0; n < std::size(watched) - (beside ? 0 : 1); ++n) {
            EXPECT_EQ(gml::string(game::global(watched[n]).value()).as_string(), before[n])
                << "global " << watched[n] << " frame " << frame;
        }
        if (frame == kOnHimFrame)
            for (const int32_t object : objects)
                item(object, kAt[0], kAt[1]);
        if (frame != kFrames)
            return;
        EXPECT_TRUE(editor().exists());
        for (const int32_t object : objects) {
            int32_t own = 0;
            game::with(object, [&](Self each) {
                own += each.object() == object && each[var::item_slot].kind() != game::GMLVarKind::None;
            });
            EXPECT_EQ(own, int32_t(std::size(kBeside)) + 1) << object;
        }
    }));
}

// A specimen without a sprite gets scale 1, and none of the specimens stays in the room. (The
// circuit placers' creates make their circuit's box when it has none: those boxes stay, off
// the level and outside the item list.)
TEST_F(EditorRun, ThePaletteLeavesNoSpecimenAndScalesASpritelessIconByOne)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self self = editor();
        ASSERT_TRUE(self.exists());
        // Entry 86 is the first gadget marker (612), which the area gives no sprite.
        EXPECT_EQ(self[var::palette_object][86].integer(), 612);
        EXPECT_EQ(self[var::palette_scale][86].real(), 1);
        for (int32_t object = 0; object < obj::kCapacity; ++object)
            if (editor::isPaletteObject(object) && !isCircuitBox(object)) {
                EXPECT_EQ(game::count(object), 0) << object;
            }
    }));
}

// The front-most item under the pointer is picked and everything found goes back; with equal
// depths the one found later wins. The hidden Player is never picked. An item whose mask still
// covers the pointer when moved aside ends the search.
TEST_F(EditorRun, PickingTakesTheFrontItemOnlyAndPutsEverythingBack)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self self = editor();
        const Self back = item(obj::NormalFloor, 400, 400);
        const Self front = item(obj::NormalFloor, 392, 396);
        front[gml::builtin::depth] = -10;
        pointAt(410, 405);
        mouse(kGlobalLeftPressed);
        EXPECT_EQ(Self::of(self[var::held_instance].value()), front);
        EXPECT_EQ(played(snd::GripC), 1);
        EXPECT_EQ(self.real(var::grab_dx), 392 - 410);
        EXPECT_EQ(self.real(var::grab_dy), 396 - 405);
        for (const auto& [instance, x, y] : {std::tuple{back, 400, 400}, std::tuple{front, 392, 396}}) {
            EXPECT_EQ(instance.real(gml::builtin::x), x);
            EXPECT_EQ(instance.real(gml::builtin::y), y);
        }

        front[gml::builtin::depth] = 0;
        const Self foundFirst = Self::of(gml::instance_position(410, 405, gml::BuiltinGlobals::all));
        mouse(kGlobalLeftPressed);
        EXPECT_FALSE(Self::of(self[var::held_instance].value()) == foundFirst);
        EXPECT_TRUE(Self::of(self[var::held_instance].value()) == front ||
                    Self::of(self[var::held_instance].value()) == back);

        // The Player alone under the pointer: nothing held, nothing dropped last, nothing moved.
        const Self player = game::first(obj::Player);
        player[gml::builtin::x] = 700;
        player[gml::builtin::y] = 500;
        self[var::last_dropped] = front;
        pointAt(700, 480);
        const int picks = played(snd::GripC);
        mouse(kGlobalLeftPressed);
        EXPECT_FALSE(gml::instance_exists(self[var::held_instance].value()));
        EXPECT_EQ(self[var::last_dropped].kind(), game::GMLVarKind::None);
        EXPECT_EQ(player.real(gml::builtin::x), 700);
        EXPECT_EQ(player.real(gml::builtin::y), 500);
        EXPECT_EQ(played(snd::GripC), picks);

        // A wide zone, 5120 x 2560 pixels: moved aside it still covers the pointer.
        const Self wide = item(obj::EditorWideIndoorsArea, 0, 0);
        wide[gml::builtin::image_xscale] = 40;
        wide[gml::builtin::image_yscale] = 40;
        pointAt(1000, 300);
        mouse(kGlobalLeftPressed);
        EXPECT_EQ(Self::of(self[var::held_instance].value()), wide);
        EXPECT_EQ(wide.real(gml::builtin::x), 0);
        EXPECT_EQ(wide.real(gml::builtin::y), 0);
    }));
}

// A right press deletes the item under the pointer at once (its slot marked 605, one snapshot),
// but not while the left button holds a drag; a dropped objective awards "CustomMission".
TEST_F(EditorRun, TheRightButtonDeletesAndADroppedObjectiveAwardsTheAchievement)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self self = editor();
        const int32_t snapshots = game::global(glb::editor_snapshot_counter).integer();
        const Self floor = item(obj::NormalFloor, 400, 400);
        pointAt(410, 405);
        mouse(kGlobalRightPressed);
        EXPECT_FALSE(gml::instance_exists(floor.handle()));
        EXPECT_EQ(self[var::item_object][0].integer(), obj::LevelEditor);
        EXPECT_EQ(played(snd::GripC), 1);
        EXPECT_EQ(played(snd::LinkLost), 1);
        EXPECT_EQ(game::global(glb::editor_snapshot_counter).integer(), snapshots + 1);

        const Self laptop = item(obj::ObjectiveLaptop, 600, 400);
        self[var::held_instance] = laptop;
        pointAt(600, 400);
        mouse(kGlobalLeftReleased);
        EXPECT_EQ(gml::steam_get_achievement(game::Value::from_string(u"CustomMission")).to_int(), 1);
        EXPECT_EQ(self[var::item_object][1].integer(), obj::ObjectiveLaptop);
        EXPECT_EQ(played(snd::GripA), 1);
        EXPECT_EQ(game::global(glb::editor_snapshot_counter).integer(), snapshots + 2);
    }));
}

// While the left button holds a drag, a right press changes nothing.
TEST_F(EditorRun, ARightPressDuringADragDoesNothing)
{
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1)
            Vudad::PFramework::injectMouseButton(kLeftButtonValue, true);
        if (frame != 4)
            return;
        const Self floor = item(obj::NormalFloor, 400, 400);
        const int32_t snapshots = game::global(glb::editor_snapshot_counter).integer();
        pointAt(410, 405);
        mouse(kGlobalRightPressed);
        EXPECT_TRUE(gml::instance_exists(floor.handle()));
        EXPECT_EQ(game::global(glb::editor_snapshot_counter).integer(), snapshots);
    }));
}

// A click in the name box starts typing: "Untitled" empties, another name is kept and typed on; a
// click outside with the name empty confirms nothing and typing goes on.
TEST_F(EditorRun, TheNameBoxStartsTypingAndAnEmptyNameKeepsIt)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self self = editor();
        const double left = self.real(var::name_box_left);
        const double top = self.real(var::name_box_top);
        for (const auto& [name, typed] : {std::pair{u"Untitled", u""}, std::pair{u"Lab", u"Lab"}}) {
            self[var::name_typing] = 0;
            self[var::level_name] = name;
            pointAt(left + 100, top + 15);
            mouse(kGlobalLeftReleased);
            EXPECT_EQ(self.integer(var::name_typing), 1);
            EXPECT_EQ(self.text(var::name_before_typing), name);
            EXPECT_EQ(self.text(var::level_name), typed);
            EXPECT_EQ(gml::BuiltinGlobals::keyboard_string.as_string(), typed);
            EXPECT_EQ(game::global(glb::debug_allowed).integer(), 0);
        }
        self[var::level_name] = u"";
        self[var::name_valid] = 0;
        pointAt(left + 400, top + 300);
        mouse(kGlobalLeftReleased);
        EXPECT_EQ(self.integer(var::name_typing), 1);
        EXPECT_FALSE(std::filesystem::exists("Levels/.lvl"));
    }));
}

// The name rules while a name is typed (started as "Lab", with Lab2.lvl present): the name's
// validity and the message drawn for it.
TEST_F(EditorRun, TypedNamesAreCheckedWithTheirMessages)
{
    const std::u16string enterAName = u"Enter a name of some kind. Doesn't have to be good. Even, like, 'Blanjipan' "
                                      u"would do. (Don't call it that though).";
    const std::u16string dontCallItThat = u"I said don't call it that.";
    const std::u16string fileExists = u"There's already a file called that, and I'm too scared to overwrite it.";
    struct Case
    {
        const char16_t* name;
        int valid;
        std::u16string message;
    };
    const Case cases[] = {
        {u"blanjipan", 1, u""},     {u"Blanjipan", 0, dontCallItThat}, {u"", 0, enterAName},
        {u"Untitled", 0, enterAName}, {u"Lab2", 0, fileExists},        {u"Lab", 1, u""},
        {u"a/b", 0, dontCallItThat}, {u"a\\b", 0, dontCallItThat},    {u".", 0, dontCallItThat},
        {u"..", 0, dontCallItThat},  {u"\\#", 0, dontCallItThat},     {u"x..y", 1, u""},
    };
    vtest::writeFileContents("Levels/Lab2.lvl", "1\r\n");
    shell::installDrawObserver(recordText);
    ASSERT_TRUE(run(1, [&](int) {
        const Self self = editor();
        self[var::name_typing] = 1;
        self[var::name_before_typing] = u"Lab";
        for (const Case& c : cases) {
            gml::BuiltinGlobals::keyboard_string.assign_string(c.name);
            g_texts.clear();
            runEvent(self, EventType::Draw, 0);
            const std::string name(c.name, c.name + std::char_traits<char16_t>::length(c.name));
            EXPECT_EQ(self.integer(var::name_valid), c.valid) << name;
            EXPECT_EQ(self.text(var::name_shown), std::u16string(c.name) + u"_") << name;
            const bool drawn = std::find(g_texts.begin(), g_texts.end(), c.message) != g_texts.end();
            EXPECT_TRUE(c.message.empty() || drawn) << name;
            for (const std::u16string* message : {&enterAName, &dontCallItThat, &fileExists})
                if (*message != c.message) {
                    EXPECT_EQ(std::count(g_texts.begin(), g_texts.end(), *message), 0) << name;
                }
        }
        // Not typed: "Untitled" is refused (drawn red) without a message.
        self[var::name_typing] = 0;
        self[var::level_name] = u"Untitled";
        g_texts.clear();
        runEvent(self, EventType::Draw, 0);
        EXPECT_EQ(self.integer(var::name_valid), 0);
        EXPECT_EQ(std::count(g_texts.begin(), g_texts.end(), enterAName), 0);
    }));
    shell::installDrawObserver(nullptr);
}

} // namespace

namespace {

struct Rect
{
    double left, top, right, bottom;
    bool outline;
    double alpha = 1;
};
std::vector<Rect> g_rects;
double g_alpha = 1;

void recordRect(const shell::DrawCall& call)
{
    if (call.kind == shell::DrawCall::Kind::Alpha)
        g_alpha = call.value;
    if (call.kind == shell::DrawCall::Kind::Rectangle)
        g_rects.push_back({call.x1, call.y1, call.x2, call.y2, call.outline, g_alpha});
}

// The alpha the rectangle was drawn at; -1 when none was drawn.
double rectAlpha(const Rect& wanted)
{
    for (const Rect& r : g_rects)
        if (r.left == wanted.left && r.top == wanted.top && r.right == wanted.right && r.bottom == wanted.bottom &&
            r.outline == wanted.outline)
            return r.alpha;
    return -1;
}

bool drawnRect(const Rect& wanted)
{
    return std::any_of(g_rects.begin(), g_rects.end(), [&](const Rect& r) {
        return r.left == wanted.left && r.top == wanted.top && r.right == wanted.right && r.bottom == wanted.bottom &&
               r.outline == wanted.outline;
    });
}

// The palette's cells in a view 600 high below controls 120 high: six cells a column (the sixth ends
// at 590), the seventh opens the next column 70 pixels right at the first cell's height.
TEST_F(EditorRun, TheCellsFillAColumnToTheViewsBottomThenTheNext)
{
    shell::installDrawObserver(recordRect);
    ASSERT_TRUE(run(1, [&](int) {
        const Self self = editor();
        gml::BuiltinGlobals::view_hview.element(0).assign_real(600);
        const double vx = gml::BuiltinGlobals::view_xview.element(0).to_real();
        const double vy = gml::BuiltinGlobals::view_yview.element(0).to_real();
        self[editor::kControlsHeight] = 120;
        self[var::test_margin] = 20;
        self[var::palette_first] = self[var::palette_group_10];
        g_rects.clear();
        editor::editor_palette_draw(self);
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(drawnRect({vx + 70, vy + 190 + 70 * k, vx + 120, vy + 240 + 70 * k, false})) << k;
        EXPECT_TRUE(drawnRect({vx + 140, vy + 190, vx + 190, vy + 240, false}));
        EXPECT_TRUE(drawnRect({vx + 140, vy + 190 + 70 * 5, vx + 190, vy + 240 + 70 * 5, false}));
        EXPECT_TRUE(drawnRect({vx + 210, vy + 190, vx + 260, vy + 240, false}));
        EXPECT_FALSE(drawnRect({vx + 70, vy + 190 + 70 * 6, vx + 120, vy + 240 + 70 * 6, false}));
    }));
    shell::installDrawObserver(nullptr);
}

// The controls from the view's corner: the name box, the Save and Play buttons below it, the tabs
// right of it; the Workshop row (Steam present) pushes the palette down by a button's height and
// a gap.
TEST_F(EditorRun, TheControlsAreLaidOutFromTheViewsCorner)
{
    shell::installDrawObserver(recordRect);
    ASSERT_TRUE(run(1, [&](int) {
        const Self self = editor();
        const double vx = gml::BuiltinGlobals::view_xview.element(0).to_real();
        const double vy = gml::BuiltinGlobals::view_yview.element(0).to_real();
        const double saveWidth = gml::string_width(u"Save (F5)");
        const double playWidth = gml::string_width(u"Play (Enter)");
        const double h = gml::string_height(u"Save (F5)");
        ASSERT_GT(h, 0);
        for (const int steam : {0, 1}) {
            game::global(glb::steam_available) = steam;
            g_rects.clear();
            runEvent(self, EventType::Draw, 0);
            EXPECT_TRUE(drawnRect({vx + 70, vy + 70, vx + 321, vy + 100, true}));
            const double top = vy + 120;
            const double saveRight = vx + 70 + saveWidth + 40;
            EXPECT_TRUE(drawnRect({vx + 70, top, saveRight, top + h + 20, false}));
            EXPECT_TRUE(drawnRect({saveRight + 20, top, saveRight + 60 + playWidth, top + h + 20, true}));
            EXPECT_EQ(self.real(editor::kControlsHeight), 50 + h + 40 + steam * (h + 40)) << steam;
            const double tabWidth = gml::string_width(u"Walls and floors");
            EXPECT_TRUE(drawnRect({vx + 341, vy + 70, vx + 341 + tabWidth + 12, vy + 70 + h + 6, false}));
        }
        EXPECT_EQ(self.real(var::tabs_bottom), self.real(var::box_bottom));

        // The Save button's outline: faint after a save, opaque after a change.
        const Rect saveOutline{vx + 70, vy + 120, vx + 110 + saveWidth, vy + 140 + h, true};
        for (const double indicator : {0.3, 1.0}) {
            self[var::save_indicator] = indicator;
            g_rects.clear();
            runEvent(self, EventType::Draw, 0);
            EXPECT_EQ(rectAlpha(saveOutline), indicator);
        }
    }));
    shell::installDrawObserver(nullptr);
}

// What each palette item takes of the pools, made as a read makes it in edit mode, and in play
// mode a few steps after it was made and expanded (its create's alarms and first steps make what
// play makes: the objective terminal its third piece), stays within the cost the level reader, the
// editor and test play count for it; in play, so do the bytes its instances add to a save.
TEST_F(EditorRun, EachPaletteItemTakesNoMoreOfThePoolsThanItsCountedCost)
{
    constexpr int kStepsInPlay = 3;
    std::vector<int32_t> objects;
    for (int32_t object = 0; object < obj::kCapacity; ++object)
        if (editor::isPaletteObject(object))
            objects.push_back(object);
    const auto inUse = [](int pool) { return int64_t(gml::GMLPools::pool(gml::GMLPools::Pool(pool))->inUse()); };
    const auto savedBytes = [] {
        ByteStream bytes;
        EXPECT_EQ(shell::WriteGameState(bytes), Vudad::Result::Ok);
        const int64_t size = bytes.position;
        bytes.Close();
        return size;
    };
    int64_t before[gml::GMLPools::PoolCount];
    int64_t bytesBefore = 0;
    const auto expectWithin = [&](int32_t object, const char* mode, bool bytes) {
        const editor::ItemCost cost = editor::itemCost(object);
        const auto taken = [&](gml::GMLPools::Pool pool) { return inUse(pool) - before[pool]; };
        SCOPED_TRACE(testing::Message() << "object " << object << " " << mode);
        EXPECT_LE(taken(gml::GMLPools::Instances), cost.instances);
        EXPECT_LE(taken(gml::GMLPools::Records), cost.instances);
        EXPECT_LE(taken(gml::GMLPools::Values), cost.values);
        EXPECT_LE(taken(gml::GMLPools::RefCounts), cost.values);
        EXPECT_LE(taken(gml::GMLPools::VariableSlots), cost.slots);
        if (bytes) {
            EXPECT_LE(savedBytes() - bytesBefore, cost.bytes);
        }
    };
    const auto startMeasuring = [&] {
        for (int pool = 0; pool < gml::GMLPools::PoolCount; ++pool)
            before[pool] = inUse(pool);
    };
    const int frames = int(objects.size()) * kStepsInPlay + 2;
    constexpr double kFarOff = 3000, kApart = 200;
    // The room wide enough to hold them all: past its sides it is solid to a character.
    changeData([&](Vellmark::DataKit::DataSet& data) {
        for (Vellmark::DataKit::Room& room : data.m_rooms.m_rooms)
            if (room.m_index == rm::Editor)
                room.m_width = int32_t(kFarOff + kApart * double(objects.size() + 1));
    });
    size_t played = 0;
    ASSERT_TRUE(run(frames, [&](int frame) {
        const Self self = editor();
        if (frame == frames) {
            game::global(glb::editor_mode) = 1;
            for (const int32_t object : objects) {
                startMeasuring();
                make(object, 400, 400);
                expectWithin(object, "edit", false);
            }
            return;
        }
        if (played >= objects.size() || (frame - 1) % kStepsInPlay != 0)
            return;
        if (frame > 1)
            expectWithin(objects[played++], "play", true);
        if (played >= objects.size())
            return;
        // Far off, where nothing of the room meets it, nor any item made before it: a closed
        // door's blocker is solid, and what stands inside a solid acts otherwise.
        game::global(glb::editor_mode) = 0;
        startMeasuring();
        bytesBefore = savedBytes();
        const double x = kFarOff + kApart * double(played);
        make(objects[played], x, 400);
        editor::level_item_expand(self, {objects[played], x, 400});
    }));
    EXPECT_EQ(played, objects.size());
}

// The most guards a level may hold, played a few steps, make a game whose save the save's own
// check takes: the level's share is measured against the instance area a load reads the played
// room's instances into. (At the share counted by instances alone, 384 guards, the save was
// written and then refused: "a room's instances do not fit its instance area".)
TEST_F(EditorRun, ALevelOfAsManyGuardsAsItsShareHoldsPlaysAndSavesAGameThatLoads)
{
    editor::LevelDemand demand;
    int guards = 0;
    for (;;) {
        editor::LevelDemand more = demand;
        more.add(editor::itemCost(obj::Guard));
        if (editor::levelOverflow(more, false))
            break;
        demand = more;
        ++guards;
    }
    ASSERT_GT(guards, 200);
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            game::global(glb::editor_mode) = 0;
            for (int n = 0; n < guards; ++n) {
                const editor::LevelRecord guard{obj::Guard, 3000.0 + 40 * (n % 50), 100.0 + 64 * (n / 50)};
                make(guard.object, guard.x, guard.y);
                editor::level_item_expand(editor(), guard);
            }
            return;
        }
        if (frame != 4)
            return;
        ByteStream bytes;
        ASSERT_EQ(shell::WriteGameState(bytes), Vudad::Result::Ok);
        const shell::SaveCheck check = shell::CheckSaveFile(bytes.data, bytes.position);
        EXPECT_EQ(check.result, Vudad::Result::Ok) << check.reason << " at byte " << check.offset;
        bytes.Close();
        game::global(glb::editor_mode) = 1;
    }));
}

// A level the game could hold no more of: the palette takes nothing and says so in the message
// line where the item's description stands; one item fewer, the press takes the item.
TEST_F(EditorRun, AFullLevelTakesNoMoreItemsFromThePalette)
{
    constexpr int32_t kFull = 1536; // plain floors: the instances a level may take
    const std::u16string full = u"The level is full: the game could not hold another one of these.";
    shell::installDrawObserver(recordText);
    ASSERT_TRUE(run(6, [&](int frame) {
        const Self self = editor();
        if (frame == 1 || frame == 4) {
            Vudad::PFramework::injectMouseMove(1, 1);
            Vudad::PFramework::injectMouseButton(kLeftButtonValue, true);
            Vudad::PFramework::injectMouseButton(kLeftButtonValue, false);
            const int32_t items = frame == 1 ? kFull : kFull - 1;
            for (int32_t slot = 0; slot < items; ++slot)
                self[var::item_object][uint32_t(slot)] = obj::NormalFloor;
            self[var::item_count] = items;
            self[var::item_object][uint32_t(items)] = game::Value::none();
            return;
        }
        if (frame != 3 && frame != 6)
            return;
        self[editor::kControlsHeight] = 120;
        self[var::test_margin] = 20;
        self[var::palette_first] = 0;
        const double vx = gml::BuiltinGlobals::view_xview.element(0).to_real();
        const double vy = gml::BuiltinGlobals::view_yview.element(0).to_real();
        pointAt(vx + 95, vy + 215);
        g_texts.clear();
        editor::editor_palette_draw(self);
        pointAt(-1, -1);
        const bool drewFull = std::find(g_texts.begin(), g_texts.end(), full) != g_texts.end();
        const bool held = gml::instance_exists(self[var::held_instance].value());
        if (frame == 3) {
            EXPECT_TRUE(drewFull);
            EXPECT_FALSE(held);
            EXPECT_EQ(self.integer(var::item_count), kFull);
        } else {
            EXPECT_FALSE(drewFull);
            EXPECT_TRUE(held);
            EXPECT_EQ(self.integer(var::item_count), kFull);
        }
    }));
    shell::installDrawObserver(nullptr);
}

} // namespace

namespace {

// The palette's start marker, taken while the level holds one, hands over that one: it follows the
// pointer in its own slot and its drop moves it, so the level keeps one marker and test play starts
// where the user put it. Without one the palette makes a new item as for any other entry.
TEST_F(EditorRun, ThePalettesStartMarkerMovesTheLevelsOwn)
{
    const auto takeMarker = [](Self self) {
        self[editor::kControlsHeight] = 120;
        self[var::test_margin] = 20;
        self[var::palette_first] = self[var::palette_group_9];
        const double vx = gml::BuiltinGlobals::view_xview.element(0).to_real();
        const double vy = gml::BuiltinGlobals::view_yview.element(0).to_real();
        // The fourth cell of "Objectives", the start marker's.
        ASSERT_EQ(self[var::palette_object][uint32_t(self.integer(var::palette_group_9) + 3)].integer(),
                  obj::PlayerStartMarker);
        pointAt(vx + 95, vy + 215 + 70 * 3);
        editor::editor_palette_draw(self);
    };
    Self placed;
    // The first press a run is given is not seen; the palette reads the presses of frames 6 and 9.
    ASSERT_TRUE(run(9, [&](int frame) {
        const Self self = editor();
        if (frame == 1)
            placed = item(obj::PlayerStartMarker, 96, 704);
        if (frame == 1 || frame == 4 || frame == 7) {
            Vudad::PFramework::injectMouseMove(1, 1);
            Vudad::PFramework::injectMouseButton(kLeftButtonValue, true);
            Vudad::PFramework::injectMouseButton(kLeftButtonValue, false);
            return;
        }
        if (frame == 6) {
            const int32_t items = self.integer(var::item_count);
            takeMarker(self);
            EXPECT_EQ(Self::of(self[var::held_instance].value()), placed);
            EXPECT_EQ(self.integer(var::item_count), items);
            EXPECT_EQ(game::count(obj::PlayerStartMarker), 1);
            pointAt(480, 700);
            runEvent(self, EventType::Step, EventSub::NormalStep);
            mouse(kGlobalLeftReleased);
            const uint32_t slot = uint32_t(placed.integer(var::item_slot));
            EXPECT_EQ(self[var::item_x][slot].real(), 480);
            EXPECT_EQ(self[var::item_y][slot].real(), 704);
            EXPECT_EQ(placed.real(gml::builtin::bbox_bottom), 704 - 1) << "its feet on the line";
            // Gone (the left button is down this frame, so no right press deletes it), the palette
            // makes a new one in the next slot.
            gml::instance_destroy(placed.instance(), nullptr);
            EXPECT_EQ(game::count(obj::PlayerStartMarker), 0);
        }
        if (frame == 9) {
            const int32_t items = self.integer(var::item_count);
            takeMarker(self);
            const Self made = Self::of(self[var::held_instance].value());
            ASSERT_TRUE(made.exists());
            EXPECT_EQ(made.object(), obj::PlayerStartMarker);
            EXPECT_EQ(made.integer(var::item_slot), items);
            EXPECT_EQ(self.integer(var::item_count), items + 1);
        }
    }));
}

// The editor room again in play mode with the level, as test play restarts it (from the
// editor's own events, so a run goes on through it).
void playAsTestPlay(const std::string& level)
{
    vtest::writeFileContents("Levels/Lab.lvl", level);
    game::global(glb::save_root) = u".\\";
    game::global(glb::editor_mode) = 0;
    game::global(glb::editor_level_name) = u"Lab";
    game::with(obj::Player, [](Self each) { gml::instance_destroy(each.instance(), nullptr); });
    game::with(obj::LevelEditor, [](Self each) { gml::instance_destroy(each.instance(), nullptr); });
    gml::instance_create(0, 0, game::object(obj::LevelEditor).as_object());
}

// The ground of the test-play levels: three pieces on the line y 704, from x 320 to 511.
const std::vector<std::string> kGround = {"489", "320", "704", "489", "384", "704", "489", "448", "704"};

std::string levelOf(std::vector<std::string> records)
{
    records.insert(records.begin(), kGround.begin(), kGround.end());
    records.insert(records.begin(), "1");
    return vtest::crlfLines(records);
}

// Test play from a level whose start marker stands on the ground's line, as one dropped there on
// the grid does: the Player stands on the ground under it and stays there, with no shove aside,
// no fall and no leap at the release of the Play button's click (pressed in the editor, released
// in play); a marker in the air drops him from its own place. Without a marker (the editor lets
// the last one go) he starts from the set-up's corner, where this level has a block of two walls
// (inside it he would stand stuck) and no floor under him (he would fall out of the room), over the
// floor nearest his column, and stands on it. A marker that would stand him outside the room
// (past its sides or top, where he could never move again) counts as none: he starts over the
// floor nearest the marker, and the log names the level and the marker.
TEST_F(EditorRun, TestPlayStandsThePlayerWhereTheMarkerStands)
{
    // Where he stands across: at the marker's x, wholly over one end of the ground, or against the
    // room's right side.
    enum class Across
    {
        AtTheMarker,
        GroundsLeftEnd,
        GroundsRightEnd,
        RoomsRightSide,
    };
    struct Case
    {
        std::vector<std::string> records;
        Across across;
        double startY;
        double standY;
        const char* logged = nullptr;
        bool ground = true;
        const char16_t* state = u"Down";
    };
    const Case cases[] = {
        {{"606", "400", "704"}, Across::AtTheMarker, 703, 703},
        {{"606", "400", "672"}, Across::AtTheMarker, 672, 703},
        {{"70", "0", "0", "70", "0", "64"}, Across::GroundsLeftEnd, 703, 703},
        {{"606", "1700", "704"},
         Across::GroundsRightEnd,
         703,
         703,
         "Level file .\\Levels\\Lab.lvl: the start marker at (1700, 704) lies outside the room; the Player "
         "starts on "
         "the floor nearest it\n"},
        {{"606", "999999", "704"},
         Across::GroundsRightEnd,
         703,
         703,
         "Level file .\\Levels\\Lab.lvl: the start marker at (999999, 704) lies outside the room; the Player "
         "starts "
         "on the floor nearest it\n"},
        {{"606", "-999999", "-999999"},
         Across::GroundsLeftEnd,
         703,
         703,
         "Level file .\\Levels\\Lab.lvl: the start marker at (-999999, -999999) lies outside the room; the "
         "Player "
         "starts on the floor nearest it\n"},
        // With nothing to stand on he starts by the room's side and, falling, clings to it as to a wall
        // (the clinging box takes the top row of the falling one).
        {{"606", "1700", "704"},
         Across::RoomsRightSide,
         704,
         677,
         "Level file .\\Levels\\Lab.lvl: the start marker at (1700, 704) lies outside the room; the Player "
         "starts "
         "inside the room nearest it, the level having no floor\n",
         false,
         u"Right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records.front() + " " + c.records[1] + " " + c.records.back());
        // Over the program's own log sink while it lasts: made in the run, gone before its end.
        std::optional<vtest::LogCapture> log;
        const auto expectedX = [&](Self p) {
            const double x = p.real(gml::builtin::x);
            return c.across == Across::GroundsLeftEnd    ? x + 320 - p.real(gml::builtin::bbox_left)
                   : c.across == Across::GroundsRightEnd ? x + 511 - p.real(gml::builtin::bbox_right)
                   : c.across == Across::RoomsRightSide  ? x + 1599 - p.real(gml::builtin::bbox_right)
                                                         : std::stod(c.records[1]);
        };
        // The first press a run is given is not seen; the Play button's is pressed after frame 3
        // (down from frame 5, in the editor) and released after frame 5 (in play).
        ASSERT_TRUE(run(45, [&](int frame) {
            if (frame == 1 || frame == 3) {
                Vudad::PFramework::injectMouseMove(1, 1);
                Vudad::PFramework::injectMouseButton(kLeftButtonValue, true);
            }
            if (frame == 1)
                Vudad::PFramework::injectMouseButton(kLeftButtonValue, false);
            if (frame == 5) {
                Vudad::PFramework::injectMouseButton(kLeftButtonValue, false);
                log.emplace();
                std::vector<std::string> level = c.records;
                level.insert(level.begin(), "1");
                playAsTestPlay(c.ground ? levelOf(c.records) : vtest::crlfLines(level));
                const Self started = player(game::count(obj::Player) - 1);
                EXPECT_EQ(started.real(gml::builtin::x), expectedX(started));
                EXPECT_EQ(started.real(gml::builtin::y), c.startY);
                return;
            }
            if (frame != 45)
                return;
            const Self standing = player(game::count(obj::Player) - 1);
            EXPECT_EQ(standing.real(gml::builtin::x), expectedX(standing));
            EXPECT_EQ(standing.real(gml::builtin::y), c.standY);
            EXPECT_EQ(game::global(glb::player_state).text(), c.state);
            EXPECT_EQ(log->countContaining("the start marker at"), c.logged ? 1u : 0u);
            if (c.logged) {
                EXPECT_TRUE(log->contains(Vudad::MessageWarning, c.logged));
            }
            log.reset();
        }));
    }
}

// The palette's gun marker arms the Player in test play from a game without the gun: the Player's
// set-up reads his gun before the marker's first step gives it, yet he draws it with the right
// button, the HUD counts the marker's six rounds, and the left button fires one. Without the marker
// the level leaves him unarmed, as before.
TEST_F(EditorRun, TheGunMarkerArmsThePlayerInTestPlay)
{
    constexpr uint32_t kRightButtonValue = 13;
    for (const bool marker : {true, false}) {
        SCOPED_TRACE(marker ? "the gun marker" : "no gun marker");
        std::vector<std::string> records = {"606", "400", "704"};
        if (marker)
            records.insert(records.end(), {"614", "600", "600"});
        ASSERT_TRUE(run(70, [&](int frame) {
            // The first press a run is given is not seen.
            if (frame == 1) {
                sounds.clear();
                Vudad::PFramework::injectMouseMove(1, 1);
                Vudad::PFramework::injectMouseButton(kLeftButtonValue, true);
                Vudad::PFramework::injectMouseButton(kLeftButtonValue, false);
            }
            if (frame == 5) {
                game::global(glb::handgun_owned) = 0;
                game::global(glb::bullets) = 0;
                playAsTestPlay(levelOf(records));
            }
            if (frame == 30) {
                EXPECT_EQ(player(game::count(obj::Player) - 1).real(var::can_aim), marker);
                EXPECT_EQ(game::global(glb::handgun_owned).real(), marker);
                EXPECT_EQ(game::global(glb::bullets).real(), marker ? 6 : 0);
                EXPECT_EQ(game::count(obj::GadgetGrantZuruzovu), 0);
                Vudad::PFramework::injectMouseMove(600, 400);
                Vudad::PFramework::injectMouseButton(kRightButtonValue, true);
            }
            if (frame == 40) {
                EXPECT_EQ(game::first(obj::MenuController).real(var::view_mode) == game::view_look::Aiming, marker);
                g_texts.clear();
                shell::installDrawObserver(recordText);
            }
            if (frame == 42) {
                shell::installDrawObserver(nullptr);
                EXPECT_EQ(std::find(g_texts.begin(), g_texts.end(), u"Bullets: ") != g_texts.end(), marker);
            }
            if (frame == 55) {
                Vudad::PFramework::injectMouseButton(kLeftButtonValue, true);
                Vudad::PFramework::injectMouseButton(kLeftButtonValue, false);
            }
            if (frame == 70) {
                EXPECT_EQ(game::global(glb::bullets).real(), marker ? 5 : 0);
                EXPECT_EQ(played(snd::GunShot), marker ? 1 : 0);
            }
        }));
    }
}

} // namespace

namespace {

// The editor as the game opens it: its room 600 high (the smallest window's height), a window of
// that size and a larger one, the view and port the window's size, and the pointer where the
// menu's button was pressed, in the view's top margin. The Player's create leaves the camera
// unlocked (516 = 0), yet the view stands: it opened at the room's top as well as its bottom
// (centred over the room in the larger window), so the user's first drops go where he sees the
// floors: a door dropped with the pointer on a floor's top stands on that floor, and two floors
// dropped on one screen row, near the ground, meet on one line. A pointer at the right edge of
// the smaller window scrolls the view along the wider room at once.
TEST_F(EditorRun, TheViewPansFromTheStartYetStandsUnderTheFirstDrops)
{
    constexpr int kRoomHeight = 600;
    constexpr double kFloorY = kRoomHeight - 64;
    struct Window
    {
        const char* option;
        int width;
        int height;
    };
    for (const Window window : {Window{"-resolution=1024x600", 1024, 600}, Window{"-resolution=1920x1080", 1920, 1080}}) {
        SCOPED_TRACE(window.option);
        changeData([window](Vellmark::DataKit::DataSet& data) {
            for (Vellmark::DataKit::Room& room : data.m_rooms.m_rooms)
                if (room.m_index == rm::Editor) {
                    room.m_height = kRoomHeight;
                    room.m_views[0].m_wView = room.m_views[0].m_wPort = window.width;
                    room.m_views[0].m_hView = room.m_views[0].m_hPort = window.height;
                }
        });
        commandLineSize = window.option;
        const auto viewX = [] { return gml::BuiltinGlobals::view_xview.element(0).to_real(); };
        const auto viewY = [] { return gml::BuiltinGlobals::view_yview.element(0).to_real(); };
        double left = 0, top = 0;
        // An item held at a window pixel, as the palette hands one over.
        const auto hold = [&](int32_t object, double x, double y) {
            const Self held = item(object, 0, 0);
            editor()[var::held_instance] = held;
            Vudad::PFramework::injectMouseMove(int(x - left), int(y - top));
            return held;
        };
        Self floor, door, leftFloor, rightFloor;
        ASSERT_TRUE(run(60, [&](int frame) {
            if (frame == 1) {
                Vudad::PFramework::injectMouseMove(466, 37);
                floor = item(obj::NormalFloor, 384, kFloorY);
            }
            if (frame == 2) {
                EXPECT_EQ(game::first(obj::MenuController).real(var::menu_room), 0);
                left = viewX();
                top = viewY();
                EXPECT_LE(top, 0) << "the view opens at the room's top";
            }
            if (frame == 30) {
                EXPECT_EQ(viewX(), left) << "the pointer left by the menu scrolled the view";
                EXPECT_EQ(viewY(), top) << "the pointer left by the menu scrolled the view";
                door = hold(obj::LockedDoor, 400, kFloorY);
            }
            if (frame == 33) {
                mouse(kGlobalLeftReleased);
                EXPECT_EQ(door.real(gml::builtin::y), kFloorY);
                EXPECT_EQ(door.real(gml::builtin::bbox_bottom) + 1, floor.real(gml::builtin::bbox_top));
                leftFloor = hold(obj::NormalFloor, 480, kFloorY + 24);
            }
            if (frame == 37) {
                mouse(kGlobalLeftReleased);
                rightFloor = hold(obj::NormalFloor, 544, kFloorY + 24);
            }
            if (frame == 41) {
                mouse(kGlobalLeftReleased);
                EXPECT_EQ(leftFloor.real(gml::builtin::y), kFloorY + 24);
                EXPECT_EQ(rightFloor.real(gml::builtin::y), leftFloor.real(gml::builtin::y));
                EXPECT_EQ(rightFloor.real(gml::builtin::bbox_left), leftFloor.real(gml::builtin::bbox_right) + 1);
                Vudad::PFramework::injectMouseMove(window.width - 10, 37);
            }
            if (frame == 60) {
                if (window.width < 1600)
                    EXPECT_GT(viewX(), left) << "a pointer at the edge scrolls";
                else
                    EXPECT_EQ(viewX(), left) << "the room narrower than the window stays centred";
                EXPECT_EQ(viewY(), top);
            }
        }));
    }
}

} // namespace

// The watch over the player area's test data (with the story scenes' poses), in a room 640 x 480
// with a floor whose top is at y 400 across the room, a wall at x 320 to 335 standing on it and a
// piece of the level's geometry at x 500 to 515, y 200 to 263. Each case places its instance,
// lets the watch see it, then moves or leaves it as the case says and lets the watch see it again:
// the watch reads boxes between its checks, so the cases need no game step between them, and the
// Player's rules are held still (motion off) while a case runs.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "app/save/replay_state.h"
#include "assets/byte_stream.h"
#include "game/demo/demo_module.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "game/watch/watch.h"
#include "gml/globals.h"
#include "names/test_names.h"
#include "tests/game/player/player_run.h"

namespace vtest {

// The watched families need no events of their own here: the player module, the devices beneath
// the probe.
std::vector<game::GameModule> areaModules()
{
    return {game::playerModule(), game::devicesModule(), demo::scenarioProbeModule()};
}

} // namespace vtest

namespace {

using game::BreachKind;
using game::Self;
namespace builtin = gml::builtin;
namespace kit = Vellmark::DataKit;
using vtest::PlayerRun;

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr double kFloorTop = 400, kWallLeft = 320, kWallRight = 335;
constexpr double kGeometryX = 500, kGeometryTop = 200;

kit::Room watchedRoom()
{
    kit::Room room{.m_index = rm::PlayerEdges, .m_width = kWidth, .m_height = kHeight, .m_viewsEnabled = 1,
                   .m_speed = 60};
    room.m_views[0] = {.m_visible = 1, .m_wView = kWidth, .m_hView = kHeight, .m_wPort = kWidth, .m_hPort = kHeight,
                       .m_hSpeed = -1, .m_vSpeed = -1, .m_object = -1};
    int32_t id = 220000;
    for (int32_t x = 0; x < kWidth; x += 64)
        room.m_instances.push_back({.m_id = ++id, .m_object = obj::NormalFloor, .m_x = x, .m_y = int32_t(kFloorTop)});
    room.m_instances.push_back(
        {.m_id = ++id, .m_object = obj::Wall, .m_x = int32_t(kWallLeft), .m_y = int32_t(kFloorTop) - 64});
    // A piece of the level's geometry, which alone stops a glass shard (the area's floors do not).
    room.m_instances.push_back(
        {.m_id = ++id, .m_object = obj::LevelGeometry, .m_x = int32_t(kGeometryX), .m_y = int32_t(kGeometryTop)});
    room.m_instances.push_back({.m_id = ++id, .m_object = obj::Player, .m_x = 100, .m_y = int32_t(kFloorTop) - 1});
    return room;
}

// Where an instance stands and how.
struct Pose
{
    double x, y;
    const char16_t* state = u"Down"; // the Player's movement state
    int32_t sprite = spr::PlayerStand;
    bool visible = true;
    bool climbed = false; // a corner climb made this step: its target where he stands
};

constexpr double kStanding = kFloorTop - 1;
constexpr double kBelowFloor = kFloorTop + 70; // the box wholly under the floor
constexpr double kInWall = kFloorTop - 20;
// Clinging to the wall's left face (his box x - 10 to x + 9, y - 22 to y + 21) at its top: with
// no wall two rows over his box, up climbs him onto the top.
constexpr double kWallTop = kFloorTop - 64;
constexpr double kClingingX = kWallLeft - 10, kClingingAtTheTop = kFloorTop - 42;

// What a watched run does between two checks besides moving the instance.
struct Step
{
    Pose pose;
    bool roomEntered = false;
    bool gameLoaded = false;
    bool editing = false; // the editor edits
    bool byHand = false;  // a test's probe places the instance
};

struct Case
{
    const char* what;
    int32_t object; // the Player, or an instance made for the case
    Pose first;
    std::vector<Step> then;
    std::vector<BreachKind> breaches; // every breach the checks after the first see, in order
};

const Case kCases[] = {
    {"a Player standing still", obj::Player, {100, kStanding}, {{{100, kStanding}}, {{100, kStanding}}}, {}},
    {"a Player walking along the floor", obj::Player, {100, kStanding}, {{{104, kStanding}}, {{112, kStanding}}},
     {}},
    {"a Player teleported down through the floor", obj::Player, {100, kStanding}, {{{100, kBelowFloor}}},
     {BreachKind::PassedThrough}},
    {"a Player moved across the wall in one step", obj::Player, {300, kStanding}, {{{360, kStanding}}},
     {BreachKind::PassedThrough}},
    {"a Player on a slant past the wall's top corner, grazing its outer pixel", obj::Player, {312, kFloorTop - 64},
     {{{324, kFloorTop - 66}}},
     {}},
    {"a Player moved into the wall from beside it: its end meets the wall", obj::Player, {300, kStanding},
     {{{325, kStanding}}},
     {}},
    {"a Player left in the wall for as long as the un-sticking may take", obj::Player, {300, kStanding},
     {{{328, kInWall}}, {{300, kStanding}}},
     {}},
    {"a Player left in the wall a step longer", obj::Player, {300, kStanding},
     {{{328, kInWall}}, {{328, kInWall}}, {{328, kInWall}}},
     {BreachKind::StaysInSolid}},
    {"a Player past the room's left side", obj::Player, {20, kStanding}, {{{3, kStanding}}},
     {BreachKind::OutOfRoom}},
    {"a Player past the room's right side", obj::Player, {600, kStanding}, {{{kWidth - 2, kStanding}}},
     {BreachKind::OutOfRoom}},
    {"a Player past the room's top", obj::Player, {100, 200, u"None", spr::PlayerFall}, {{{100, 10, u"None", spr::PlayerFall}}},
     {BreachKind::OutOfRoom}},
    {"a guard teleported down through the floor", obj::Guard, {200, kStanding, u"", spr::GuardStand},
     {{{200, kBelowFloor, u"", spr::GuardStand}}},
     {BreachKind::PassedThrough}},
    {"a glass shard falling through the level's geometry in one step", obj::GlassShard,
     {kGeometryX + 8, kGeometryTop - 10, u"", -1}, {{{kGeometryX + 8, kGeometryTop + 80, u"", -1}}},
     {BreachKind::PassedThrough}},
    {"a glass shard left in the level's geometry", obj::GlassShard, {kGeometryX + 8, kGeometryTop - 10, u"", -1},
     {{{kGeometryX + 8, kGeometryTop + 20, u"", -1}}, {{kGeometryX + 8, kGeometryTop + 22, u"", -1}}},
     {BreachKind::StaysInSolid}},
    // The exemptions.
    {"the room's start", obj::Player, {100, kStanding}, {{.pose = {100, kBelowFloor}, .roomEntered = true}}, {}},
    {"a game's load", obj::Player, {100, kStanding}, {{.pose = {100, kBelowFloor}, .gameLoaded = true}}, {}},
    {"the editor while it edits", obj::Player, {100, kStanding},
     {{.pose = {100, kBelowFloor}, .editing = true}, {.pose = {-40, kBelowFloor}, .editing = true}}, {}},
    {"a hidden Player: a stairwell's passage", obj::Player, {100, kStanding},
     {{{100, kStanding, u"Down", spr::PlayerStand, false}}, {{100, kBelowFloor, u"Down", spr::PlayerStand, false}},
      {{100, kBelowFloor}}},
     {}},
    {"the lift's ride", obj::Player, {100, kStanding, u"Elevator"}, {{{100, kBelowFloor, u"Elevator"}}}, {}},
    {"the Tackler's carry: the Player he tackled", obj::Player, {100, kStanding, u"Tackled"},
     {{{100, kBelowFloor, u"Struggling"}}},
     {}},
    {"a Player the Tackler missed, pinned to him through the floor", obj::Player, {100, kStanding, u"Right"},
     {{{100, kBelowFloor, u"Struggling"}}},
     {BreachKind::PassedThrough}},
    {"the Tackler's leap through the window", obj::Tackler, {200, kStanding, u"", spr::Sprite742},
     {{{200, kBelowFloor, u"", spr::Sprite742}}},
     {}},
    {"the Tackler on the ground, moved through the floor", obj::Tackler, {200, kStanding, u"", spr::Sprite743},
     {{{200, kBelowFloor, u"", spr::Sprite743}}},
     {BreachKind::PassedThrough}},
    {"a corner climb: one box around the wall's top in one step", obj::Player, {300, kStanding},
     {{{360, kStanding, u"Climbing Up"}}},
     {}},
    {"a corner climb onto the wall's top, pushed off in its step", obj::Player,
     {kClingingX, kClingingAtTheTop, u"Right", spr::PlayerWall},
     {{{kWallLeft + 4, kWallTop - 1, u"None", spr::PlayerFall, true, true}}},
     {}},
    {"a push-off carried through the wall, no climb made", obj::Player,
     {kClingingX, kClingingAtTheTop, u"Right", spr::PlayerWall},
     {{{kWallRight + 25, kClingingAtTheTop, u"None", spr::PlayerFall}}},
     {BreachKind::PassedThrough}},
    {"the struggle with the Tackler: held where the box overlaps a solid", obj::Player, {300, kStanding, u"Struggling"},
     {{{328, kInWall, u"Struggling"}}, {{328, kInWall, u"Struggling"}}, {{328, kInWall, u"Struggling"}},
      {{328, kInWall, u"Struggling"}}},
     {}},
    {"the opening's double thrown back by the scene's wall, in it for the steps it takes", obj::OpeningSequence,
     {300, kStanding, u"", spr::Sprite763},
     {{{328, kInWall, u"", spr::Sprite763}}, {{324, kInWall, u"", spr::Sprite764}}, {{320, kInWall, u"", spr::Sprite764}},
      {{316, kInWall, u"", spr::Sprite763}}},
     {}},
    {"the opening's double left in the wall in its flying pose", obj::OpeningSequence,
     {300, kStanding, u"", spr::Sprite763},
     {{{328, kInWall, u"", spr::Sprite763}}, {{328, kInWall, u"", spr::Sprite763}}},
     {BreachKind::StaysInSolid}},
    {"the door scene's second character walking out through the wall and past the right side", obj::AnimatedProp,
     {300, kStanding, u"", spr::Sprite545},
     {{{328, kInWall, u"", spr::Sprite545}}, {{328, kInWall, u"", spr::Sprite545}}, {{kWidth - 2, kStanding, u"", spr::Sprite545}}},
     {}},
    {"the pinned pair's fall off a floor's end: the guard pushed out past it", obj::Guard,
     {300, kStanding, u"Pinned", spr::GuardStand}, {{{360, kStanding + 1, u"Falling", spr::GuardStand}}},
     {}},
    {"a guard on his feet moved across the wall in one step", obj::Guard, {300, kStanding, u"Patrol", spr::GuardStand},
     {{{360, kStanding, u"Patrol", spr::GuardStand}}},
     {BreachKind::PassedThrough}},
    {"an instance made this step", obj::Guard, {200, kBelowFloor, u"", spr::GuardStand}, {}, {}},
    {"a Player placed by a test's hand under the floor", obj::Player, {100, kStanding},
     {{.pose = {100, kBelowFloor}, .byHand = true}, {{100, kBelowFloor}}},
     {}},
    {"a glass shard falling through a floor that is not the level's geometry", obj::GlassShard,
     {200, kFloorTop - 10, u"", -1}, {{{200, kFloorTop + 1, u"", -1}}, {{200, kFloorTop + 2, u"", -1}}},
     {}},
};

void place(Self self, const Pose& pose)
{
    self[builtin::x] = pose.x;
    self[builtin::y] = pose.y;
    if (pose.sprite >= 0)
        self[builtin::sprite_index] = game::sprite(pose.sprite);
    self[builtin::visible] = pose.visible ? 1 : 0;
    if (pose.climbed) {
        self[var::climb_target_x] = pose.x;
        self[var::climb_target_y] = pose.y;
    }
    if (self.object() == obj::Player)
        game::global(glb::player_state) = pose.state;
    else if (self.object() == obj::Guard && *pose.state)
        self[var::state] = pose.state;
}

uint64_t stateHash()
{
    ByteStream bytes;
    shell::WriteReplayState(bytes);
    const uint64_t hash = shell::hashFnv1a64(bytes.data, size_t(bytes.position));
    bytes.Close();
    return hash;
}

class Watched : public PlayerRun
{
protected:
    // The room entered, the Player's rules held still, then the cases, all after one frame.
    bool inTheRoom(const std::function<void()>& cases)
    {
        addRooms({watchedRoom()});
        return run(3, [&](int frame) {
            if (frame == 1)
                goToRoom(rm::PlayerEdges);
            if (frame != 3)
                return;
            ASSERT_EQ(gml::BuiltinGlobals::room.to_int(), rm::PlayerEdges);
            game::global(glb::motion_enabled) = 0;
            cases();
        });
    }
};

TEST_F(Watched, EachBreachIsToldAndEachOfTheRulesOwnMovesIsExempt)
{
    ASSERT_TRUE(inTheRoom([&] {
        int step = 3;
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.what);
            game::Watch watch;
            place(player(), {100, kStanding}); // out of the way of a case about another instance
            const Self self = c.object == obj::Player ? player() : make(c.object, c.first.x, c.first.y);
            ASSERT_TRUE(self);
            place(self, c.first);
            if (c.then.empty()) {
                EXPECT_TRUE(watch.check({.frame = ++step, .where = ""}).empty());
                gml::instance_destroy(self.instance(), self.instance());
                continue;
            }
            watch.check({.frame = ++step, .where = ""});
            for (const Step& then : c.then) {
                if (then.byHand)
                    watch.placingBegins();
                place(self, then.pose);
                if (then.byHand)
                    watch.placingEnds();
                game::global(glb::editor_mode) = then.editing ? 1 : 0;
                watch.check({.frame = ++step, .roomEntered = then.roomEntered, .gameLoaded = then.gameLoaded,
                             .where = "the case's step"});
            }
            game::global(glb::editor_mode) = 0;
            std::vector<BreachKind> kinds;
            for (const game::WatchBreach& breach : watch.breaches()) {
                kinds.push_back(breach.kind);
                EXPECT_EQ(breach.line.rfind("Watch: frame ", 0), 0u) << breach.line;
                EXPECT_EQ(breach.id, self.id());
                EXPECT_NE(breach.line.find("; the step: the case's step"), std::string::npos) << breach.line;
                if (breach.kind != BreachKind::OutOfRoom) {
                    EXPECT_NE(breach.line.find(" id " + std::to_string(breach.solidId)), std::string::npos);
                }
            }
            EXPECT_EQ(kinds, c.breaches);
            if (c.object != obj::Player)
                gml::instance_destroy(self.instance(), self.instance());
        }
    }));
}

TEST_F(Watched, ABreachNamesTheFrameTheSolidAndBothPlaces)
{
    ASSERT_TRUE(inTheRoom([&] {
        game::Watch watch;
        const Self me = player();
        place(me, {300, kStanding});
        watch.check({.frame = 41, .where = ""});
        place(me, {360, kStanding});
        ASSERT_EQ(watch.check({.frame = 42, .where = "frame 42 of -input=run.log"}).size(), 1u);
        const game::WatchBreach& breach = watch.breaches()[0];
        EXPECT_EQ(breach.frame, 42);
        EXPECT_EQ(breach.solid, obj::Wall);
        const Self wall = game::first(obj::Wall);
        EXPECT_EQ(breach.solidId, wall.id());
        EXPECT_EQ(breach.line.rfind("Watch: frame 42: Player (object 1) id " + std::to_string(me.id()) +
                                        " passed through the solid " + std::to_string(obj::Wall) + " id " +
                                        std::to_string(wall.id()) + ": from (300, 399) sprite ",
                                    0),
                  0u)
            << breach.line;
        EXPECT_NE(breach.line.find(" to (360, 399) sprite "), std::string::npos) << breach.line;
        EXPECT_TRUE(breach.line.ends_with("; the step: frame 42 of -input=run.log")) << breach.line;
    }));
}

// The watch reads the game and never writes it: every frame of a run hashes the same with and
// without its check, and a box read through it stores no bbox value a save would hold.
TEST_F(Watched, ItsChecksLeaveTheStateHashAsItWas)
{
    addRooms({watchedRoom()});
    game::Watch watch;
    int checked = 0;
    ASSERT_TRUE(run(40, [&](int frame) {
        if (frame == 1) {
            goToRoom(rm::PlayerEdges);
            return;
        }
        if (frame == 3) {
            make(obj::Guard, 250, kStanding);
            player()[builtin::hspeed] = 3; // walks along the floor
        }
        const uint64_t before = stateHash();
        watch.check({.frame = frame, .where = ""});
        EXPECT_EQ(stateHash(), before) << "frame " << frame;
        ++checked;
    }));
    EXPECT_EQ(checked, 39);
    EXPECT_TRUE(watch.breaches().empty()) << watch.breaches()[0].line;
}

// Clinging to the wall's side at its top, up and the key away from the wall held (the lock on that
// key left by the climb around a ceiling's end): the wall's tests climb him onto the top, whose
// "None" drops the lock, and push him off the climb's target in the same step. The step is the
// climb's move, which the watch spares.
TEST_F(Watched, ACornerClimbTheWallsPushOffEndsInItsStepIsTheClimbsMove)
{
    constexpr uint32_t kKeyA = 27, kKeyW = 49;
    addRooms({watchedRoom()});
    game::Watch watch;
    int pushedOff = -1;
    ASSERT_TRUE(run(12, [&](int frame) {
        if (frame == 1)
            goToRoom(rm::PlayerEdges);
        if (frame < 3)
            return;
        const Self me = player();
        if (frame == 3) {
            putInPose(me, u"Right", spr::PlayerWall, kClingingX, kClingingAtTheTop, 0, 0, 1);
            game::global(glb::player_move_state2) = u"NoLeft";
            press(kKeyW, true);
            press(kKeyA, true);
        } else if (pushedOff < 0 && game::global(glb::player_state).text() == u"None") {
            pushedOff = frame;
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerFall);
            EXPECT_EQ(me.real(builtin::bbox_bottom), kWallTop - 1) << "on the wall's top";
            EXPECT_GT(me.real(builtin::bbox_right), kWallLeft) << "over the wall";
        }
        watch.check({.frame = frame, .where = ""});
    }));
    EXPECT_GT(pushedOff, 0) << "never pushed off";
    EXPECT_TRUE(watch.breaches().empty()) << watch.breaches()[0].line;
}

} // namespace

// The Player's key commands, its seconds counter and its replay snapshots, run as events of the
// Player of room P1 in the test's working folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "gml/string_builtins.h"
#include "tests/game/player/player_run.h"
#include "tests/support/log_capture.h"

namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;
namespace fs = std::filesystem;

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

constexpr int kNumpadPlus = 107, kNumpadMinus = 109;

void release(int key)
{
    PlayerRun::runEvent(game::nth(obj::Player, 0), EventType::KeyRelease, key);
}

void destroyAll(int32_t object)
{
    game::with(object, [](Self each) { gml::destroyInstance(each.handle()); });
    gml::processDeferredDestroys();
}

TEST_F(PlayerRun, DebugKeysActOnlyWithTheSettingsSwitchAndDebugAllowed)
{
    struct Case
    {
        int key;
        std::function<bool()> acted;
    };
    const std::vector<Case> cases = {
        {'F', [] { return game::global(glb::controls_locked).real() == 1; }},
        {'C', [] { return game::global(glb::dedazirav_owned).real() == 1 && game::global(glb::darodire_owned).real() == 1 &&
                          game::global(glb::gadget_charge).real() == 1; }},
        {'G', [] { return game::count(obj::DebugOverlay) == 1; }},
        {'P', [] { return game::count(obj::SoundEvent) == 1; }},
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : cases) {
            for (const auto& [keys, allowed] : {std::pair{0.0, 1.0}, {1.0, 0.0}, {1.0, 1.0}}) {
                game::global(glb::controls_locked) = 0;
                game::global(glb::dedazirav_owned) = 0;
                game::global(glb::darodire_owned) = 0;
                game::global(glb::gadget_charge) = 0;
                destroyAll(obj::SoundEvent);
                destroyAll(obj::DebugOverlay);
                game::global(glb::debug_keys_enabled) = keys;
                game::global(glb::debug_allowed) = allowed;
                release(c.key);
                EXPECT_EQ(c.acted(), keys == 1 && allowed == 1) << char(c.key) << keys << allowed;
            }
        }
        // G twice: one overlay. F sounds the shot.
        release('G');
        EXPECT_EQ(game::count(obj::DebugOverlay), 1);
        sounds.clear();
        release('F');
        EXPECT_EQ(sounds, std::vector<std::string>{"play 10"});
        // The speed keys need shift held when they are let go.
        BuiltinGlobals::room_speed.assign_real(60);
        release(kNumpadPlus);
        EXPECT_EQ(BuiltinGlobals::room_speed.to_int(), 60);
        game::global(glb::controls_locked) = 0;
        // H needs the settings' switch alone.
        const Value payback = Value::from_cstring(u"Payback");
        for (const auto& [keys, allowed] : {std::pair{0.0, 1.0}, {1.0, 0.0}}) {
            gml::steam_set_achievement(payback);
            game::global(glb::debug_keys_enabled) = keys;
            game::global(glb::debug_allowed) = allowed;
            release('H');
            EXPECT_EQ(gml::steam_get_achievement(payback).to_real(), keys == 1 ? 0 : 1) << keys << allowed;
        }
    }));
}

TEST_F(PlayerRun, TheSpeedKeysActWithShiftHeld)
{
    constexpr uint32_t kShiftKey = 117;
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            press(kShiftKey, true);
            return;
        }
        if (frame != 3)
            return;
        game::global(glb::debug_keys_enabled) = 1;
        game::global(glb::debug_allowed) = 1;
        release(kNumpadPlus);
        EXPECT_EQ(BuiltinGlobals::room_speed.to_int(), 999);
        release(kNumpadMinus);
        EXPECT_EQ(BuiltinGlobals::room_speed.to_int(), 60);
    }));
}

// Forgetting the record is the editor's row, not installed here; room P6's run shows a second U
// doing nothing.
TEST_F(PlayerRun, UndoingALinkRelinksItsDeviceAndRefundsTheCost)
{
    struct Case
    {
        const char* what;
        bool previousGone;
        bool previousIsTheBox;
        bool backLinked;
    };
    ASSERT_TRUE(run(1, [&](int) {
        for (const Case& c : {Case{"previous there", false, false, true}, Case{"previous gone", true, false, false},
                              Case{"the circuit's box", false, true, false}}) {
            const Self device = make(obj::Guard, 100, 100);
            const Self previous = make(obj::Guard, 200, 100);
            const Self now = make(obj::Guard, 300, 100);
            device[var::link_target] = now.id();
            device[var::circuit_box] = game::object(obj::CircuitBox);
            game::global(glb::link_undo_device) = device.id();
            game::global(glb::link_undo_previous) = previous.id();
            if (c.previousIsTheBox)
                game::global(glb::link_undo_previous) = game::object(obj::CircuitBox);
            game::global(glb::link_undo_cost) = 0.25;
            game::global(glb::gadget_charge) = 0.5;
            game::global(glb::debug_allowed) = 1;
            const int32_t expected = c.previousIsTheBox ? obj::CircuitBox : previous.id();
            if (c.previousGone) {
                gml::destroyInstance(previous.handle());
                gml::processDeferredDestroys();
            }
            release('U');
            EXPECT_EQ(device[var::link_target].integer(), expected) << c.what;
            EXPECT_EQ(previous[var::link_source].instance() == device, c.backLinked) << c.what;
            EXPECT_DOUBLE_EQ(game::global(glb::gadget_charge).real(), 0.75) << c.what;
            for (const Self& made : {device, previous, now})
                gml::destroyInstance(made.handle());
            gml::processDeferredDestroys();
        }
    }));
}

// Q saves while the controls are on; a save that could not be written says "Not saved", as the
// menu's save does, and one that was written says nothing.
TEST_F(PlayerRun, AQuickSaveThatFailsSaysSo)
{
    static bool written = false;
    static std::vector<std::string> shown;
    constexpr int kQ = 81;
    ASSERT_TRUE(run(1, [&](int) {
        const game::Entries before = game::entries();
        game::Entries table = before;
        table.game_state_save = [](Self, const Value&) { return Value::from_int(written ? 1 : 0); };
        table.message_box_show = [](const Value& text, const Value& steps, const Value&) {
            const std::u16string wide = text.as_string();
            shown.push_back(std::string(wide.begin(), wide.end()) + " " + std::to_string(steps.to_int()));
        };
        game::installEntries(table);
        game::global(glb::controls_locked) = 0;
        game::global(glb::editor_mode) = 0;
        for (const bool write : {true, false}) {
            written = write;
            shown.clear();
            release(kQ);
            EXPECT_EQ(shown, write ? std::vector<std::string>{} : std::vector<std::string>{"Not saved 120"}) << write;
        }
        game::installEntries(before);
    }));
}

// The autosave's pass saves at the end of its step, and not while the Player is down, dead or in a
// struggle: loading such a save would bring back the death or the lost struggle. Nor once a quit
// has asked the game to end: that save held the request, and each later start ended at once. A
// door that knocks the Player down later in the pass's own step holds that pass too.
TEST_F(PlayerRun, NoAutosaveHoldsAPlayerThatIsDownDeadOrStruggling)
{
    static std::vector<std::string> saves;
    struct Case
    {
        const char* name;
        const char16_t* state;
        bool shot;
        bool saved;
        bool quitting; // a quit asked the game to end in the pass's step
    };
    const Case cases[] = {
        {"standing", u"Down", false, true, false},
        {"after the quit's own autosave", u"Down", false, false, true},
        {"knocked down by a door", u"Unconscious", false, false, false},
        {"getting up", u"Picking Self Up", false, false, false},
        {"tackled", u"Tackled", false, false, false},
        {"struggling", u"Struggling", false, false, false},
        {"recovering from the struggle", u"Ramsden Recovery", false, false, false},
        {"shot, the controls on again", u"Down", true, false, false},
    };
    constexpr double kFloor = 600, kDoorX = 400, kInTheDoorway = 408;
    Self door;
    ASSERT_TRUE(run(4, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            game::Entries table = game::entries();
            table.autosave_numbered = [](Self) { saves.push_back("numbered"); };
            table.game_state_save = [](Self, const Value& path) {
                const std::u16string wide = path.as_string();
                saves.push_back(std::string(wide.begin(), wide.end()));
                return Value::from_int(1);
            };
            game::installEntries(table);
            me[var::restart_saved] = 1;
            game::global(glb::controls_locked) = 0;
            game::global(glb::editor_mode) = 0;
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                saves.clear();
                game::global(glb::player_state) = c.state;
                if (c.shot)
                    make(obj::PlayerBody, me.real(builtin::x), me.real(builtin::y));
                gml::BuiltinGlobals::game_end_request.assign_int(c.quitting ? 1 : 0);
                runEvent(me, EventType::Alarm, game::player_alarm::Autosave);
                runEvent(me, EventType::Step, EventSub::EndStep);
                gml::BuiltinGlobals::game_end_request.assign_int(0);
                EXPECT_EQ(saves, c.saved ? std::vector<std::string>{"numbered"} : std::vector<std::string>{});
                destroyAll(obj::PlayerBody);
            }
            // The first pass saves the level's start too, held the same way.
            me[var::restart_saved] = 0;
            game::global(glb::player_state) = u"Unconscious";
            saves.clear();
            runEvent(me, EventType::Alarm, game::player_alarm::Autosave);
            runEvent(me, EventType::Step, EventSub::EndStep);
            EXPECT_TRUE(saves.empty());
            EXPECT_EQ(me.real(var::restart_saved), 0);
            game::global(glb::player_state) = u"Down";
            runEvent(me, EventType::Alarm, game::player_alarm::Autosave);
            runEvent(me, EventType::Step, EventSub::EndStep);
            EXPECT_EQ(saves, (std::vector<std::string>{"Savegames\\Restart.vmk", "Savegames\\Latest.vmk", "numbered"}));
            me[var::restart_saved] = 1;

            // In the game's own steps: the next pass comes in frame 3, and a door standing open
            // over the Player is asked to swing then.
            saves.clear();
            me[builtin::x] = kInTheDoorway;
            me[builtin::y] = kFloor - 20;
            me[builtin::speed] = 0;
            me[builtin::gravity] = 0;
            door = make(obj::Door, kDoorX, kFloor - 64);
            door[var::door_open] = 1;
            me.alarm(game::player_alarm::Autosave) = 2;
        }
        if (frame == 2) {
            EXPECT_TRUE(saves.empty());
            door[var::activate_request] = 1;
        }
        if (frame == 3) {
            EXPECT_EQ(game::global(glb::player_state).text(), u"Unconscious");
            EXPECT_TRUE(saves.empty());
            // Up again away from the door, the next pass saves at the end of its step.
            me[builtin::x] = kDoorX - 200;
            game::global(glb::player_state) = u"Down";
            me.alarm(game::player_alarm::Autosave) = 1;
        }
        if (frame == 4) {
            EXPECT_EQ(saves, std::vector<std::string>{"numbered"});
        }
    }));
}

TEST_F(PlayerRun, TheSecondsCounterAndTheReplaySnapshotsKeepTheirCounts)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        me[var::autosave_age] = 3;
        runEvent(me, EventType::Alarm, game::player_alarm::Seconds);
        EXPECT_EQ(me.real(var::autosave_age), 4);
        EXPECT_EQ(me.alarm(game::player_alarm::Seconds).real(), 60);

        // Not recording: only re-armed.
        game::global(glb::replay_recording) = 0;
        runEvent(me, EventType::Alarm, game::player_alarm::ReplaySnapshot);
        EXPECT_EQ(me.alarm(game::player_alarm::ReplaySnapshot).real(), 30);
        EXPECT_FALSE(fs::exists("Replay"));

        game::global(glb::replay_recording) = 1;
        fs::create_directories("Replay");
        std::ofstream("Replay/SaveCount.vmn") << "4";
        runEvent(me, EventType::Alarm, game::player_alarm::ReplaySnapshot);
        EXPECT_TRUE(fs::exists("Replay/Save5"));
        std::ifstream count("Replay/SaveCount.vmn");
        std::string line;
        std::getline(count, line);
        EXPECT_EQ(line, "5");
        EXPECT_EQ(game::global(glb::replay_save_count).real(), 5);

        // Playing back: the snapshot after the current one is asked for (and, missing, refused).
        fs::remove("Replay/SaveCount.vmn");
        vtest::LogCapture log;
        runEvent(me, EventType::Alarm, game::player_alarm::ReplaySnapshot);
        EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const auto& line) {
            return line.second.find("Replay\\Save6") != std::string::npos;
        }));
    }));
}

} // namespace

// Terminals, laptops, the document and the level exit made in room "wiring" (960 x 480, the
// Player at (100, 399) on the floor): a terminal's hack, its completion text and the Dedazirav
// view; laptops counted and completed; the document's conversation; the exit's objectives test,
// its hold and its leaving.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/collision/collision_manager.h"
#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"
#include "tests/game/devices/upward_recorder.h"
#include "tests/game/player/stand_ins.h"
#include "tools/data_kit/data_source.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::alive;
using vtest::DevicesRun;

constexpr double kFloorY = 399;
// Where a piece drawn from its foot has its origin: the floor's top, under its picture.
constexpr double kGroundLine = kFloorY + 1;
// A terminal's origin stands 6 above the floor's top row, where the hacking Player's feet go.
constexpr double kTerminalY = 393;
constexpr char16_t kDone[] = u"Main objectives complete. Head to the subway on the right when you're ready.";
constexpr char16_t kNotDone[] = u"Main objectives not complete.";
constexpr double kUntouched = 0.5;

std::string play(int32_t sound)
{
    return "play " + std::to_string(sound);
}

Self messageBox()
{
    return game::first(obj::MessageBox);
}

void clearMessage()
{
    game::with(obj::MessageBox, [](Self box) {
        box[var::message_text] = u"";
        box.alarm(0) = -1;
        box[var::message_style] = 0;
    });
}

void runStep(Self self)
{
    vtest::PlayerRun::runEvent(self, EventType::Step, EventSub::NormalStep);
}

TEST_F(DevicesRun, EachTerminalKindStartsUnhackedWithItsPicturesAndARaisedDescriptionBox)
{
    struct Kind
    {
        int32_t object, unhacked, hacked, symbol;
    };
    constexpr Kind kKinds[] = {{obj::ObjectiveTerminal, spr::Sprite61, spr::Sprite62, spr::Sprite227},
                               {obj::ObjectiveTerminal535, spr::Sprite626, spr::Sprite627, spr::Sprite628},
                               {obj::ObjectiveTerminal594, spr::Sprite697, spr::Sprite698, spr::Sprite703}};
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        double x = 500;
        for (const Kind& kind : kKinds) {
            const Self terminal = make(kind.object, x, kTerminalY);
            x += 60;
            SCOPED_TRACE(kind.object);
            EXPECT_EQ(terminal[var::sprite_on].integer(), kind.unhacked);
            EXPECT_EQ(terminal[var::sprite_off].integer(), kind.hacked);
            EXPECT_EQ(terminal[var::terminal_symbol].integer(), kind.symbol);
            EXPECT_EQ(terminal.real(var::remembered_bbox_bottom), terminal.real(builtin::bbox_bottom) - 3);
            EXPECT_EQ(terminal[var::objective_pointer].kind(), game::GMLVarKind::None);
            const Self hotspot = terminal[var::hotspot].instance();
            ASSERT_TRUE(alive(hotspot));
            EXPECT_EQ(hotspot.text(var::description_text),
                      u"This is your objective: a secure terminal with sensitive information.");
        }
    }));
}

// The Player at the first terminal hacks it: frozen in the 12-frame animation at 0.3 a frame for
// 12 / 0.3 - 1 = 39 steps, the beep once as its frame passes 9 (9.3 on the 31st step; 9.0 is not
// past 9). Only the last terminal's hack says the main objectives are complete.
TEST_F(DevicesRun, TheLastTerminalHackedCompletesTheMainObjectivesAfterThirtyNineSteps)
{
    Self first, second;
    int started = 0;
    int finished = 0;
    int beepFrame = 0;
    double beepIndex = -1;
    ASSERT_TRUE(run(kReady + 100, [&](int frame) {
        const Self me = player();
        if (frame == kReady) {
            vtest::installStandIns();
            clearMessage();
            first = make(obj::ObjectiveTerminal, 300, kTerminalY);
            second = make(obj::ObjectiveTerminal, 800, kTerminalY);
            first[var::activate_request] = 1;
            sounds.clear();
            return;
        }
        if (frame < kReady)
            return;
        if (started == 0 && me.integer(builtin::sprite_index) == spr::LaptopHacking) {
            started = frame;
            EXPECT_EQ(first.alarm(1).real(), 39);
            EXPECT_EQ(me.real(builtin::x), 299);
            EXPECT_EQ(me.real(builtin::y), kFloorY);
            EXPECT_EQ(me.real(builtin::image_speed), 0.3);
            EXPECT_EQ(me.real(var::facing), 1);
            EXPECT_EQ(game::global(glb::player_can_move).real(), 0);
            EXPECT_EQ(game::global(glb::player_can_act).real(), 0);
            EXPECT_EQ(first.real(var::activate_request), 0);
        }
        // The first hack's beeps; the second terminal beeps once in its own hack.
        for (const std::string& sound : sounds)
            if (!finished && sound == play(snd::TerminalBeep)) {
                EXPECT_EQ(beepFrame, 0) << "a second beep";
                beepFrame = frame;
                beepIndex = me.real(builtin::image_index);
            }
        sounds.clear();
        if (started && !finished && first.integer(builtin::sprite_index) == spr::Sprite62) {
            finished = frame;
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::PlayerStand);
            EXPECT_EQ(me.real(builtin::image_speed), 0);
            EXPECT_EQ(game::global(glb::player_can_move).real(), 1);
            EXPECT_EQ(game::global(glb::player_can_act).real(), 1);
            EXPECT_EQ(game::global(glb::main_objectives_complete).real(), 0);
            EXPECT_EQ(messageBox().text(var::message_text), u"");
            second[var::activate_request] = 1;
        }
        if (finished && frame == finished + 41) {
            EXPECT_EQ(second.integer(builtin::sprite_index), spr::Sprite62);
            EXPECT_EQ(game::global(glb::main_objectives_complete).real(), 1);
            EXPECT_EQ(messageBox().text(var::message_text), kDone);
            EXPECT_EQ(messageBox().integer(var::message_style), 5);
            EXPECT_EQ(first[var::hotspot].instance().text(var::description_text),
                      u"You've got what you need from this terminal.");
        }
    }));
    ASSERT_GT(started, 0);
    EXPECT_EQ(finished - started, 39);
    // The beep's step saw frame 9.3, on the 31st step of the animation (frame 0 on the first).
    EXPECT_EQ(beepFrame - started, 31);
    EXPECT_NEAR(beepIndex, 9.3, 1e-9);
}

TEST_F(DevicesRun, UsingATerminalInTheDedaziravViewLeavesItAndAHackedOneDoesNothingElse)
{
    Self fresh, hacked;
    ASSERT_TRUE(run(kReady + 2, [&](int frame) {
        const Self me = player();
        if (frame == kReady) {
            fresh = make(obj::ObjectiveTerminal535, 300, kTerminalY);
            hacked = make(obj::ObjectiveTerminal, 700, kTerminalY);
            hacked[builtin::sprite_index] = game::sprite(spr::Sprite62);
            game::setEach(obj::MenuController, var::view_mode, Value::from_int(2));
            hacked[var::activate_request] = 1;
            sounds.clear();
        }
        if (frame == kReady + 1) {
            EXPECT_EQ(sounds, std::vector<std::string>{play(snd::DedaziravLeave)});
            EXPECT_EQ(game::first(obj::MenuController).real(var::view_mode), 1);
            EXPECT_NE(me.integer(builtin::sprite_index), spr::LaptopHacking);
            EXPECT_EQ(hacked.alarm(1).real(), -1);
            game::setEach(obj::MenuController, var::view_mode, Value::from_int(2));
            fresh[var::activate_request] = 1;
            sounds.clear();
        }
        if (frame == kReady + 2) {
            EXPECT_EQ(sounds, std::vector<std::string>{play(snd::DedaziravLeave)});
            EXPECT_EQ(game::first(obj::MenuController).real(var::view_mode), 1);
            EXPECT_EQ(me.integer(builtin::sprite_index), spr::LaptopHacking);
            EXPECT_EQ(fresh.alarm(1).real(), 39);
        }
    }));
}

// A terminal whose picture is neither of its own (a data slip) counts as hacked, as the count
// reads it: finishing the only other terminal completes the objectives.
TEST_F(DevicesRun, ATerminalWearingAStrangePictureCountsAsHacked)
{
    ASSERT_TRUE(runWhenReady([&] {
        vtest::installStandIns();
        clearMessage();
        const Self odd = make(obj::ObjectiveTerminal, 700, kTerminalY);
        odd[builtin::sprite_index] = game::sprite(spr::Sprite627);
        const Self last = make(obj::ObjectiveTerminal, 800, kTerminalY);
        runEvent(last, EventType::Alarm, 1);
        EXPECT_EQ(game::global(glb::main_objectives_complete).real(), 1);
        EXPECT_EQ(messageBox().text(var::message_text), kDone);
        EXPECT_EQ(messageBox().alarm(0).real(), 420);
    }));
}

TEST_F(DevicesRun, EitherLaptopStartsTheFirstLaptopsCountdownAndEachIsCountedOnce)
{
    Self first, second, results;
    ASSERT_TRUE(run(kReady + 30, [&](int frame) {
        if (frame == kReady) {
            results = game::first(obj::MissionResults);
            ASSERT_TRUE(alive(results));
            results[var::laptop_count] = 0;
            results[var::laptops_hacked] = 0;
            first = make(obj::ObjectiveLaptop, 600, kGroundLine);
            second = make(obj::ObjectiveLaptop, 700, kGroundLine);
            EXPECT_EQ(first.real(builtin::image_speed), 0.2);
            EXPECT_EQ(first.text(var::laptop_email), u"");
        }
        if (frame == kReady + 1) {
            EXPECT_EQ(results.real(var::laptop_count), 2);
            second[var::activate_request] = 1;
            sounds.clear();
        }
        if (frame == kReady + 2) {
            EXPECT_EQ(first.alarm(1).real(), 24);
            EXPECT_EQ(second.alarm(1).real(), -1);
            EXPECT_EQ(results.real(var::laptops_hacked), 1);
            EXPECT_EQ(sounds, std::vector<std::string>{play(snd::Sound79)});
            // The second is still unhacked and may be used again: the first's countdown starts over.
            second[var::activate_request] = 1;
        }
        if (frame == kReady + 3) {
            EXPECT_EQ(first.alarm(1).real(), 24);
            EXPECT_EQ(results.real(var::laptops_hacked), 2);
            EXPECT_EQ(results.real(var::laptop_count), 2);
            game::setEach(obj::MenuController, var::laptop_email, Value::from_cstring(u"kept"));
        }
        if (frame == kReady + 27) {
            EXPECT_EQ(first.integer(builtin::sprite_index), spr::Sprite373);
            EXPECT_EQ(second.integer(builtin::sprite_index), spr::LaptopNotHacked);
            EXPECT_EQ(game::first(obj::MenuController).text(var::laptop_email), u"");
        }
        if (frame == kReady + 28) {
            EXPECT_EQ(first[var::hotspot].instance().text(var::description_text), u"");
        }
    }));
}

// With an e-mail the pause menu shows it; the laptop keeps its prompt until the reader, closing
// it, completes the objective. Without a MissionResults the completion counts nothing.
TEST_F(DevicesRun, ALaptopWithAnEmailPausesAndIsCompletedOnlyWhenTheReaderCloses)
{
    Self laptop;
    ASSERT_TRUE(run(kReady + 3, [&](int frame) {
        const Self me = player();
        if (frame == kReady) {
            vtest::installUpwardRecorder();
            game::with(obj::MissionResults, [](Self results) { gml::instance_destroy(results.instance(), nullptr); });
            laptop = make(obj::ObjectiveLaptop, me.real(builtin::x) + 4, kGroundLine);
            laptop[var::laptop_email] = u"Meet me at noon.";
            laptop[var::activate_request] = 1;
        }
        if (frame == kReady + 1) {
            EXPECT_EQ(vtest::upwardCalls(), std::vector<std::string>{"game_pause"});
            EXPECT_EQ(game::first(obj::MenuController).text(var::laptop_email), u"Meet me at noon.");
            EXPECT_EQ(laptop.alarm(1).real(), -1);
            EXPECT_EQ(me[var::interaction_target].integer(), laptop.id());
            EXPECT_EQ(me.text(var::interaction_prompt),
                      gml::keyboard_key_name(game::global(glb::key_up).integer()) + u": Hack");
            game::entries().laptop_objective_complete();
        }
        if (frame == kReady + 2) {
            EXPECT_EQ(laptop.alarm(1).real(), 23);
            EXPECT_EQ(me.text(var::interaction_prompt), u"");
        }
    }));
}

TEST_F(DevicesRun, ADocumentUsedWithinTwentyPixelsStartsTheConversationAndHoldsThePlayerReading)
{
    ASSERT_TRUE(run(kReady + 1, [&](int frame) {
        if (frame == kReady) {
            const Self me = player();
            const Self conversation = make(obj::SceneConversation644, 0, 0);
            struct Case
            {
                double dx;
                int started;
            };
            for (const Case& c : {Case{25, 0}, Case{19, 1}}) {
                SCOPED_TRACE(c.dx);
                conversation[var::conversation_start] = 0;
                me[var::interaction_target] = 7;
                const Self document = make(obj::ReadableDocument, me.real(builtin::x) + c.dx, me.real(builtin::y));
                EXPECT_EQ(document.real(var::offers_read), 1);
                document[var::activate_request] = 1;
                runStep(document);
                EXPECT_EQ(conversation.real(var::conversation_start), c.started);
                EXPECT_EQ(me[var::interaction_target].kind() == game::GMLVarKind::None, c.started == 1);
                EXPECT_EQ(document.real(var::activate_request), 0);
                gml::instance_destroy(document.instance(), nullptr);
            }
            make(obj::ReadableDocument, 800, kFloorY);
        }
        if (frame == kReady + 1) {
            EXPECT_EQ(game::global(glb::player_can_act).real(), 0);
            EXPECT_EQ(game::global(glb::player_state).text(), u"Reading");
        }
    }));
}

// The exit at x 900 in the 960-wide room: its line is the room's width, the Player is held 20
// short of it while the objectives are not done, and told so from 200 pixels short of the exit on,
// held or not. Only x counts: a Player a storey above the exit's floor is told, held and let out
// as one on it.
TEST_F(DevicesRun, TheLevelExitRecountsTheObjectivesHoldsThePlayerAndLetsItLeave)
{
    struct Case
    {
        const char* what;
        int32_t terminals;   // unhacked terminals in the room
        int32_t prop;        // an AnimatedProp's picture, or -1 for none
        bool retrieve;       // the item to retrieve still there
        int32_t boss;        // a boss's boss_attacked, or -1 for none
        double playerX;
        const char16_t* state;
        double lent;
        double complete;     // kUntouched: the exit did not count
        double heldX;        // -1: not held
        std::vector<std::string> calls;
        double above = 0;    // the Player's feet above the exit's floor
    };
    const Case cases[] = {
        {"no terminals", 0, -1, false, -1, 945, u"Down", 0, 1, -1, {"mission_complete_leave"}},
        {"unhacked", 1, -1, false, -1, 945, u"Down", 0, 0, 940, {}},
        {"short of the line", 0, -1, false, -1, 930, u"Down", 0, 1, -1, {}},
        {"far from the exit", 1, -1, false, -1, 600, u"Down", 0, kUntouched, -1, {}},
        {"the prop overrides", 1, spr::Sprite258, true, 0, 945, u"Down", 0, 1, -1, {"mission_complete_leave"}},
        {"the prop closed", 0, spr::Sprite546, false, -1, 945, u"Down", 0, 0, 940, {}},
        {"item to retrieve", 0, -1, true, -1, 945, u"Down", 0, 0, 940, {}},
        {"boss unattacked", 0, -1, false, 0, 945, u"Down", 0, 0, 940, {}},
        {"boss attacked", 0, -1, false, 1, 945, u"Down", 0, 1, -1, {"mission_complete_leave"}},
        {"in the air, not past", 0, -1, false, -1, 945, u"None", 0, 1, -1, {}},
        {"in the air, past", 0, -1, false, -1, 975, u"None", 0, 1, -1, {"mission_complete_leave"}},
        {"lent a gadget", 0, -1, false, -1, 945, u"Down", 1, 1, -1,
         {"player_equipment_to_globals", "mission_complete_leave"}},
        {"unhacked, walking towards it", 1, -1, false, -1, 930, u"Down", 0, 0, -1, {}},
        {"unhacked, just within 200", 1, -1, false, -1, 701, u"Down", 0, 0, -1, {}},
        {"unhacked, 200 short", 1, -1, false, -1, 700, u"Down", 0, kUntouched, -1, {}},
        {"unhacked, a storey up", 1, -1, false, -1, 945, u"Down", 0, 0, 940, {}, 130},
        {"unhacked, a storey up, walking towards it", 1, -1, false, -1, 930, u"Down", 0, 0, -1, {}, 130},
        {"done, a storey up", 0, -1, false, -1, 945, u"Down", 0, 1, -1, {"mission_complete_leave"}, 130},
        {"done, a storey up, in the air past", 0, -1, false, -1, 975, u"None", 0, 1, -1, {"mission_complete_leave"},
         130},
        {"unhacked, a storey up, in the air past", 1, -1, false, -1, 975, u"None", 0, 0, 940, {}, 130},
    };
    ASSERT_TRUE(runWhenReady([&] {
        vtest::installStandIns();
        vtest::installUpwardRecorder();
        const Self me = player();
        const Self exit = make(obj::LevelExit, 900, kGroundLine);
        EXPECT_EQ(game::count(obj::LevelExitMarker), 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<Self> made;
            for (int32_t i = 0; i < c.terminals; ++i)
                made.push_back(make(obj::ObjectiveTerminal, 100 + 40 * i, kTerminalY));
            if (c.prop >= 0) {
                made.push_back(make(obj::AnimatedProp, 50, 50));
                made.back()[builtin::sprite_index] = game::sprite(c.prop);
            }
            if (c.retrieve)
                made.push_back(make(obj::MainObjectiveMarker, 50, 50));
            if (c.boss >= 0) {
                made.push_back(make(obj::BossCharacter, 50, 50));
                made.back()[var::boss_attacked] = c.boss;
            }
            clearMessage();
            vtest::upwardCalls().clear();
            me[builtin::x] = c.playerX;
            me[builtin::y] = kFloorY - c.above;
            me[builtin::hspeed] = 2;
            me[var::wanted_hspeed] = 2;
            me[var::trial_run] = c.lent;
            game::global(glb::player_state) = c.state;
            game::global(glb::returned_from_trial) = 0;
            game::global(glb::main_objectives_complete) = kUntouched;
            runStep(exit);
            EXPECT_EQ(game::global(glb::main_objectives_complete).real(), c.complete);
            EXPECT_EQ(messageBox().text(var::message_text), c.complete == 0 ? kNotDone : u"");
            if (c.heldX >= 0) {
                EXPECT_EQ(me.real(builtin::x), c.heldX);
                EXPECT_EQ(me.real(builtin::hspeed), 0);
                EXPECT_EQ(me.real(var::wanted_hspeed), 0);
            } else {
                EXPECT_EQ(me.real(builtin::x), c.playerX);
            }
            EXPECT_EQ(vtest::upwardCalls(), c.calls);
            EXPECT_EQ(me.real(var::trial_run), c.calls.empty() ? c.lent : 0);
            EXPECT_EQ(game::global(glb::returned_from_trial).real(), c.lent == 1 ? 1 : 0);
            if (c.lent == 1) {
                EXPECT_EQ(game::first(obj::MenuController)[var::next_room].integer(), rm::Hub);
            }
            for (Self instance : made)
                gml::instance_destroy(instance.instance(), nullptr);
        }
        me[builtin::y] = kFloorY;
        // With the controls off the exit does nothing at all.
        make(obj::ObjectiveTerminal, 100, kTerminalY);
        game::global(glb::controls_locked) = 1;
        game::global(glb::main_objectives_complete) = 1;
        me[builtin::x] = 945;
        runStep(exit);
        EXPECT_EQ(game::global(glb::main_objectives_complete).real(), 1);
        EXPECT_EQ(me.real(builtin::x), 945);
        game::global(glb::controls_locked) = 0;
    }));
}

// In the level editor's room the exit's line is its own right edge (the exit's picture is 32 wide
// from its origin: 931 for an exit at 900), not the room's width. A level may stand its exit left
// of the room: the line lies left of it too, and the Player, held, stays inside the room at his
// bounds' min_x (20), where the bounds pass leaves him, however far left the exit is; the hold's
// walk back makes no more collision tests than the room is wide.
TEST_F(DevicesRun, InTheEditorsRoomTheExitLineIsTheExitsRightEdgeAndTheHoldStaysInTheRoom)
{
    constexpr int32_t kEditorWidth = 1280;
    Vellmark::DataKit::Room editor{
        .m_index = rm::Editor, .m_width = kEditorWidth, .m_height = 480, .m_speed = 60};
    editor.m_instances = {{.m_id = 102001, .m_object = obj::Player, .m_x = 100, .m_y = 399}};
    addRooms({editor});
    struct Case
    {
        const char* what;
        double exitX;
        double playerX;
        double heldX;
    };
    const Case cases[] = {
        {"in the room", 900, 915, 911},
        {"left of the room", -200, 300, 20},
        {"a million pixels left of the room", -999000, 300, 20},
    };
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1)
            goToRoom(rm::Editor);
        if (frame != 3)
            return;
        ASSERT_EQ(gml::BuiltinGlobals::room.to_int(), rm::Editor);
        vtest::installStandIns();
        vtest::installUpwardRecorder();
        const auto* collisions = static_cast<const shell::CollisionManager*>(gml::collisionBodies());
        const Self me = player();
        const Self terminal = make(obj::ObjectiveTerminal, 100, kTerminalY);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Self exit = make(obj::LevelExit215, c.exitX, kGroundLine);
            ASSERT_EQ(exit.real(builtin::bbox_right), c.exitX + 31);
            me[builtin::x] = c.playerX;
            const int64_t queries = collisions->GetBodyQueriesMade();
            runStep(exit);
            EXPECT_EQ(me.real(builtin::x), c.heldX);
            EXPECT_LE(collisions->GetBodyQueriesMade() - queries, kEditorWidth);
            gml::instance_destroy(exit.instance(), nullptr);
        }
        // Done, the Player leaves from the editor's room with its equipment kept.
        const Self exit = make(obj::LevelExit215, 900, kGroundLine);
        terminal[builtin::sprite_index] = game::sprite(spr::Sprite62);
        me[builtin::x] = 915;
        game::global(glb::player_state) = u"Down";
        runStep(exit);
        EXPECT_EQ(vtest::upwardCalls(),
                  (std::vector<std::string>{"player_equipment_to_globals", "mission_complete_leave"}));
    }));
}

// A save keeps the room's exit where it stood when it was made; a save of an older build, whose
// room had the exit elsewhere, loads with the exit where the room has it now, and its marker with
// it (the devices module's hook for a loaded game, run here on the game as such a load leaves it):
// the Player held at the line by the exit is then drawn on his feet, not down the stairs of the
// old exit. The room: 960 x 480, the floor to both sides, the exit placed 56 from the right
// side, an unhacked terminal keeping the objectives undone; the older build's exit stood at 860.
TEST_F(DevicesRun, ALoadedGamesExitStandsWhereTheRoomPlacesIt)
{
    constexpr int32_t kWidth = 960, kExitX = 904, kExitId = 240002;
    constexpr double kOldExitX = 860;
    Vellmark::DataKit::Room room{
        .m_index = rm::PlayerEdges, .m_width = kWidth, .m_height = 480, .m_speed = 60};
    int32_t id = 240100;
    for (int32_t x = 0; x < kWidth; x += 64)
        room.m_instances.push_back(
            {.m_id = ++id, .m_object = obj::NormalFloor, .m_x = x, .m_y = int32_t(kGroundLine)});
    room.m_instances.push_back(
        {.m_id = 240001, .m_object = obj::Player, .m_x = 100, .m_y = int32_t(kFloorY)});
    room.m_instances.push_back(
        {.m_id = kExitId, .m_object = obj::LevelExit, .m_x = kExitX, .m_y = int32_t(kGroundLine)});
    room.m_instances.push_back(
        {.m_id = 240003, .m_object = obj::ObjectiveTerminal, .m_x = 200, .m_y = int32_t(kTerminalY)});
    addRooms({room});
    constexpr int kMoved = 4, kLoaded = 10;
    ASSERT_TRUE(run(kLoaded, [&](int frame) {
        if (frame == 1)
            goToRoom(rm::PlayerEdges);
        if (frame == kMoved) {
            ASSERT_EQ(gml::BuiltinGlobals::room.to_int(), rm::PlayerEdges);
            const Self exit = game::first(obj::LevelExit);
            ASSERT_EQ(exit.id(), kExitId);
            exit[builtin::x] = kOldExitX;
            game::first(obj::LevelExitMarker)[builtin::x] = kOldExitX;
            player()[builtin::x] = kWidth - 20;
            // What a load runs once the save's game stands: the modules' hooks for a loaded game.
            ASSERT_EQ(game::devicesModule().gameLoaded, &game::level_exits_as_placed);
            game::level_exits_as_placed();
        }
        if (frame != kLoaded)
            return;
        EXPECT_EQ(game::first(obj::LevelExit).real(builtin::x), kExitX);
        EXPECT_EQ(game::first(obj::LevelExitMarker).real(builtin::x), kExitX);
        EXPECT_EQ(player().real(builtin::x), kWidth - 20) << "held at the line";
        EXPECT_EQ(player().real(var::draw_dy), 0) << "drawn down the stairs";
    }));
}

} // namespace

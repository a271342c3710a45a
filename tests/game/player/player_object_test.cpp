// The Player's create, begin step and step on the player area's data: room P1 and rooms added
// for the cases, entered one after another.
#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "game/player/player.h"
#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "gml/deferred_destroys.h"
#include "gml/maths.h"
#include "gml/globals.h"
#include "gml/value_builtins.h"
#include "tests/game/player/player_run.h"

namespace {

namespace kit = Vellmark::DataKit;
using game::Self;
using game::Var;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

struct Empty
{
};
using Expected = std::variant<double, std::u16string, Empty>;

// What the create leaves, as the player's tables give it (after game_set_step_time(1 / 60)).
struct Left
{
    bool global;
    int32_t variable;
    Expected value;
};

const Left kAfterCreate[] = {
    {true, glb::player_state, u"Down"},
    {true, glb::player_move_state2, u"None"},
    {true, glb::motion_enabled, 1.0},
    {true, glb::player_can_move, 1.0},
    {true, glb::player_can_act, 1.0},
    {true, glb::controls_locked, 0.0},
    {true, glb::player_present, 1.0},
    {true, glb::pinned_guard, Empty{}},
    {true, glb::stuck_search, 0.0},
    {false, builtin::gravity, 0.0},
    {true, glb::gravity_step, 0.3},
    {false, var::facing, 1.0},
    {false, var::wanted_hspeed, 0.0},
    {false, var::walk_speed, 4.0},
    {false, var::accel, 0.5},
    {false, var::decel, 0.3},
    {false, var::air_decel, 0.5},
    {false, var::pin_decel, 0.5},
    {false, var::subpixel_x, 0.0},
    {false, var::subpixel_y, 0.0},
    {false, var::last_anim_frame, 0.0},
    {false, var::run_frame_px, 21.0},
    {false, var::climb_frame_px, 10.0},
    {false, var::aim_walk_frame_px, 7.0},
    {false, var::climb_down_gap, 10.0},
    {false, var::area_flag, 0.0},
    {false, var::light_level, 2.0},
    {false, var::on_feet, 1.0},
    {false, var::in_stairwell, 0.0},
    {false, var::min_x, 20.0},
    {false, var::edge_solid, Empty{}},
    {false, var::stop_speed, 4.0},
    {false, var::bump_sound_speed, 4.0},
    {false, var::landing_anim_speed, 0.2},
    {false, var::soft_landing_speed, 8.0},
    {false, var::air_slope_steep, 0.3},
    {false, var::air_slope_mid, 1.0},
    {false, var::air_fast_hspeed, 3.0},
    {false, var::slide_sound_on, 0.0},
    {false, var::wall_slide_sound_on, 0.0},
    {false, builtin::image_speed, 0.0},
    {false, var::jump_speed, 4.0},
    {false, var::min_jump_speed, 5.0},
    {false, var::leap_speed_max, 9.0},
    {false, var::jump_lift, 0.0},
    {true, glb::leap_lift_max, 4.0},
    {true, glb::leap_lift_ceiling, 1.0},
    {true, glb::leap_lift_distance, 100.0},
    {false, var::aim_distance, 0.0},
    {false, var::aim_start_distance, 300.0},
    {false, var::leap_aim_pending, 0.0},
    {false, var::leap_sound_pending, 0.0},
    {true, glb::ignore_next_release, 0.0},
    {true, glb::window_break_speed, 6.0},
    {true, glb::glass_break_vspeed, 6.0},
    {false, var::punch_pending, 0.0},
    {false, var::punch_click_steps, 19.98},
    {false, var::pin_image_speed, 0.1},
    {false, var::get_up_image_speed, 0.4},
    {false, var::steps_per_second, 60.0},
    {false, var::shot_cooldown, 15.0},
    {false, var::aim_arm_sprite, 100.0},
    {false, var::aim_arm_speed, 0.0},
    {false, var::aim_arm_frames, 1.0},
    {false, var::aim_arm_frame, 0.0},
    {false, var::aim_arm_dy, 3.0},
    {false, var::aim_end_x, 0.0},
    {false, var::aim_end_y, 0.0},
    {false, var::interaction_target, Empty{}},
    {false, var::interaction_prompt, u""},
    {false, var::gatecrash_door, Empty{}},
    {false, var::noise_place_hold, 0.0},
    {false, var::noise_pickup_hold, 0.0},
    {true, glb::elevator_door_targeted, 0.0},
    {false, var::spr_stair_enter, 26.0},
    {false, var::spr_stair_exit, 30.0},
    {false, var::autosave_number, 0.0},
    {false, var::autosave_interval, 5.0},
    {false, var::autosave_age, 1.0}, // 0, then alarm 8 (1 step) counted once in frame 1
    {false, var::restart_saved, 0.0},
    {false, var::speech_text, u""},
    {false, var::saved_depth, 0.0},
    {false, var::parallax_on, 1.0},
    {false, var::parallax_ref_y, 1021.0},
    {false, var::trial_run, 0.0},
    {true, glb::text_line_sep, 13.0},
    {true, glb::text_wrap_width, 800.0},
    {true, glb::text_box_margin, 20.0},
    {true, glb::dedazirav_drag_device, Empty{}},
    {true, glb::hovered_companion, Empty{}},
    {true, glb::view_follow_divisor_x, 2.2},
    {true, glb::view_follow_divisor_y, 2.2},
    {true, glb::step_time, 1.0 / 60.0},
    {true, glb::view_follow_speed, 12.0},
};

std::string describe(const Var& value)
{
    const std::u16string text = value.text();
    return std::to_string(int(value.kind())) + ":" + std::to_string(value.real()) + ":" +
           std::string(text.begin(), text.end());
}

// A room of the cases: the floor along y 600 (unless none), the Player 200 pixels above it, and
// what the case puts before the Player.
kit::Room caseRoom(int32_t index, int32_t width, int32_t height, std::vector<kit::PlacedInstance> before = {},
                   int32_t viewWidth = 640)
{
    kit::Room room{.m_index = index, .m_width = width, .m_height = height, .m_viewsEnabled = 1, .m_speed = 60};
    room.m_views[0] = {.m_visible = 1, .m_wView = viewWidth, .m_hView = 480, .m_wPort = viewWidth, .m_hPort = 480,
                       .m_hSpeed = -1, .m_vSpeed = -1, .m_object = -1};
    int32_t id = 100000 + index * 100;
    room.m_instances = before;
    for (kit::PlacedInstance& placed : room.m_instances)
        placed.m_id = ++id;
    for (int32_t x = 0; x < width; x += 64)
        room.m_instances.push_back({.m_id = ++id, .m_object = obj::NormalFloor, .m_x = x, .m_y = 600});
    room.m_instances.push_back({.m_id = ++id, .m_object = obj::Player, .m_x = width / 2, .m_y = 400});
    return room;
}

TEST_F(PlayerRun, TheCreateLeavesThePlayersFirstValuesOnTheFloorWithTheLevelsObjects)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        ASSERT_TRUE(me);
        for (const Left& left : kAfterCreate) {
            const Var value = left.global ? game::global(left.variable) : me[left.variable];
            if (const double* number = std::get_if<double>(&left.value))
                EXPECT_DOUBLE_EQ(value.real(), *number) << left.variable << " " << describe(value);
            else if (const std::u16string* text = std::get_if<std::u16string>(&left.value))
                EXPECT_EQ(value.text(), *text) << left.variable << " " << describe(value);
            else
                EXPECT_EQ(value.kind(), game::GMLVarKind::None) << left.variable << " " << describe(value);
        }
        // Dropped onto the floor at y 600, the edges saved where it stands.
        EXPECT_EQ(me.real(builtin::bbox_bottom), 599);
        EXPECT_EQ(me.real(var::saved_bbox_bottom), 599);
        EXPECT_EQ(me.real(var::saved_bbox_top), me.real(builtin::bbox_top));
        EXPECT_EQ(me.real(var::saved_bbox_left), me.real(builtin::bbox_left));
        EXPECT_EQ(me.real(var::saved_bbox_right), me.real(builtin::bbox_right));
        EXPECT_EQ(me[var::hint_color].integer(), gml::make_color_rgb(143, 112, 85).to_int());
        for (int32_t made : {obj::DebugOverlay, obj::MissionResults, obj::MessageBox, obj::DrawHelper,
                             obj::MenuController, obj::CircuitBox})
            EXPECT_EQ(game::count(made), 1) << made;
        EXPECT_EQ(game::first(obj::CircuitBox).integer(builtin::visible), 0);
        EXPECT_EQ(game::first(obj::MenuController).real(builtin::x), me.real(builtin::x));
        // The controller it made lets the level's view pan (its own create holds 516 at 1).
        EXPECT_EQ(game::first(obj::MenuController).real(var::menu_room), 0);
        // Set to 10 and 30, counted down once in the frame since.
        EXPECT_EQ(me.alarm(game::player_alarm::Autosave).integer(), 9);
        EXPECT_EQ(me.alarm(game::player_alarm::ReplaySnapshot).integer(), 29);
        EXPECT_EQ(gml::BuiltinGlobals::room_speed.to_int(), 60);
        EXPECT_EQ(gml::BuiltinGlobals::cursor_sprite.to_int(), spr::Cursor);
        // The camera: borders of 640 / 2.2 and 480 / 2.2, centred on the feet.
        EXPECT_DOUBLE_EQ(Var(gml::BuiltinGlobals::view_hborder)[0].real(), 640 / 2.2);
        EXPECT_DOUBLE_EQ(Var(gml::BuiltinGlobals::view_vborder)[0].real(), 480 / 2.2);
        EXPECT_EQ(Var(gml::BuiltinGlobals::view_hspeed)[0].real(), 300);
        EXPECT_EQ(me.real(var::view_center_y), 599);
    }));
}

// Each case room is entered in turn; the frame after, its Player's create has run.
TEST_F(PlayerRun, TheCreateDependsOnTheRoom)
{
    constexpr int32_t kNarrowRoom = 32; // no room code and no room of the area
    addRooms({caseRoom(rm::Results, 1280, 960, {{.m_object = obj::MissionResults, .m_x = 5, .m_y = 5}}),
              caseRoom(rm::Intro, 1280, 960), caseRoom(rm::Editor, 1280, 1920), caseRoom(rm::StoryScene, 1280, 960),
              caseRoom(rm::PictureScreen1, 1280, 960), caseRoom(rm::PictureScreen2, 1280, 960),
              caseRoom(rm::PictureScreen3, 1280, 960), caseRoom(rm::StoryScene2, 1280, 960),
              caseRoom(rm::Hub, 1280, 960), caseRoom(kNarrowRoom, 400, 960, {}, 680)});
    const int32_t levelColour = gml::make_color_rgb(32, 32, 48).to_int();
    struct Case
    {
        int32_t room;
        double minX;
        double centreY;
        int32_t colour;
        double viewX;      // NaN: not checked
        double viewHSpeed; // likewise
    };
    const double any = std::nan("");
    const int32_t black = 0;
    const Case cases[] = {
        {rm::Intro, -128, 599, levelColour, any, any},    {rm::Editor, 20, 960, levelColour, any, any},
        {rm::StoryScene, 20, 599, black, any, any},        {rm::PictureScreen1, 20, 599, black, any, any},
        {rm::PictureScreen2, 20, 599, black, any, any},    {rm::PictureScreen3, 20, 599, black, any, any},
        {rm::StoryScene2, 20, 599, black, any, any},       {rm::Hub, 20, 599, black, any, any},
        {kNarrowRoom, 20, 599, levelColour, -140, 0},      {rm::Results, 20, 599, levelColour, any, any},
    };
    int32_t placedResults = -1;
    int32_t resultsBefore = -1;
    constexpr int kFramesPerCase = 3;
    const int frames = int(std::size(cases)) * kFramesPerCase;
    ASSERT_TRUE(run(frames, [&](int frame) {
        const size_t index = size_t(frame / kFramesPerCase);
        if (frame % kFramesPerCase == 1 && index < std::size(cases)) {
            // Results keeps the MissionResults placed before its Player.
            if (cases[index].room == rm::Results)
                placedResults = 100000 + rm::Results * 100 + 1;
            goToRoom(cases[index].room);
            return;
        }
        if (frame % kFramesPerCase != 0 || index == 0)
            return;
        const Case& c = cases[index - 1];
        SCOPED_TRACE("room " + std::to_string(c.room));
        ASSERT_EQ(gml::BuiltinGlobals::room.to_int(), c.room);
        const Self me = player();
        ASSERT_TRUE(me);
        EXPECT_EQ(me.real(var::min_x), c.minX);
        EXPECT_EQ(me.real(var::view_center_y), c.centreY);
        EXPECT_EQ(gml::BuiltinGlobals::background_color.to_int(), c.colour);
        if (!std::isnan(c.viewX)) {
            // The shell's view update of the frames since moves the view again: a create of its
            // own shows where the create leaves it.
            const Self another = make(obj::Player, 200, 400);
            EXPECT_EQ(Var(gml::BuiltinGlobals::view_xview)[0].real(), c.viewX);
            EXPECT_EQ(Var(gml::BuiltinGlobals::view_hspeed)[0].real(), c.viewHSpeed);
            gml::destroyInstance(another.handle());
        }
        // MissionResults is persistent: in the results room the one the last level made stays
        // beside the one placed there, neither replaced.
        if (c.room == rm::Results) {
            EXPECT_EQ(game::count(obj::MissionResults), 2);
            EXPECT_TRUE(gml::instance_exists(game::Value::from_int(placedResults)));
            EXPECT_EQ(game::first(obj::MissionResults).id(), resultsBefore);
        } else {
            EXPECT_EQ(game::count(obj::MissionResults), 1);
        }
        resultsBefore = game::first(obj::MissionResults).id();
        EXPECT_DOUBLE_EQ(me.real(var::punch_click_steps), 19.98);
    }));
}

// The begin step floors x and carries the fraction, paying out whole pixels. A whole pixel that
// would take a free box into a solid is not the one shown: the other pixel beside its place is
// (the standing pose's box runs from x - 7 to x + 6; a wall is 16 wide from its corner).
TEST_F(PlayerRun, TheBeginStepKeepsWholePixelsAndCarriesTheFractions)
{
    struct Case
    {
        double x;
        double carried;
        double wallX; // -1: none
        double wantX;
        double wantCarried;
    };
    const Case cases[] = {{100.7, 0, -1, 100, 0.7},
                          {101.6, 0.7, -1, 102, 0.3},
                          {99.5, 0, -1, 99, 0.5},
                          // The pixel paid out would reach the wall's first column.
                          {100.4, 0.7, 107, 100, 0.1},
                          // Floored, the box would reach the wall's last column; at 99.6 it is a
                          // column clear of it.
                          {99.6, 0.2, 92 - 15, 100, 0.8}};
    size_t at = 0;
    Self wall;
    ASSERT_TRUE(run(int(std::size(cases)) + 1, [&](int frame) {
        const Self me = player();
        if (frame > 1) {
            const Case& c = cases[at++];
            EXPECT_EQ(me.real(builtin::x), c.wantX) << c.x;
            EXPECT_NEAR(me.real(var::subpixel_x), c.wantCarried, 1e-9) << c.x;
            if (wall)
                gml::destroyInstance(wall.handle());
            wall = Self();
        }
        if (at < std::size(cases)) {
            me[builtin::x] = cases[at].x;
            me[var::subpixel_x] = cases[at].carried;
            if (cases[at].wallX >= 0)
                wall = make(obj::Wall, cases[at].wallX, 540);
        }
    }));
}

// The run's own means: a key held between frames reaches the game as the keyboard's would (the
// probe bound A to moving left), and `random` repeats from a reset generator.
TEST_F(PlayerRun, TheRunHoldsKeysAndRepeatsRandomNumbers)
{
    constexpr uint32_t kEngineKeyA = 27;
    std::vector<bool> held;
    ASSERT_TRUE(run(4, [&](int frame) {
        held.push_back(gml::keyboard_check(game::global(glb::key_left).integer()));
        press(kEngineKeyA, frame == 1);
    }));
    EXPECT_EQ(held, (std::vector<bool>{false, false, true, false}));
    resetRandom();
    const double first = gml::random(1);
    resetRandom();
    EXPECT_EQ(gml::random(1), first);
}

} // namespace

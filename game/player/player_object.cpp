// Player: the player character; one per level room. Its create sets up the character and the
// state the level shares with it, its begin step keeps it on whole pixels, its step runs the
// seven step parts in order.
//   variables    the first values below, then the per-step ones of game_set_step_time(1 / 60)
//   create       level set-up (drop to the floor, tiles, colour, edges, alarm 1, debug overlay,
//                fresh mission counters but in the results room, the camera's height), first
//                values, alarms 6 and 7, then step time, message box, drawing helper, menu
//                controller and circuit box when missing, the camera, the cursor, narrow rooms
//                centred, min_x, and the drop to the floor again
//   begin step   x and y floored, their fractions carried in subpixel_x|y and paid out a whole
//                pixel at a time; never a pixel that takes a free box into a solid
//   step         parts 1 to 7 in order: 1 the movement,
//                2 the interactions, 3 un-sticking, 4 recovery and animation upkeep, 5 collision
//                passes, 6 parallax, 7 the Tackler's carry
//   alarm 1, animation end   player_events.cpp; alarm 9 recovery.cpp; alarm 3 pinning.cpp;
//                the collision with a character character_contact.cpp
#include <array>
#include <cmath>
#include <variant>

#include "app/objects/instance_builtins.h"
#include "app/rooms/tile_builtins.h"
#include "game/player/character.h"
#include "game/player/movement_parts.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/value_builtins.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

struct Empty
{
};
struct SpriteOf
{
    int32_t index;
};
using First = std::variant<double, const char16_t*, Empty, SpriteOf>;

struct FirstValue
{
    bool global;
    int32_t variable;
    First value;
};

constexpr FirstValue mine(int32_t variable, First value)
{
    return {false, variable, value};
}

constexpr FirstValue shared(int32_t variable, First value)
{
    return {true, variable, value};
}

// The first values of the Player's variables and of the globals it shares with the level. Where
// game_set_step_time later derives a value, this is the value before it.
constexpr FirstValue kFirstValues[] = {
    // Movement state.
    shared(glb::player_state, state::None),
    shared(glb::player_move_state2, state::None),
    shared(glb::motion_enabled, 1.0),
    shared(glb::player_can_move, 1.0),
    shared(glb::player_can_act, 1.0),
    shared(glb::controls_locked, 0.0),
    shared(glb::player_present, 1.0),
    shared(glb::pinned_guard, Empty{}),
    shared(glb::stuck_search, 0.0),
    mine(builtin::gravity, 0.0),
    shared(glb::gravity_step, 0.3),
    mine(var::facing, 1.0),
    mine(var::wanted_hspeed, 0.0),
    mine(var::walk_speed, 4.0),
    mine(var::accel, 0.5),
    mine(var::decel, 0.3),
    mine(var::air_decel, 0.5),
    mine(var::pin_decel, 0.5),
    mine(var::subpixel_x, 0.0),
    mine(var::subpixel_y, 0.0),
    mine(var::last_anim_frame, 0.0),
    mine(var::run_frame_px, 21.0),
    mine(var::climb_frame_px, 10.0),
    mine(var::aim_walk_frame_px, 7.0),
    mine(var::climb_down_gap, 10.0),
    mine(var::area_flag, 0.0),
    mine(var::light_level, 2.0),
    mine(var::on_feet, 1.0),
    mine(var::in_stairwell, 0.0),
    mine(var::min_x, 20.0),
    mine(var::edge_solid, Empty{}),
    mine(var::stop_speed, 4.0),
    mine(var::bump_sound_speed, 4.0),
    mine(var::landing_anim_speed, 0.2),
    mine(var::soft_landing_speed, 8.0),
    mine(var::air_slope_steep, 0.3),
    mine(var::air_slope_mid, 1.0),
    mine(var::air_fast_hspeed, 3.0),
    mine(var::slide_sound_on, 0.0),
    mine(var::wall_slide_sound_on, 0.0),
    mine(builtin::image_speed, 0.0),
    // Leap, pinning and shooting.
    mine(var::jump_speed, 4.0),
    mine(var::min_jump_speed, 5.0),
    mine(var::leap_speed_max, 0.0),
    mine(var::jump_lift, 0.0),
    shared(glb::leap_lift_max, 4.0),
    shared(glb::leap_lift_ceiling, 1.0),
    shared(glb::leap_lift_distance, 100.0),
    mine(var::aim_distance, 0.0),
    mine(var::aim_start_distance, 300.0),
    mine(var::leap_aim_pending, 0.0),
    mine(var::leap_sound_pending, 0.0),
    shared(glb::ignore_next_release, 0.0),
    shared(glb::window_break_speed, 6.0),
    shared(glb::glass_break_vspeed, 6.0),
    mine(var::punch_pending, 0.0),
    mine(var::punch_click_steps, 40.0),
    mine(var::pin_image_speed, 0.1),
    mine(var::get_up_image_speed, 0.4),
    mine(var::steps_per_second, 60.0),
    mine(var::shot_cooldown, 15.0),
    mine(var::aim_arm_sprite, SpriteOf{spr::AimArm}),
    mine(var::aim_arm_speed, 0.0),
    mine(var::aim_arm_frames, 1.0),
    mine(var::aim_arm_frame, 0.0),
    mine(var::aim_arm_dy, 3.0),
    mine(var::aim_end_x, 0.0),
    mine(var::aim_end_y, 0.0),
    // Interactions, saves and presentation.
    mine(var::interaction_target, Empty{}),
    mine(var::interaction_prompt, u""),
    mine(var::gatecrash_door, Empty{}),
    mine(var::noise_place_hold, 0.0),
    mine(var::noise_pickup_hold, 0.0),
    shared(glb::elevator_door_targeted, 0.0),
    mine(var::spr_stair_enter, SpriteOf{spr::StairEnterDoor}),
    mine(var::spr_stair_exit, SpriteOf{spr::StairExitDoor}),
    mine(var::autosave_number, 0.0),
    mine(var::autosave_interval, 5.0),
    mine(var::autosave_age, 0.0),
    mine(var::restart_saved, 0.0),
    mine(var::speech_text, u""),
    mine(var::parallax_on, 1.0),
    mine(var::parallax_ref_y, 1021.0),
    mine(var::trial_run, 0.0),
    shared(glb::text_line_sep, 13.0),
    shared(glb::text_wrap_width, 800.0),
    shared(glb::text_box_margin, 20.0),
    shared(glb::dedazirav_drag_device, Empty{}),
    shared(glb::hovered_companion, Empty{}),
    shared(glb::view_follow_divisor_x, 2.2),
    shared(glb::view_follow_divisor_y, 2.2),
};

// The colour message boxes and control tips draw their text in.
constexpr double kHintColour[] = {143, 112, 85};

// Rooms shown on black rather than on the levels' colour.
constexpr int32_t kBlackRooms[] = {rm::StoryScene,     rm::PictureScreen1, rm::PictureScreen2,
                                   rm::PictureScreen3, rm::StoryScene2,    rm::Hub};
constexpr double kDown = 270;
constexpr double kAnyDistance = -1;
constexpr double kParallaxReferenceY = 1021;
constexpr double kEditorCentreY = 960;
constexpr double kMinX = 20;
constexpr double kIntroMinX = -128;
constexpr double kStepTime = 1.0 / 60.0;
constexpr int32_t kFirstAutosaveSteps = 10;
constexpr int32_t kFirstSnapshotSteps = 30;

void assign(Var target, const First& value)
{
    struct Assign
    {
        Var& target;
        void operator()(double number) { target = number; }
        void operator()(const char16_t* text) { target = text; }
        void operator()(Empty) { target = Value::none(); }
        void operator()(SpriteOf of) { target = sprite(of.index); }
    };
    std::visit(Assign{target}, value);
}

bool inRoom(int32_t index)
{
    return gml::BuiltinGlobals::room.to_int() == index;
}

Var viewElement(const Value& array)
{
    return Var(array)[0];
}

void dropToTheFloor(Self self)
{
    gml::move_contact_solid(self.instance(), kDown, kAnyDistance);
    global(glb::player_state) = state::Down;
    self[builtin::gravity] = 0;
}

void createUnlessPresent(Self self, int32_t kind)
{
    if (count(kind) == 0)
        gml::instance_create(self.real(builtin::x), self.real(builtin::y), gml::ObjectPointerTable[kind]);
}

void levelSetUpFirstHalf(Self self)
{
    dropToTheFloor(self);
    for (double depth : kSceneryTileDepths)
        tile_layer_show(depth);
    bool black = false;
    for (int32_t room : kBlackRooms)
        black = black || inRoom(room);
    if (black)
        gml::BuiltinGlobals::background_color.assign(gml::GMLColourConstants::c_black);
    else
        gml::BuiltinGlobals::background_color.assign(global(glb::normal_background_color).value());
    save_bbox_right(self);
    save_bbox_left(self);
    save_bbox_top(self);
    save_bbox_bottom(self);
    self.alarm(player_alarm::LevelSetUp) = 1;
    createUnlessPresent(self, obj::DebugOverlay);
    // The results room reads the counters of the level just played.
    if (!inRoom(rm::Results)) {
        with(obj::MissionResults, [](Self results) { gml::destroyInstance(results.handle()); });
        gml::instance_create(self.real(builtin::x), self.real(builtin::y),
                             gml::ObjectPointerTable[obj::MissionResults]);
    }
    self[var::parallax_ref_y] = kParallaxReferenceY;
    const Self ground = first(obj::Ground);
    if (ground)
        view_set_center_y(self, ground.real(builtin::bbox_top));
    else if (inRoom(rm::Editor))
        view_set_center_y(self, kEditorCentreY);
    else
        view_set_center_y(self, self.real(builtin::bbox_bottom));
}

void firstValues(Self self)
{
    for (const FirstValue& first : kFirstValues)
        assign(first.global ? global(first.variable) : self[first.variable], first.value);
    self[var::hint_color] = gml::make_color_rgb(kHintColour[0], kHintColour[1], kHintColour[2]);
    self[var::saved_depth] = self[builtin::depth];
    self.alarm(player_alarm::Seconds) = 1;
}

// A room narrower (or lower) than the view is centred in it and never scrolls that way.
void centreNarrowRoom(const Value& roomSize, const Value& viewSize, const Value& viewPosition,
                      const Value& viewSpeed)
{
    const double room = roomSize.to_real();
    const double view = viewElement(viewSize).real();
    if (room < view) {
        viewElement(viewPosition) = -(view - room) / 2.0;
        viewElement(viewSpeed) = 0;
    }
}

void levelSetUpSecondHalf(Self self)
{
    game_set_step_time(self, kStepTime);
    with(obj::MusicController, [](Self music) { music[var::ambience_playing] = 0; });
    gml::instance_create(self.real(builtin::x), self.real(builtin::y), gml::ObjectPointerTable[obj::MessageBox]);
    gml::instance_create(BuiltinGlobals::mouse_x.to_real(), BuiltinGlobals::mouse_y.to_real(),
                         gml::ObjectPointerTable[obj::DrawHelper]);
    createUnlessPresent(self, obj::MenuController);
    if (count(obj::CircuitBox) == 0) {
        const Self box = Self::of(gml::instance_create(0, 0, gml::ObjectPointerTable[obj::CircuitBox]));
        box[builtin::visible] = 0;
    }
    view_follow_instance(self, object(obj::Player));
    // The camera point while the player pans. The level's view pans only once 516 is 0, which a
    // controller made just now must see too: its create sets 516 to 1.
    with(obj::MenuController, [self](Self controller) {
        controller[var::menu_room] = 0;
        controller[builtin::x] = self[builtin::x];
        controller[builtin::y] = self[builtin::y];
    });
    BuiltinGlobals::cursor_sprite.assign(sprite(spr::Cursor));
    centreNarrowRoom(BuiltinGlobals::room_width, BuiltinGlobals::view_wview, BuiltinGlobals::view_xview,
                     BuiltinGlobals::view_hspeed);
    centreNarrowRoom(BuiltinGlobals::room_height, BuiltinGlobals::view_hview, BuiltinGlobals::view_yview,
                     BuiltinGlobals::view_vspeed);
    self[var::min_x] = inRoom(rm::Intro) ? kIntroMinX : kMinX;
    dropToTheFloor(self);
}

void player_create(Self self)
{
    levelSetUpFirstHalf(self);
    firstValues(self);
    self.alarm(player_alarm::Autosave) = kFirstAutosaveSteps;
    self.alarm(player_alarm::ReplaySnapshot) = kFirstSnapshotSteps;
    levelSetUpSecondHalf(self);
}

bool solidAlong(Self self, int32_t axis, double at)
{
    const bool alongX = axis == builtin::x;
    return meets_solid(self, alongX ? at : self.real(builtin::x), alongX ? self.real(builtin::y) : at);
}

// Floors one axis; its fraction is carried, and paid out once it makes a whole pixel. floor
// rounds toward minus infinity, so the carried fraction is never negative.
// The collision tests place a box at a fraction on its nearest pixel, so a free box at 554.4 beside
// a wall at its right can be a pixel inside it once paid out to 555, and one at 599.6 beside a
// wall at its left once floored to 599; the un-sticking would then free him by a diagonal that may
// lie off the ceiling he hangs from. There the pixel on the other side of the fraction is shown;
// the carried fraction stays as the rule left it.
void wholePixels(Self self, int32_t axis, int32_t carried)
{
    const double position = self.real(axis);
    self[carried] = self.real(carried) + (position - std::floor(position));
    double shown = std::floor(position);
    if (self.real(carried) >= 1.0) {
        const double whole = std::floor(self.real(carried));
        shown += whole;
        self[carried] = self.real(carried) - whole;
    }
    if (shown != position && solidAlong(self, axis, shown) && !solidAlong(self, axis, position)) {
        const double other = shown == std::floor(position) ? shown + 1 : std::floor(position);
        if (!solidAlong(self, axis, other))
            shown = other;
    }
    self[axis] = shown;
}

void player_begin_step(Self self)
{
    wholePixels(self, builtin::x, var::subpixel_x);
    wholePixels(self, builtin::y, var::subpixel_y);
}

// Step part 6.
void refresh_parallax(Self self, Self)
{
    if (self.real(var::parallax_on) == 1.0)
        update_parallax_backgrounds(self);
}

using StepPart = void (*)(Self self, Self other);

// The step parts in their order: 1 movement, 2 interactions, 3 un-sticking, 4 recovery and
// animation stops, 5 collision passes, 6 parallax, 7 the Tackler's carry.
constexpr std::array<StepPart, 7> kStepParts = {player_movement_step,    player_interaction_step,
                                                player_unstick_step,     player_recovery_step,
                                                player_collision_passes, refresh_parallax,
                                                player_tackle_ride_step};

void player_step(Self self, Self other)
{
    for (StepPart part : kStepParts)
        part(self, other);
}

constexpr ObjectEvent kPlayerEvents[] = {
    {obj::Player, EventType::Create, 0, event<player_create>},
    {obj::Player, EventType::Step, EventSub::BeginStep, event<player_begin_step>},
    {obj::Player, EventType::Step, EventSub::NormalStep, event<player_step>},
    {obj::Player, EventType::Alarm, player_alarm::LevelSetUp, event<movement::player_level_set_up_alarm>},
    {obj::Player, EventType::Alarm, player_alarm::PunchPose, event<player_punch_pose_alarm>},
    {obj::Player, EventType::Alarm, player_alarm::ControlBack, event<player_control_back_alarm>},
    {obj::Player, EventType::Collision, obj::CharacterParent, event<player_character_collision>},
    {obj::Player, EventType::Other, EventSub::AnimationEnd, event<movement::player_animation_end>},
};

} // namespace

ObjectEventList playerObjectEvents()
{
    return kPlayerEvents;
}

} // namespace game

#pragma once

#include <cstdint>
#include <string>

#include "game/tables/game.h"

// The player module: the Player object and the scripts that every character and the modules
// above call directly. Scripts take the acting instance first, as GML calls them.

namespace game {

// The player's movement states (global player_state) and the key locks of player_move_state2.
namespace state {
inline constexpr char16_t Down[] = u"Down";
inline constexpr char16_t Up[] = u"Up";
inline constexpr char16_t Left[] = u"Left";
inline constexpr char16_t Right[] = u"Right";
inline constexpr char16_t None[] = u"None";
inline constexpr char16_t Pinned[] = u"Pinned";
inline constexpr char16_t ClimbingUp[] = u"Climbing Up";
inline constexpr char16_t ClimbingDown[] = u"Climbing Down";
inline constexpr char16_t Tackled[] = u"Tackled";
inline constexpr char16_t Struggling[] = u"Struggling";
inline constexpr char16_t RamsdenRecovery[] = u"Ramsden Recovery";
inline constexpr char16_t PickingSelfUp[] = u"Picking Self Up";
inline constexpr char16_t Unconscious[] = u"Unconscious";
inline constexpr char16_t Elevator[] = u"Elevator";
inline constexpr char16_t Gatecrashing[] = u"Gatecrashing";
inline constexpr char16_t NoDown[] = u"NoDown";
inline constexpr char16_t NoLeft[] = u"NoLeft";
inline constexpr char16_t NoRight[] = u"NoRight";
} // namespace state

// The Player's alarms by what they time.
namespace player_alarm {
enum : int32_t
{
    LevelSetUp = 1,
    PunchWindow = 2,
    PunchPose = 3,
    ChargeSound = 4,
    JumpPreview = 5,
    Autosave = 6,
    ReplaySnapshot = 7,
    Seconds = 8,
    ControlBack = 9,
    ShotCooldown = 10,
    StairwellExit = 11,
};
} // namespace player_alarm

// The MenuController's view modes.
namespace view_look {
inline constexpr double Normal = 1;
inline constexpr double Dedazirav = 2;
inline constexpr double Aiming = 3;
} // namespace view_look

// Mouse buttons as the runtime numbers them.
namespace mouse {
enum : int32_t
{
    Left = 0,
    Right = 2,
};
} // namespace mouse

// The tile layers of the normal view's scenery, by depth.
inline constexpr double kSceneryTileDepths[] = {900000, 899990};

// The edges set_sprite_anchored keeps: "Left" or any other value (the right edge), "Top" or any
// other value (the bottom edge).
namespace edge {
inline constexpr char16_t Left[] = u"Left";
inline constexpr char16_t Right[] = u"Right";
inline constexpr char16_t Top[] = u"Top";
inline constexpr char16_t Bottom[] = u"Bottom";
} // namespace edge

// Anchored sprite changes and un-sticking (anchors.cpp). A save stores one edge of the collision
// box; its restore moves the instance so that edge is back where it was.
void save_bbox_bottom(Self self);
void save_bbox_top(Self self);
void save_bbox_left(Self self);
void save_bbox_right(Self self);
void restore_bbox_bottom(Self self);
void restore_bbox_top(Self self);
void restore_bbox_left(Self self);
void restore_bbox_right(Self self);
// Changes sprite_index keeping the horizontal edge ("Left", else right) and the vertical edge
// ("Top", else bottom) of the collision box where they were.
void set_sprite_anchored(Self self, const Value& sprite, const Value& horizontal, const Value& vertical);
// The room's left side as the characters meet it: the first column in from the room's left edge
// where the bounds' min_x lets the Player cling to it (10 in the game's rooms; 0 with no Player).
double room_left_side();
// A point past the room's left, right or top edge (none while a level is edited).
bool past_room_edge(double x, double y);
// The instance's box placed at (x, y) reaches past the room's left, right or top edge: the room's
// half of meets_solid, for a test whose solids are met another way (a path's line, an instance).
bool box_past_room_edge(Self self, double x, double y);
// How far the instance's box reaches past the room's right side (positive) or its left side
// (negative); 0 inside them, or without a body.
double box_past_room_sides(Self self);
// The instance's box placed at (x, y) meets a SolidParent or reaches past the room's left, right
// or top edge: there the room is solid to every character.
bool meets_solid(Self self, double x, double y);
// The nearest position along one axis where the box meets no solid (meets_solid); the instance stays
// where it was when the search reaches its limit first.
void unstick_horizontally(Self self);
void unstick_vertically(Self self);
void unstick_vertically_far(Self self);
void push_out_left(Self self);
void push_out_right(Self self);
// Where a character's un-sticking may take it: along a straight line (an axis or a diagonal) from
// where it stands, the middle of its box carried pixel by pixel meets no solid (meets_solid's)
// once it is out of those it starts in. A spot past a floor or a wall it is caught in lies on the
// far side, however free: the search passes it over. Each line is walked once however many spots
// along it are asked about, so the character must not move while one is in use.
class OwnSide
{
public:
    explicit OwnSide(Self self);
    // dx and dy lie on one such line: one of them 0, or both of one size.
    bool reaches(double dx, double dy);

private:
    struct Line
    {
        int32_t walked = 0;
        bool out = false;
        bool crossed = false;
    };
    bool solidPoint(int32_t x, int32_t y) const;

    Self m_self;
    bool m_hasBody = false;
    int32_t m_middleX = 0, m_middleY = 0;
    // The signs of dx and dy, -1, 0 or 1, make the lines' directions.
    static constexpr int32_t kSigns = 3;
    Line m_lines[kSigns * kSigns]; // by direction: (sign dy + 1) * kSigns + sign dx + 1
};

// Camera and parallax (camera.cpp): view 0 and backgrounds 0 to 7.
void view_follow_instance(Self self, const Value& instance);
void view_center_on_instance(Self self, const Value& instance);
void view_set_center_y(Self self, double y);
void update_parallax_backgrounds(Self self);
// Backgrounds 0 to 3 shown and their Dedazirav copies 4 to 7 hidden, or the reverse.
void parallax_layers_show(bool dedazirav);

// Shared gameplay scripts (gameplay_scripts.cpp).
// The instance a script argument designates: an object stands for its first instance, as a
// variable read through it does.
Self designated(const Value& value);
void achievement_award(Self self, const Value& name);
// Sets the step time and every per-step value derived from a per-second constant.
void game_set_step_time(Self self, double seconds);
// Moves the instance along its speeds up to the last position free of SolidParent.
void motion_step_until_solid(Self self);
// 1 when the mouse lies within 20 pixels of the instance's box, else 0 (no instance: 0).
int32_t mouse_in_bbox(Self self, const Value& instance);
void debug_text_append(Self self, const std::u16string& text);
// 1 when both instances exist and a's box, grown by margin on every side, overlaps b's.
int32_t bbox_overlap(Self self, const Value& a, const Value& b, double margin);
// Makes the caller the Player's interaction target, with the prompt, when it is visible, within 10
// pixels of the Player and not farther from it than the current target (ties go to the caller).
void interaction_target_claim(Self self, const std::u16string& prompt);

// Horizontal speed control (speed_control.cpp): hspeed one step toward the target, speeding up
// by accel and braking by decel, never past the target.
void accelerate_to_hspeed(Self self, double target);
// Lets go of the floor or ceiling: gravity on, hspeed halved, both movement strings "None".
void player_start_falling(Self self);

// Climbing and surface poses (climbing.cpp). The corner climbs carry the player around the
// outside corner of a block, or leave it in its old pose and place when the spot beyond is taken.
void climb_up_onto_top_right(Self self);
void climb_up_onto_top_left(Self self);
void climb_down_under_right(Self self);
void climb_down_under_left(Self self);
void climb_up_around_end_right(Self self);
void climb_up_around_end_left(Self self);
void climb_down_over_edge_left(Self self);
void climb_down_over_edge_right(Self self);
// 1 when the target of the current corner climb is taken, else 0.
int32_t climb_target_blocked_row(Self self);
int32_t climb_target_blocked_column(Self self);
// The clinging pose of the current surface back on, control handed back.
void player_resume_surface_pose(Self self);
// The jumping or falling sprite from the speeds.
void player_choose_air_sprite(Self self);

// Step part 1 (movement.cpp, with the ceiling and wall blocks of clinging.cpp): the held keys
// made into the wanted speed, sprite and movement state.
void player_movement_step(Self self, Self other);

// View modes and stairwell entry (view_modes.cpp). The MenuController's view_mode is read from
// its first instance and written to every one.
double viewMode();
double appliedViewMode();
// A stairwell the Player cannot walk through now (not on the floor, not in the normal view, or
// its controls off, interactions.cpp); false for any other target.
bool stairwell_out_of_reach(const Self& target);
void setViewMode(double mode);
// Starts aiming when the player may; the looks of the Dedazirav and the normal view.
void aim_mode_start(Self self);
void dedazirav_view_apply(Self self);
void normal_view_apply(Self self);
// Sends the character into its `stairwell` going "Up" or "Down": the entry door shown, the exit
// place (stair_exit_x|y) at the stairwell that way. Callers check that one exists.
void use_stairwell(Self self, const Value& direction);

// Jump charge start and aim release (jump_charge.cpp).
void jump_charge_start(Self self);
void aim_mode_end(Self self);

// The gun (shooting.cpp). The aim line from the player toward the mouse, ending on the first
// pixel of an AimBlocker or room_width + room_height away, into aim_end_x|y; the shot along it
// (or "No bullets.") as a press while aiming makes it.
void player_aim_line(Self self);
void player_shoot(Self self);

// Step part 2 (interactions.cpp): locked controls, aiming, the Tackler's struggle, the interaction
// target, noise makers, the elevator camera, the view's look, the stairwell's end, door bursts.
void player_interaction_step(Self self, Self other);

// Step parts 3, 4 and 7 and the recovery states (recovery.cpp): un-sticking, recovery and
// animation upkeep, the ride with a running Tackler.
void player_unstick_step(Self self, Self other);
void player_recovery_step(Self self, Self other);
void player_tackle_ride_step(Self self, Self other);
// The hard landing: lying, control back when alarm 9 runs out.
void pick_self_up_start(Self self);
// The two escapes from the Tackler into "Ramsden Recovery".
void tackle_escape_by_punch(Self self);
void tackle_escape_by_shot(Self self);
// Plays the sound and leaves the key frame at once, so that it sounds once.
void play_sound_next_frame(Self self, const Value& sound);
void player_control_back_alarm(Self self, Self other);

// Step part 5 (collisions.cpp): the collision passes and landing, then the bounds.
void player_collision_passes(Self self, Self other);

// Breaking glass (glass.cpp), run as the glass. A breaker is an instance or an object (its
// first instance); window_shatter_by_player breaks with the Player object as the breaker.
void window_shatter(Self self, Self other, const Value& breaker);
void window_shatter_by_player(Self self, Self other);
void glass_ceiling_shatter(Self self, Self other);
// Run as a window: replaced by its glass object while the Player runs at the break speed.
void window_break_check(Self self, Self other, const Value& glass);
// Run as the player: the first glass on the segment is broken; glass_hit keeps it (-1: none).
void player_break_glass_on_path(Self self, double x1, double y1, double x2, double y2);

// The player knocked down (player_body.cpp): hidden, its place taken by the PlayerBody.
void player_knock_down(Self self);
// The body, in the pose its caller gave it, lying on the floor under the Player's box when that
// floor lies within `reach` rows under it: true. Otherwise the body is left where it is: false.
bool player_body_lie_on_floor(Self player, double reach);
ObjectEventList playerBodyEvents();

// The Player object (player_object.cpp): its events' rows.
ObjectEventList playerObjectEvents();
// Its alarms 6, 7, 8 and 11 (autosaves.cpp) and its key commands (key_commands.cpp).
ObjectEventList playerSaveAlarmEvents();
ObjectEventList playerKeyEvents();
// The global left button's press and release (left_button.cpp), the alarms around it: punch
// window, charge sound, jump preview, shot cooldown (jump_preview.cpp), and the draw
// (player_draw.cpp).
ObjectEventList playerLeftButtonEvents();
ObjectEventList playerLeftButtonAlarmEvents();
ObjectEventList playerDrawEvents();

// The module record: the player module's event rows and entry rows.
GameModule playerModule();

} // namespace game

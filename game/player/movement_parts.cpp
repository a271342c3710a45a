// The movement's shared pieces: movement strings, keys, anchored changes of several edges, and
// the frames and sounds that follow the distance travelled.
#include "game/player/movement_parts.h"

#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "engine/core/log.h"
#include "gml/globals.h"
#include "gml/maths.h"

#include <string>

namespace game::movement {
namespace {

constexpr const char16_t* kSurfaceStates[] = {state::Down, state::Up, state::Left, state::Right, state::Pinned};
// Both footsteps and gripSounds key on these two frames, so walking and climbing sprites must make
// contact on frames 1 and 5 of their cycles.
constexpr int32_t kFootstepFrameA = 1;
constexpr int32_t kFootstepFrameB = 5;
// Each grip sound a third of the time: the first at 1/3, the second at half of the rest.
constexpr double kFirstGripShare = 1.0 / 3.0;
constexpr double kSecondGripShare = 1.0 / 2.0;
// The rows of a box as worldBox gives it (left, top, right, bottom).
constexpr int32_t kBoxTop = 1;
constexpr int32_t kBoxBottom = 3;

struct EdgeScripts
{
    Keep keep;
    void (*save)(Self);
    void (*restore)(Self);
};

constexpr EdgeScripts kEdges[] = {
    {KeepLeft, save_bbox_left, restore_bbox_left},
    {KeepRight, save_bbox_right, restore_bbox_right},
    {KeepTop, save_bbox_top, restore_bbox_top},
    {KeepBottom, save_bbox_bottom, restore_bbox_bottom},
};

// Guards the reading of a key global: one that holds anything but a number counts as a key that is
// neither held nor released.
bool numeric(const Var& value)
{
    return value.kind() == GMLVarKind::Int || value.kind() == GMLVarKind::Real;
}

} // namespace

bool stateIs(const char16_t* value)
{
    return global(glb::player_state).text() == value;
}

bool onASurfaceOrPinned()
{
    bool surface = false;
    for (const char16_t* state : kSurfaceStates)
        surface = surface || stateIs(state);
    return surface;
}

double mouseX()
{
    return gml::BuiltinGlobals::mouse_x.to_real();
}

double mouseY()
{
    return gml::BuiltinGlobals::mouse_y.to_real();
}

double faceTheMouse(Self self)
{
    // A mouse exactly on the player's x faces him right.
    self[var::facing] = mouseX() < self.real(builtin::x) ? -1 : 1;
    return self.real(var::facing);
}

bool secondIs(const char16_t* value)
{
    return global(glb::player_move_state2).text() == value;
}

void setState(const char16_t* value)
{
    global(glb::player_state) = value;
}

void setSecond(const char16_t* value)
{
    global(glb::player_move_state2) = value;
}

bool held(int32_t keyGlobal)
{
    const Var code = global(keyGlobal);
    return numeric(code) && gml::keyboard_check(code.integer());
}

// With both keys down neither direction wins, so the floor block goes on to its no-run branch and
// sets the wanted speed to 0.
bool heldAlone(int32_t keyGlobal, int32_t otherGlobal)
{
    return held(keyGlobal) && !held(otherGlobal);
}

bool released(int32_t keyGlobal)
{
    const Var code = global(keyGlobal);
    return numeric(code) && gml::keyboard_check_released(code.integer()).is_true();
}

// The edge on the side of travel: kept when running into a wall, it holds the standing pose
// against that wall. backEdge picks the opposite one.
Keep sideEdge(double side)
{
    return side == -1 ? KeepLeft : KeepRight;
}

Keep backEdge(double facing)
{
    return facing == 1 ? KeepLeft : KeepRight;
}

// Must run before the sprite changes, and restoreEdges needs the same mask afterwards, or an edge
// is restored that was not saved for this change.
void saveEdges(Self self, uint32_t keep)
{
    for (const EdgeScripts& edge : kEdges)
        if (keep & edge.keep)
            edge.save(self);
}

void restoreEdges(Self self, uint32_t keep)
{
    for (const EdgeScripts& edge : kEdges)
        if (keep & edge.keep)
            edge.restore(self);
}

void anchoredChange(Self self, int32_t sprite, uint32_t keep)
{
    saveEdges(self, keep);
    // The parameter hides the function of the same name, hence the qualified call.
    self[builtin::sprite_index] = game::sprite(sprite);
    restoreEdges(self, keep);
}

bool solidAt(Self self, double x, double y)
{
    return meets_solid(self, x, y);
}

// Taken before the sprite changes, for keepAFreeRow to compare with afterwards. The box is filled
// first, and the solid test runs only if that succeeded.
BoxBefore boxBefore(Self self)
{
    BoxBefore before{};
    // Without a body nothing is met: nothing to keep.
    before.free =
        self.instance()->worldBox(before.box) && !solidAt(self, self.real(builtin::x), self.real(builtin::y));
    return before;
}

// Acts only when the change itself took a free box into a solid. Only y moves; if neither row
// fits, the player stays where the new sprite put him.
void keepAFreeRow(Self self, const BoxBefore& before)
{
    if (!before.free || !solidAt(self, self.real(builtin::x), self.real(builtin::y)))
        return;
    int32_t after[4];
    self.instance()->worldBox(after);
    const double placedY = self.real(builtin::y);
    for (const int32_t row : {kBoxTop, kBoxBottom}) {
        // Shifts y by the row's displacement. With y 110, an old top of 100 and a new top of 70, y
        // becomes 140 and the top is back at 100.
        const double kept = placedY + (before.box[row] - after[row]);
        if (!solidAt(self, self.real(builtin::x), kept)) {
            self[builtin::y] = kept;
            return;
        }
    }
}

double boxW(Self self)
{
    return self.real(builtin::bbox_right) - self.real(builtin::bbox_left);
}

double boxH(Self self)
{
    return self.real(builtin::bbox_bottom) - self.real(builtin::bbox_top);
}

// With a step_time of 1/60, 300 per second gives 5 per step.
double perStep(double perSecond)
{
    return perSecond * global(glb::step_time).real();
}

// Tells whether the frame differs from last_anim_frame, which only footsteps and gripSounds
// update; the result must go to one of them or it stays true. The sprite from before the change
// only limits the warning to the step in which the sprite changed.
bool frameByDistance(Self self, double distance, double spacing, int32_t before)
{
    self[var::anim_step] = gml::floor(distance / spacing);
    const int32_t frames = self.integer(builtin::image_number);
    const int32_t sprite = self.integer(builtin::sprite_index);
    // A sprite missing from the data has no frames: the mod would divide by 0.
    if (frames <= 0) {
        self[builtin::image_index] = 0;
        if (sprite != before)
            Vudad::printMessage(Vudad::MessageWarning,
                                "Player: sprite %d has no frames; its animation stays at frame 0\n", sprite);
        return false;
    }
    const double step = self.real(var::anim_step);
    // A floored remainder: distance 130 at spacing 10 is step 13, and with 8 frames that gives 13
    // - 1 * 8 = 5. A negative step also lands within 0 to frames - 1.
    self[builtin::image_index] = step - gml::floor(step / frames) * frames;
    const bool changed = self.real(builtin::image_index) != self.real(var::last_anim_frame);
    return changed;
}

void footsteps(Self self, bool changed)
{
    if (!changed)
        return;
    const int32_t frame = self.integer(builtin::image_index);
    if (frame == kFootstepFrameA)
        gml::sound_play(self[var::footstep_sound_a].value());
    else if (frame == kFootstepFrameB)
        gml::sound_play(self[var::footstep_sound_b].value());
    // Recorded for silent frames too, so a contact frame sounds once on being entered, not on each
    // step spent on it.
    self[var::last_anim_frame] = self[builtin::image_index];
}

void gripSounds(Self self, bool changed)
{
    if (!changed)
        return;
    const int32_t frame = self.integer(builtin::image_index);
    if (frame == kFootstepFrameA || frame == kFootstepFrameB) {
        int32_t grip = snd::GripC;
        if (gml::random(1) < kFirstGripShare)
            grip = snd::GripA;
        else if (gml::random(1) < kSecondGripShare)
            grip = snd::GripB;
        gml::sound_play(sound(grip));
    }
    self[var::last_anim_frame] = self[builtin::image_index];
}

void holdInsideRoom(Self self)
{
    const double x = self.real(builtin::x), y = self.real(builtin::y);
    // A box already past an edge keeps its speeds, since stopping it here would also stop it from
    // coming back.
    if (box_past_room_edge(self, x, y))
        return;
    if (box_past_room_edge(self, x + self.real(builtin::hspeed), y)) {
        self[builtin::hspeed] = 0;
        // Without this, speedControl would accelerate the player toward the edge again on the next
        // step.
        self[var::wanted_hspeed] = 0;
    }
    if (box_past_room_edge(self, x, y + self.real(builtin::vspeed)))
        self[builtin::vspeed] = 0;
}

} // namespace game::movement

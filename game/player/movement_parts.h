#pragma once

#include "game/player/player.h"

#include <cstdint>

// What the movement's files share inside the player module: the movement strings, the keys, the
// anchored changes of several edges, the frames that follow the distance travelled, and the
// Player's events beyond create and step.

namespace game::movement {

// The movement strings are globals; these read and write them.
bool stateIs(const char16_t* value);
bool secondIs(const char16_t* value);
void setState(const char16_t* value);
void setSecond(const char16_t* value);
// Clinging to a floor, ceiling or wall, or on a pinned guard: where a leap can start.
bool onASurfaceOrPinned();

// The mouse in room coordinates.
double mouseX();
double mouseY();
// facing := -1 with the mouse left of the instance, else 1; the new facing.
double faceTheMouse(Self self);

// A movement key held, by the global that holds its code. A global without a number (no boot
// room ran, damaged settings) is no key: not held.
bool held(int32_t keyGlobal);
// That key held and the other not.
bool heldAlone(int32_t keyGlobal, int32_t otherGlobal);
// A movement key let go this step, by the same rule.
bool released(int32_t keyGlobal);

// Edges an anchored change keeps, combined with |.
enum Keep : uint32_t
{
    KeepLeft = 1,
    KeepRight = 2,
    KeepTop = 4,
    KeepBottom = 8,
};
// The left edge on the side facing points to when it is -1, else the right one.
Keep sideEdge(double side);
// The edge on the other side (the back edge of a player facing that way).
Keep backEdge(double facing);
void saveEdges(Self self, uint32_t keep);
void restoreEdges(Self self, uint32_t keep);
// sprite_index := sprite, the named edges of the box kept where they were.
void anchoredChange(Self self, int32_t sprite, uint32_t keep);

bool solidAt(Self self, double x, double y);

// The box before a pose change, for keepAFreeRow: whether it met no solid, and its rows.
struct BoxBefore
{
    bool free;
    int32_t box[4]; // left, top, right, bottom, as worldBox gives them
};
BoxBefore boxBefore(Self self);
// After a pose change placed by the rules: when it took a free box into a solid, y moves so that
// the old box's top row is kept, else its bottom row, whichever leaves the new box free. With
// neither, what it meets lies beside him, not above or under: the pose stays where it was placed.
void keepAFreeRow(Self self, const BoxBefore& before);
// What the speeds left to the step's own motion, which runs after the passes and tests nothing,
// would carry past the room's sides and top, where no later test finds him, ends there, as a wall
// ahead ends it: a corner's nudge hangs him flush with the side and leaves him his run, a pounce
// pins him to a guard by the side with a part of his run. Nothing, when he stands past one already.
void holdInsideRoom(Self self);
// bbox_right - bbox_left and bbox_bottom - bbox_top of the box now.
double boxW(Self self);
double boxH(Self self);
double perStep(double perSecond);

// The frame from the distance travelled: anim_step := floor(distance / spacing), image_index :=
// anim_step mod image_number of the sprite just set. True when the frame differs from the last
// sound check's (last_anim_frame). A sprite without frames keeps frame 0 and sounds nothing; the
// step it is put on (it differs from `before`) says so once in the log.
bool frameByDistance(Self self, double distance, double spacing, int32_t before);
// Footstep A on frame 1, B on frame 5 of a changed frame; the grip sounds by `random` likewise.
// Either then makes the frame the last sound check's.
void footsteps(Self self, bool changed);
void gripSounds(Self self, bool changed);

// The ceiling block and the two wall blocks of step part 1 (clinging.cpp).
void ceilingBlock(Self self);
void wallBlock(Self self, double side);

// The Player's animation end and its alarm 1 (player_events.cpp).
void player_animation_end(Self self, Self other);
void player_level_set_up_alarm(Self self, Self other);

} // namespace game::movement

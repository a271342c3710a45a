// The Player's animation end and its level set-up alarm.
//   animation end  a corner climb's animation ends in the clinging pose of its new surface (191
//                  and 194 on a wall on the facing side, 192 under the ceiling, 193 standing);
//                  the landing and getting up stand (getting up gives control back); the jump
//                  crouch and eavesdropping hold their last frame, the punch its first
//   alarm 1        can_aim from handgun_owned; outside the results room the skip flag cleared and
//                  level_had_guards from whether a Guard exists; gravity on, but for the editor's
//                  hidden Player while a level is edited
#include "app/objects/instance_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"

namespace game::movement {
namespace {

enum class Hold
{
    None,
    LastFrame,
    FirstFrame,
};

struct AnimationEnd
{
    int32_t finished;
    int32_t next;          // -1: no sprite change
    const char16_t* state; // null: unchanged
    bool facingWall;       // the state is the wall on the facing side
    bool controlBack;
    Hold hold;
};

constexpr int32_t kKeep = -1;

constexpr AnimationEnd kAnimationEnds[] = {
    {spr::PlayerClimbOverEdge, spr::PlayerWall, nullptr, true, false, Hold::None},
    {spr::PlayerClimbUnder, spr::PlayerCeiling, state::Up, false, false, Hold::None},
    {spr::PlayerClimbOntoTop, spr::PlayerStand, state::Down, false, false, Hold::None},
    {spr::PlayerClimbAroundEnd, spr::PlayerWall, nullptr, true, false, Hold::None},
    {spr::PlayerLanding, spr::PlayerStand, nullptr, false, false, Hold::None},
    {spr::PlayerKnockedByDoor, spr::PlayerStand, state::Down, false, true, Hold::None},
    {spr::PlayerJumpAim, kKeep, nullptr, false, false, Hold::LastFrame},
    {spr::PlayerEavesdrop, kKeep, nullptr, false, false, Hold::LastFrame},
    {spr::PlayerPunch, kKeep, nullptr, false, false, Hold::FirstFrame},
};

bool inRoom(int32_t index)
{
    return gml::BuiltinGlobals::room.to_int() == index;
}

} // namespace

void player_animation_end(Self self, Self)
{
    const int32_t finished = self.integer(builtin::sprite_index);
    for (const AnimationEnd& end : kAnimationEnds) {
        if (end.finished != finished)
            continue;
        self[builtin::image_speed] = 0;
        if (end.next != kKeep)
            self[builtin::sprite_index] = sprite(end.next);
        if (end.hold == Hold::LastFrame)
            self[builtin::image_index] = self.real(builtin::image_number) - 1;
        else if (end.hold == Hold::FirstFrame)
            self[builtin::image_index] = 0;
        if (end.controlBack) {
            global(glb::player_can_move) = 1;
            global(glb::player_can_act) = 1;
        }
        if (end.facingWall)
            setState(self.real(var::facing) == -1 ? state::Left : state::Right);
        else if (end.state)
            setState(end.state);
        return;
    }
}

void player_level_set_up_alarm(Self self, Self)
{
    self[var::can_aim] = global(glb::handgun_owned);
    // The results room reads the level just played.
    if (!inRoom(rm::Results)) {
        with(obj::MenuController, [](Self controller) { controller[var::skip_mission_flag] = 0; });
        const bool guards = count(obj::Guard) > 0;
        with(obj::MissionResults, [guards](Self results) { results[var::level_had_guards] = guards; });
    }
    // The Player the editor hides while a level is edited stays where its set-up put him; test
    // play gives him his gravity.
    if (global(glb::editor_mode).real() != 1)
        self[builtin::gravity] = global(glb::gravity_step);
}

} // namespace game::movement

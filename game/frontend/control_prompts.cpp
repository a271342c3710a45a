// ControlPrompt: level markers that teach the movement keys by offering their text as the Player's
// interaction prompt (the MessageBox paints it under the Player, even while running). Each goes
// once the Player has left it, so it teaches once per level. The texts follow the current keys.
//   466 create   prompt_touched 0
//       step     its box within 1 px of the Player's: claims "<left>: Move left##<right>: Move
//                right", prompt_touched 1; otherwise, once touched, destroyed
//   468 step     player_state "Right": the first time, the jump hint's (91) alarm 0 := 30; then
//                visible and claims "<up>: Climb up##<down>: Climb down"; then, visible and its
//                box not within 10 px of the Player's, destroyed (at once if the first cling was
//                elsewhere)
//   draw         nothing (both)
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"

namespace frontend {
namespace {

constexpr double kMoveMargin = 1.0;
constexpr double kClimbMargin = 10.0;
constexpr int32_t kFadeAlarm = 0;
constexpr int32_t kJumpHintFadeSteps = 30;

bool nearPlayer(Self self, double margin)
{
    return game::bbox_overlap(self, self.handle(), game::object(obj::Player), margin) == 1;
}

void destroy(Self self)
{
    gml::instance_destroy(self.instance(), self.instance());
}

void move_prompt_create(Self self)
{
    self[var::prompt_touched] = 0;
}

void move_prompt_step(Self self)
{
    if (nearPlayer(self, kMoveMargin)) {
        game::interaction_target_claim(self, keyName(glb::key_left) + u": Move left##" + keyName(glb::key_right) +
                                                 u": Move right");
        self[var::prompt_touched] = 1;
    } else if (holds(self[var::prompt_touched], 1)) {
        destroy(self);
    }
}

void climb_prompt_step(Self self)
{
    if (equal(global(glb::player_state).value(), Value::from_cstring(game::state::Right))) {
        if (!holds(self[builtin::visible], 1))
            game::with(obj::TutorialHint91, [](Self hint) { hint.alarm(kFadeAlarm) = kJumpHintFadeSteps; });
        self[builtin::visible] = 1;
        game::interaction_target_claim(self, keyName(glb::key_up) + u": Climb up##" + keyName(glb::key_down) +
                                                 u": Climb down");
    }
    if (!nearPlayer(self, kClimbMargin) && holds(self[builtin::visible], 1))
        destroy(self);
}

void prompt_draw(Self) {}

const ObjectEvent kControlPromptEvents[] = {
    {obj::ControlPrompt, EventType::Create, 0, game::event<move_prompt_create>},
    {obj::ControlPrompt, EventType::Step, EventSub::NormalStep, game::event<move_prompt_step>},
    {obj::ControlPrompt, EventType::Draw, 0, game::event<prompt_draw>},
    {obj::ControlPrompt468, EventType::Step, EventSub::NormalStep, game::event<climb_prompt_step>},
    {obj::ControlPrompt468, EventType::Draw, 0, game::event<prompt_draw>},
};

} // namespace

const ObjectEventList kControlPromptEventList = kControlPromptEvents;

} // namespace frontend

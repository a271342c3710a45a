// OneShotEffect (554): an animation played once that stays on its last frame. The end test is
// taken at the second-to-last frame, so the last frame is jumped to as soon as that one shows: a
// two-frame sprite stops on frame 1 at once and a one-frame sprite stays on frame 0.
#include "game/story/story.h"
#include "game/story/story_module.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr double kPlaySpeed = 0.1;

void one_shot_create(Self self)
{
    self[builtin::image_speed] = kPlaySpeed;
}

void one_shot_step(Self self)
{
    const double frames = self.real(builtin::image_number);
    if (self.real(builtin::image_index) >= frames - 2) {
        self[builtin::image_index] = frames - 1;
        self[builtin::image_speed] = 0;
    }
}

} // namespace

const ObjectEvent kOneShotEffectEvents[] = {
    {obj::OneShotEffect554, EventType::Create, 0, game::event<one_shot_create>},
    {obj::OneShotEffect554, EventType::Step, EventSub::NormalStep, game::event<one_shot_step>},
};
const ObjectEventList kOneShotEffectEventList = kOneShotEffectEvents;

} // namespace story

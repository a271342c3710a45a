// OpeningGlassPane: the glass pane of the first mission's opening. Once the falling double is
// below it, it breaks, brings the scenery around it forward and down, and makes windows give
// way sooner from then on (each pane of this kind adds half again).
//   step  the break, then depth := -768 in every step
#include "app/builtins.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/story/story_module.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr double kPaneDepth = -768;
constexpr double kSceneryInFrontDepth = -64;
constexpr double kSceneryDrop = 144;
constexpr double kBreakSpeedGrowth = 1.5;

Self nearest(double x, double y, int32_t object)
{
    return Self::of(gml::instance_nearest(x, y, gml::ObjectPointerTable[object]));
}

void dropNearest(double x, double y)
{
    if (const Self scenery = nearest(x, y, obj::AnimatedScenery228))
        scenery[builtin::y] = scenery.real(builtin::y) + kSceneryDrop;
}

void opening_glass_pane_step(Self self)
{
    const Self falling = first(obj::OpeningSequence);
    if (falling && falling.real(builtin::y) > self.real(builtin::y)) {
        const double x = self.real(builtin::x), y = self.real(builtin::y);
        game::glass_ceiling_shatter(self, self);
        if (const Self front = nearest(x, y, obj::AnimatedScenery244))
            front[builtin::depth] = kSceneryInFrontDepth;
        // The second look-up runs after the first drop, so it may find another piece.
        dropNearest(x, y);
        dropNearest(x, y);
        global(glb::window_break_speed) = global(glb::window_break_speed).real() * kBreakSpeedGrowth;
    }
    self[builtin::depth] = kPaneDepth;
}

} // namespace

const ObjectEvent kOpeningGlassPaneEvents[] = {
    {obj::OpeningGlassPane, EventType::Step, EventSub::NormalStep, game::event<opening_glass_pane_step>},
};
const ObjectEventList kOpeningGlassPaneEventList = kOpeningGlassPaneEvents;

} // namespace story

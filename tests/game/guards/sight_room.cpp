/*
 * Drives the game into the sight room and gives the test a stage it controls. The run changes room
 * on its first frame, waits for the third, clears away the room's own guards, and from then on
 * hands each frame to the test's body. The helpers create guards and walls afresh, but the Player
 * is the room's own, moved and reset.
 */
#include "tests/game/guards/sight_room.h"

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "names/test_names.h"

namespace vtest {

using game::Self;
namespace builtin = gml::builtin;

namespace {
constexpr int kFirstFrame = 3;
}

bool SightRoom::runInSight(int frames, const std::function<void(int n)>& body)
{
    // The two frames before the first body call are added: for frames = 2 the run lasts 4, and
    // body gets n = 1 at frame 3 and n = 2 at frame 4.
    return run(kFirstFrame + frames - 1, [&](int frame) {
        if (frame == 1)
            goToRoom(rm::GuardsSight);
        if (frame < kFirstFrame)
            return;
        if (frame == kFirstFrame) {
            ASSERT_EQ(gml::BuiltinGlobals::room.to_int(), rm::GuardsSight);
            clearAll(obj::Guard);
        }
        body(frame - kFirstFrame + 1);
    });
}

Self SightRoom::place(int32_t object, double x, double y)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

Self SightRoom::guardAt(double x, double facing)
{
    const Self guard = place(obj::Guard, x);
    guard[builtin::image_xscale] = facing;
    guard.alarm(0) = -1;
    return guard;
}

Self SightRoom::playerAt(double x, double y)
{
    const Self me = player();
    me[builtin::x] = x;
    me[builtin::y] = y;
    // Speeds left from an earlier case would carry him off the spot.
    me[builtin::hspeed] = 0;
    me[builtin::vspeed] = 0;
    me[builtin::visible] = 1;
    me[var::light_level] = 2;
    me[var::in_stairwell] = 0;
    game::global(glb::controls_locked) = 0;
    game::global(glb::player_state) = u"Down";
    clearAll(obj::PlayerBody);
    return me;
}

Self SightRoom::blocker(double x, double y, double w, double h)
{
    // The box reaches right x scale and bottom x scale pixels past the origin; half a pixel short
    // of the next keeps it to w x h.
    constexpr double kRight = 15, kBottom = 63, kInside = 0.5;
    const Self wall = place(obj::LevelGeometry, x, y);
    // For w = 16 the scale is 15.5 / 15, so the box reaches 15.5 pixels right of x.
    wall[builtin::image_xscale] = (w - kInside) / kRight;
    wall[builtin::image_yscale] = (h - kInside) / kBottom;
    return wall;
}

void SightRoom::clearAll(int32_t object)
{
    game::with(object, [](Self each) { gml::instance_destroy(each.instance(), each.instance()); });
}

} // namespace vtest

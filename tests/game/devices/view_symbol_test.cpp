// A device's symbol in the Dedazirav view as it is drawn: on two circuits it shows the first
// two circuits' frames in turn on circuit 0's box's clock, and the rings go with the companion; a
// door draws by its state.
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr double kY = 100;

// The sprite draws made at a device's place, with circuit 0's box's clock at the time.
struct Drawn
{
    int clock;
    int32_t sprite;
    int32_t frame;
    double alpha;
    double x;
};

std::vector<Drawn>& drawn()
{
    static std::vector<Drawn> calls;
    return calls;
}

void observe(const shell::DrawCall& call)
{
    if (call.kind != shell::DrawCall::Kind::Sprite || call.y1 != kY || call.value <= 0)
        return;
    drawn().push_back({game::first(obj::CircuitBox).alarm(0).integer(), call.index, call.frame, call.value, call.x1});
}

// The frames of the sprite shown (alpha above 0) at x for each clock reading.
std::map<int, std::set<int32_t>> framesByClock(double x, int32_t sprite)
{
    std::map<int, std::set<int32_t>> frames;
    for (const Drawn& call : drawn())
        if (call.x == x && call.sprite == sprite)
            frames[call.clock].insert(call.frame);
    return frames;
}

Self onCircuits(std::initializer_list<int32_t> placers, double x)
{
    for (int32_t placer : placers)
        gml::instance_create(x, kY, game::object(placer).as_object());
    return Self::of(gml::instance_create(x, kY, game::object(obj::TestDevice).as_object()));
}

TEST_F(DevicesRun, ADeviceOnTwoCircuitsShowsTheirFramesInTurnAndOnThreeOnlyTheFirstTwo)
{
    constexpr double kTwo = 300, kThree = 360;
    drawn().clear();
    ASSERT_TRUE(run(140, [&](int frame) {
        if (frame == 1) {
            onCircuits({obj::CircuitPlacer384, obj::CircuitPlacer284}, kTwo);
            onCircuits({obj::CircuitPlacer384, obj::CircuitPlacer112, obj::CircuitPlacer104}, kThree);
            game::first(obj::MenuController)[var::view_mode] = 2;
            shell::installDrawObserver(&observe);
        }
        if (frame == 139)
            shell::installDrawObserver(nullptr);
    }));
    const auto two = framesByClock(kTwo, spr::Sprite223);
    ASSERT_GE(two.size(), 62u);
    for (const auto& [clock, frames] : two) {
        const bool first = (clock >= 1 && clock <= 30) || clock == 62;
        EXPECT_EQ(frames, std::set<int32_t>{first ? 0 : 3}) << "clock " << clock;
    }
    std::set<int32_t> shown;
    for (const auto& [clock, frames] : framesByClock(kThree, spr::Sprite223))
        shown.insert(frames.begin(), frames.end());
    EXPECT_EQ(shown, (std::set<int32_t>{0, 2}));
}

// In colour-blind mode a single-circuit device's companion shows its ring; a two-circuit device
// draws its rings itself, with its symbol's frame, and keeps its companion hidden.
TEST_F(DevicesRun, InColourBlindModeRingsShowForOneCircuitFromTheCompanionAndForTwoFromTheDevice)
{
    constexpr double kOne = 300, kTwo = 360;
    Self one, two;
    drawn().clear();
    ASSERT_TRUE(run(80, [&](int frame) {
        if (frame == 1) {
            one = onCircuits({}, kOne);
            two = onCircuits({obj::CircuitPlacer384, obj::CircuitPlacer284}, kTwo);
            game::first(obj::MenuController)[var::view_mode] = 2;
            game::global(glb::option_colour_blind) = 1;
        }
        if (frame == 3)
            shell::installDrawObserver(&observe);
        if (frame == 5) {
            EXPECT_TRUE(one[var::companion].instance().truthy(builtin::visible));
            EXPECT_FALSE(two[var::companion].instance().truthy(builtin::visible));
        }
        if (frame == 79)
            shell::installDrawObserver(nullptr);
    }));
    const auto symbols = framesByClock(kTwo, spr::Sprite223);
    const auto rings = framesByClock(kTwo, spr::CircuitRing);
    ASSERT_FALSE(rings.empty());
    EXPECT_EQ(rings, symbols);
}

// A closed door draws nothing of its own outside the view (its blocker is its look) and its
// closed symbol in it; a door placed alone, with the object's own picture, draws nothing open.
TEST_F(DevicesRun, ADoorDrawsItsClosedSymbolOnlyInTheViewAndNothingWithItsOwnPicture)
{
    constexpr double kClosed = 300, kAlone = 360;
    std::map<int, std::set<int32_t>> outside, inside;
    drawn().clear();
    ASSERT_TRUE(run(12, [&](int frame) {
        if (frame == 1) {
            gml::instance_create(kClosed, kY, game::object(obj::DoorFrameA).as_object());
            gml::instance_create(kAlone, kY, game::object(obj::Door).as_object());
            shell::installDrawObserver(&observe);
        }
        if (frame == 5) {
            shell::installDrawObserver(nullptr);
            for (const Drawn& call : drawn())
                outside[int(call.x)].insert(call.sprite);
            drawn().clear();
            game::first(obj::MenuController)[var::view_mode] = 2;
            shell::installDrawObserver(&observe);
        }
        if (frame == 10) {
            shell::installDrawObserver(nullptr);
            for (const Drawn& call : drawn())
                inside[int(call.x)].insert(call.sprite);
        }
    }));
    for (const int32_t sprite : {spr::Sprite695, spr::Sprite217, spr::Sprite219})
        EXPECT_EQ(outside[int(kClosed)].count(sprite), 0u) << sprite;
    EXPECT_EQ(inside[int(kClosed)].count(spr::Sprite217), 1u);
    EXPECT_EQ(inside[int(kClosed)].count(spr::Sprite695), 0u);
    for (const int32_t sprite : {spr::Sprite219, spr::Sprite220, spr::Sprite215})
        EXPECT_EQ(inside[int(kAlone)].count(sprite) + outside[int(kAlone)].count(sprite), 0u) << sprite;
}

} // namespace

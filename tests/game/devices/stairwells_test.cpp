// The editor's stairwells and the stair column decor made in room "wiring", in the air left of
// its wall: the links the editor stairwell probes for one step after it is made, its look from
// the level's door frames, and the column piece that finds the one 240 pixels below.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr double kX = 700;
constexpr double kTop = -300;

int32_t linkOf(Self stairwell, int32_t link)
{
    const Self linked = stairwell[link].instance();
    return linked ? linked.id() : -1;
}

// Below: the one 160 pixels down wins over one 240 down, which is found alone. Above: 160, else
// 232 (not 240).
TEST_F(DevicesRun, AnEditorStairwellLinksTheNearerProbeOfEachWay)
{
    struct Case
    {
        const char* what;
        std::vector<double> others; // dy of the other editor stairwells
        int below, above;           // their index, -1 none
    };
    const Case cases[] = {
        {"160 and 240 below", {160, 240}, 0, -1},
        {"only 240 below", {240}, 0, -1},
        {"160 and 232 above", {-160, -232}, -1, 0},
        {"only 232 above", {-232}, -1, 0},
    };
    std::vector<std::pair<Self, std::vector<Self>>> made;
    ASSERT_TRUE(run(kReady + 1, [&](int frame) {
        if (frame < kReady)
            return;
        if (frame == kReady) {
            double x = 40;
            for (const Case& c : cases) {
                std::vector<Self> others;
                const Self own = make(obj::EditorStairwell, x, kTop + 300);
                for (double dy : c.others)
                    others.push_back(make(obj::EditorStairwell627, x, kTop + 300 + dy));
                made.emplace_back(own, others);
                x += 120;
            }
            return;
        }
        for (size_t n = 0; n < made.size(); ++n) {
            SCOPED_TRACE(cases[n].what);
            const auto& [own, others] = made[n];
            EXPECT_EQ(linkOf(own, var::stairwell_down), cases[n].below < 0 ? -1 : others[size_t(cases[n].below)].id());
            EXPECT_EQ(linkOf(own, var::stairwell_up), cases[n].above < 0 ? -1 : others[size_t(cases[n].above)].id());
        }
    }));
}

// The look follows the level's door frames: kind A first, then kind C, else the plain stairwell.
TEST_F(DevicesRun, AnEditorStairwellTakesTheLookOfTheLevelsDoorFrames)
{
    struct Case
    {
        std::vector<int32_t> frames;
        int32_t sprite;
    };
    const Case cases[] = {
        {{}, spr::Sprite22},
        {{obj::DoorFrameC}, spr::Sprite526},
        {{obj::DoorFrameC, obj::DoorFrameA}, spr::Sprite699},
    };
    ASSERT_TRUE(runWhenReady([&] {
        double x = 40;
        for (const Case& c : cases) {
            for (int32_t frame : c.frames)
                if (game::count(frame) == 0)
                    make(frame, x, kTop);
            const Self stairwell = make(obj::EditorStairwell, 300, kTop);
            runEvent(stairwell, EventType::Alarm, 0);
            EXPECT_EQ(stairwell.integer(builtin::sprite_index), c.sprite) << c.frames.size();
            x += 100;
        }
    }));
}

// Each column piece keeps the piece 240 pixels below it, found every step.
TEST_F(DevicesRun, AStairColumnDecorKeepsThePiece240PixelsBelow)
{
    Self top, middle, bottom, apart;
    ASSERT_TRUE(run(kReady + 1, [&](int frame) {
        if (frame < kReady)
            return;
        if (frame == kReady) {
            top = make(obj::StairColumnDecor, kX, kTop);
            middle = make(obj::StairColumnDecor, kX, kTop + 240);
            bottom = make(obj::StairColumnDecor, kX, kTop + 480);
            apart = make(obj::StairColumnDecor, kX - 200, kTop + 160);
            EXPECT_EQ(top[var::decor_below].kind(), game::GMLVarKind::None);
            return;
        }
        EXPECT_EQ(linkOf(top, var::decor_below), middle.id());
        EXPECT_EQ(linkOf(middle, var::decor_below), bottom.id());
        EXPECT_EQ(linkOf(bottom, var::decor_below), -1);
        EXPECT_EQ(linkOf(apart, var::decor_below), -1);
        EXPECT_EQ(top.integer(builtin::sprite_index), spr::Sprite22);
    }));
}

} // namespace

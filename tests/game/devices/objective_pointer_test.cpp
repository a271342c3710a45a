// The objectives' marks in room "wiring" (view 0 at (0, 0), 640 x 480): where the arrow goes for
// an objective beyond the view's edges, and when the outline is drawn and ends.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"
#include "tests/game/devices/upward_recorder.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::alive;
using vtest::DevicesRun;


// An objective: a terminal, whose box is 24 x 32 around its origin (12 left of it, 25 above).
Self objective(double x, double y)
{
    return Self::of(gml::instance_create(x, y, game::object(obj::ObjectiveTerminal).as_object()));
}

TEST_F(DevicesRun, ThePointerStandsAtEachViewEdgeTheObjectiveLiesWhollyBeyond)
{
    struct Case
    {
        const char* what;
        double x, y;
        bool visible;
        const char16_t* direction;
        double pointerX, pointerY;
    };
    const Case cases[] = {
        {"inside", 300, 200, false, u"None", 300, 200},
        {"right", 700, 200, true, u"Right", 637, 200},
        {"left", -30, 200, true, u"Left", 3, 200},
        {"below", 300, 520, true, u"Down", 300, 477},
        {"right and above: up in the corner", 700, -20, true, u"Up", 637, 3},
        {"over the right edge", 640, 200, false, u"None", 640, 200},
        {"over the top edge", 300, 10, false, u"None", 300, 10},
    };
    ASSERT_TRUE(runWhenReady([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Self target = objective(c.x, c.y);
            game::objective_pointer_update(target);
            const Self pointer = target[var::objective_pointer].instance();
            ASSERT_TRUE(pointer);
            EXPECT_EQ(pointer.object(), obj::ObjectivePointer);
            EXPECT_EQ(target.real(var::pointer_inset), 3);
            EXPECT_EQ(pointer.text(var::stair_direction), u"None");
            game::objective_pointer_update(target);
            EXPECT_EQ(pointer.real(builtin::visible), c.visible ? 1 : 0);
            EXPECT_EQ(pointer.text(var::stair_direction), c.direction);
            EXPECT_EQ(pointer.real(builtin::x), c.pointerX);
            EXPECT_EQ(pointer.real(builtin::y), c.pointerY);
            // Back in view the arrow hides on the objective and keeps its last direction.
            target[builtin::x] = 300;
            target[builtin::y] = 200;
            game::objective_pointer_update(target);
            EXPECT_EQ(pointer.real(builtin::visible), 0);
            EXPECT_EQ(pointer.text(var::stair_direction), c.direction);
            EXPECT_EQ(pointer.real(builtin::x), 300);
        }
    }));
}

// The outline is drawn (depth -99999 meanwhile) only with the option on, outside the editor and the
// Dedazirav view, until the Player's box comes within 10 pixels; then never again, even when the
// option was off at the time.
TEST_F(DevicesRun, TheOutlineIsDrawnUntilThePlayerComesToTheObjective)
{
    ASSERT_TRUE(runWhenReady([&] {
        vtest::installUpwardRecorder();
        game::setEach(obj::MessageBox, var::outline_margin, Value::from_int(3));
        const Self me = player();
        const Self target = objective(600, 393);
        target[builtin::depth] = 7;
        const std::string outlined = "bbox_outline_draw " + std::to_string(target.id()) + " 3";
        struct Case
        {
            const char* what;
            double option, editing, view;
            double playerX;
            std::vector<std::string> calls;
            double reached;
        };
        const Case cases[] = {
            {"far", 1, 0, 1, 100, {outlined}, 0},
            {"option off", 0, 0, 1, 100, {}, 0},
            {"editing", 1, 1, 1, 100, {}, 0},
            {"Dedazirav view", 1, 0, 2, 100, {}, 0},
            {"reached with the option off", 0, 0, 1, 575, {}, 1},
            {"reached for good", 1, 0, 1, 100, {}, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            game::global(glb::option_highlight_objectives) = c.option;
            game::global(glb::editor_mode) = c.editing;
            game::setEach(obj::MenuController, var::view_mode, Value::from_real(c.view));
            me[builtin::x] = c.playerX;
            vtest::upwardCalls().clear();
            game::objective_highlight_draw(target, target.handle());
            EXPECT_EQ(vtest::upwardCalls(), c.calls);
            EXPECT_EQ(target.real(var::objective_reached), c.reached);
            EXPECT_EQ(target.real(builtin::depth), 7);
        }
        game::global(glb::editor_mode) = 0;
        game::setEach(obj::MenuController, var::view_mode, Value::from_int(1));
    }));
}

} // namespace

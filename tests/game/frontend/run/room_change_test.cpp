// room_goto_scaled from room F1 into two added rooms: the target's view record, the screen size in
// effect, the current room centred in a wider view, the display mode applied only on request, the
// fade transition and the music controller brought back. Each case reads the record the call
// wrote; the last call's room is the one entered.
#include "app/application.h"
#include "app/input/window_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_manager.h"
#include "assets/gmk_data_manager.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/support/log_capture.h"

#include <algorithm>

namespace vtest {
namespace {

using game::count;
using game::first;
using game::global;
using game::Self;
using game::Value;
namespace BuiltinGlobals = gml::BuiltinGlobals;
namespace kit = Vellmark::DataKit;

kit::Room addedRoom(int32_t index)
{
    kit::Room room{.m_index = index, .m_width = 2048, .m_height = 600, .m_viewsEnabled = 1, .m_speed = 60};
    room.m_views[0] = {.m_visible = 1, .m_wView = 640, .m_hView = 480, .m_wPort = 640, .m_hPort = 480,
                       .m_hSpeed = -1, .m_vSpeed = -1, .m_object = -1};
    return room;
}

const RoomView& viewRecord(int32_t room)
{
    return shell::Application::GetInstance()->GetGMKDataManager()->GetRoom(room)->head.views[0];
}

void display(int width, int height, int chosenWidth, int chosenHeight, int full)
{
    global(glb::display_width) = width;
    global(glb::display_height) = height;
    global(glb::chosen_width) = chosenWidth;
    global(glb::chosen_height) = chosenHeight;
    global(glb::full_screen) = full;
}

void goTo(int32_t room)
{
    frontend::room_goto_scaled(game::room(room));
}

class RoomChangeRun : public FrontendRun
{
};

TEST_F(RoomChangeRun, TheTargetsViewTakesTheChosenSizeAndTheScreenFollowsTheFullScreenFlag)
{
    addRooms({addedRoom(rm::FrontendF3Next), addedRoom(rm::Intro)});
    int stubLines = 0;
    int32_t controllerId = -1;
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 3) {
            EXPECT_EQ(shell::Application::GetInstance()->GetRoomManager()->GetCurrentRoomIndex(), rm::Intro);
            // The controller is persistent, as the boot's is: it goes along into a room without one.
            EXPECT_EQ(count(obj::MenuController), 1);
            EXPECT_EQ(first(obj::MenuController).id(), controllerId);
            return;
        }
        if (frame != 2)
            return;
        LogCapture log;
        controllerId = first(obj::MenuController).id();
        global(glb::view_follow_speed) = -1;
        ASSERT_EQ(global(glb::view_follow_divisor_x).real(), 2.2);
        display(1920, 1080, 1280, 720, 0);
        goTo(rm::FrontendF3Next);
        const RoomView& view = viewRecord(rm::FrontendF3Next);
        // The 2048 x 600 room is lower than the 720 view: centred up and down from its first frame
        // (at 0, 0 it stood in the window's top), across at 0.
        const int32_t expected[] = {1, 0, -60, 1280, 720, 0, 0, 1280, 720, 582, 327, -1, -1, obj::Player};
        const int32_t written[] = {view.visible, view.xview,   view.yview,   view.wview,  view.hview,
                                   view.xport,   view.yport,   view.wport,   view.hport,  view.hborder,
                                   view.vborder, view.hspeed,  view.vspeed,  view.object};
        EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(written)));
        EXPECT_EQ(global(glb::screen_width).real(), 1920);
        EXPECT_EQ(global(glb::screen_height).real(), 1080);
        EXPECT_EQ(BuiltinGlobals::transition_kind.to_int(), 21);

        display(1920, 1080, 1280, 720, 1);
        goTo(rm::FrontendF3Next);
        EXPECT_EQ(global(glb::screen_width).real(), 1280);
        EXPECT_EQ(global(glb::screen_height).real(), 720);

        display(1024, 600, 1024, 600, 0);
        goTo(rm::FrontendF3Next);
        EXPECT_EQ(viewRecord(rm::FrontendF3Next).yview, 0) << "a room as high as the view starts at its top";
        EXPECT_EQ(viewRecord(rm::FrontendF3Next).hborder, 465);
        EXPECT_EQ(viewRecord(rm::FrontendF3Next).vborder, 273);

        // Divisors only a Player's create sets: while they are no positive numbers, no border.
        for (const Value& divisor : {Value::none(), Value::from_int(0), Value::from_real(-2.2), text(u"2.2")}) {
            global(glb::view_follow_divisor_x) = divisor;
            global(glb::view_follow_divisor_y) = divisor;
            goTo(rm::FrontendF3Next);
            EXPECT_EQ(viewRecord(rm::FrontendF3Next).hborder, 0);
            EXPECT_EQ(viewRecord(rm::FrontendF3Next).vborder, 0);
        }
        global(glb::view_follow_divisor_x) = 2.2;
        global(glb::view_follow_divisor_y) = 2.2;

        // The current room narrower than its 1024 view is centred before the change.
        const int32_t width = BuiltinGlobals::room_width.to_int();
        BuiltinGlobals::room_width.assign_int(800);
        goTo(rm::FrontendF3Next);
        EXPECT_EQ(frontend::view0(BuiltinGlobals::view_xview).real(), -112);
        BuiltinGlobals::room_width.assign_int(width);

        // The display mode is applied only while the controller asks for it.
        display(1024, 600, 1024, 600, 1);
        first(obj::MenuController)[var::display_reapply] = 0;
        goTo(rm::FrontendF3Next);
        EXPECT_FALSE(gml::window_get_fullscreen());
        first(obj::MenuController)[var::display_reapply] = 1;
        goTo(rm::FrontendF3Next);
        EXPECT_TRUE(gml::window_get_fullscreen());
        display(1024, 600, 1024, 600, 0);
        goTo(rm::FrontendF3Next);
        EXPECT_FALSE(gml::window_get_fullscreen());
        first(obj::MenuController)[var::display_reapply] = 0;

        // A music controller the pause deactivated runs again.
        if (count(obj::MusicController) == 0)
            make(obj::MusicController, 0, 0);
        frontend::game_pause(first(obj::MenuController), first(obj::MenuController));
        ASSERT_EQ(count(obj::MusicController), 0);
        display(1920, 1080, 1280, 720, 0);
        goTo(rm::FrontendF3Next);
        EXPECT_EQ(count(obj::MusicController), 1);
        EXPECT_EQ(count(obj::Player), 0);
        gml::instance_activate_all();

        // A second call: both records, the second room requested.
        goTo(rm::Intro);
        EXPECT_EQ(viewRecord(rm::Intro).wview, 1280);
        EXPECT_EQ(viewRecord(rm::FrontendF3Next).wview, 1280);
        stubLines = int(std::count_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
            return line.second == "GML_STUB_ASSERT: room_set_view_enabled\n";
        }));
    }));
    EXPECT_EQ(stubLines, 13);
}

} // namespace
} // namespace vtest

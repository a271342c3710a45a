// The number-key choosers in room F1: a key names a screen size that the room change sizes again
// from the display settings; NativeResolutionMenu moves on (the first room after the last),
// DisplayModeMenu enters its room again, lists the modes in groups and goes on Esc, changing
// nothing. The screen surface: two stub lines a begin step, or no instance without a surface.
#include "app/drawing/surface_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_builtins.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <optional>

namespace vtest {
namespace {

using game::count;
using game::global;
using game::Self;
using game::Value;
using Kind = Drawn::Kind;

// Codes as press takes them, not characters: '2' would be 50. The digits run on in order, so key 8
// is 54 + 6 = 60.
constexpr uint32_t kEngineKey2 = 54;
constexpr uint32_t kEngineKey8 = 60;
constexpr uint32_t kEngineKeyEscape = 63;

// Matches the whole text of a log entry, so the line passed in must carry its closing line feed.
int logCount(const LogCapture& log, const std::string& line)
{
    return int(std::count_if(log.lines.begin(), log.lines.end(), [&](const auto& each) { return each.second == line; }));
}

// The number of the room that follows in the room order, in the form the "room_goto_scaled" log
// lines use.
int32_t roomAfter(int32_t room)
{
    return gml::room_next(game::room(room).as_room()).to_int();
}

// Windowed on a 1920 x 1080 display, the choice 1600 x 900: a room change puts the screen in
// effect back to the display's size.
void windowedDisplay()
{
    global(glb::display_width) = 1920;
    global(glb::display_height) = 1080;
    global(glb::chosen_width) = 1600;
    global(glb::chosen_height) = 900;
    global(glb::full_screen) = 0;
    // Cleared so that a later 1 can only come from the choice or the room change under test.
    global(glb::display_size_known) = 0;
}

// The cases read the resolution file: no size on the command line holds over it.
class DisplayChoosers : public FrontendRun
{
protected:
    DisplayChoosers() { commandLineSize.clear(); }
};

// The key goes down in frame 1 and up in frame 3. Frame 5 then runs the chooser's Step by hand,
// once as it stands and once as if in another room, and tells the two room changes apart by the
// room number in the log.
TEST_F(DisplayChoosers, TheNativeChooserLoadsTheFileAndAKeyMovesOnToTheNextRoom)
{
    // Declared outside the callback because it has to span frames: it is filled in frame 1 and
    // still read in frame 5.
    std::optional<LogCapture> log;
    ASSERT_TRUE(run(5, [&](int frame) {
        if (frame == 1) {
            log.emplace();
            const Self menu = make(obj::NativeResolutionMenu, 0, 0);
            EXPECT_EQ(global(glb::chosen_width).integer(), 1024) << "no file: the defaults";
            EXPECT_TRUE(menu.text(var::message_text).starts_with(u"Press a number key to choose the native resolution"));
            EXPECT_TRUE(menu.text(var::message_text).ends_with(u"#8. 1900x1080#9. 1920x1200"));
            // Has to follow the make, which loads the settings and would put 1024 back over the
            // 1600 chosen here.
            windowedDisplay();
            press(kEngineKey2, true);
        }
        if (frame == 3)
            press(kEngineKey2, false);
        if (frame != 5)
            return;
        // The release is read from here until the next frame's input: the chooser's step, then the
        // same step as if in the last room of the order, whose key leads to the first.
        const Self menu = game::first(obj::NativeResolutionMenu);
        PlayerRun::runEvent(menu, EventType::Step, EventSub::NormalStep);
        EXPECT_EQ(global(glb::display_size_known).integer(), 1);
        // Windowed, so the screen takes the display's 1920 x 1080 and not the chosen 1600 x 900.
        EXPECT_EQ(global(glb::screen_width).integer(), 1920) << "sized again by the room change";
        EXPECT_EQ(global(glb::screen_height).integer(), 1080);
        // The capture has been running since frame 1, so a count of 1 also shows that no earlier
        // step had changed the room.
        EXPECT_EQ(logCount(*log, "room_goto_scaled " + std::to_string(roomAfter(rm::FrontendF1)) + "\n"), 1);
        int32_t last = rm::FrontendF1;
        // Follows the order until the next room is FrontendF1 again. It ends only because
        // room_next wraps from the last room to the first; without the wrap this would not find
        // its way back.
        while (roomAfter(last) != rm::FrontendF1)
            last = roomAfter(last);
        asIfInRoom(last, [&] { PlayerRun::runEvent(menu, EventType::Step, EventSub::NormalStep); });
        EXPECT_EQ(logCount(*log, "room_goto_scaled " + std::to_string(rm::FrontendF1) + "\n"), 1);
        PlayerRun::runEvent(menu, EventType::Alarm, 0);
        EXPECT_EQ(menu.text(var::message_text), u"");
    }));
}

// Unlike the case above, no Step is run by hand: the key is released in frame 3 and the chooser's
// own steps act on it, with the outcome read in frame 6.
TEST_F(DisplayChoosers, TheModeChooserKeyEntersItsOwnRoomAgain)
{
    std::optional<LogCapture> log;
    ASSERT_TRUE(run(7, [&](int frame) {
        if (frame == 1) {
            log.emplace();
            const Self menu = make(obj::DisplayModeMenu, 0, 0);
            // Made at (0, 0), so the position comes from the menu's own create event.
            EXPECT_EQ(menu.real(gml::builtin::x), 512);
            EXPECT_EQ(menu.real(gml::builtin::y), 300);
            EXPECT_TRUE(menu.text(var::message_text).starts_with(u"Press a number key to choose a display mode."));
            EXPECT_NE(menu.text(var::message_text).find(u"#2. 1280x720 #3."), std::u16string::npos);
            windowedDisplay();
            // Set after windowedDisplay, which turns full screen off. With it on, the screen takes
            // the chosen 1600 x 900 instead of the display's 1920 x 1080.
            global(glb::full_screen) = 1;
            press(kEngineKey8, true);
        }
        if (frame == 3)
            press(kEngineKey8, false);
        if (frame != 6)
            return;
        EXPECT_EQ(global(glb::display_size_known).integer(), 1);
        EXPECT_EQ(global(glb::screen_width).integer(), 1600) << "full screen: the choice, not key 8's 1900";
        EXPECT_EQ(global(glb::screen_height).integer(), 900);
        EXPECT_EQ(logCount(*log, "room_goto_scaled " + std::to_string(rm::FrontendF1) + "\n"), 1);
    }));
}

// Two checks in one run: the draw case inspects what a Draw event puts out, while the frame
// callback presses Esc in frame 2 and looks in frame 4 at what is left.
TEST_F(DisplayChoosers, TheModeChooserListsTheModesInGroupsAndEscRemovesIt)
{
    std::vector<DrawCase> cases;
    cases.push_back({"the rows",
                     [](Self) {
                         windowedDisplay();
                         // The corner lies outside the rows, which span x 312 to 712 and start at
                         // y 60, so the mouse is over none of them.
                         putMouse(0, 0);
                         PlayerRun::runEvent(game::first(obj::DisplayModeMenu), EventType::Draw, 0);
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
                         ASSERT_FALSE(drawn.empty());
                         EXPECT_EQ(drawn[0].kind, Kind::Sprite);
                         EXPECT_EQ(drawn[0].sprite, spr::MenuBackdrop);
                         EXPECT_EQ(drawn[0].x1, 512);
                         EXPECT_EQ(drawn[0].y1, 300);
                         std::vector<double> tops;
                         for (const Drawn& d : drawn) {
                             if (d.kind == Kind::Rectangle) {
                                 tops.push_back(d.y1);
                                 // The rows are centred on the menu's x: 512 - 200 = 312 and 512 +
                                 // 200 = 712.
                                 EXPECT_EQ(d.x1, 312);
                                 EXPECT_EQ(d.x2, 712);
                             }
                             if (d.kind == Kind::Text) {
                                 EXPECT_EQ(d.font, fnt::Font3);
                             }
                         }
                         // Tops 28 apart belong to one group and a step of 38 opens the next: 60
                         // and 88 are a pair, 126 stands alone, and 164 to 248 make four. That
                         // gives 14 rows in 7 groups. Since every rectangle drawn is collected, an
                         // extra one fails the comparison too.
                         EXPECT_EQ(tops, (std::vector<double>{60, 88, 126, 164, 192, 220, 248, 286, 314, 352, 390,
                                                              418, 456, 484}));
                         EXPECT_EQ(after.font, fnt::Font3);
                     }});
    int32_t chosenBefore = 0;
    ASSERT_TRUE(runDrawCases(cases, [&](int frame) {
        if (frame == 1) {
            make(obj::DisplayModeMenu, 0, 0);
            windowedDisplay();
            // Read after windowedDisplay, so it holds 1600 and frame 4 would notice a row's size
            // taken by mistake.
            chosenBefore = global(glb::chosen_width).integer();
        }
        if (frame == 2)
            press(kEngineKeyEscape, true);
        if (frame == 4) {
            EXPECT_EQ(count(obj::DisplayModeMenu), 0);
            EXPECT_EQ(global(glb::chosen_width).integer(), chosenBefore);
            // Still the 0 set in frame 1: Esc leads to no new sizing of the screen.
            EXPECT_EQ(global(glb::display_size_known).integer(), 0);
        }
    }));
}

TEST_F(DisplayChoosers, TheScreenSurfaceComposesEachBeginStepOrGoesWithoutASurface)
{
    std::optional<LogCapture> log;
    ASSERT_TRUE(run(6, [&](int frame) {
        if (frame == 1) {
            log.emplace();
            const Self surface = make(obj::ScreenSurface, 0, 0);
            ASSERT_TRUE(surface);
            EXPECT_EQ(surface.real(var::surface_width), 680);
            EXPECT_EQ(surface.real(var::surface_height), 384);
            EXPECT_EQ(surface.real(var::surface_scale), 2);
        }
        if (frame == 3) {
            // One of each line a begin step, and two begin steps have passed between the make in
            // frame 1 and this check in frame 3.
            EXPECT_EQ(logCount(*log, "GML_STUB_ASSERT: draw_set_blend_mode_ext\n"), 2);
            EXPECT_EQ(logCount(*log, "GML_STUB_ASSERT: screen_refresh\n"), 2);
            // Every surface slot taken: the next one is gone after its create.
            for (uint32_t held = 0;; ++held) {
                // Each surface goes into its own element of the global array, so that it stays
                // held while the next is created. The loop has no limit of its own and ends when
                // surface_create gives index -1.
                game::Value slot = global(glb::frontend5_surfaces)[held].value();
                slot.assign_surface(surface_create(1, 1));
                if (slot.as_surface()->index == -1)
                    break;
            }
            const int before = count(obj::ScreenSurface);
            make(obj::ScreenSurface, 0, 0);
            // The instance from frame 1 is part of both counts, so equal counts mean that only the
            // new one has gone.
            EXPECT_EQ(count(obj::ScreenSurface), before);
        }
    }));
}

} // namespace
} // namespace vtest

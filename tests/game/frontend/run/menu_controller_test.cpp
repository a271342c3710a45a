// The MenuController the Player's set-up makes in room F1: its create values, the view-mode toggle
// against the player's state, the Dedazirav view's edge pan and the view kept inside the room.
// Its step runs directly after a game frame, so the Player's own step cannot change the state a
// case sets up; the sounds and the MessageBox show what it did.
#include "app/objects/instance_builtins.h"
#include "engine/framework/input_injection.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"

#include <algorithm>
#include <cmath>

namespace vtest {
namespace {

using game::first;
using game::global;
using game::Self;
using game::Value;
namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr uint32_t kLeftButton = 11;
// The engine's value of the K key, which the injection takes.
constexpr uint32_t kEngineKeyK = 37;
constexpr double kPanSpeed = 60.0 / 7.0;

game::Var view0(const Value& array)
{
    return game::Var(array)[0];
}

void stepController()
{
    PlayerRun::runEvent(controller(), EventType::Step, EventSub::NormalStep);
}

std::string played(int32_t sound)
{
    return "play " + std::to_string(sound);
}

class MenuControllerRun : public FrontendRun
{
};

// A second controller made in the room, with the view at its origin.
TEST_F(MenuControllerRun, ItsCreateGivesTheTablesFirstValues)
{
    ASSERT_TRUE(run(1, [&](int) {
        ASSERT_EQ(game::count(obj::MenuController), 1);
        global(glb::menu_page) = u"Options";
        const Self menu = make(obj::MenuController, 10, 20);
        for (auto [variable, value] : {std::pair{var::view_mode, 1}, {var::applied_view_mode, 1}, {var::menu_room, 1},
                                       {var::ui_margin, 50}, {var::violence, -1}, {var::results_to_record, 1},
                                       {var::menu_open, 0}, {var::quit_request, 0}, {var::tackle_overlay_alpha, 0}})
            EXPECT_EQ(menu.real(variable), value) << variable;
        EXPECT_DOUBLE_EQ(menu.real(var::edge_pan_speed), kPanSpeed);
        EXPECT_EQ(menu.text(var::plain_label), u"Choose a resolution!");
        EXPECT_EQ(menu.text(var::highlight_label), u"Try it! (Esc cancels)");
        EXPECT_EQ(menu[var::laptop_email].kind(), game::GMLVarKind::String);
        EXPECT_EQ(menu.text(var::laptop_email), u"");
        EXPECT_EQ(global(glb::menu_page).text(), u"Main");
        EXPECT_EQ(menu.real(var::view_centre_x), 512);
        EXPECT_EQ(menu.real(var::view_centre_y), 300);
        gml::instance_destroy(menu.instance(), nullptr);
    }));
}

// Each case: the state before the step and what the step leaves. The wheel takes the same road as
// the request (597); the key is the Dedazirav key bound to K.
TEST_F(MenuControllerRun, TheViewToggleFollowsThePlayersStateTheAbilityAndTheLeftButton)
{
    struct Case
    {
        const char* name;
        const char16_t* state;
        int canMove;
        int owned;
        int modeBefore;
        int request;
        bool buttonHeld;
        int modeAfter;
        int requestAfter;
        int32_t sound; // -1 none
    };
    const Case cases[] = {
        {"enter", u"Down", 1, 1, 1, 1, false, 2, 0, snd::DedaziravEnter},
        {"leave", u"Left", 1, 1, 2, 1, false, 1, 0, snd::DedaziravLeave},
        {"left button held", u"Down", 1, 1, 1, 1, true, 1, 1, -1},
        {"without the ability", u"Down", 1, 0, 1, 1, false, 1, 0, -1},
        {"mode 3", u"Down", 1, 1, 3, 1, false, 3, 0, -1},
        {"tackled in the view", u"Tackled", 1, 1, 2, 0, false, 1, 0, snd::DedaziravLeave},
        {"not allowed keeps the request", u"Tackled", 1, 1, 1, 1, false, 1, 1, -1},
        {"unable to move", u"Down", 0, 1, 1, 1, false, 1, 1, -1},
        {"an elevator without moving", u"Elevator", 0, 1, 1, 1, false, 2, 0, snd::DedaziravEnter},
    };
    size_t next = 0;
    bool held = false;
    ASSERT_TRUE(run(int(std::size(cases)) * 3 + 4, [&](int frame) {
        if (frame == 1)
            Vudad::PFramework::injectMouseMove(100, 100);
        // A case every third frame: the button goes down (or up) two frames before its step.
        if (frame % 3 == 1 && next < std::size(cases)) {
            const bool want = cases[next].buttonHeld;
            if (want != held)
                Vudad::PFramework::injectMouseButton(kLeftButton, want);
            held = want;
        }
        if (frame % 3 != 0 || frame < 3 || next >= std::size(cases))
            return;
        const Case& c = cases[next++];
        SCOPED_TRACE(c.name);
        global(glb::player_state) = c.state;
        global(glb::player_can_move) = c.canMove;
        global(glb::dedazirav_owned) = c.owned;
        global(glb::controls_locked) = 0;
        controller()[var::view_mode] = c.modeBefore;
        controller()[var::dedazirav_exit_request] = c.request;
        sounds.clear();
        game::setEach(obj::MessageBox, var::message_text, u"");
        stepController();
        EXPECT_EQ(controller().real(var::view_mode), c.modeAfter);
        EXPECT_EQ(controller().real(var::dedazirav_exit_request), c.requestAfter);
        const bool soundPlayed = std::count(sounds.begin(), sounds.end(), played(c.sound)) == 1;
        EXPECT_EQ(soundPlayed, c.sound >= 0);
        if (c.sound == snd::DedaziravEnter) {
            const Self box = first(obj::MessageBox);
            EXPECT_EQ(box.text(var::message_text), u"Use the mouse to pan in Dedazirav mode.");
            EXPECT_EQ(box.alarm(0).real(), 90);
            EXPECT_EQ(box.real(var::message_style), 3);
        }
        if (c.modeAfter == 2) {
            global(glb::player_can_act) = 1;
            stepController();
            EXPECT_EQ(global(glb::player_can_act).real(), 0);
        }
    }));
}

// The key bound to the Dedazirav view toggles it as the wheel does, once per press; with the
// controls locked the step leaves the view alone. Each frame starts from the normal view.
TEST_F(MenuControllerRun, TheDedaziravKeyTogglesOncePerPressUnlessTheControlsAreLocked)
{
    int toggles = 0, lockedToggles = 0;
    ASSERT_TRUE(run(12, [&](int frame) {
        const bool locked = frame >= 6;
        if (controller().real(var::view_mode) == 2) {
            toggles += !locked;
            lockedToggles += locked;
        }
        controller()[var::view_mode] = 1;
        global(glb::key_dedazirav) = int32_t('K');
        global(glb::player_state) = u"Down";
        global(glb::player_can_move) = 1;
        global(glb::dedazirav_owned) = 1;
        global(glb::controls_locked) = locked ? 1 : 0;
        if (frame == 2 || frame == 7)
            press(kEngineKeyK, true);
        if (frame == 4 || frame == 9)
            press(kEngineKeyK, false);
    }));
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(lockedToggles, 0);
}

// The unlocked camera pans the Dedazirav view by 60/7 a step while the mouse is within 50 px of
// the left edge of a room wider than the view, and the view stops at the room's left; a room narrower than the view ends the
// view at a negative position with the focus point at the far bound; the locked camera only stops
// the view following.
TEST_F(MenuControllerRun, TheDedaziravViewPansAtTheEdgesAndStaysInsideTheRoom)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame != 2)
            return;
        global(glb::player_state) = u"Down";
        global(glb::player_can_move) = 1;
        global(glb::controls_locked) = 0;
        const Self menu = controller();
        menu[var::menu_room] = 0;
        menu[var::view_mode] = 2;
        // F1 is as wide as the view: the pan needs a wider room.
        const int32_t width = BuiltinGlobals::room_width.to_int();
        BuiltinGlobals::room_width.assign_int(2048);
        view0(BuiltinGlobals::view_xview) = 20;
        const double expected[] = {20 - kPanSpeed, 20 - 2 * kPanSpeed, 0, 0};
        for (double after : expected) {
            putMouse(view0(BuiltinGlobals::view_xview).real() + 49, 300);
            stepController();
            EXPECT_NEAR(view0(BuiltinGlobals::view_xview).real(), after, 1e-9);
            EXPECT_EQ(view0(BuiltinGlobals::view_object).kind(), game::GMLVarKind::None);
        }
        // The mouse in the middle: no pan.
        view0(BuiltinGlobals::view_xview) = 0;
        putMouse(512, 300);
        stepController();
        EXPECT_EQ(view0(BuiltinGlobals::view_xview).real(), 0);

        // A room narrower than the view stays centred in it; clamped to its far edge (-224) it stood
        // against the window's right side with one black band at the left.
        BuiltinGlobals::room_width.assign_int(800);
        menu[gml::builtin::x] = 100;
        stepController();
        EXPECT_EQ(view0(BuiltinGlobals::view_xview).real(), -112);
        EXPECT_EQ(menu.real(gml::builtin::x), 288);
        BuiltinGlobals::room_width.assign_int(width);

        menu[var::view_mode] = 1;
        menu[var::menu_room] = 1;
        view0(BuiltinGlobals::view_object) = game::object(obj::Player);
        stepController();
        EXPECT_EQ(view0(BuiltinGlobals::view_object).kind(), game::GMLVarKind::None);
    }));
}


// Escape released with the menu closed pauses the game; the open menu's draw then centres on the
// view, fills it black and draws the backdrop at its centre, the world paused.
TEST_F(MenuControllerRun, EscapeOpensTheMenuOverABlackViewWithTheBackdrop)
{
    constexpr uint32_t kEngineKeyEscape = 63;
    int openedAt = -1;
    bool drewMenu = false;
    recordAllDraws(true);
    ASSERT_TRUE(run(12, [&](int frame) {
        if (openedAt > 0 && frame > openedAt && !drewMenu) {
            const std::vector<Drawn>& drawn = everythingDrawn();
            const auto black = std::find_if(drawn.begin(), drawn.end(), [](const Drawn& d) {
                return d.kind == Drawn::Kind::Rectangle && d.x1 == 0 && d.y1 == 0 && d.x2 == 1024 &&
                       d.y2 == 600 && d.color == 0 && d.alpha == 1 && !d.outline;
            });
            const bool backdrop = std::any_of(black, drawn.end(), [](const Drawn& d) {
                return d.kind == Drawn::Kind::Sprite && d.sprite == spr::MenuBackdrop && d.x1 == 512 && d.y1 == 300;
            });
            drewMenu = black != drawn.end() && backdrop;
        }
        forgetDrawn();
        if (frame == 2)
            press(kEngineKeyEscape, true);
        if (frame == 4)
            press(kEngineKeyEscape, false);
        if (openedAt < 0 && controller().real(var::menu_open) == 1) {
            openedAt = frame;
            EXPECT_EQ(game::count(obj::Player), 0);
            EXPECT_EQ(controller().real(var::escape_released), 0);
        }
    }));
    recordAllDraws(false);
    EXPECT_GT(openedAt, 4);
    EXPECT_TRUE(drewMenu);
}

} // namespace
} // namespace vtest

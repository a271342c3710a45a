// MenuController: the front end's hub, one in every room with a player or a menu. It owns the
// view mode (82) everything reads, the Dedazirav view's camera, the full-screen toggle, the pause
// menu, the quit request and the HUD.
//   create        menu_controller_reset (698 0, 82 1, 228/244 the view's centre, 199 0, 419 ""),
//                 then 310 1, 283 0, 516 1, 597 0, 422 0, 284 none, 485 0, 164 -1, 275 0, 794,
//                 page "Main", 307 "", 795, 682 686 571 572 0, 426 1, 460 0, 621 room_speed / 7,
//                 216 50, 347 0, the first controller's latch 0, 576 434 0
//   begin step    the first controller's click latch opens (137 := 0)
//   step          view_mode_step; a quit request opens global 1228's link, cleans up, ends
//   draw          menu_draw: font 1, the Escape latch, the letterbox, the open menu (or
//                 Escape opens it), Shift+Delete asks to quit, the overlays; then the HUD
//   alarm 2       the achievement sound's cooldown: nothing happens when it runs out
//   view_mode_step  1 Alt+Enter flips full screen (every room)
//                 with a Player and unlocked controls:
//                 3 902 := walking or in an elevator, and able to move (or in the elevator)
//                 4 the Dedazirav view closes when not allowed (sound 62, request cleared)
//                 5 a wheel turn, the Dedazirav key or a request toggles while allowed and the
//                   left button is up: 2 -> 1 (sound 62); 1 -> 2 with the ability (sound 61,
//                   the pan hint); any toggle clears the request
//                 6 global 94 := 0 in the Dedazirav view
//                 7 unlocked camera (516 0): the Dedazirav view or the editor stops the view
//                   following and pans it by 621 within 216 px of an edge; locked: unfollowed
//                 8 the focus point (x, y) half a view inside the room, the far edge last
//                 9 the view inside the room, the far edge last; centred over a smaller room
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

namespace frontend {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr int32_t kNormalView = 1;
constexpr int32_t kPanMarginPixels = 50;
constexpr double kPanSpeedDivisor = 7.0;
// The pan margin shares the editor's name of variable 216.
constexpr int32_t kPanMargin = var::ui_margin;
constexpr int32_t kNoKills = -1;
constexpr int32_t kMenuClosed = 0;
constexpr int32_t kMenuOpen = 1;
constexpr char16_t kMainPage[] = u"Main";
constexpr char16_t kTitleRow[] = u"Choose a resolution!";
constexpr char16_t kTryRow[] = u"Try it! (Esc cancels)";
constexpr char16_t kPanHint[] = u"Use the mouse to pan in Dedazirav mode.";
constexpr int32_t kPanHintSteps = 90;
constexpr int32_t kPanHintKind = 3;
// The player's states in which the Dedazirav view may be open.
constexpr const char16_t* kDedaziravStates[] = {u"Down", u"Up", u"Left", u"Right", u"Elevator"};
constexpr char16_t kElevatorState[] = u"Elevator";

void view_centre_remember(Self self)
{
    const ViewBox seen = view();
    self[var::view_centre_x] = gml::round(seen.x + seen.width / 2);
    self[var::view_centre_y] = gml::round(seen.y + seen.height / 2);
}

void menu_controller_reset(Self self)
{
    self[var::skip_button_hidden] = 0;
    self[var::view_mode] = kNormalView;
    view_centre_remember(self);
    self[var::level_browser_state] = 0;
    self[var::level_browser_text] = u"";
}

void menu_controller_create(Self self)
{
    menu_controller_reset(self);
    self[var::applied_view_mode] = kNormalView;
    self[var::quit_request] = 0;
    self[var::menu_room] = 1;
    self[var::dedazirav_exit_request] = 0;
    self[var::display_reapply] = 0;
    self[var::next_room] = Value::none();
    self[var::menu_open] = kMenuClosed;
    self[var::violence] = kNoKills;
    self[var::display_changed] = 0;
    self[var::plain_label] = kTitleRow;
    global(glb::menu_page) = kMainPage;
    self[var::laptop_email] = u"";
    self[var::highlight_label] = kTryRow;
    for (int32_t cleared : {var::first_play, var::display_reset, var::music_slider_drag, var::sound_slider_drag})
        self[cleared] = 0;
    self[var::results_to_record] = 1;
    self[var::tackle_overlay_alpha] = 0;
    self[var::edge_pan_speed] = BuiltinGlobals::room_speed.to_real() / kPanSpeedDivisor;
    self[kPanMargin] = kPanMarginPixels;
    self[var::display_trying] = 0;
    first(obj::MenuController)[var::click_latch] = 0;
    self[var::menu_track_changed] = 0;
    self[var::skip_mission_flag] = 0;
}

void menu_controller_begin_step(Self)
{
    first(obj::MenuController)[var::click_latch] = 0;
}

void full_screen_toggle()
{
    if (!gml::keyboard_check(key::Alt) || !gml::keyboard_check_pressed(key::Enter))
        return;
    const bool full = gml::window_get_fullscreen();
    global(glb::full_screen) = full ? 0 : 1;
    gml::window_set_fullscreen(!full);
}

bool dedazirav_allowed_now()
{
    const Var state = global(glb::player_state);
    bool walking = false;
    for (const char16_t* allowed : kDedaziravStates)
        walking = walking || equal(state.value(), Value::from_cstring(allowed));
    return walking &&
           (holds(global(glb::player_can_move), 1) || equal(state.value(), Value::from_cstring(kElevatorState)));
}

void view_mode_toggle(Self self)
{
    const bool asked = gml::mouse_wheel_up().is_true() || gml::mouse_wheel_down().is_true() ||
                       gml::keyboard_check_pressed(global(glb::key_dedazirav).integer()) ||
                       holds(self[var::dedazirav_exit_request], 1);
    if (!self.truthy(var::dedazirav_allowed) || !asked || gml::mouse_check_button(kLeftButton))
        return;
    self[var::dedazirav_exit_request] = 0;
    if (holds(self[var::view_mode], kDedaziravView)) {
        self[var::view_mode] = kNormalView;
        gml::sound_play(game::sound(snd::DedaziravLeave));
    } else if (holds(self[var::view_mode], kNormalView) && holds(global(glb::dedazirav_owned), 1)) {
        self[var::view_mode] = kDedaziravView;
        gml::sound_play(game::sound(snd::DedaziravEnter));
        message_box_show(Value::from_cstring(kPanHint), Value::from_int(kPanHintSteps), Value::from_int(kPanHintKind));
    }
}

// Step 7: each edge test reads the view as the tests before it left it.
void camera_pan(Self self)
{
    if (!holds(self[var::menu_room], 0)) {
        view0(BuiltinGlobals::view_object) = Value::none();
        return;
    }
    if (!holds(self[var::view_mode], kDedaziravView) && count(obj::LevelEditor) == 0)
        return;
    view0(BuiltinGlobals::view_object) = Value::none();
    const double margin = self.real(kPanMargin), speed = self.real(var::edge_pan_speed);
    Var x = view0(BuiltinGlobals::view_xview), y = view0(BuiltinGlobals::view_yview);
    const double width = view0(BuiltinGlobals::view_wview).real(), height = view0(BuiltinGlobals::view_hview).real();
    if (mouseX() < x.real() + margin)
        x -= speed;
    if (mouseX() > x.real() + width - margin)
        x += speed;
    if (mouseY() < y.real() + margin)
        y -= speed;
    if (mouseY() > y.real() + height - margin)
        y += speed;
}

// Steps 8 and 9: the far bound is applied last, so a room smaller than the view ends at a
// negative view position.
void keep_inside_room(Var position, double half, double roomSize)
{
    if (position.real() < half)
        position = half;
    if (position.real() > roomSize - half)
        position = roomSize - half;
}

// A room smaller than the view stays centred in it, as the room change and the Player's create
// placed it: clamped to its far edge, every small room stood in the window's lower right corner.
void keep_view_inside_room(Var position, double size, double roomSize)
{
    if (roomSize < size) {
        position = gml::round((roomSize - size) / 2);
        return;
    }
    if (position.real() < 0)
        position = 0;
    if (position.real() + size > roomSize)
        position = roomSize - size;
}

void camera_clamp(Self self)
{
    const double width = view0(BuiltinGlobals::view_wview).real(), height = view0(BuiltinGlobals::view_hview).real();
    const double roomWidth = BuiltinGlobals::room_width.to_real(), roomHeight = BuiltinGlobals::room_height.to_real();
    keep_inside_room(self[builtin::x], width / 2, roomWidth);
    keep_inside_room(self[builtin::y], height / 2, roomHeight);
    keep_view_inside_room(view0(BuiltinGlobals::view_xview), width, roomWidth);
    keep_view_inside_room(view0(BuiltinGlobals::view_yview), height, roomHeight);
}

void view_mode_step(Self self)
{
    full_screen_toggle();
    if (count(obj::Player) == 0 || global(glb::controls_locked).truthy())
        return;
    self[var::dedazirav_allowed] = dedazirav_allowed_now();
    if (holds(self[var::view_mode], kDedaziravView) && !self.truthy(var::dedazirav_allowed)) {
        self[var::view_mode] = kNormalView;
        gml::sound_play(game::sound(snd::DedaziravLeave));
        self[var::dedazirav_exit_request] = 0;
    }
    view_mode_toggle(self);
    if (holds(self[var::view_mode], kDedaziravView))
        global(glb::player_can_act) = 0;
    camera_pan(self);
    camera_clamp(self);
}

void menu_controller_step(Self self)
{
    view_mode_step(self);
    if (!holds(self[var::quit_request], 1))
        return;
    const std::u16string link = shown(global(glb::quit_open_link).value());
    if (!link.empty()) {
        gml::execute_shell(link, u"");
        global(glb::quit_open_link) = u"";
    }
    if (game_quit_cleanup(self))
        gml::game_end();
}

// The open menu: the world paused whatever opened it, a black view with the backdrop, then the
// e-mail of a hacked laptop or the page of global 132.
void menu_open_draw(Self self)
{
    if (count(obj::Player) > 0)
        game_pause(self, self);
    view_centre_remember(self);
    view_fill_black(self);
    draw_sprite(game::sprite(spr::MenuBackdrop).as_sprite(), 0, self.real(var::view_centre_x),
                self.real(var::view_centre_y));
    if (self.text(var::laptop_email) != u"")
        laptop_email_page(self);
    else
        menu_page_draw(self);
}

void menu_draw(Self self)
{
    setFont(fnt::Font1);
    self[var::escape_released] = gml::keyboard_check_released(key::Escape);
    room_letterbox_draw(self);
    if (holds(self[var::menu_open], kMenuOpen)) {
        menu_open_draw(self);
    } else if (holds(self[var::escape_released], 1)) {
        game_pause(self, self);
        self[var::escape_released] = 0;
    }
    if (gml::keyboard_check(key::Delete) && gml::keyboard_check(key::Shift))
        self[var::quit_request] = 1;
    menu_overlays_draw(self);
}

void menu_controller_draw(Self self)
{
    menu_draw(self);
    hud_gadgets_draw(self);
}

void menu_controller_cooldown_alarm(Self) {}

const ObjectEvent kMenuControllerEvents[] = {
    {obj::MenuController, EventType::Create, 0, game::event<menu_controller_create>},
    {obj::MenuController, EventType::Step, EventSub::BeginStep, game::event<menu_controller_begin_step>},
    {obj::MenuController, EventType::Step, EventSub::NormalStep, game::event<menu_controller_step>},
    {obj::MenuController, EventType::Draw, 0, game::event<menu_controller_draw>},
    {obj::MenuController, EventType::Alarm, kAchievementCooldownAlarm, game::event<menu_controller_cooldown_alarm>},
};

} // namespace

const ObjectEventList kMenuControllerEventList = kMenuControllerEvents;

} // namespace frontend

// The number-key choosers of the display size, placed in rooms: NativeResolutionMenu asks for the
// monitor's native size and moves on to the next room; DisplayModeMenu lists the display modes as
// rows and enters its own room again. Keys 1 to 9, in key order, set the screen size in effect
// (1137 x 1138) and 1147 := 1 before the room change, which sizes the screen again from the
// display settings.
//   NativeResolutionMenu  create: the resolution file loaded, 77 its prompt; step: a key goes to
//                         the room after this one (the first after the last); draw: the prompt in
//                         a box at the view's middle and its own y; alarm 0: 77 := ""
//   DisplayModeMenu       create: 77 its prompt, x and y the view's centre; step: a key enters
//                         this room again; draw: the backdrop at the view's centre (rounded down),
//                         rows from cy - 240, cx - 200 .. cx + 200, 25 high, gap 3, font 3, the
//                         fourteen modes in groups 10 px apart; alarm 0: 77 := ""; Esc: gone
//   instance_self_destroy the one-line body: DisplayModeMenu's Esc, OneShotEffect's animation end
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

#include <cmath>

namespace frontend {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

struct KeySize
{
    char16_t digit;
    int32_t width;
    int32_t height;
};
// Key 8 is 1900 wide, as the prompts say, though the mode rows offer 1920.
constexpr KeySize kKeySizes[] = {
    {u'1', 1024, 600},  {u'2', 1280, 720},  {u'3', 1280, 800},  {u'4', 1280, 1024}, {u'5', 1360, 768},
    {u'6', 1680, 1050}, {u'7', 1600, 1200}, {u'8', 1900, 1080}, {u'9', 1920, 1200},
};

constexpr char16_t kNativePrompt[] =
    u"Press a number key to choose the native resolution of this monitor. (If something goes wrong, delete "
    u"resolution.txt in the Vellmark folder and try again)##1. 1024x600#2. 1280x720#3. 1280x800#4. 1280x1024#5. "
    u"1360x768#6. 1680x1050#7. 1600x1200#8. 1900x1080#9. 1920x1200";
constexpr char16_t kModePrompt[] =
    u"Press a number key to choose a display mode. You can bring this menu back with Backspace if it doesn't look "
    u"right.##1. 1024x600#2. 1280x720 #3. 1280x800#4. 1280x1024#5. 1360x768#6. 1680x1050#7. 1600x1200#8. 1900x1080 "
    u"(things are small on-screen)#9. 1920x1200 (things are small on-screen)";

constexpr int32_t kPromptAlarm = 0;
constexpr double kRowsTopAboveCentre = 240;
constexpr double kRowsLeftOfCentre = 200;
constexpr double kRowsWidth = 400;
constexpr int32_t kRowHeight = 25;
constexpr int32_t kRowGap = 3;
constexpr int32_t kGroupGap = 10;
// The rows' gap shares the caller's variable 73.
constexpr int32_t kRowGapVariable = var::test_margin;

enum class Then
{
    NextRoom,
    SameRoom,
};

// For each number key released this step: the screen size it names, then the room it leads to.
void numberKeys(Then then)
{
    for (const KeySize& key : kKeySizes) {
        if (!gml::keyboard_check_released(int32_t(key.digit)).is_true())
            continue;
        global(glb::screen_width) = key.width;
        global(glb::screen_height) = key.height;
        global(glb::display_size_known) = 1;
        const Value current = game::room(BuiltinGlobals::room.to_int());
        room_goto_scaled(then == Then::NextRoom ? gml::room_next(current.as_room()) : current);
    }
}

void prompt_clear(Self self)
{
    self[var::message_text] = u"";
}

void native_menu_create(Self self)
{
    display_settings_load();
    self[var::message_text] = kNativePrompt;
}

void native_menu_step(Self)
{
    numberKeys(Then::NextRoom);
}

void native_menu_draw(Self self)
{
    if (self.text(var::message_text).empty())
        return;
    const ViewBox seen = view();
    text_box_hover(self, Value::from_real(seen.x + seen.width / 2), self[builtin::y].value(),
                   self[var::message_text].value());
}

void mode_menu_create(Self self)
{
    self[var::message_text] = kModePrompt;
    const ViewBox seen = view();
    self[builtin::x] = seen.x + seen.width / 2;
    self[builtin::y] = seen.y + seen.height / 2;
}

void mode_menu_step(Self)
{
    numberKeys(Then::SameRoom);
}

void mode_menu_draw(Self self)
{
    const ViewBox seen = view();
    self[var::view_centre_x] = std::floor(seen.x + seen.width / 2);
    self[var::view_centre_y] = std::floor(seen.y + seen.height / 2);
    draw_sprite(game::sprite(spr::MenuBackdrop).as_sprite(), 0, self.real(var::view_centre_x),
                self.real(var::view_centre_y));
    self[var::list_cursor] = self.real(var::view_centre_y) - kRowsTopAboveCentre;
    self[var::list_left] = self.real(var::view_centre_x) - kRowsLeftOfCentre;
    self[var::list_right] = self.real(var::list_left) + kRowsWidth;
    self[var::row_height] = kRowHeight;
    self[kRowGapVariable] = kRowGap;
    setFont(fnt::Font3);
    self[var::line_gap] = kGroupGap;
    for (const DisplayMode& mode : kDisplayModes) {
        if (mode.groupStart && &mode != &kDisplayModes[0])
            self[var::list_cursor] = self.real(var::list_cursor) + self.real(var::line_gap);
        resolution_row_draw(self, Value::from_int(mode.width), Value::from_int(mode.height));
    }
}

constexpr int32_t kEscape = key::Escape;

const ObjectEvent kDisplayChooserEvents[] = {
    {obj::NativeResolutionMenu, EventType::Create, 0, game::event<native_menu_create>},
    {obj::NativeResolutionMenu, EventType::Step, EventSub::NormalStep, game::event<native_menu_step>},
    {obj::NativeResolutionMenu, EventType::Draw, 0, game::event<native_menu_draw>},
    {obj::NativeResolutionMenu, EventType::Alarm, kPromptAlarm, game::event<prompt_clear>},
    {obj::DisplayModeMenu, EventType::Create, 0, game::event<mode_menu_create>},
    {obj::DisplayModeMenu, EventType::Step, EventSub::NormalStep, game::event<mode_menu_step>},
    {obj::DisplayModeMenu, EventType::Draw, 0, game::event<mode_menu_draw>},
    {obj::DisplayModeMenu, EventType::Alarm, kPromptAlarm, game::event<prompt_clear>},
    {obj::DisplayModeMenu, EventType::KeyPress, kEscape, game::event<instance_self_destroy>},
    {obj::OneShotEffect, EventType::Other, EventSub::AnimationEnd, game::event<instance_self_destroy>},
};

} // namespace

void instance_self_destroy(Self self)
{
    gml::instance_destroy(self.instance(), self.instance());
}

const ObjectEventList kDisplayChooserEventList = kDisplayChooserEvents;

} // namespace frontend

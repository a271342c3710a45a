// The rows that change settings on the menu's "Options" and "Controls" pages, drawn on the
// caller's row layout (72 cursor, 85/90 edges, 110 height, 73 gap), and the key bindings' two
// fixed schemes and their defaults.
//   volume sliders    the row split at the value, grey left of it and black right of it, at 0.5;
//                     its label and the value ("Off" below 0.01, which also stores 0, else the
//                     rounded percentage); a left press on the row starts a drag that lasts while
//                     the button is held: the value follows the mouse clamped to the row, applied
//                     every frame; the release plays sound 67 at the new value
//   option_toggle     a menu_button row "<label> On" or "<label> Off" (799); 1 on its click; the
//                     caller flips its global
//   key_binding_line  943 label, 226 key; a menu_button row "<label>: <key name>" whose click is
//                     ignored; while hovered a released key other than Escape becomes the row's
//                     key and the first binding (in the table's order) that held it takes the
//                     row's old one; returns 226
//   controls_swap_scheme  right on the right arrow: letters move and arrows pan, else arrows
//                     move and letters pan; 1233 and 1234 name the scheme; 1183 and 1163 stay
//   keys_set_defaults     Alt, Shift and the letter scheme's keys; 1233 and 1234 stay
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

#include <algorithm>
#include <cmath>

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr double kRowAlpha = 0.5;
constexpr double kLabelAboveMiddle = 10.0;
constexpr double kOffBelow = 0.01;
constexpr double kPercent = 100.0;
constexpr char16_t kOff[] = u"Off";
constexpr char16_t kOn[] = u"On";
constexpr char16_t kPercentSign[] = u"%";
// The rows' gap is the caller's variable 73.
constexpr int32_t kRowGap = var::test_margin;

// The two volume rows: the value's global, the drag flag, the label and what a change applies.
struct Slider
{
    int32_t value;
    int32_t dragging;
    const char16_t* label;
    void (*apply)();
};

void musicVolumeChanged()
{
    global(glb::music_volume_changed) = 1;
    music_volume_apply();
}

constexpr Slider kMusicSlider{glb::music_volume, var::music_slider_drag, u"Music volume: ", musicVolumeChanged};
constexpr Slider kSoundSlider{glb::sound_volume, var::sound_slider_drag, u"Sound volume: ", gml::apply_sound_volume_setting};

void slider_draw(Self self, const Slider& slider)
{
    const double left = self.real(var::list_left), right = self.real(var::list_right);
    self[var::row_bottom] = self.real(var::list_cursor) + self.real(var::row_height);
    const double top = self.real(var::list_cursor), bottom = self.real(var::row_bottom);
    self[var::panel_color] = mouseStrictlyIn(left, top, right, bottom) ? colours::c_gray : colours::c_black;
    draw_set_alpha(kRowAlpha);
    self[var::slider_width] = right - left;
    self[var::slider_handle_x] = left + self.real(var::slider_width) * global(slider.value).real();
    setColor(colours::c_gray);
    fillRectangle(left, top, self.real(var::slider_handle_x), bottom);
    setColor(colours::c_black);
    fillRectangle(self.real(var::slider_handle_x), top, right, bottom);

    setColor(colours::c_white);
    draw_set_alpha(1.0);
    draw_set_halign(kAlignCentre);
    if (global(slider.value).real() < kOffBelow) {
        self[var::slider_text] = kOff;
        global(slider.value) = 0;
    } else {
        self[var::slider_text] =
            shown(Value::from_int(gml::round(kPercent * global(slider.value).real()))) + kPercentSign;
    }
    draw_text(std::floor((left + right) / 2), std::floor((top + bottom) / 2) - kLabelAboveMiddle,
              slider.label + self.text(var::slider_text));
    draw_set_halign(kAlignLeft);
    self[var::list_cursor] = top + self.real(var::row_height) + self.real(kRowGap);

    // The press itself moves the value: the drag starts and applies in the same frame.
    if (equal(self[var::panel_color].value(), colours::c_gray) && gml::mouse_check_button_pressed(kLeftButton))
        self[slider.dragging] = 1;
    if (!gml::mouse_check_button(kLeftButton)) {
        if (self.truthy(slider.dragging)) {
            const Value sample = game::sound(snd::MenuClick);
            gml::sound_play(sample);
            gml::sound_volume(sample, global(slider.value).real());
        }
        self[slider.dragging] = 0;
    }
    if (!holds(self[slider.dragging], 1))
        return;
    self[var::slider_handle_x] = std::clamp(mouseX(), left, right);
    global(slider.value) = (self.real(var::slider_handle_x) - left) / self.real(var::slider_width);
    slider.apply();
}

// The keys of the two schemes, in the order of the movement globals (right, left, up, down) and
// of the pan globals (right, left, up, down).
constexpr int32_t kMoveGlobals[] = {glb::key_right, glb::key_left, glb::key_up, glb::key_down};
constexpr int32_t kPanGlobals[] = {glb::key_pan_right, glb::key_pan_left, glb::key_pan_up, glb::key_pan_down};
constexpr int32_t kLetterKeys[] = {'D', 'A', 'W', 'S'};
constexpr int32_t kArrowKeys[] = {key::RightArrow, key::LeftArrow, key::UpArrow, key::DownArrow};

struct Scheme
{
    const int32_t* move;
    const int32_t* pan;
    int32_t number;
    const char16_t* name;
};
constexpr Scheme kLetterScheme{kLetterKeys, kArrowKeys, 0, u"W, A, S, D"};
constexpr Scheme kArrowScheme{kArrowKeys, kLetterKeys, 1, u"Cursor keys"};

void schemeKeysSet(const Scheme& scheme)
{
    for (size_t n = 0; n < std::size(kMoveGlobals); ++n) {
        global(kMoveGlobals[n]) = scheme.move[n];
        global(kPanGlobals[n]) = scheme.pan[n];
    }
}

constexpr KeyBinding kKeyBindings[] = {
    {u"Left", glb::key_left},          {u"Right", glb::key_right},
    {u"Up / Use", glb::key_up},        {u"Down", glb::key_down},
    {u"Dedazirav", glb::key_dedazirav}, {u"Hold to draw gun", glb::key_aim},
    {u"Pan left", glb::key_pan_left},  {u"Pan right", glb::key_pan_right},
    {u"Pan up", glb::key_pan_up},      {u"Pan down", glb::key_pan_down},
};

} // namespace

std::span<const KeyBinding> keyBindings()
{
    return kKeyBindings;
}

void music_volume_slider(Self self)
{
    slider_draw(self, kMusicSlider);
}

void sound_volume_slider(Self self)
{
    slider_draw(self, kSoundSlider);
}

int32_t option_toggle(Self self, const Value& label, const Value& value)
{
    self[var::toggle_text] = value.is_true() ? kOn : kOff;
    return menu_button(self, Value::from_string(shown(label) + u" " + self.text(var::toggle_text)));
}

Value key_binding_line(Self self, const Value& label, const Value& key)
{
    self[var::key_row_label] = label;
    self[var::key_row_key] = key;
    menu_button(self, Value::from_string(shown(label) + u": " + gml::keyboard_key_name(key.to_int())));
    const int32_t pressed = gml::BuiltinGlobals::keyboard_lastkey.to_int();
    if (equal(self[var::panel_color].value(), colours::c_gray) && gml::keyboard_check_released(key::Any).is_true() &&
        pressed != key::Escape) {
        for (const KeyBinding& binding : kKeyBindings) {
            if (holds(global(binding.global), pressed)) {
                global(binding.global) = self[var::key_row_key].value();
                break;
            }
        }
        self[var::key_row_key] = pressed;
    }
    return self[var::key_row_key].value();
}

void controls_swap_scheme()
{
    const Scheme& next = holds(global(glb::key_right), key::RightArrow) ? kLetterScheme : kArrowScheme;
    schemeKeysSet(next);
    global(glb::movement_scheme) = next.number;
    global(glb::movement_scheme_name) = next.name;
}

void keys_set_defaults()
{
    global(glb::key_dedazirav) = key::Alt;
    global(glb::key_aim) = key::Shift;
    schemeKeysSet(kLetterScheme);
}

} // namespace frontend

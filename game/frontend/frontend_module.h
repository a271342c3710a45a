#pragma once

#include "engine/platform/assertion.h"
#include "game/tables/game.h"
#include "gml/payloads.h"

#include <span>
#include <string>

// What the front end's files share beside the scripts others call: GML's comparisons and text
// form, the measures every wrapped text uses, the view and mouse, colours and fonts.

namespace frontend {

// Text alignments as draw_set_halign and draw_set_valign take them.
constexpr int32_t kAlignLeft = 0;
constexpr int32_t kAlignCentre = 1;
constexpr int32_t kAlignRight = 2;
constexpr int32_t kAlignTop = 3;
// The caller's variables the text boxes share with other families under their names: the
// measured width (69) and text height (68), and the hint's icon (260).
constexpr int32_t kBoxWidth = var::marker_width;
constexpr int32_t kBoxTextHeight = var::marker_height;
constexpr int32_t kHintSprite = var::shown_sprite;
// MenuController's view modes (its variable 82).
constexpr int32_t kDedaziravView = 2;
constexpr int32_t kAimingView = 3;
// MenuController's alarm 2: the achievement sound's cooldown.
constexpr int32_t kAchievementCooldownAlarm = 2;
// The mouse's left button as the input built-ins number it.
constexpr int32_t kLeftButton = 0;
// The mouse event of a left-button release anywhere.
constexpr int32_t kGlobalLeftReleased = 56;

// The keys the front end reads, by virtual-key code.
namespace key {
enum : int32_t
{
    Enter = 13,
    Shift = 16,
    Alt = 18,
    Escape = 27,
    Space = 32,
    LeftArrow = 37,
    UpArrow = 38,
    RightArrow = 39,
    DownArrow = 40,
    Delete = 46,
    One = '1',
    Two = '2',
    Three = '3',
    Four = '4',
    R = 'R',
    F1 = 112,
    // Any key, where the input built-ins take it.
    Any = 999,
};
} // namespace key

// The display modes the resolution rows offer, in their order; DisplayModeMenu sets a group
// apart from the one before it.
struct DisplayMode
{
    int32_t width;
    int32_t height;
    bool groupStart;
};
inline constexpr DisplayMode kDisplayModes[] = {
    {1024, 600, true},   {1024, 768, false},  {1152, 864, true},   {1280, 720, true},   {1280, 800, false},
    {1280, 960, false},  {1280, 1024, false}, {1360, 768, true},   {1366, 768, false},  {1440, 900, true},
    {1600, 900, true},   {1680, 1050, false}, {1920, 1080, true},  {1920, 1200, false},
};

// The row of a family's table that belongs to the object: only the family's objects run the
// events that look their row up.
template <class Row, size_t N> const Row& rowOfObject(const Row (&rows)[N], int32_t object)
{
    for (const Row& row : rows) {
        if (row.object == object)
            return row;
    }
    VUDAD_ASSERT_MSG(false, "an object without a row in its family's table");
    return rows[0];
}

// GML's `value == n`: an empty value counts as 0, a text equals no number.
inline bool holds(const game::Var& value, int32_t n)
{
    return game::equal(value.value(), game::Value::from_int(n));
}

// GML's `valueToString`: the text a value shows as ("" for the empty value and the empty text).
std::u16string shown(const game::Value& value);

// The name of the key a binding global holds ("Left Alt"), as the texts that teach it say it.
std::u16string keyName(int32_t binding);

// Whether the room being run is that room.
bool isRoom(int32_t room);

// The key bindings in the order the "Controls" page shows them, which is also the order in which
// a rebinding looks for the action that held the new key.
struct KeyBinding
{
    const char16_t* label;
    int32_t global;
};
std::span<const KeyBinding> keyBindings();

// The line separation (global 71), wrap width (global 83) and box margin (global 118) of every
// wrapped text. Only the Player's creation assigns them: while one is empty the Player's value
// stands in and the global stays empty.
struct TextMeasure
{
    double separation;
    double wrapWidth;
    double margin;
};
TextMeasure textMeasure();

// The text's wrapped width plus the margin, and its wrapped height times the scale, in the font
// set last.
struct TextBox
{
    double width;
    double height;
};
TextBox measureText(const std::u16string& text, const TextMeasure& measure, double heightScale);

// The drawing state: a colour value (a colour, or a GML colour number), the alpha, a font by index.
gml::GMLColor colorOf(const game::Value& colour);
void setColor(const game::Value& colour);
void setFont(int32_t font);
// The text wrapped at the measure's width, lines its separation apart.
void drawWrapped(double x, double y, const std::u16string& text, const TextMeasure& measure);
// A filled rectangle, both corners included.
void fillRectangle(double x1, double y1, double x2, double y2);

// View 0 and the mouse in room coordinates.
struct ViewBox
{
    double x;
    double y;
    double width;
    double height;
};
ViewBox view();
// The full-view cover (sprite 746) at the alpha over the whole of view 0: stretched from its own
// size to the view's, since a view larger than the rooms' 1024 x 600 (a larger window) would
// leave the rest uncovered.
void coverView(double alpha);
// Element 0 of a view array (view_xview, view_object ...): view 0's value, to read or write.
inline game::Var view0(const game::Value& array)
{
    return game::Var(array)[0];
}
double mouseX();
double mouseY();
// Whether the mouse lies strictly inside the box on all four edges.
bool mouseStrictlyIn(double left, double top, double right, double bottom);

// MessageBox's fade steps of the tip box, shared by the control tips and the prompts: writes the
// box (69, 68, 61, 70, 62, 64) on self, raises MessageBox 227 by 1/30 while below 1 and draws the
// panel and the text under the Player (over its head while a box stands at the view's foot).
void tipBoxDraw(game::Self self, double x, const std::u16string& text);

// The anchor the MessageBox's message panel stands on (its foot 18 px above it): the view's foot,
// or the view's top over the results' panel where at the foot it would cover their Continue
// button.
double messagePanelAnchor(game::Self box, const ViewBox& seen);

} // namespace frontend

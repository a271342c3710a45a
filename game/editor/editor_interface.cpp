// The editor's interface, drawn every frame from view 0: the name box with the rules for a level
// name, the Save and Play buttons, the category tabs, the palette and the outline of the held or
// last dropped item. Each widget acts on a hover or a left press in the frame it is drawn; the
// mouse events that follow read the boxes and the pointer-over flag it left.
#include <string_view>

#include "app/builtins.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"

namespace editor {
namespace {

using game::global;
using game::Value;
namespace colours = gml::GMLColourConstants;
namespace builtin = gml::builtin;

constexpr int32_t kLeftButton = 0;
constexpr double kGap = 20;
constexpr double kNameTextInsetX = 10;
constexpr double kNameTextInsetY = 8;
constexpr double kButtonPadding = 20;
constexpr double kPanelAlpha = 0.2;
constexpr double kOutlineMargin = 1;
constexpr char16_t kRefusedName[] = u"Blanjipan";
constexpr char16_t kTypingMark[] = u"_";
constexpr char16_t kLevelsFolder[] = u"Levels\\";
constexpr char16_t kAutosavedCopy[] = u"Levels\\(Autosaved) ";
constexpr char16_t kExtension[] = u".lvl";
constexpr char16_t kFileExists[] = u"There's already a file called that, and I'm too scared to overwrite it.";
constexpr char16_t kDontCallItThat[] = u"I said don't call it that.";
constexpr char16_t kEnterAName[] =
    u"Enter a name of some kind. Doesn't have to be good. Even, like, 'Blanjipan' would do. (Don't call it that "
    u"though).";

// A row of the tab strip. The palette start is kept as a variable, not a number, so it is looked
// up on the editor object each time the tab is drawn.
struct Tab
{
    const char16_t* label;
    int32_t firstVariable; // -1: the first palette entry
    const char16_t* tooltip;
};
// "Back walls" comes before "Decor" but shows the group stored after it.
constexpr Tab kTabs[] = {
    {u"Walls and floors", -1, u"Basic level bits."},
    {u"Doors", var::palette_group_2, u"Doors."},
    {u"Windows", var::palette_group_3, u"Windows and frames."},
    {u"Stairs/Elevators", var::palette_group_4, u"Stairs."},
    {u"Zones", var::palette_group_5, u"Indoors areas."},
    {u"Electronics", var::palette_group_6, u"Anything dedaziravable."},
    {u"Circuits", var::palette_group_7, u"Set up secure circuits the player has to Darodire."},
    {u"Guards", var::palette_group_8, u"Place guards."},
    {u"Objectives", var::palette_group_9, u"Objectives."},
    {u"Back walls", var::palette_group_11, u"Background walls."},
    {u"Decor", var::palette_group_10, u"Decor."},
    {u"Equipment", var::palette_group_12, u"Walls and decor."},
};
// Used as a multiple of the tab padding three times: the height added to a label, the space
// between neighbouring tabs and the inset of the label from the left edge.
constexpr double kTabPaddings = 2;
constexpr int32_t kTooltipSteps = 1;
constexpr int32_t kTooltipStyle = 2;

// Anchors the panel at the middle of the view's bottom edge: a view at x 100, 800 wide, gives x
// 500.
void message(Self self, const frontend::ViewBox& seen, const char16_t* text)
{
    frontend::text_panel_draw(self, Value::from_real(seen.x + seen.width / 2), Value::from_real(seen.y + seen.height),
                              Value::from_string(text));
}

// The final true asks for the border alone. Colour and alpha are whatever the caller left current.
void outline(double left, double top, double right, double bottom)
{
    draw_rectangle(left, top, right, bottom, true);
}

// Tests the pointer's position and reads no button. boxHoverColour adds the press, while the tab
// tooltip needs the hover alone.
bool pressedIn(double left, double top, double right, double bottom)
{
    return frontend::mouseStrictlyIn(left, top, right, bottom);
}

// A typed name names a file under "Levels": one that would leave its folder, hold a control
// character or make a path too long (the automatic copy's being the longest) is refused without
// touching the disk.
bool unsafeTypedName(const std::u16string& name)
{
    // These two contain no separator, so the loop below would let them through.
    if (name == u"." || name == u"..")
        return true;
    for (const char16_t unit : name)
        if (unit == u'\\' || unit == u'/' || unit < u' ' || unit == 0x7F)
            return true;
    // A null refusal means the name is accepted. The prefix of the automatic copy is longer than
    // the plain folder's, so a name that fits here fits there too.
    return gml::fileNameRefusal(gml::fileNameBytes(kAutosavedCopy + name + kExtension)) != nullptr;
}

// Sets 487 and draws the messages of a refused name; the name follows the typed text meanwhile.
void nameCheck(Self self, const frontend::ViewBox& seen)
{
    // Assumed valid anew each frame; the checks below can only clear it, so a refusal by one is
    // not undone by a later one.
    self[var::name_valid] = 1;
    const bool typing = self.real(var::name_typing) == 1;
    if (typing)
        self[var::level_name] = gml::BuiltinGlobals::keyboard_string;
    const std::u16string name = self.text(var::level_name);
    // This test has to come before the file lookup: its branch keeps a refused name from being
    // used in a path. The name the level had before typing began is exempt from the lookup, as its
    // own file may well exist.
    if (typing && unsafeTypedName(name)) {
        self[var::name_valid] = 0;
        message(self, seen, kDontCallItThat);
    } else if (typing && name != self.text(var::name_before_typing) &&
               levelFileStands(kLevelsFolder + name + kExtension)) {
        self[var::name_valid] = 0;
        message(self, seen, kFileExists);
    }
    // The mark goes into the shown text only; the level's name stays without it.
    self[var::name_shown] = typing ? name + kTypingMark : name;
    // These names are invalid even when nobody is typing, but the message appears only during
    // typing. An empty name gets the request for a name, "Blanjipan" the reminder.
    if (name == self.text(var::default_level_name) || name.empty() || name == kRefusedName) {
        self[var::name_valid] = 0;
        if (typing)
            message(self, seen, gml::string_lower(name) == u"blanjipan" ? kDontCallItThat : kEnterAName);
    }
}

struct Label
{
    double width;
    double height;
};

// The size depends on the current font, so the font must be the one the label is drawn in.
Label measured(const char16_t* label)
{
    return {gml::string_width(label), gml::string_height(label)};
}

// The button row below the name box: the Save button from the box's left edge, then Play.
void buttonBox(Self self, double left, const Label& size)
{
    self[var::box_left] = left;
    // Padding of 20 on both sides: a label 80 wide at left 100 ends its box at 220.
    self[var::box_right] = left + size.width + 2 * kButtonPadding;
    self[var::box_top] = self.real(var::name_box_top) + self.real(var::name_box_height) + kGap;
    // Reads the top set just above. The height grows by 20 in all, 10 above and 10 below the
    // label, which buttonLabel's half padding matches.
    self[var::box_bottom] = self.real(var::box_top) + size.height + kButtonPadding;
}


void buttonLabel(Self self, const char16_t* label)
{
    frontend::setColor(colours::c_white);
    draw_text(self.real(var::box_left) + kButtonPadding, self.real(var::box_top) + kButtonPadding / 2, label);
}

// Must run before the Play button, which takes its place from the box left here.
void editor_save_button(Self self, const char16_t* label)
{
    const Label size = measured(label);
    buttonBox(self, self.real(var::name_box_left), size);
    // Added once for the whole row, so Play adds nothing. With a name box 30 high and a label 16
    // high the total is 50 + 56 = 106, which is 20 past the button's bottom at 86.
    self[kControlsHeight] += size.height + 2 * kButtonPadding;
    const bool pressed = boxHoverColour(self);
    if (pressed)
        editor_confirm_name(self);
    boxPanel(self);
    // The panel keeps its own alpha; border and label take the indicator's, so they fade with it.
    draw_set_alpha(self.real(var::save_indicator));
    boxOutline(self);
    buttonLabel(self, label);
    draw_set_alpha(1);
}

void editor_play_button(Self self, const char16_t* label)
{
    // The old right edge is read as an argument before buttonBox overwrites it, which puts Play 20
    // pixels to the right of Save.
    buttonBox(self, self.real(var::box_right) + kGap, measured(label));
    if (boxHoverColour(self)) {
        TestPlayLevel(self);
        gml::sound_play(game::sound(snd::MenuClick));
    }
    boxPanel(self);
    draw_set_alpha(1);
    boxOutline(self);
    buttonLabel(self, label);
}

// Where the first row of tabs starts, and each wrapped row after it.
double tabsLeft(Self self)
{
    return self.real(var::name_box_left) + self.real(var::name_box_width) + kGap;
}

// Places one tab at the running position and moves that position on, so the tabs must be drawn in
// table order after the caller has reset it.
void editor_category_tab(Self self, const frontend::ViewBox& seen, const Tab& tab)
{
    const Label size = measured(tab.label);
    const double padding = self.real(var::tab_padding);
    const Value first = tab.firstVariable < 0 ? Value::from_int(0) : self[tab.firstVariable].value();
    // A label that would cross the view's right edge starts a new row, lower by its height plus
    // 20.
    if (self.real(var::tab_left) + size.width > seen.x + seen.width) {
        self[var::tab_left] = tabsLeft(self);
        self[var::tab_row] += size.height + kGap;
    }
    self[var::box_left] = self[var::tab_left];
    // Two paddings on each side of the label, in step with the text's inset below.
    self[var::box_right] = self.real(var::box_left) + size.width + 4 * padding;
    self[var::box_top] = seen.y + self.real(var::ui_margin) + self.real(var::tab_row);
    self[var::box_bottom] = self.real(var::box_top) + size.height + kTabPaddings * padding;
    // Overwritten by each tab, so after the last one it holds the bottom of the lowest row.
    self[var::tabs_bottom] = self[var::box_bottom];
    self[var::tab_left] = self.real(var::box_right) + kTabPaddings * padding;
    if (boxHoverColour(self))
        self[var::palette_first] = first;
    if (pressedIn(self.real(var::box_left), self.real(var::box_top), self.real(var::box_right),
                  self.real(var::box_bottom)))
        frontend::message_box_show(Value::from_string(tab.tooltip), Value::from_int(kTooltipSteps),
                                   Value::from_int(kTooltipStyle));
    // Comes after the press is handled, so a tab just chosen lights up in the same frame, and
    // before boxPanel, which fills with the current colour.
    if (game::equal(self[var::palette_first].value(), first))
        frontend::setColor(colours::c_white);
    boxPanel(self);
    draw_set_alpha(1);
    frontend::setColor(colours::c_white);
    draw_text(self.real(var::box_left) + kTabPaddings * padding, self.real(var::box_top) + padding + 1, tab.label);
}

void draw_instance_outline(const Self& instance, double margin)
{
    outline(instance.real(builtin::bbox_left) - margin, instance.real(builtin::bbox_top) - margin,
            instance.real(builtin::bbox_right) + margin, instance.real(builtin::bbox_bottom) + margin);
}

} // namespace

// Works on the box fields, so a widget sets its box first. It leaves the hover colour current for
// the panel and returns true only in the frame the button goes down.
bool boxHoverColour(Self self)
{
    const bool hovered = pressedIn(self.real(var::box_left), self.real(var::box_top), self.real(var::box_right),
                                   self.real(var::box_bottom));
    frontend::setColor(hovered ? colours::c_white : colours::c_black);
    // Only ever raised here; level_editor_draw clears it before the first widget, so one hovered
    // widget is enough to keep it set.
    if (hovered)
        self[var::pointer_over_ui] = 1;
    return hovered && gml::mouse_check_button_pressed(kLeftButton);
}

// Fills in the current colour and leaves the low alpha behind, so callers set their own before
// drawing more.
void boxPanel(Self self)
{
    draw_set_alpha(kPanelAlpha);
    frontend::fillRectangle(self.real(var::box_left), self.real(var::box_top), self.real(var::box_right),
                            self.real(var::box_bottom));
}

void boxOutline(Self self)
{
    outline(self.real(var::box_left), self.real(var::box_top), self.real(var::box_right), self.real(var::box_bottom));
}

// Runs the widgets in a fixed order, since each builds on fields left by the one before: name box,
// buttons, tabs, palette. The outline comes last.
void level_editor_draw(Self self)
{
    if (!global(glb::editor_mode).truthy())
        return;
    // While publishing is busy its step replaces the whole interface: no widget is drawn or can be
    // pressed, and the pointer flag keeps its last value.
    if (global(glb::workshop_publish_busy).real() == 1) {
        workshop_publish_step(self);
        return;
    }
    const frontend::ViewBox seen = frontend::view();
    self[var::pointer_over_ui] = 0;
    self[var::test_margin] = kGap;
    self[kControlsHeight] = kGap + self.real(var::name_box_height);
    self[var::name_box_left] = seen.x + self.real(var::ui_margin);
    self[var::name_box_top] = seen.y + self.real(var::ui_margin);
    const double left = self.real(var::name_box_left);
    const double top = self.real(var::name_box_top);
    frontend::setColor(colours::c_white);
    outline(left, top, left + self.real(var::name_box_width), top + self.real(var::name_box_height));
    nameCheck(self, seen);
    if (self.real(var::name_valid) == 0)
        frontend::setColor(colours::c_red);
    draw_text(left + kNameTextInsetX, top + kNameTextInsetY, self.text(var::name_shown));
    editor_save_button(self, u"Save (F5)");
    editor_play_button(self, u"Play (Enter)");
    if (global(glb::steam_available).real() == 1)
        workshop_buttons(self);
    // Restarts the strip each frame; without this the tabs would continue from where the last
    // frame ended.
    self[var::tab_left] = tabsLeft(self);
    self[var::tab_row] = 0;
    for (const Tab& tab : kTabs)
        editor_category_tab(self, seen, tab);
    // Drawn after the tabs, when the chosen group and the strip's bottom are settled for this
    // frame.
    editor_palette_draw(self);
    draw_set_alpha(kPanelAlpha);
    frontend::setColor(colours::c_white);
    const Self dropped = Self::of(self[var::last_dropped].value());
    const Self held = Self::of(self[var::held_instance].value());
    // A held item takes precedence. The last dropped one is outlined only while nothing is held,
    // and neither if both are gone.
    if (gml::instance_exists(dropped.handle()) && !gml::instance_exists(held.handle()))
        draw_instance_outline(dropped, kOutlineMargin);
    else if (gml::instance_exists(held.handle()))
        draw_instance_outline(held, kOutlineMargin);
    draw_set_alpha(1);
}

} // namespace editor

// The level browser of the menu's level-editor page, run as the MenuController in its menu column:
// with the Steam client three tabs (local files, the player's Workshop items, subscriptions),
// then the ".lvl" files of the tab's folder as buttons, read anew every frame. A click opens the
// level in the editor room; Delete removes a local level or unsubscribes an item; the wheel
// scrolls the list by whole rows.
//
// Names found in the folders are outside input: a name that would name a file elsewhere (one
// holding "\", which the game's paths read as a folder) is not listed, and a Workshop entry is
// listed only under an id whose details the Workshop service knows.
#include <array>
#include <cmath>
#include <string>

#include "app/builtins.h"
#include "app/input/input_builtins.h"
#include "app/steam/workshop_builtins.h"
#include "app/text/text_builtins.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"

namespace editor {
namespace {

using game::global;
using game::Value;
namespace colours = gml::GMLColourConstants;

constexpr double kListHeight = 420;
constexpr double kBelowTabs = 20;
constexpr double kEntryHeight = 33;
constexpr double kIconInset = 2;
constexpr double kLabelAboveMiddle = 10;
constexpr double kPanelAlpha = 0.5;
constexpr int32_t kLeftButton = 0;
constexpr int32_t kDeleteKey = 46;
constexpr int32_t kAlignLeft = 0;
constexpr int32_t kAlignCentre = 1;
constexpr size_t kExtensionLength = 4;
constexpr char16_t kLevels[] = u"Levels/";
constexpr char16_t kExtension[] = u".lvl";
constexpr char16_t kMask[] = u"*.lvl";
constexpr char16_t kCopySuffix[] = u" (Copy)";
constexpr char16_t kLocalLevel[] = u"0";
constexpr char16_t kMainPage[] = u"Main";
constexpr char16_t kWorkshopError[] = u"WORKSHOP_ERROR";
constexpr char16_t kViewHint[] = u"Click to view on Workshop.";
constexpr char16_t kCopyHint[] = u"Click to edit a local copy of this level.";

enum Tab : int32_t
{
    kLocalTab,
    kOwnTab,
    kSubscribedTab,
};

struct TabInfo
{
    const char16_t* label;
    const char16_t* folder; // inside "Levels/Workshop/<account>", none for the local files
    const char16_t* hint;
};
constexpr std::array<TabInfo, 3> kTabs = {{
    {u"Local Files", nullptr, u"Click to load, or press DEL to delete (I'll assume you're sure)."},
    {u"My Workshop Files", u"/My/", u"Click to load"},
    {u"Workshop Subscriptions", u"/Subscriptions/",
     u"Click to load, or press DEL to unsubscribe and delete (I'll assume you're sure)."},
}};

enum EntryAction : int32_t
{
    kNothing,
    kOpen,
    kViewOnWorkshop,
    kEditCopy,
};

int32_t selectedTab(Self self)
{
    return self[var::level_browser_state].value().to_int();
}

std::u16string folder(Self self)
{
    return self.text(var::level_browser_text);
}

double rowStep(Self self)
{
    return self.real(var::row_height) + self.real(var::test_margin);
}

bool hovered(Self self)
{
    return game::equal(self[var::panel_color].value(), Value(colours::c_gray));
}

void hintAtViewBottom(Self self, const char16_t* hint)
{
    const frontend::ViewBox seen = frontend::view();
    frontend::text_panel_draw(self, Value::from_real(seen.x + seen.width / 2), Value::from_real(seen.y + seen.height),
                              Value::from_cstring(hint));
}

// Leaves the menu for the editor room with the level (1149), its mode (1130) and its item (58).
void openLevel(Self self, const std::u16string& name, int32_t mode, const std::u16string& item)
{
    frontend::game_resume(self);
    global(glb::editor_level_name) = name;
    global(glb::workshop_item_id) = item;
    global(glb::editor_mode) = mode;
    global(glb::menu_page) = kMainPage;
    editor_autosave_counter_reset();
    ReleaseLevelItems();
    frontend::room_goto_scaled(game::room(rm::Editor));
}

int32_t level_browser_tab_button(Self self, const char16_t* label, bool selected)
{
    const double left = self.real(var::list_left);
    const double right = self.real(var::list_right);
    const double top = self.real(var::list_cursor);
    self[var::row_bottom] = top + self.real(var::row_height);
    const double bottom = self.real(var::row_bottom);
    const bool over = frontend::mouseStrictlyIn(left, top, right, bottom);
    self[var::panel_color] = over ? colours::c_gray : selected ? colours::c_white : colours::c_black;
    frontend::setColor(self[var::panel_color].value());
    draw_set_alpha(kPanelAlpha);
    frontend::fillRectangle(left, top, right, bottom);
    frontend::setColor(colours::c_white);
    draw_set_alpha(1);
    frontend::setFont(fnt::Font1);
    draw_set_halign(kAlignCentre);
    draw_text(std::floor((left + right) / 2), std::floor((top + bottom) / 2) - kLabelAboveMiddle, label);
    draw_set_halign(kAlignLeft);
    self[var::list_cursor] = top + rowStep(self);
    if (!over || !gml::mouse_check_button_released(kLeftButton).is_true() || self.real(var::click_latch) != 0)
        return 0;
    gml::sound_play(game::sound(snd::MenuClick));
    self[var::click_latch] = 1;
    return 1;
}

void level_browser_tabs(Self self)
{
    if (global(glb::steam_available).real() != 1)
        return;
    for (size_t tab = 0; tab < kTabs.size(); ++tab) {
        if (level_browser_tab_button(self, kTabs[tab].label, selectedTab(self) == static_cast<int32_t>(tab)) == 1) {
            self[var::level_browser_state] = static_cast<int32_t>(tab);
            self[var::list_scroll] = 0;
        }
    }
    const TabInfo& shown = kTabs[static_cast<size_t>(selectedTab(self)) % kTabs.size()];
    self[var::level_browser_text] =
        shown.folder ? u"Workshop/" + gml::steam_get_user_account_id().as_string() + shown.folder : std::u16string();
    self[var::list_cursor] = self.real(var::list_cursor) + kBelowTabs;
}

// A small square button after the previous one on the row; whether it was clicked.
bool squareButton(Self self, double rowTop, double rowBottom, int32_t sprite, const char16_t* hint)
{
    self[var::list_cursor] = rowTop;
    self[var::row_bottom] = rowBottom;
    self[var::list_left] = self.real(var::list_right) + self.real(var::test_margin);
    self[var::list_right] = self.real(var::list_left) + kEntryHeight;
    const bool clicked = frontend::menu_button(self, Value::from_cstring(u"")) == 1;
    const bool over = hovered(self);
    if (over)
        hintAtViewBottom(self, hint);
    draw_sprite(game::sprite(sprite).as_sprite(), over ? 1 : 0, self.real(var::list_left) + kIconInset,
                rowTop + kIconInset);
    return clicked;
}

int32_t level_browser_workshop_entry(Self self, const std::u16string& title, int32_t tab)
{
    const double left = self.real(var::list_left);
    const double right = self.real(var::list_right);
    const double rowTop = self.real(var::list_cursor);
    self[var::saved_row_height] = self[var::row_height];
    self[var::row_height] = kEntryHeight;
    const double gap = self.real(var::test_margin);
    const int32_t squares = tab == kSubscribedTab ? 2 : 1;
    self[var::list_right] = right - squares * (kEntryHeight + gap);
    int32_t result = kNothing;
    if (frontend::menu_button(self, Value::from_string(title)) == 1)
        result = kOpen;
    // The title button's colour (grey or black) is the row's hover state, given back at the end.
    const bool titleHovered = hovered(self);
    const double below = self.real(var::list_cursor);
    const double rowBottom = self.real(var::row_bottom);
    if (squareButton(self, rowTop, rowBottom, spr::Sprite838, kViewHint))
        result = kViewOnWorkshop;
    if (tab == kSubscribedTab && squareButton(self, rowTop, rowBottom, spr::Sprite839, kCopyHint))
        result = kEditCopy;
    self[var::list_left] = left;
    self[var::list_right] = right;
    self[var::row_height] = self[var::saved_row_height];
    self[var::panel_color] = titleHovered ? colours::c_gray : colours::c_black;
    self[var::list_cursor] = below;
    return result;
}

// One entry of a Workshop tab; false when its item's details are not known (nothing drawn).
bool workshopEntry(Self self, const std::u16string& id, int32_t tab)
{
    const std::u16string title = gml::workshop_get_item_title_and_author(Value::from_string(id)).as_string();
    if (title == kWorkshopError)
        return false;
    const std::u16string itemFolder = folder(self);
    switch (level_browser_workshop_entry(self, title, tab)) {
    case kOpen:
        openLevel(self, itemFolder + u"/" + id, tab == kOwnTab ? 1 : 0, id);
        break;
    case kViewOnWorkshop:
        gml::workshop_open_overlay(Value::from_string(id));
        break;
    case kEditCopy: {
        // A copy made earlier may hold the player's edits: it is opened as it is, readable or not.
        const std::u16string copy = kLevels + id + kCopySuffix + kExtension;
        if (!levelFileStands(copy))
            gml::file_copy(kLevels + itemFolder + u"/" + id + kExtension, copy);
        openLevel(self, id + kCopySuffix, 1, kLocalLevel);
        break;
    }
    default:
        break;
    }
    return true;
}

// The hint of the hovered entry, and Delete over it: a local level is deleted, a subscription
// ended with its copy; the player's own items are kept (their tab offers no deletion).
void entryHoverActions(Self self, const std::u16string& name, int32_t tab)
{
    if (!hovered(self))
        return;
    if (tab >= kLocalTab && tab <= kSubscribedTab)
        hintAtViewBottom(self, kTabs[static_cast<size_t>(tab)].hint);
    if (!gml::keyboard_check_released(kDeleteKey).is_true())
        return;
    if (tab == kSubscribedTab) {
        gml::workshop_unsubscribe(self.instance(), self.instance(), Value::from_string(name));
        gml::file_delete(kLevels + folder(self) + name + kExtension);
    } else if (tab == kLocalTab) {
        gml::file_delete(kLevels + name + kExtension);
    }
}

bool listedName(const std::u16string& name)
{
    return name.find(u'\\') == std::u16string::npos;
}

} // namespace

void level_browser_draw(Self self)
{
    self[var::list_top] = self[var::list_cursor];
    self[var::band_bottom] = self.real(var::list_top) + kListHeight;
    level_browser_tabs(self);
    self[var::list_top] = self[var::list_cursor];
    game::Var names = self[var::level_files];
    names[0] = gml::file_find_first(kLevels + folder(self) + kMask, 0);
    if (names[0].value().as_string().empty())
        return;
    self[var::loop_i] = 0;
    self[var::list_cursor] = self.real(var::list_cursor) + self.real(var::list_scroll);
    self[var::list_overflow] = 0;
    const int32_t tab = selectedTab(self);
    for (;;) {
        game::Var entry = names[self[var::loop_i].value().to_int()];
        std::u16string name = entry.value().as_string();
        if (name.empty())
            break;
        name.erase(name.size() - std::min(name.size(), kExtensionLength));
        entry = name;
        const double top = self.real(var::list_cursor);
        if (listedName(name) && top > self.real(var::band_bottom))
            self[var::list_overflow] = 1;
        if (!listedName(name)) {
            // Not listed, and takes no room.
        } else if (top >= self.real(var::list_top) && top <= self.real(var::band_bottom)) {
            bool shown = true;
            if (tab == kLocalTab) {
                if (frontend::menu_button(self, Value::from_string(name)) == 1)
                    openLevel(self, name, 1, kLocalLevel);
            } else {
                shown = workshopEntry(self, name, tab);
            }
            if (shown)
                entryHoverActions(self, name, tab);
        } else {
            self[var::list_cursor] = top + rowStep(self);
        }
        self[var::loop_i] = self.real(var::loop_i) + 1;
        names[self[var::loop_i].value().to_int()] = gml::file_find_next();
    }
    if (gml::mouse_wheel_up().is_true() && self.real(var::list_scroll) < 0)
        self[var::list_scroll] = self.real(var::list_scroll) + rowStep(self);
    else if (gml::mouse_wheel_down().is_true() && self.real(var::list_overflow) == 1)
        self[var::list_scroll] = self.real(var::list_scroll) - rowStep(self);
    if (self.real(var::list_cursor) > self.real(var::band_bottom))
        self[var::list_cursor] = self[var::band_bottom];
}

} // namespace editor

// The editor's palette: its 78 entries in 12 groups, built once per edit-mode start from a
// specimen of each object, and its cells drawn in columns below the controls, where a press takes
// a new item of the entry's object.
#include <array>
#include <cmath>
#include <span>

#include "app/builtins.h"
#include "game/editor/editor_scripts.h"
#include "game/editor/level_file.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"
#include "names/palette_walls.h"

namespace editor {
namespace {

using game::Value;
namespace colours = gml::GMLColourConstants;
namespace builtin = gml::builtin;

using obj::PaletteEntry;

// The first group is shared with the data kit's check of what a level is built of
// (names/palette_walls.h). The other entries' objects are file values (what a level file holds for
// each entry), kept as the file writes them rather than by name: most of them have no other use in
// the code.
using obj::kWallsAndFloors;
constexpr PaletteEntry kDoors[] = {
    {214, u"Door frame"},
    {53, u"Closed door. Requires a door frame. Needs handscanners either side for guards to open it."},
    {55, u"Open door. Requires a door frame. Needs handscanners either side for guards to use it."},
    {54, u"Handscanner. Connects to nearest door. Must be close to it for guards to know what it's for."}};
constexpr PaletteEntry kWindows[] = {{119, u"Right-facing window"},       {123, u"Left-facing window."},
                                     {120, u"Right-facing window frame"}, {124, u"Left-facing window frame"},
                                     {211, u"Glass ceiling"},             {281, u"Glass ceiling frame"}};
constexpr PaletteEntry kStairsAndElevators[] = {
    {610, u"Stairs: need to be one floor directly above or below another set to work."},
    {608, u"Elevator doors. You'll also need to place an Elevator at one of them."},
    {32, u"The elevator itself. Place it at one set of doors."}};
constexpr PaletteEntry kZones[] = {
    {615, u"Indoors area. Where guards hear noises, dark when the lights go off."},
    {616, u"Dark indoors area. Where guards hear noises, and will head to the nearest light switch."},
    {617, u"Wide indoors area. Where guards hear noises, dark when the lights go off."},
    {618, u"Wide, dark indoors area. Where guards hear noises, and will head to the nearest light switch."}};
constexpr char16_t kLight[] = u"Light. Must be placed in a Zone to work. Starts off if placed in a dark Zone.";
constexpr char16_t kCamera[] = u"Camera. Triggers when the player enters its view. Connects itself to the nearest alarm.";
constexpr PaletteEntry kElectronics[] = {
    {56, u"Light switch. Connects itself to the nearest light on this floor."},
    {69, kLight},
    {374, kLight},
    {114, kCamera},
    {150, kCamera},
    {116, u"Alarm. When set off, nearest guard within one floor comes to deactivate it. Must be in a Zone."},
    {294, u"Motion detector. Triggers when anyone walks through it. Connects itself to the nearest door."},
    {132, u"Vault door. Opens when activated. Automatically closes after a short while."},
    {131, u"Power socket. Electrocutes nearby guards if the player triggers it. Required for Zevizovore to work."},
    {412, u"Trap door. Opens for a short time when triggered. Not connected to anything initially."}};
constexpr char16_t kCircuitBox[] = u"Circuit box: the player needs to get to this to dedazirav stuff on this circuit.";
constexpr char16_t kCircuitPlacer[] = u"Place this on a device to put the device on this circuit.";
constexpr PaletteEntry kCircuits[] = {{110, kCircuitBox},    {111, kCircuitBox},    {283, kCircuitBox},
                                      {107, kCircuitBox},    {113, kCircuitPlacer}, {112, kCircuitPlacer},
                                      {284, kCircuitPlacer}, {104, kCircuitPlacer}};
constexpr char16_t kNormalGuard[] = u"Normal guard.";
constexpr char16_t kEnforcer[] = u"Enforcer: can't be pinned.";
constexpr char16_t kPro[] = u"Pro: can see in the dark and shoots even with a gun pointed at him.";
constexpr PaletteEntry kGuards[] = {{6, kNormalGuard}, {76, kNormalGuard}, {169, kEnforcer}, {290, kEnforcer},
                                    {166, kPro},       {167, kPro},        {356, u"Place this on a guard to make him patrol."}};
constexpr PaletteEntry kObjectives[] = {{72, u"Primary objective."},
                                        {173, u"Secondary objective."},
                                        {215, u"Exit. Place on the far right."},
                                        {606, u"Where the player starts."}};
constexpr PaletteEntry kDecor[] = {{272, u""}, {230, u""}, {233, u""}, {234, u""}, {269, u""}, {270, u""}, {250, u""},
                                   {238, u""}, {241, u""}, {248, u""}, {277, u""}, {260, u""}, {261, u""}};
constexpr PaletteEntry kBackWalls[] = {{216, u""}, {620, u""}, {252, u""}, {243, u""}, {363, u""},
                                       {372, u""}, {490, u""}, {495, u""}, {497, u""}, {493, u""}};
constexpr PaletteEntry kEquipment[] = {
    {513, u"Battery."},
    {612, u"Place this anywhere and the player will start the level with the Dedazirav (rewire stuff)."},
    {613, u"Place this anywhere and the player will start the level with the Darodire (tap into circuits)."},
    {614, u"Place this anywhere and the player will start the level with the Resolver (gun)."}};

// The groups in storage order; the first entries of groups 2 to 12 are kept in these variables.
constexpr std::span<const PaletteEntry> kGroups[] = {kWallsAndFloors, kDoors,      kWindows, kStairsAndElevators,
                                                     kZones,          kElectronics, kCircuits, kGuards,
                                                     kObjectives,     kDecor,       kBackWalls, kEquipment};
constexpr int32_t kGroupStarts[] = {var::palette_group_2,  var::palette_group_3, var::palette_group_4,
                                    var::palette_group_5,  var::palette_group_6, var::palette_group_7,
                                    var::palette_group_8,  var::palette_group_9, var::palette_group_10,
                                    var::palette_group_11, var::palette_group_12};
static_assert(std::size(kGroupStarts) + 1 == std::size(kGroups));

constexpr double kSpecimenX = 0;
constexpr double kSpecimenY = -300;

// Icons drawn in place of the object's own sprite, which still gives the scale and offsets.
struct IconSwap
{
    int32_t object;
    int32_t sprite;
};
constexpr IconSwap kIconSwaps[] = {{obj::GuardFacingLeft, spr::Sprite195},
                                   {obj::ProGuard167, spr::Sprite348},
                                   {obj::EnforcerGuard290, spr::Sprite374},
                                   {obj::SecurityCameraMirrored, spr::Sprite255}};
// Icons of their own that fill the icon box unscaled.
constexpr IconSwap kBoxIcons[] = {{obj::GlassCeiling, spr::Sprite836}, {obj::ElevatorDoors608, spr::Sprite837}};
// Objects whose icon sits a quarter box lower.
constexpr int32_t kLoweredIcons[] = {obj::DoorFramePiece, obj::VaultDoor};

constexpr int32_t kLeftButton = 0;
constexpr double kCellAlpha = 0.2;
constexpr char16_t kLevelFull[] = u"The level is full: the game could not hold another one of these.";

// The icon fills the box along its sprite's longer side; a sprite of no size is drawn as it is.
double iconScale(double box, double width, double height)
{
    const double side = width > height ? width : height;
    return side == 0 ? 1.0 : box / side;
}

void editor_palette_add(Self self, int32_t object, const char16_t* description)
{
    const uint32_t n = uint32_t(self.integer(var::loop_i));
    const double box = self.real(var::icon_box);
    const Self specimen = Self::of(gml::instance_create(kSpecimenX, kSpecimenY, game::object(object).as_object()));
    self[var::palette_object][n] = game::object(object);
    self[var::palette_sprite][n] = specimen[builtin::sprite_index];
    self[var::palette_text][n] = description;
    self[var::palette_scale][n] =
        iconScale(box, specimen.real(builtin::sprite_width), specimen.real(builtin::sprite_height));
    self[var::palette_offset_x][n] =
        (specimen.real(builtin::bbox_left) + specimen.real(builtin::bbox_right)) / 2 - specimen.real(builtin::x);
    self[var::palette_offset_y][n] =
        (specimen.real(builtin::bbox_top) + specimen.real(builtin::bbox_bottom)) / 2 - specimen.real(builtin::y);
    gml::instance_destroy(specimen.instance(), nullptr);
    for (const IconSwap& swap : kIconSwaps)
        if (swap.object == object)
            self[var::palette_sprite][n] = game::sprite(swap.sprite);
    bool boxIcon = false;
    for (const IconSwap& icon : kBoxIcons) {
        if (icon.object != object)
            continue;
        boxIcon = true;
        self[var::palette_sprite][n] = game::sprite(icon.sprite);
        self[var::palette_scale][n] = 1;
        self[var::palette_offset_x][n] = box / 2;
        self[var::palette_offset_y][n] = box / 2;
    }
    for (const int32_t lowered : kLoweredIcons)
        if (!boxIcon && lowered == object)
            self[var::palette_offset_y][n] += box / 4;
    self[var::loop_i] += 1;
    self[var::palette_object][n + 1] = Value::none();
}

// Test play starts the Player at the first start marker and passes over any other, so a level has
// one: the palette hands over the marker the level already holds (a placed item, in its own slot),
// which then follows the pointer as a new one would. A deleted marker leaves none to hand over.
Self placedStartMarker()
{
    return game::first(obj::PlayerStartMarker);
}

// The held instance is a new item of the entry's object at the pointer, in the next slot (never
// dropped yet, so the slot's object stays none), or the level's start marker moved to the pointer.
void editor_palette_take(Self self, uint32_t entry)
{
    const Value object = self[var::palette_object][entry].value();
    Self taken = object.to_int() == obj::PlayerStartMarker ? placedStartMarker() : Self();
    if (taken) {
        taken[builtin::x] = frontend::mouseX();
        taken[builtin::y] = frontend::mouseY();
    } else {
        taken = Self::of(gml::instance_create(frontend::mouseX(), frontend::mouseY(), object.as_object()));
        taken[var::item_slot] = self[var::item_count];
        self[var::item_count] += 1;
        self[var::item_object][uint32_t(self.integer(var::item_count))] = Value::none();
    }
    self[var::held_instance] = taken;
    self[var::grab_dx] = 0;
    self[var::grab_dy] = 0;
    self[var::palette_taken] = object;
    gml::sound_play(game::sound(snd::GripC));
}

struct Cell
{
    double left;
    double top;
    double right;
    double bottom;
};

} // namespace

bool isPaletteObject(int32_t object)
{
    for (const std::span<const PaletteEntry> group : kGroups)
        for (const PaletteEntry& entry : group)
            if (entry.object == object)
                return true;
    return false;
}

void BuildEditorPalette(Self self)
{
    self[var::loop_i] = 0;
    for (size_t group = 0; group < std::size(kGroups); ++group) {
        for (const PaletteEntry& entry : kGroups[group])
            editor_palette_add(self, entry.object, entry.description);
        if (group < std::size(kGroupStarts)) {
            self[var::loop_i] += 1;
            self[kGroupStarts[group]] = self[var::loop_i];
        }
    }
}

void editor_palette_draw(Self self)
{
    if (self[var::palette_object][0].kind() == game::GMLVarKind::None)
        return;
    const frontend::ViewBox seen = frontend::view();
    const double margin = self.real(var::ui_margin);
    const double size = self.real(var::cell_size);
    const double step = size + self.real(var::test_margin);
    const double top = seen.y + margin + self.real(kControlsHeight);
    const uint32_t first = uint32_t(self.integer(var::palette_first));
    const Value highlight = self[var::highlight_colour].value();
    int32_t column = 0;
    int32_t rows = 0;
    for (uint32_t i = first; self[var::palette_object][i].kind() != game::GMLVarKind::None; ++i) {
        const int32_t k = int32_t(i - first);
        const auto place = [&] {
            const double left = seen.x + margin + column * step;
            const double cellTop = top + (k - column * rows) * step;
            return Cell{left, cellTop, left + size, cellTop + size};
        };
        Cell cell = place();
        self[var::palette_right] = cell.right;
        // A cell that would end below the view opens the next column; the first such cell fixes
        // how many cells a column holds.
        if (cell.bottom > seen.y + seen.height) {
            ++column;
            if (rows == 0)
                rows = k;
            cell = place();
        }
        const double scale = self[var::palette_scale][i].real();
        const double iconX = std::floor((cell.left + cell.right) / 2 + 0.5) - scale * self[var::palette_offset_x][i].real();
        const double iconY = std::floor((cell.top + cell.bottom) / 2 + 0.5) - scale * self[var::palette_offset_y][i].real();
        const bool hovered = frontend::mouseStrictlyIn(cell.left, cell.top, cell.right, cell.bottom);
        if (hovered) {
            self[var::pointer_over_ui] = 1;
            // An item the level could not hold when read again is not taken: the editor never
            // saves a level that the reader would refuse.
            // The start marker the level holds is moved, not added.
            LevelDemand grown = editorLevelDemand(self);
            const int32_t object = self[var::palette_object][i].integer();
            if (object != obj::PlayerStartMarker || !placedStartMarker())
                grown.add(itemCost(object));
            const bool fits = levelOverflow(grown, false) == nullptr;
            if (fits && gml::mouse_check_button_pressed(kLeftButton) && self.real(var::name_typing) == 0)
                editor_palette_take(self, i);
            const Value description = fits ? self[var::palette_text][i].value() : Value::from_cstring(kLevelFull);
            if (!gml::string(description).as_string().empty())
                frontend::text_panel_draw(self, Value::from_real(seen.x + seen.width / 2),
                                          Value::from_real(seen.y + seen.height), description);
        }
        const bool lastTaken = game::equal(self[var::palette_object][i].value(), self[var::palette_taken].value());
        frontend::setColor(hovered || lastTaken ? highlight : colours::c_white);
        draw_set_alpha(kCellAlpha);
        frontend::fillRectangle(cell.left, cell.top, cell.right, cell.bottom);
        draw_set_alpha(1);
        draw_sprite_ext(self[var::palette_sprite][i].value().as_sprite(), 0, iconX, iconY, scale, scale, 0,
                        frontend::colorOf(colours::c_white), 1);
    }
}

} // namespace editor

#pragma once

#include <cstdint>

#include "engine/platform/assertion.h"
#include "game/tables/game.h"
#include "gml/payloads.h"

// The devices module: the linkable devices, their links and circuits, the level's structure and
// the shared level scripts that characters and the modules above call directly. Scripts take the
// acting instance first, as GML calls them.

namespace game {

// The five circuits, 0 to 4.
inline constexpr int32_t kCircuitCount = 5;

// The device model (device_model.cpp).
// Sets every shared device variable to its first value and, in play, makes the companion.
void DeviceInit(Self self);
// Draws the own sprite and frame, or frame 0 of the symbol in the Dedazirav view.
void draw_self_dedazirav_sprite(Self self, const Value& symbol);
// The shared alarm bodies: alarm 9 restores the loop guard; alarm 11 keeps itself running while
// the Dedazirav view is on.
void device_loop_guard_alarm(Self self);
void device_view_alarm(Self self);
// True while the MenuController shows the Dedazirav view.
bool dedazirav_view_on();

// Lights (lights.cpp): whether the instance overlaps a dark lighting zone (any overlap counts).
bool in_dark_zone(Self self);

// Links and activation (links.cpp).
// 1 when the value designates a live instance that is not self's no-link marker, else 0.
int32_t is_linked_device(Self self, const Value& value);
// Forgets the undo record of the last connection.
void link_undo_forget();
// Passes an acted-on activation to the linked device; an unlinked device passes nothing on.
void ActivateLinkedDevice(Self self);
// The target of a live link learns its source when it knows none.
void link_incoming_repair(Self self);
// Counts a request that arrived after the device's step; cuts both links at the fifth in a row.
void link_loop_guard(Self self);

// Circuits (circuits.cpp).
// Puts the device on the circuits of the placers at its position, once, in play.
void JoinCircuits(Self self);
int32_t devices_share_circuit(Self self, const Value& other);
int32_t device_on_tapped_circuit(Self self, const Value& device);
int32_t first_circuit_tapped(Self self, const Value& device);
// The box of the first of circuits 1 to 4 the device is on, else circuit 0's.
Value circuit_box_of(Self self, const Value& device);
// The box of the lowest circuit both are on, or the empty value.
Value shared_circuit_box(Self self, const Value& other);
void circuit_box_draw_self(Self self, const Value& symbol);

// The draw routine (device_draw.cpp): every device's draw event.
void device_draw_dedazirav(Self self, const Value& symbol);
// The Dedazirav view's part of it (device_view.cpp): depth, hover texts, reach, dragging and
// dropping links with their costs, the link lines and the symbol.
void device_dedazirav_view(Self self, const Value& symbol);
// A colour variable as a blend colour: a colour value, or a number read as one.
gml::GMLColor colour_of(const Var& colour);

// Description hotspots (description_hotspot.cpp): the invisible hover area over an instance's
// remembered box that carries its one-line description.
// The instance's bounding box into its remembered_bbox_* variables.
void bbox_remember(Self self);
// The instance's hotspot over its remembered box, with the text; nothing while a level is edited.
void description_hotspot_create(Self self, const Value& text);
// The instance's hotspot and its box moved with the instance; nothing while a level is edited.
void description_hotspot_follow(Self self);

// Shared drawing and alarm bodies (device_scripts.cpp).
// The instance's own sprite at its frame, position and scales, blended black in the Dedazirav
// view and white otherwise; the colour is kept in dedazirav_tint.
void draw_self_dedazirav_tint(Self self);
// The same draw with viewTint in the Dedazirav view, the colour kept in tintVariable.
void draw_self_view_tinted(Self self, int32_t tintVariable, const Value& viewTint);
// The alarm body many objects share: it marks shared_alarm_mark, which nothing reads.
void shared_alarm_body(Self self);

// Level geometry, draw-only objects and markers (level_geometry.cpp).
// The step of many devices, pickups and windows: takes a description and does nothing.
void description_step_noop(Self self, const Value& description, const Value& second);
// The one handler of every event defined empty: a defined event hides the parent's, and an empty
// draw leaves the instance undrawn.
void no_action(Self self);

// Objectives (objectives.cpp): completes the optional laptop objective: the first laptop's
// finishing countdown, sound 79 and the hacked laptops counted in MissionResults.
void laptop_objective_complete();

// The objectives' marks (objective_pointer.cpp), self the objective. The arrow at the view's
// edge: made by the first call, then moved to the edges the objective's box lies beyond.
void objective_pointer_update(Self self);
// The target's outline until the Player has come within 10 pixels of it, for good.
void objective_highlight_draw(Self self, const Value& target);

// The glass's form checks (glass_pieces.cpp), self the pane: turned into the form (an object)
// when the Player's speed on the pane's axis says so. A window's break check is the player's.
void window_restore_check(Self self, Self other, const Value& form);
void glass_ceiling_break_check(Self self, Self other, const Value& form);
void glass_ceiling_restore_check(Self self, Self other, const Value& form);

// Each family's event rows.
ObjectEventList deviceModelEvents();
ObjectEventList circuitEvents();
ObjectEventList descriptionHotspotEvents();
ObjectEventList levelGeometryEvents();
// Stairwells and the arrival door of a passage (stairwells.cpp).
ObjectEventList stairwellEvents();
// Lights, light switches, lighting zones and the scenery lit by them (lights.cpp).
ObjectEventList lightEvents();
// Noise areas, and the stairwells' side of touching them (noise_areas.cpp).
ObjectEventList noiseAreaEvents();
// Animated scenery, spawners and props hidden in dark zones (scenery.cpp).
ObjectEventList sceneryEvents();
// Elevator doors, cars, their parts and shafts (elevators.cpp).
ObjectEventList elevatorEvents();
// Scenery placeholders, turned into tiles, and the scenery prop (scenery_placeholders.cpp).
ObjectEventList sceneryPlaceholderEvents();
// Motion and sound detectors and the noise maker (sensors.cpp).
ObjectEventList sensorEvents();
// Power sockets, the Zevizovore prompt, silent alarms and trapdoors (level_acting_devices.cpp).
ObjectEventList levelActingDeviceEvents();
// Security cameras and the shock effect (cameras.cpp).
ObjectEventList cameraEvents();
// The guard's gun as a device (guard_gun.cpp).
ObjectEventList guardGunEvents();
// Terminals, laptops, documents and the level exit (objectives.cpp).
ObjectEventList objectiveEvents();
// The level left as by its exit: a lent gadget's visit (a trial) taken back and ended in the hub.
void level_leave(Self self);
// A loaded game's hook: the current room's placed exits back where the room has them.
void level_exits_as_placed();
// Battery pickups (pickups.cpp).
ObjectEventList pickupEvents();
// Objective pointers (objective_pointer.cpp).
ObjectEventList objectivePointerEvents();
// Windows, glass ceilings and shards (glass_pieces.cpp).
ObjectEventList glassEvents();
// Doors, their blockers and the Dedazirav mover (doors.cpp); the flying door panel
// (door_panel.cpp).
ObjectEventList doorEvents();
ObjectEventList doorPanelEvents();
// The alarm and the vault door with its slab (alarm_vault.cpp).
ObjectEventList alarmVaultEvents();
// The hand scanner and the link transmitter and receiver, wired at their creation
// (prewired_devices.cpp).
ObjectEventList prewiredDeviceEvents();

// The row of a family's table whose key member is the object (an object of the family: the
// caller's contract).
template <class Kind, size_t N> const Kind& kind_row(const Kind (&kinds)[N], int32_t Kind::*key, int32_t object)
{
    for (const Kind& kind : kinds)
        if (kind.*key == object)
            return kind;
    VUDAD_ASSERT_MSG(false, "an object of the family");
    return kinds[0];
}

// The module record: the devices' event rows and the entry rows the module fills.
GameModule devicesModule();

} // namespace game

#pragma once

#include "game/tables/game.h"

// The devices module: the level's devices and the shared level scripts that characters and the
// modules above call directly. Scripts take the acting instance first, as GML calls them.

namespace game {

// Description hotspots (description_hotspot.cpp): the invisible hover area over an instance's
// remembered box that carries its one-line description.
// The instance's bounding box into its remembered_bbox_* variables.
void bbox_remember(Self self);
// The instance's hotspot over its remembered box, with the text; nothing while a level is edited.
void description_hotspot_create(Self self, const Value& text);
// The instance's hotspot and its box moved with the instance; nothing while a level is edited.
void description_hotspot_follow(Self self);
ObjectEventList descriptionHotspotEvents();

// Shared drawing and alarm bodies (device_scripts.cpp).
// The instance's own sprite at its frame, position and scales, blended black in the Dedazirav
// view and white otherwise; the colour is kept in dedazirav_tint.
void draw_self_dedazirav_tint(Self self);
// The alarm body many objects share: it marks shared_alarm_mark, which nothing reads.
void shared_alarm_body(Self self);

// The module record: the devices module's event rows and entry rows.
GameModule devicesModule();

} // namespace game

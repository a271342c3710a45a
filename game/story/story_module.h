#pragma once

#include "game/tables/game.h"

// The parts of the story module that its files share and its record gathers.

namespace story {

// The code of a room whose row stands in a table: finds the room's row and hands it to the
// table's reader.
template <auto& Rows, auto Read, int Room> void rowCode(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    for (const auto& row : Rows) {
        if (row.room == Room)
            return Read(row, game::Self(self));
    }
}

using game::recordLeastForm;

// A cap on the mission list, far above a campaign's: the progress file refuses a longer one, the
// list page draws no more rows, and no entry beyond it is written.
constexpr int32_t kMostListEntries = 1000;
// Whether the mission list's entry n may be written (0..1000). The entry numbers also come back
// from snapshots, unchecked: one outside is logged in the script's name and not written.
bool listEntryWritable(int32_t entry, const char* script); // progress.cpp

// An offer's list place shares its variable (602) with the sight marker's drop below the Player;
// the first offer's place lies this far below the top of MenuFrame's offer area.
constexpr int32_t kListPlace = var::follow_dy;
constexpr double kOffersTopMargin = 20.0;

// Room 16's code; the front rooms' list holds it.
void BootRoomCode(game::Self self, game::Self other); // boot_room.cpp

extern const game::RoomCodeList kLevelRoomCodeList; // mission_levels.cpp
extern const game::RoomCodeList kCallRoomCodeList;  // calls.cpp
extern const game::RoomCodeList kFrontRoomCodeList; // front_rooms.cpp
extern const ObjectEventList kPhoneCallEventList;   // phone_call.cpp
extern const ObjectEventList kHomeScreenEventList;  // home_screen.cpp
extern const ObjectEventList kMissionOfferEventList; // mission_offers.cpp
extern const ObjectEventList kMissionListEventList; // mission_list.cpp
extern const ObjectEventList kCreditsTextEventList; // credits_text.cpp
extern const ObjectEventList kShopScreenEventList;  // shop_screen.cpp
extern const ObjectEventList kShopItemEventList;    // shop_items.cpp
extern const ObjectEventList kUpgradeEventList;     // upgrades.cpp

// ShopScreen's create and step, which every laid-out shop item runs after (or before) its own.
void shop_screen_create(game::Self self); // shop_screen.cpp
void shop_screen_step(game::Self self);

} // namespace story

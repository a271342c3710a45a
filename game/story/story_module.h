#pragma once

#include "game/tables/game.h"

#include <string>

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
// The top edge of the hub's button row below MenuFrame's anchor: nothing of a page is drawn
// under it.
constexpr double kButtonRowTop = 197.0;

// Room 16's code; the front rooms' list holds it.
void BootRoomCode(game::Self self, game::Self other); // boot_room.cpp

// A scene conversation's queue and flags, which the scenes' other objects read: the lines (element 0
// shown, ended by the first empty one), their speakers, the count and the active flag.
constexpr int32_t kLines = var::script_lines;
constexpr int32_t kSpeakers = var::chat_speakers;
constexpr int32_t kLineCount = var::line_count;
constexpr int32_t kActive = var::conversation_start;
// MissionStartTrigger's start request, which the label reading's end sets.
constexpr int32_t kStartRequest = var::document_done;
// Whether the instance shows the sprite; the scenes' states are their sprites.
inline bool showsSprite(game::Self self, int32_t sprite)
{
    return game::equal(self[game::builtin::sprite_index].value(), game::sprite(sprite));
}
// Whether the animation has played past its last frame (the scenes' strict end test).
inline bool animationPlayed(game::Self self)
{
    return self.real(game::builtin::image_index) > self.real(game::builtin::image_number) - 1;
}
// move_contact_solid's direction and distance when the scenes settle something onto the floor.
constexpr double kStraightDown = 270;
constexpr double kAnyDistance = -1;

// The line a conversation shows ("" when it is empty or gone).
std::u16string shownLine(game::Self conversation); // scene_conversations.cpp
// SceneConversation's create and speech box, which every child runs first (the standoff's live
// with the boss).
void scene_conversation_create(game::Self self); // scene_conversations.cpp
void speech_box_draw(game::Self self);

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
extern const ObjectEventList kTimedTransitionEventList; // timed_transition.cpp
extern const ObjectEventList kCreditsRollEventList;      // credits_roll.cpp
extern const ObjectEventList kOneShotEffectEventList;    // one_shot_effect.cpp
extern const ObjectEventList kObjectivePickupEventList;  // objective_pickups.cpp
extern const ObjectEventList kCommentaryEventList;       // commentary.cpp
extern const ObjectEventList kSceneConversationEventList; // scene_conversations.cpp
extern const ObjectEventList kOpeningSequenceEventList;   // opening_sequence.cpp
extern const ObjectEventList kDoorSceneEventList;         // door_scene.cpp
extern const ObjectEventList kAnimatedPropEventList;      // animated_prop.cpp
extern const ObjectEventList kEavesdropSceneEventList;    // eavesdrop_scene.cpp
extern const ObjectEventList kTimeSkipTitleEventList;     // time_skip_title.cpp
extern const ObjectEventList kMissionTitleCardEventList;  // mission_title_cards.cpp
extern const ObjectEventList kTacklerEventList;           // tackler.cpp
extern const ObjectEventList kOpeningGlassPaneEventList;  // opening_glass_pane.cpp
extern const ObjectEventList kDebugOverlayEventList;      // debug_overlay.cpp
extern const ObjectEventList kBossEncounterEventList;     // boss_encounter.cpp

// ShopScreen's create and step, which every laid-out shop item runs after (or before) its own.
void shop_screen_create(game::Self self); // shop_screen.cpp
void shop_screen_step(game::Self self);

} // namespace story

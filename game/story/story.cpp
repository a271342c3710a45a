// The story module's record: its room codes (the boot, the front rooms, every mission, trial, call
// and scene room), the events of its screens and scenes, and the entry rows it owns.
#include "game/story/story.h"

#include "game/story/story_module.h"

namespace story {
namespace {

// Hands each listed script to the table's row of the same name, so a caller holding the table
// reaches it without including story.h. A row not assigned here keeps what it held before:
// mission_start and stat_log_count_load, for instance, get none from this function. When the
// parameters of a listed script change, its row's type must change with them, or the assignment
// stops compiling.
void fillEntries(game::Entries& table)
{
    table.autosave_numbered = autosave_numbered;
    table.case_notes_set = case_notes_set;
    table.editor_campaign_leave = editor_campaign_leave;
    table.gadget_charge_user_owned = gadget_charge_user_owned;
    table.game_load_logged = game_load_logged;
    table.game_state_save = game_state_save;
    table.missions_hub_return = missions_hub_return;
    table.mission_complete_leave = mission_complete_leave;
    table.mission_list_add_blank = mission_list_add_blank;
    table.phone_call_start = phone_call_start;
    table.player_equipment_from_globals = player_equipment_from_globals;
    table.player_equipment_to_globals = player_equipment_to_globals;
    table.progress_erase = progress_erase;
    table.progress_load = progress_load;
    table.progress_save = progress_save;
    table.results_continue_button = results_continue_button;
    table.results_line_draw = results_line_draw;
    table.results_row_hover = results_row_hover;
    table.save_root_set = save_root_set;
    table.settings_load = settings_load;
    table.settings_save = settings_save;
    table.stat_log_level_start = stat_log_level_start;
    table.stat_log_mark_completed = stat_log_mark_completed;
    table.stat_log_session_end = stat_log_session_end;
    table.stat_log_session_start = stat_log_session_start;
}

} // namespace

// Builds the record anew on each call and registers nothing itself. fillEntries goes along as a
// function, so no row is filled until the holder of the record calls it with a table.
game::GameModule storyModule()
{
    // The named members must stay in the order in which the record's type declares them, as C++
    // demands. A new event list or room code list becomes part of the record only by being named
    // here.
    return {.name = "story",
            .rank = game::Rank::Story,
            .events = {kPhoneCallEventList, kHomeScreenEventList, kMissionOfferEventList,
                       kMissionListEventList, kCreditsTextEventList, kShopScreenEventList, kShopItemEventList,
                       kUpgradeEventList, kTimedTransitionEventList, kCreditsRollEventList,
                       kOneShotEffectEventList, kObjectivePickupEventList,
                       kCommentaryEventList,
                       kSceneConversationEventList, kOpeningSequenceEventList,
                       kDoorSceneEventList, kAnimatedPropEventList, kEavesdropSceneEventList, kTimeSkipTitleEventList,
                       kMissionTitleCardEventList, kBossEncounterEventList, kTacklerEventList,
                       kOpeningGlassPaneEventList, kDebugOverlayEventList},
            .roomCodes = {kFrontRoomCodeList, kLevelRoomCodeList, kCallRoomCodeList},
            .fillEntries = fillEntries};
}

} // namespace story

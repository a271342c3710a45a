// The story module's record: its room codes (the boot, the front rooms, every mission, trial, call
// and scene room), the phone-call screen's events, and the entry rows it owns.
#include "game/story/story.h"

#include "game/story/story_module.h"

namespace story {
namespace {

void fillEntries(game::Entries& table)
{
    table.case_notes_set = case_notes_set;
    table.game_state_save = game_state_save;
    table.mission_list_add_blank = mission_list_add_blank;
    table.phone_call_start = phone_call_start;
    table.progress_load = progress_load;
    table.progress_save = progress_save;
    table.save_root_set = save_root_set;
    table.stat_log_level_start = stat_log_level_start;
    table.stat_log_mark_completed = stat_log_mark_completed;
    table.stat_log_session_start = stat_log_session_start;
    table.swear_filter = swear_filter;
}

} // namespace

game::GameModule storyModule()
{
    return {.name = "story",
            .rank = game::Rank::Story,
            .events = {kPhoneCallEventList},
            .roomCodes = {kFrontRoomCodeList, kLevelRoomCodeList, kCallRoomCodeList},
            .fillEntries = fillEntries};
}

} // namespace story

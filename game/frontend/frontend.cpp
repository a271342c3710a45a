// The front end's module record: the event rows of its object families and the entry rows it
// fills for the modules below.
#include "game/frontend/frontend.h"

namespace frontend {
namespace {

void fillEntries(game::Entries& table)
{
    table.bbox_outline_draw = bbox_outline_draw;
    table.display_reset_defaults = display_reset_defaults;
    table.display_settings_load = display_settings_load;
    table.game_pause = game_pause;
    table.game_resume = game_resume;
    table.keys_set_defaults = keys_set_defaults;
    table.message_box_show = message_box_show;
    table.player_notice_show = player_notice_show;
    table.mission_skip = mission_skip;
    table.room_goto_scaled = room_goto_scaled;
    table.swear_filter = swear_filter;
    table.text_box_above_instance = text_box_above_instance;
    fillMusicEntries(table);
}

} // namespace

game::GameModule frontendModule()
{
    return {.name = "frontend",
            .rank = game::Rank::Frontend,
            .events = {kMessageBoxEventList, kMusicControllerEventList, kMenuControllerEventList, kSaveManagerEventList,
                       kDisplayChooserEventList, kScreenSurfaceEventList, kMissionResultsEventList,
                       kControlPromptEventList, kTutorialHintEventList, kHelpSignEventList},
            .roomCodes = {},
            .fillEntries = fillEntries,
            .gameLoaded = load_lists_end};
}

} // namespace frontend

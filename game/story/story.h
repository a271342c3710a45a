#pragma once

#include "game/frontend/frontend.h"
#include "game/story/snapshots.h"
#include "game/story/story_access.h"
#include "game/story/story_files.h"

// The story module's scripts that room code and other modules call, grouped by file. The front
// end's scripts it calls are the front end's (below it, called directly); the two that only the
// story calls stand in front_end_scripts.cpp in their least form, each recording its call in the
// log as "<name> (least form)".

namespace story {

// story.cpp: the module's record.
game::GameModule storyModule();

// level_setters.cpp: the five setters of the level codes.
void optional_objective_set(Self self, Self other, const Value& kind);
void laptop_email_set(Self self, Self other, const Value& text);
void next_room_set(Self self, Self other, const Value& room);
Value level_state_mark_played(Self self, Self other, const Value& state);
Value level_state_unlock(Self self, Self other, const Value& state);

// phone_call.cpp: the between-mission phone.
void phone_call_start(const Value& script, const Value& nextRoom, const Value& portrait, const Value& shortName,
                      const Value& caption);
void case_notes_set(const Value& text);

// progress.cpp: the mission list's blank entry.
void mission_list_add_blank();

// mission_flow.cpp: the road of one mission.
void mission_offer_select(Self self, const Value& objective);
void mission_start(Self self, const Value& room, const Value& name, const Value& objective);
void mission_complete_leave(Self self);
bool gadget_charge_user_owned();

// mission_list.cpp: the hub's table of the missions played.
void MissionListDraw(Self self);
int32_t mission_list_cell(Self self, const Value& left, const Value& right, const Value& text, const Value& header);

// results_scripts.cpp: the results screen's lines, hover hints and leaving button; the one-step
// hint of the message box, which the shop's items use too.
void results_line_draw(Self self, const Value& y, const Value& label);
void results_row_hover(Self self, const Value& top, const Value& bottom, const Value& explanation);
void results_continue_button(Self self, const Value& left, const Value& right, const Value& top, const Value& bottom,
                             const Value& label);
void message_box_hint(const Value& owner, const Value& text);

// home_screen.cpp: the hub's pages and the row of buttons under them.
void home_pages_close(Self self, Self other);
void home_shop_open(Self self, Self other);
void home_button(Self self, Self other, const Value& x, const Value& label);
void home_button_draw(Self self, Self other, const Value& left, const Value& top, const Value& width,
                      const Value& height, const Value& label);
void home_caption_draw(Self self, Self other, const Value& x, const Value& text);

// shop_screen.cpp: the hint of the shop item under the mouse.
void shop_item_hover(Self self, const Value& hint);

// upgrades.cpp: an upgrade item's text block, centred and wrapped.
void upgrade_text_draw(Self self, const Value& x, const Value& y, const Value& text, const Value& colour);
// The global an upgrade item's object sets, and its value at the item's first level and at its
// top one (read from the running game's globals where the table names one); global -1 for an
// object that is no upgrade item.
struct UpgradeReach
{
    int32_t global;
    double least, most;
};
UpgradeReach upgrade_reach(int32_t upgradeObject);

// scene_conversations.cpp: a line added to the scene conversations' queue (through the object's
// variables: every live one receives it) and the head line of self's removed.
void scene_say(const Value& text, const Value& speaker);
void scene_advance(Self self);

// The front end's scripts the story calls.
using frontend::ambience_loops_start;
using frontend::controls_swap_scheme;
using frontend::display_reset_defaults;
using frontend::display_settings_load;
using frontend::game_pause;
using frontend::game_resume;
using frontend::keys_set_defaults;
using frontend::music_set_track;
using frontend::music_state_file_delete;
using frontend::room_goto_scaled;
using frontend::sound_ext_define_all;
using frontend::sound_ext_init;
using frontend::swear_filter;

} // namespace story

#pragma once

#include "game/story/story_access.h"

// The story module's scripts that room code and other modules call, grouped by file. Scripts of
// the front end, which nobody has built yet, stand in front_end_scripts.cpp in their least form; each least form
// whose work lies elsewhere records its call in the log as "<name> (least form)".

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

// progress.cpp: progress, saves, the statistics log, equipment, the swear filter.
void save_root_set();
void progress_load();
void progress_save();
void game_state_save(const Value& path);
void mission_list_add_blank();
void player_equipment_from_globals();
void stat_log_session_start();
void stat_log_level_start(const Value& entry);
void stat_log_mark_completed();
Value swear_filter(Self self, const Value& text);

// front_end_scripts.cpp: the front end's scripts.
void ambience_loops_start();
void display_reset_defaults();
void display_settings_load();
void game_pause(Self self, Self other);
void keys_set_defaults();
void music_set_track(const Value& track);
void music_state_file_delete();
void room_goto_scaled(const Value& room);
void sound_ext_define_all();
double sound_ext_init(const Value& a, const Value& b);

} // namespace story

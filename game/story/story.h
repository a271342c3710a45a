#pragma once

#include <string>

#include "game/story/story_access.h"

// The story module's scripts that room code and other modules call, grouped by file. Scripts whose
// own module nobody has built yet stand here in their least form (front_end_scripts.cpp for the
// front end's and one of the devices'); each least form that only records its call logs
// "<name> (least form)".

namespace story {

// level_setters.cpp: the five setters of the level codes.
void optional_objective_set(Self self, Self other, const gml::GMLVarHandle& kind);
void laptop_email_set(Self self, Self other, const gml::GMLVarHandle& text);
void next_room_set(Self self, Self other, const gml::GMLVarHandle& room);
gml::GMLVarHandle level_state_mark_played(Self self, Self other, const gml::GMLVarHandle& state);
gml::GMLVarHandle level_state_unlock(Self self, Self other, const gml::GMLVarHandle& state);

// phone_call.cpp: the between-mission phone.
void phone_call_start(const gml::GMLVarHandle& script, const gml::GMLVarHandle& nextRoom,
                      const gml::GMLVarHandle& portrait, const gml::GMLVarHandle& shortName,
                      const gml::GMLVarHandle& caption);
void case_notes_set(const gml::GMLVarHandle& text);

// progress.cpp: progress, saves, statistics log, equipment, the swear filter.
void save_root_set();
void progress_load();
void progress_save();
void game_state_save(const std::u16string& path);
void mission_list_add_blank();
void player_equipment_from_globals();
void stat_log_session_start();
void stat_log_level_start(const gml::GMLVarHandle& entry);
void stat_log_mark_completed();
gml::GMLVarHandle swear_filter(Self self, const gml::GMLVarHandle& text);

// front_end_scripts.cpp: the front end's scripts and one of the devices'.
void ambience_loops_start();
void display_reset_defaults();
void display_settings_load();
void game_pause(Self self, Self other);
void keys_set_defaults();
void music_set_track(const gml::GMLVarHandle& track);
void music_state_file_delete();
void room_goto_scaled(const gml::GMLVarHandle& room);
void sound_ext_define_all();
double sound_ext_init(const gml::GMLVarHandle& a, const gml::GMLVarHandle& b);
void link_undo_forget();

} // namespace story

#pragma once

#include "game/frontend/music.h"
#include "game/story/snapshots.h"
#include "game/story/story_access.h"
#include "game/story/story_files.h"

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

// progress.cpp: the mission list's blank entry and the swear filter.
void mission_list_add_blank();
Value swear_filter(Self self, const Value& text);

// The front end's music scripts, which the rooms call directly.
using frontend::ambience_loops_start;
using frontend::music_set_track;
using frontend::music_state_file_delete;
using frontend::sound_ext_define_all;
using frontend::sound_ext_init;

// front_end_scripts.cpp: the front end's scripts.
void controls_swap_scheme();
void display_reset_defaults();
void display_settings_load();
void game_pause(Self self, Self other);
void game_resume();
void keys_set_defaults();
void room_goto_scaled(const Value& room);

} // namespace story

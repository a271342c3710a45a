#pragma once

#include "game/tables/game.h"

// The front end's scripts that other modules call, grouped by file. The modules above call them
// directly; the ones below through the entry rows this module fills.

namespace frontend {

using game::count;
using game::equal;
using game::first;
using game::global;
using game::Self;
using game::setEach;
using game::Value;
using game::Var;

// frontend.cpp: the module's record.
game::GameModule frontendModule();

// text_boxes.cpp: the swear filter of every text the player reads.
Value swear_filter(Self self, const Value& text);

// message_box.cpp: the one message channel.
void message_box_show(const Value& text, const Value& steps, const Value& kind);

// panels.cpp: the outline of a remembered box.
void bbox_outline_draw(const Value& instance, const Value& margin);

// least_forms.cpp: scripts in their least form until their issues build them.
void ambience_loops_start();
void display_reset_defaults();
void display_settings_load();
void game_pause(Self self, Self other);
void keys_set_defaults();
void music_set_track(const Value& track);
void music_state_file_delete();
void room_goto_scaled(const Value& room);
void sound_ext_define_all();
void sound_ext_init(const Value& channels, const Value& option);

} // namespace frontend

#pragma once

// Every GML built-in the game code calls, by section: one include for game code, and the map of
// where each built-in lives. The runtime's own (values, maths, text, files, the desktop, Steam
// statistics) sit in gml/; the ones that need the shell's managers in the shell's folders.

// Values and the game: make_color_rgb, make_color_rgb_triple, variable_global_exists,
// external_define, external_free, show_message, game_end, game_build_number.
#include "gml/value_builtins.h"
// Maths: abs, max, min, floor, round, sqrt, random, sine, cosine, point_direction,
// point_distance, lengthdir_x, lengthdir_y.
#include "gml/maths.h"
// Strings: string, real, string_length, string_copy, string_delete, string_replace_all,
// string_lower, ord.
#include "gml/string_builtins.h"
// Files and folders: file_text_open_read, file_text_open_write, file_text_close,
// file_text_write_string, file_text_writeln, file_text_read_string, file_text_readln,
// file_text_eof, file_exists, file_delete, file_copy, directory_create, directory_exists,
// file_find_first, file_find_next.
#include "gml/file_builtins.h"
// The desktop: execute_shell, shell_open_path.
#include "gml/shell_builtins.h"
// Steam statistics: steam_request_current_stats, steam_get_achievement, steam_set_achievement,
// steam_clear_achievement, steam_reset_all_stats_achievements.
#include "gml/steam_statistics.h"

// Instances and collisions: instance_create, instance_exists, instance_number, instance_find,
// instance_nearest, instance_destroy, instance_deactivate_all, instance_deactivate_object,
// instance_activate_object, instance_activate_all, event_inherited, alarm_set,
// action_if_variable, instance_place, place_meeting, instance_position, position_meeting,
// collision_point, collision_line, move_contact_solid, move_towards_point.
#include "app/objects/instance_builtins.h"
// Drawing: draw_sprite, draw_sprite_ext, draw_sprite_stretched, draw_sprite_tiled,
// draw_background_general, draw_surface_stretched, sprite_get_width, sprite_get_height,
// sprite_get_xoffset, sprite_get_yoffset,
// draw_set_color, draw_set_alpha, draw_line, draw_line_width_color, draw_rectangle,
// draw_roundrect, draw_triangle, draw_set_blend_mode, draw_set_blend_mode_ext, draw_clear,
// screen_refresh.
#include "app/drawing/drawing_builtins.h"
// Surfaces: surface_create, surface_set_target, surface_reset_target.
#include "app/drawing/surface_builtins.h"
// Rooms and views: room_goto, room_goto_next, room_next, room_set_view, room_set_view_enabled,
// room_get_width, room_get_height.
#include "app/rooms/room_builtins.h"
// Tiles: tile_layer_hide, tile_layer_show, tile_add.
#include "app/rooms/tile_builtins.h"
// Text: string_width, string_height, string_width_ext, string_height_ext, draw_set_font,
// draw_set_halign, draw_set_valign, draw_text, draw_text_ext.
#include "app/text/text_builtins.h"
// Keys and the mouse: keyboard_check, keyboard_check_pressed, keyboard_check_released,
// keyboard_key_name, mouse_check_button, mouse_check_button_pressed,
// mouse_check_button_released, mouse_wheel_up, mouse_wheel_down.
#include "app/input/input_builtins.h"
// The window: window_set_fullscreen, window_get_fullscreen, display_set_all, display_get_width,
// display_get_height, set_synchronization, apply_display_settings, command_line_window_size,
// largestOfferedSize.
#include "app/input/window_builtins.h"
// Sounds: sound_play, sound_loop, sound_stop, sound_isplaying, sound_volume, sound_fade,
// sound_stop_all, apply_sound_volume_setting; the sound extension ext_FMODSoundAdd,
// ext_FMODSoundPlay, ext_FMODSoundLoop, ext_FMODSoundFree, ext_FMODSoundSetGroup,
// ext_FMODSoundSetMaxVolume, ext_FMODGroupSetVolume, ext_FMODInstanceGetSound,
// ext_FMODInstanceIsPlaying, ext_FMODInstanceSetPaused, ext_FMODInstanceSetPosition,
// ext_FMODInstanceStop, ext_FMODAllStop, ext_FMODUpdate, ext_FMODfree.
#include "app/sound/sound_builtins.h"
// The Workshop: workshop_unsubscribe, workshop_is_own_item, workshop_get_item_title,
// workshop_get_item_title_and_author, steam_get_user_account_id, workshop_open_overlay,
// workshop_publish_level.
#include "app/steam/workshop_builtins.h"

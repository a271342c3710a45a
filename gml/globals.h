#pragma once

#include <cstdint>

#include "gml/value.h"

// The game's global variables and the language's built-in globals and colour constants.

namespace gml {

// The 1449 globals of the game code, numbered by the generated code. Made holding none at
// static initialisation; a restart or a game load replaces the whole table.
void createGlobalVariableTable(); // releases the table it replaces
void releaseGlobalVariableTable();
GMLVarTable* globalVariableTable(); // null once released
// Handle n of the table (0..1448; the numbers come from generated code).
GMLVarHandle* globalVar(int32_t n);

// The built-in globals, each one named handle made before main with the kind given here and
// that kind's first value (0, "", an empty array, black, a room or sprite value naming none,
// an object value designating no object).
#define GML_BUILTIN_GLOBALS(X)                                                                                 \
    X(room, Room)                                                                                              \
    X(room_width, Int)                                                                                         \
    X(room_height, Int)                                                                                        \
    X(room_speed, Int)                                                                                         \
    X(room_persistent, Int)                                                                                    \
    X(background_color, Color)                                                                                 \
    X(background_visible, Array)                                                                               \
    X(background_x, Array)                                                                                     \
    X(background_y, Array)                                                                                     \
    X(view_enabled, Int)                                                                                       \
    X(view_current, Int)                                                                                       \
    X(view_visible, Array)                                                                                     \
    X(view_xview, Array)                                                                                       \
    X(view_yview, Array)                                                                                       \
    X(view_wview, Array)                                                                                       \
    X(view_hview, Array)                                                                                       \
    X(view_xport, Array)                                                                                       \
    X(view_yport, Array)                                                                                       \
    X(view_wport, Array)                                                                                       \
    X(view_hport, Array)                                                                                       \
    X(view_hborder, Array)                                                                                     \
    X(view_vborder, Array)                                                                                     \
    X(view_hspeed, Array)                                                                                      \
    X(view_vspeed, Array)                                                                                      \
    X(view_object, Array)                                                                                      \
    X(view_angle, Array)                                                                                       \
    X(mouse_x, Int)                                                                                            \
    X(mouse_y, Int)                                                                                            \
    X(keyboard_lastkey, Int)                                                                                   \
    X(keyboard_string, String)                                                                                 \
    X(cursor_sprite, Sprite)                                                                                   \
    X(current_time, Int)                                                                                       \
    X(current_second, Int)                                                                                     \
    X(transition_kind, Int)                                                                                    \
    X(working_directory, String)                                                                               \
    X(all, Object)                                                                                             \
    X(game_load_request, None)                                                                                 \
    X(game_restart_request, Int)                                                                               \
    X(game_end_request, Int)

// The 19 colour constants by their GML colour integers (red in the low byte).
#define GML_COLOUR_CONSTANTS(X)                                                                                \
    X(c_aqua, 0xFFFF00)                                                                                        \
    X(c_black, 0x000000)                                                                                       \
    X(c_blue, 0xFF0000)                                                                                        \
    X(c_dkgray, 0x404040)                                                                                      \
    X(c_fuchsia, 0xFF00FF)                                                                                     \
    X(c_gray, 0x808080)                                                                                        \
    X(c_green, 0x008000)                                                                                       \
    X(c_lime, 0x00FF00)                                                                                        \
    X(c_ltgray, 0xC0C0C0)                                                                                      \
    X(c_maroon, 0x000080)                                                                                      \
    X(c_navy, 0x800000)                                                                                        \
    X(c_olive, 0x008080)                                                                                       \
    X(c_orange, 0x40A0FF)                                                                                      \
    X(c_purple, 0x800080)                                                                                      \
    X(c_red, 0x0000FF)                                                                                         \
    X(c_silver, 0xC0C0C0)                                                                                      \
    X(c_teal, 0x808000)                                                                                        \
    X(c_white, 0xFFFFFF)                                                                                       \
    X(c_yellow, 0x00FFFF)

#define GML_DECLARE_GLOBAL(name, ...) extern GMLVarHandle name;
namespace BuiltinGlobals {
GML_BUILTIN_GLOBALS(GML_DECLARE_GLOBAL)
}
namespace GMLColourConstants {
GML_COLOUR_CONSTANTS(GML_DECLARE_GLOBAL)
}
#undef GML_DECLARE_GLOBAL

// Releases every built-in global and colour constant (the simulation stop); they hold
// nothing afterwards.
void releaseBuiltinGlobals();
// What a simulation stop released is made again for the next start: a missing global table
// (empty), and the built-in globals and colour constants with their start values. Nothing that
// exists is changed.
void remakeReleasedGlobals();

} // namespace gml

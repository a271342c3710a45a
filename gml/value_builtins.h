#pragma once

#include <cstdint>

#include "gml/value.h"

namespace gml {
struct GMLColor;
}

// The GML built-ins on colours and globals, the game's end and build number, and those that
// exist only as stubs.

namespace gml {

// The game's build number, which the save markers carry too.
constexpr int32_t kGameBuildNumber = 182;

// The line of a built-in that does nothing here: "GML_STUB_ASSERT: <name>", a trace line: debug.log
// keeps it, the terminal does not (a player has nothing to do about it).
void logStubLine(const char* name);

// A new colour value of the components r/255, g/255 and b/255.
GMLVarHandle make_color_rgb(double r, double g, double b);
// out, set to those components.
GMLColor& make_color_rgb_triple(GMLColor& out, double r, double g, double b);

// Whether global n holds a value of a kind other than none.
bool variable_global_exists(int32_t n);

// The sound extension's functions are native: defining one does nothing and gives a none value.
template <class... Arguments> GMLVarHandle external_define(const Arguments&...)
{
    return GMLVarHandle::from_type(GMLVarKind::None);
}
template <class... Arguments> void external_free(const Arguments&...)
{
    logStubLine("external_free");
}
// Nothing is shown.
void show_message(const GMLVarHandle& text);

// Asks the frame to end the game (game_end_request := 1).
void game_end();
// Asks the frame to start the game again from its first room (game_restart_request := 1).
void game_restart();
// kGameBuildNumber.
int32_t game_build_number(const GMLVarHandle& self, const GMLVarHandle& other);

} // namespace gml

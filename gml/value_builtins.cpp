/*
 * Backs GML colour, global and game-control built-ins; the end and restart calls only raise
 * request flags in the built-in globals, so they return to the calling script.
 */
#include "gml/value_builtins.h"

#include "engine/core/log.h"
#include "gml/globals.h"
#include "gml/payloads.h"

namespace gml {

namespace {

GMLColor fromComponents(double r, double g, double b)
{
    // Nothing is clamped: 255 gives 1.0, and 510 gives 2.0.
    return {r / 255.0, g / 255.0, b / 255.0};
}

} // namespace

void logStubLine(const char* name)
{
    Vudad::printMessage(Vudad::MessageTrace, "GML_STUB_ASSERT: %s\n", name);
}

GMLVarHandle make_color_rgb(double r, double g, double b)
{
    return GMLVarHandle::from_color(fromComponents(r, g, b));
}

GMLColor& make_color_rgb_triple(GMLColor& out, double r, double g, double b)
{
    out = fromComponents(r, g, b);
    return out;
}

bool variable_global_exists(int32_t n)
{
    // A global that was assigned a none value counts as not existing.
    return globalVar(n)->type() != GMLVarKind::None;
}

void show_message(const GMLVarHandle&)
{
    logStubLine("show_message");
}

void game_end()
{
    BuiltinGlobals::game_end_request.assign_int(1);
}

void game_restart()
{
    BuiltinGlobals::game_restart_request.assign_int(1);
}

int32_t game_build_number(const GMLVarHandle&, const GMLVarHandle&)
{
    return kGameBuildNumber;
}

} // namespace gml

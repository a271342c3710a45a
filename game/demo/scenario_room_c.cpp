// Room C, entered through a fade: the director draws a rectangle.
#include "app/drawing/drawing_builtins.h"
#include "game/demo/scenario.h"
#include "names/rooms.h"
#include "gml/payloads.h"

namespace demo {
namespace {

void drawRectangle(gml::GMLObjectInstance*)
{
    draw_set_color(gml::GMLColor::fromBytes(0, 255, 255));
    draw_rectangle(100, 100, 149, 149, false);
}

} // namespace

ScenarioRoom scenarioRoomC()
{
    return {rm::DemoRoomC, nullptr, nullptr, drawRectangle, nullptr};
}

} // namespace demo

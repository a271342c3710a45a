// The demo's end-to-end check of drawing and text files: the probe's create event writes
// "Settings\t.txt" through the text-file built-ins; its draw event draws, every frame, a sprite,
// the sprite turned a quarter, an outlined rectangle, a text and a small surface filled with one
// colour and stretched, each where the check's probe pixels look for it. The surface is given
// back at the end of each draw and taken again by the next, as surfaces of one size are.
#include "app/builtins.h"
#include "game/demo/demo_module.h"
#include "game/tables/constants.h"
#include "names/fonts.h"
#include "names/objects.h"
#include "names/sprites.h"
#include "gml/instance.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace demo {
namespace {

const gml::GMLColor kWhite = gml::GMLColor::fromBytes(255, 255, 255);

void writeSettings(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    gml::directory_create(u"Settings");
    const gml::GMLVarHandle file = gml::file_text_open_write(u"Settings\\t.txt");
    gml::file_text_write_string(file, u"a");
    gml::file_text_writeln(file);
    gml::file_text_write_string(file, u"b");
    gml::file_text_close(file);
}

void drawEverything(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    gml::ResourceHandle* square = gml::GetSpriteHandle(spr::DemoSquare);
    draw_sprite(square, 0, 20, 20);
    // Turned about its top-left origin: it rises from (60, 40) instead of hanging below it.
    draw_sprite_ext(square, 0, 60, 40, 1, 1, 90, kWhite, 1);

    draw_set_color(gml::GMLColor::fromBytes(0, 0, 255));
    draw_rectangle(100, 20, 139, 59, true);

    draw_set_font(fnt::constant::Font0.as_font());
    draw_set_color(gml::GMLColor::fromBytes(255, 0, 0));
    draw_text(160, 20, u"bbbb");

    gml::GMLVar surface;
    surface.assign_surface(surface_create(8, 8));
    surface_set_target(surface.as_surface());
    draw_set_color(gml::GMLColor::fromBytes(255, 255, 0));
    draw_rectangle(0, 0, 7, 7, false);
    surface_reset_target();
    draw_surface_stretched(surface.as_surface(), 200, 20, 40, 30);
    draw_set_color(kWhite);
}

constexpr ObjectEvent kDrawingEvents[] = {
    {obj::DrawingProbe, EventType::Create, 0, writeSettings},
    {obj::DrawingProbe, EventType::Draw, 0, drawEverything},
};

} // namespace

ObjectEventList drawingCheckEvents()
{
    return kDrawingEvents;
}

} // namespace demo

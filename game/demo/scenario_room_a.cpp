// Room A, persistent: the director, two markers of equal depth with an animated sprite, tiles
// below and above the first marker, a scrolling background (all placed by the data), and what
// the director draws: a rectangle, a surface filled with a colour, a line of text. The first
// visit ends with the key G; back from room B, the director's fifth step leaves for room C
// through a fade.
#include "app/builtins.h"
#include "game/demo/demo_trace.h"
#include "game/demo/scenario.h"
#include "names/fonts.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace demo {
namespace {

constexpr int kFadeKind = 21;
constexpr int kSurfaceSize = 32;
constexpr int kStepsBackInA = 5;

bool g_firstVisitOver = false;

// Made in the first frame that draws A, filled again in each; a global value owns it.
gml::IndexRecord* surface()
{
    gml::GMLVarHandle& value = *gml::globalVar(glb::demo_surface);
    if (!value.as_surface())
        value.assign_surface(surface_create(kSurfaceSize, kSurfaceSize));
    return value.as_surface();
}

void drawPicture(gml::GMLObjectInstance*)
{
    draw_set_color(gml::GMLColor::fromBytes(255, 255, 0));
    draw_rectangle(300, 200, 339, 219, false);
    surface_set_target(surface());
    draw_set_color(gml::GMLColor::fromBytes(255, 0, 255));
    draw_rectangle(0, 0, kSurfaceSize - 1, kSurfaceSize - 1, false);
    surface_reset_target();
    draw_surface_stretched(surface(), 400, 200, kSurfaceSize, kSurfaceSize);
    draw_set_color(gml::GMLColor::fromBytes(255, 255, 255));
    const gml::IndexRecord font{fnt::Font0};
    draw_set_font(&font);
    draw_text(500, 200, u"VELLMARK");
}

void leaveForC(gml::GMLObjectInstance*, int step)
{
    if (g_firstVisitOver && step == kStepsBackInA) {
        gml::BuiltinGlobals::transition_kind.assign_int(kFadeKind);
        goToRoom(rm::DemoRoomC);
    }
}

void leaveForB(gml::GMLObjectInstance*, int key)
{
    if (key == 'G' && !g_firstVisitOver) {
        g_firstVisitOver = true;
        goToRoom(rm::DemoRoomB);
    }
}

// A marker's draw event draws its sprite at its animation frame, as the default drawing would.
void drawMarker(gml::GMLObjectInstance* self)
{
    draw_sprite(gml::GetSpriteHandle(self->instanceVar(gml::builtin::sprite_index)->to_int()),
                self->instanceVar(gml::builtin::image_index)->to_int(), self->instanceVar(gml::builtin::x)->to_real(),
                self->instanceVar(gml::builtin::y)->to_real());
}

constexpr ObjectEvent kRoomAEvents[] = {
    {obj::DemoMarker, EventType::Create, 0, traced<EventType::Create, 0>},
    {obj::DemoMarker, EventType::Step, EventSub::NormalStep, traced<EventType::Step, EventSub::NormalStep>},
    {obj::DemoMarker, EventType::Draw, 0, traced<EventType::Draw, 0, drawMarker>},
    {obj::DemoMarker, EventType::Other, EventSub::RoomStart, traced<EventType::Other, EventSub::RoomStart>},
    {obj::DemoMarker, EventType::Other, EventSub::RoomEnd, traced<EventType::Other, EventSub::RoomEnd>},
};

} // namespace

ScenarioRoom scenarioRoomA()
{
    return {rm::DemoRoomA, nullptr, leaveForC, drawPicture, leaveForB};
}

ObjectEventList scenarioRoomAEvents()
{
    return kRoomAEvents;
}

} // namespace demo

// ScreenSurface: the game drawn at 680 x 384 and shown at twice the size. Each end step makes its
// surface the target of the next frame's draw events; each begin step puts the frame's own target
// back, clears it black and draws the surface stretched over it.
//   create      1040, 1041 := 0, 912 := 680, 913 := 384, 914 := 2; the view call on the room in
//               1125, which nothing sets (room 0, ignored); 748 := the surface, gone without one
//   begin step  target reset, black, blend (2, 1) (a stub line), the surface at (1040, 1041)
//               912 x 914 by 913 x 914, blend 0, screen_refresh (a stub line)
//   end step    the surface the target
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

namespace frontend {
namespace {

namespace colours = gml::GMLColourConstants;

constexpr int32_t kSurfaceWidth = 680;
constexpr int32_t kSurfaceHeight = 384;
constexpr int32_t kShownScale = 2;
constexpr int32_t kNoSurface = -1;
constexpr int32_t kView = 0;
// Blend factors: the source's inverse colour over the destination's colour, then normal.
constexpr int32_t kBlendInverseSourceColour = 2;
constexpr int32_t kBlendSourceColour = 1;
constexpr int32_t kBlendNormal = 0;

gml::IndexRecord* surfaceOf(Self self)
{
    return self[var::surface].value().as_surface();
}

void screen_surface_create(Self self)
{
    self[var::surface_x] = 0;
    self[var::surface_y] = 0;
    self[var::surface_width] = kSurfaceWidth;
    self[var::surface_height] = kSurfaceHeight;
    self[var::surface_scale] = kShownScale;
    const double shownWidth = kSurfaceWidth * kShownScale, shownHeight = kSurfaceHeight * kShownScale;
    gml::room_set_view(game::room(self.integer(var::surface_room)).as_room(), kView, true, 0, 0, kSurfaceWidth,
                       kSurfaceHeight, 0, 0, shownWidth, shownHeight, 0, 0, 0, 0, nullptr);
    Value surface = self[var::surface].value();
    surface.assign_surface(surface_create(self.real(var::surface_width), self.real(var::surface_height)));
    const gml::IndexRecord* made = surfaceOf(self);
    if (!made || made->index == kNoSurface)
        instance_self_destroy(self);
}

void screen_surface_begin_step(Self self)
{
    surface_reset_target();
    draw_clear(colorOf(colours::c_black));
    draw_set_blend_mode_ext(kBlendInverseSourceColour, kBlendSourceColour);
    draw_surface_stretched(surfaceOf(self), self.real(var::surface_x), self.real(var::surface_y),
                           self.real(var::surface_width) * self.real(var::surface_scale),
                           self.real(var::surface_height) * self.real(var::surface_scale));
    draw_set_blend_mode(kBlendNormal);
    screen_refresh();
}

void screen_surface_end_step(Self self)
{
    surface_set_target(surfaceOf(self));
}

const ObjectEvent kScreenSurfaceEvents[] = {
    {obj::ScreenSurface, EventType::Create, 0, game::event<screen_surface_create>},
    {obj::ScreenSurface, EventType::Step, EventSub::BeginStep, game::event<screen_surface_begin_step>},
    {obj::ScreenSurface, EventType::Step, EventSub::EndStep, game::event<screen_surface_end_step>},
};

} // namespace

const ObjectEventList kScreenSurfaceEventList = kScreenSurfaceEvents;

} // namespace frontend

// DebugOverlay: a readout of movement values that the Player makes in every level, shown only
// after G has toggled it on in the debug mode. Its trace text collects the conversation code's
// lines; nothing draws it.
//   create       hidden, the trace empty
//   G released   toggles the readout while both debug globals are 1
//   draw         the first BossGunman's vspeed, gravity and x above it; the Player's visible at
//                its place
#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"
#include "game/story/story.h"
#include "game/story/story_module.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

constexpr int32_t kToggleKey = 'G';

struct Reading
{
    const char16_t* label;
    int32_t variable;
    double above;
};
constexpr Reading kGunmanReadings[] = {
    {u"vspeed: ", builtin::vspeed, 20},
    {u"gravity: ", builtin::gravity, 30},
    {u"x: ", builtin::x, 40},
};

std::u16string shown(Self instance, int32_t variable)
{
    return frontend::shown(instance[variable].value());
}

void debug_overlay_create(Self self)
{
    self[var::overlay_shown] = 0;
    self[var::debug_text] = u"";
}

void debug_overlay_toggle(Self self)
{
    if (!equals(global(glb::debug_allowed), 1) || !equals(global(glb::debug_keys_enabled), 1))
        return;
    self[var::overlay_shown] = equals(self[var::overlay_shown], 0) ? 1 : 0;
}

void debug_overlay_draw(Self self)
{
    if (equals(self[var::overlay_shown], 0))
        return;
    frontend::setFont(fnt::Font0);
    frontend::setColor(colours::c_white);
    draw_set_alpha(1.0);
    if (const Self gunman = first(obj::BossGunman)) {
        const double x = gunman.real(builtin::x), y = gunman.real(builtin::y);
        for (const Reading& reading : kGunmanReadings)
            draw_text(x, y - reading.above, reading.label + shown(gunman, reading.variable));
    }
    if (const Self player = first(obj::Player))
        draw_text(player.real(builtin::x), player.real(builtin::y), shown(player, builtin::visible));
}

} // namespace

const ObjectEvent kDebugOverlayEvents[] = {
    {obj::DebugOverlay, EventType::Create, 0, game::event<debug_overlay_create>},
    {obj::DebugOverlay, EventType::KeyRelease, kToggleKey, game::event<debug_overlay_toggle>},
    {obj::DebugOverlay, EventType::Draw, 0, game::event<debug_overlay_draw>},
};
const ObjectEventList kDebugOverlayEventList = kDebugOverlayEvents;

} // namespace story

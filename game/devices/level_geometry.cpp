// Level geometry, draw-only objects and markers.
//   geometry create     x, y floored: every piece sits on whole pixels
//   geometry draw       the members with a symbol: draw_self_dedazirav_sprite with it, at natural
//                       size whatever the scale; 0, 58, 413 and 557 keep the runtime's own draw;
//                       the frames of windows and glass ceilings draw the same way
//   no_action           the one handler of the events defined empty (the members' steps)
//   DrawHelper 10       its sprite's frame 0 in dot_color at dot_alpha
//   DrawHelper 130      kept off the room at (-200, -200), its sprite drawn at the mouse
//   DrawHelper 222      overlay_sprite stretched over view 0 in the Dedazirav view (never set,
//                       so nothing); 223 draws nothing
//   NearestAttacher     436 (alarm 0 after 1 step) and 435 (after 2) take the device of the
//                       companion nearest them; a 435 then links its device to the first 436's
//   GadgetGrantMarker   in play: 612 the Dedazirav, 613 the Darodire, 614 the Resolver with six
//                       rounds and the Player able to aim it, then gone; in the editor nothing
//   SizedMarker         marker_width and marker_height of its row
#include <cmath>

#include "app/builtins.h"
#include "game/devices/devices.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "names/marker_sizes.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr double kOffRoom = -200;
constexpr int32_t kTargetEndAlarm = 0;
constexpr int32_t kTargetEndSteps = 1;
constexpr int32_t kSourceEndSteps = 2;
constexpr int32_t kZuruzovuRounds = 6;

// A colour as a variable holds it: a colour value or a GML colour integer.
gml::GMLColor colourOf(const Var& value)
{
    const gml::GMLColor* colour = value.value().as_color();
    return colour ? *colour : gml::GMLColor::fromInteger(value.integer());
}

void geometry_create(Self self)
{
    self[builtin::x] = std::floor(self.real(builtin::x));
    self[builtin::y] = std::floor(self.real(builtin::y));
}

template <int32_t Symbol> void geometry_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(Symbol));
}

void dot_create(Self self)
{
    self[var::dot_color] = gml::GMLColourConstants::c_white;
    self[var::dot_alpha] = 0;
}

void dot_draw(Self self)
{
    draw_sprite_ext(self[builtin::sprite_index].value().as_sprite(), 0, self.real(builtin::x),
                         self.real(builtin::y), 1, 1, 0, colourOf(self[var::dot_color]), self.real(var::dot_alpha));
}

void cursor_helper_create(Self self)
{
    self[builtin::x] = kOffRoom;
    self[builtin::y] = kOffRoom;
}

void cursor_helper_draw(Self self)
{
    draw_sprite(self[builtin::sprite_index].value().as_sprite(), 0, BuiltinGlobals::mouse_x.to_real(),
                     BuiltinGlobals::mouse_y.to_real());
}

void overlay_helper_draw(Self self)
{
    if (!dedazirav_view_on())
        return;
    draw_sprite_stretched(self[var::overlay_sprite].value().as_sprite(), 0, Var(BuiltinGlobals::view_xview)[0].real(),
                               Var(BuiltinGlobals::view_yview)[0].real(), Var(BuiltinGlobals::view_wview)[0].real(),
                               Var(BuiltinGlobals::view_hview)[0].real());
}

void attacher_target_create(Self self)
{
    self.alarm(kTargetEndAlarm) = kTargetEndSteps;
    self[var::attach_companion] = Value::none();
}

void attacher_source_create(Self self)
{
    self.alarm(kTargetEndAlarm) = kSourceEndSteps;
    self[var::attach_companion] = Value::none();
    self[var::attach_device] = Value::none();
}

void attacher_find_device(Self self)
{
    self[var::attach_companion] =
        gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), object(obj::DeviceCompanion).as_object());
    if (gml::instance_exists(self[var::attach_companion].value()))
        self[var::attach_device] = self[var::attach_companion].instance()[var::companion_device];
}

// Runs one step after the target ends found their devices; every source end takes the first
// target end's device, and only the outgoing link is written.
void attacher_source_alarm(Self self)
{
    attacher_find_device(self);
    if (gml::instance_exists(self[var::attach_device].value()))
        self[var::attach_device].instance()[var::link_target] = first(obj::NearestAttacher436)[var::attach_device];
}

struct Grant
{
    int32_t global;
    int32_t value;
};

template <Grant First, Grant Second = Grant{-1, 0}> void gadget_grant_step(Self self)
{
    if (global(glb::editor_mode).real() != 0)
        return;
    global(First.global) = First.value;
    if constexpr (Second.global >= 0)
        global(Second.global) = Second.value;
    gml::instance_destroy(self.instance(), nullptr);
}

// The Player's set-up reads whether he owns the gun one step after he is made, before this first
// step gives it: the gun given here arms him too, or the level would hand him rounds he cannot aim.
void gun_grant_step(Self self)
{
    if (global(glb::editor_mode).real() == 0)
        with(obj::Player, [](Self player) { player[var::can_aim] = 1; });
    gadget_grant_step<Grant{glb::handgun_owned, 1}, Grant{glb::bullets, kZuruzovuRounds}>(self);
}

void sized_marker_create(Self self)
{
    for (const obj::MarkerSize& size : obj::kMarkerSizes)
        if (size.object == self.object()) {
            self[var::marker_height] = size.height;
            self[var::marker_width] = size.width;
        }
}

#define GEOMETRY(object) {object, EventType::Create, 0, event<geometry_create>}
#define DRAWN(object, symbol) {object, EventType::Draw, 0, event<geometry_draw<symbol>>}
#define EMPTY_STEP(object) {object, EventType::Step, EventSub::NormalStep, event<no_action>}
#define MARKER(object) {object, EventType::Create, 0, event<sized_marker_create>}

constexpr ObjectEvent kLevelGeometryEvents[] = {
    GEOMETRY(obj::LevelGeometry),
    GEOMETRY(obj::GeometryBlock30),    DRAWN(obj::GeometryBlock30, spr::Sprite332),
    GEOMETRY(obj::PathBlocker),
    GEOMETRY(obj::Wall),               DRAWN(obj::Wall, spr::Sprite215),
    GEOMETRY(obj::GeometryBlock71),    DRAWN(obj::GeometryBlock71, spr::Sprite213),    EMPTY_STEP(obj::GeometryBlock71),
    GEOMETRY(obj::GeometryBlock126),   DRAWN(obj::GeometryBlock126, spr::Sprite337),   EMPTY_STEP(obj::GeometryBlock126),
    GEOMETRY(obj::NormalFloor),        DRAWN(obj::NormalFloor, spr::Sprite214),        EMPTY_STEP(obj::NormalFloor),
    GEOMETRY(obj::DoorFramePiece),     DRAWN(obj::DoorFramePiece, spr::Sprite216),
    GEOMETRY(obj::WideFloor),          DRAWN(obj::WideFloor, spr::Sprite294),          EMPTY_STEP(obj::WideFloor),
    GEOMETRY(obj::NarrowFloorPiece),   DRAWN(obj::NarrowFloorPiece, spr::Sprite371),   EMPTY_STEP(obj::NarrowFloorPiece),
    GEOMETRY(obj::GeometryBlock288),   DRAWN(obj::GeometryBlock288, spr::Sprite333),
    GEOMETRY(obj::GeometryBlock289),   DRAWN(obj::GeometryBlock289, spr::Sprite340),
    GEOMETRY(obj::GeometryBlock299),   DRAWN(obj::GeometryBlock299, spr::Sprite372),   EMPTY_STEP(obj::GeometryBlock299),
    GEOMETRY(obj::TrapdoorFloor),
    GEOMETRY(obj::GeometryBlock422),   DRAWN(obj::GeometryBlock422, spr::Sprite214),   EMPTY_STEP(obj::GeometryBlock422),
    GEOMETRY(obj::GeometryBlock423),   DRAWN(obj::GeometryBlock423, spr::Sprite509),   EMPTY_STEP(obj::GeometryBlock423),
    GEOMETRY(obj::GeometryBlock424),   DRAWN(obj::GeometryBlock424, spr::Sprite294),   EMPTY_STEP(obj::GeometryBlock424),
    GEOMETRY(obj::SceneWall),          DRAWN(obj::SceneWall, spr::Sprite215),
    GEOMETRY(obj::GeometryBlock426),   DRAWN(obj::GeometryBlock426, spr::Sprite216),
    GEOMETRY(obj::GeometryBlock439),   DRAWN(obj::GeometryBlock439, spr::Sprite524),   EMPTY_STEP(obj::GeometryBlock439),
    GEOMETRY(obj::GeometryBlock456),   DRAWN(obj::GeometryBlock456, spr::Sprite539),
    GEOMETRY(obj::GeometryBlock457),   DRAWN(obj::GeometryBlock457, spr::Sprite540),
    GEOMETRY(obj::Ground),             DRAWN(obj::Ground, spr::Sprite715),             EMPTY_STEP(obj::Ground),
    GEOMETRY(obj::GeometryBlock527),   DRAWN(obj::GeometryBlock527, spr::Sprite614),
    GEOMETRY(obj::VaultDoorGeometry),
    GEOMETRY(obj::GeometryBlock656),   DRAWN(obj::GeometryBlock656, spr::Sprite770),   EMPTY_STEP(obj::GeometryBlock656),
    GEOMETRY(obj::GeometryBlock677),   DRAWN(obj::GeometryBlock677, spr::Sprite808),   EMPTY_STEP(obj::GeometryBlock677),
    GEOMETRY(obj::GeometryBlock679),   DRAWN(obj::GeometryBlock679, spr::Sprite810),   EMPTY_STEP(obj::GeometryBlock679),
    GEOMETRY(obj::GeometryBlock680),   DRAWN(obj::GeometryBlock680, spr::Sprite812),   EMPTY_STEP(obj::GeometryBlock680),
    GEOMETRY(obj::GeometryBlock681),   DRAWN(obj::GeometryBlock681, spr::Sprite813),   EMPTY_STEP(obj::GeometryBlock681),
    GEOMETRY(obj::FramePiece),         DRAWN(obj::FramePiece, spr::Sprite815),
    GEOMETRY(obj::SymbolProp),         DRAWN(obj::SymbolProp, spr::Sprite334),
    DRAWN(obj::TerminalProp, spr::Sprite227),
    DRAWN(obj::WindowFrame, spr::Sprite260),      DRAWN(obj::WindowFrame124, spr::Sprite260),
    DRAWN(obj::WindowFrame427, spr::Sprite260),   DRAWN(obj::WindowFrame428, spr::Sprite260),
    DRAWN(obj::GlassCeilingFrame, spr::Sprite631), DRAWN(obj::GlassCeilingFrame536, spr::Sprite631),
    {obj::DrawHelper10, EventType::Create, 0, event<dot_create>},
    {obj::DrawHelper10, EventType::Draw, 0, event<dot_draw>},
    {obj::DrawHelper, EventType::Create, 0, event<cursor_helper_create>},
    {obj::DrawHelper, EventType::Draw, 0, event<cursor_helper_draw>},
    {obj::DrawHelper222, EventType::Draw, 0, event<overlay_helper_draw>},
    {obj::DrawHelper223, EventType::Draw, 0, event<no_action>},
    {obj::NearestAttacher436, EventType::Create, 0, event<attacher_target_create>},
    {obj::NearestAttacher436, EventType::Alarm, kTargetEndAlarm, event<attacher_find_device>},
    {obj::NearestAttacher, EventType::Create, 0, event<attacher_source_create>},
    {obj::NearestAttacher, EventType::Alarm, kTargetEndAlarm, event<attacher_source_alarm>},
    {obj::GadgetGrantDedazirav, EventType::Step, EventSub::NormalStep,
     event<gadget_grant_step<Grant{glb::dedazirav_owned, 1}>>},
    {obj::GadgetGrantDarodire, EventType::Step, EventSub::NormalStep,
     event<gadget_grant_step<Grant{glb::darodire_owned, 1}>>},
    {obj::GadgetGrantZuruzovu, EventType::Step, EventSub::NormalStep, event<gun_grant_step>},
    MARKER(obj::SizedMarker), MARKER(obj::SizedMarker394), MARKER(obj::SizedMarker418), MARKER(obj::SizedMarker657),
    MARKER(obj::SizedMarker265), MARKER(obj::SizedMarker526), MARKER(obj::SizedMarker458), MARKER(obj::SizedMarker476),
};

#undef GEOMETRY
#undef DRAWN
#undef EMPTY_STEP
#undef MARKER

} // namespace

void description_step_noop(Self, const Value&, const Value&) {}

void no_action(Self) {}

ObjectEventList levelGeometryEvents()
{
    return kLevelGeometryEvents;
}

} // namespace game

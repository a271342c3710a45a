// View modes and stairwell entry: the MenuController's view_mode says which of the three looks the
// player works in (1 normal, 2 Dedazirav, 3 aiming); these scripts start aiming and put a mode's
// look on once it changed, and send any character, player or guard, into a stairwell.
//   aim_mode_start       only at the wanted speed, with can_aim, not aiming yet, on a floor, able
//                        to act, the left button up and the controls free: mode 3, a slow walk,
//                        the gun drawn with the box's bottom kept
//   dedazirav_view_apply once per entry into mode 2, and only with the Dedazirav: its pose on a
//                        floor, acting off, its tile layer, depth, layers and colour
//   normal_view_apply    always: the floor pose with its bottom and frame kept, control back, the
//                        scenery layers, depth, layers and colour of the normal view
//   use_stairwell        the Dedazirav view left (whoever enters), the entry door shown, and the
//                        exit where the box's bottom is level with the destination's
#include "app/input/input_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/tile_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;
using movement::KeepBottom;
using movement::stateIs;

constexpr double kAimWalkSpeed = 1.5;
constexpr double kNormalWalkSpeed = 4;
constexpr double kPoseImageSpeed = 0.3;
constexpr double kDedaziravTileDepth = -65;
constexpr double kDedaziravDepth = -4000;
constexpr double kNormalDepth = -64;
constexpr double kDoorEffectImageSpeed = 0.3;

void setApplied(double mode)
{
    with(obj::MenuController, [mode](Self controller) { controller[var::applied_view_mode] = mode; });
}

// The tile layers, depth, parallax layers and colour of one view, and the modes set to it.
void putLook(Self self, bool dedazirav)
{
    for (double depth : kSceneryTileDepths)
        dedazirav ? tile_layer_hide(depth) : tile_layer_show(depth);
    dedazirav ? tile_layer_show(kDedaziravTileDepth) : tile_layer_hide(kDedaziravTileDepth);
    self[builtin::depth] = dedazirav ? kDedaziravDepth : kNormalDepth;
    parallax_layers_show(dedazirav);
    BuiltinGlobals::background_color.assign(
        global(dedazirav ? glb::dark_background_color : glb::normal_background_color).value());
    const double mode = dedazirav ? view_look::Dedazirav : view_look::Normal;
    setApplied(mode);
    setViewMode(mode);
}

void bothControls(bool on)
{
    global(glb::player_can_move) = on;
    global(glb::player_can_act) = on;
}

} // namespace

double viewMode()
{
    return first(obj::MenuController).real(var::view_mode);
}

double appliedViewMode()
{
    return first(obj::MenuController).real(var::applied_view_mode);
}

void setViewMode(double mode)
{
    with(obj::MenuController, [mode](Self controller) { controller[var::view_mode] = mode; });
}

void aim_mode_start(Self self)
{
    if (self.real(builtin::hspeed) != self.real(var::wanted_hspeed) || first(obj::Player).real(var::can_aim) != 1 ||
        viewMode() == view_look::Aiming || !stateIs(state::Down) || global(glb::player_can_act).real() != 1 ||
        gml::mouse_check_button(mouse::Left) || global(glb::controls_locked).real() != 0)
        return;
    setViewMode(view_look::Aiming);
    setApplied(view_look::Aiming);
    self[var::walk_speed] = kAimWalkSpeed;
    gml::sound_play(sound(snd::GunCock));
    movement::anchoredChange(self, spr::PlayerDrawGun, KeepBottom);
    self[builtin::image_index] = 0;
    self[builtin::image_speed] = kPoseImageSpeed;
    bothControls(true);
}

void dedazirav_view_apply(Self self)
{
    if (global(glb::dedazirav_owned).real() == 0 || appliedViewMode() == view_look::Dedazirav)
        return;
    if (stateIs(state::Down)) {
        movement::anchoredChange(self, spr::PlayerDedaziravLook, KeepBottom);
        self[builtin::image_speed] = kPoseImageSpeed;
    }
    global(glb::player_can_act) = 0;
    putLook(self, true);
}

void normal_view_apply(Self self)
{
    self[var::walk_speed] = kNormalWalkSpeed;
    if (stateIs(state::Down)) {
        self[var::saved_image_index] = self[builtin::image_index];
        self[var::saved_bottom] = self[builtin::bbox_bottom];
        self[builtin::sprite_index] = sprite(spr::PlayerStand);
        self[builtin::y] = self.real(builtin::y) + (self.real(var::saved_bottom) - self.real(builtin::bbox_bottom));
        self[builtin::image_index] = self[var::saved_image_index];
    }
    bothControls(true);
    putLook(self, false);
}

void use_stairwell(Self self, const Value& direction)
{
    self[var::stair_direction] = direction;
    if (viewMode() == view_look::Dedazirav) {
        setViewMode(view_look::Normal);
        gml::sound_play(sound(snd::DedaziravLeave));
    }
    const Self stairwell = self[var::stairwell].instance();
    const Self effect =
        Self::of(gml::instance_create(stairwell.real(builtin::x),
                                      stairwell.real(builtin::y) + stairwell.real(var::door_effect_dy),
                                      gml::ObjectPointerTable[obj::OneShotEffect]));
    self[var::stair_enter_effect] = effect;
    effect[builtin::sprite_index] = self[var::spr_stair_enter];
    effect[builtin::image_speed] = kDoorEffectImageSpeed;
    self[var::in_stairwell] = 1;
    const std::u16string way = direction.as_string();
    int32_t link = -1;
    if (way == state::Up)
        link = var::stairwell_up;
    else if (way == state::Down)
        link = var::stairwell_down;
    if (link < 0)
        return;
    const Self destination = stairwell[link].instance();
    self[var::stair_exit_y] =
        self.real(builtin::y) - (self.real(builtin::bbox_bottom) - destination.real(builtin::bbox_bottom));
    self[var::stair_exit_x] = destination[builtin::x];
}

} // namespace game

// Camera and parallax: view 0 is the game's camera, moved each frame by the shell's view update
// within the borders and speeds set here; backgrounds 0 to 3 are the parallax layers (0 the
// farthest) and 4 to 7 their copies for the Dedazirav view, always where 0 to 3 are.
//   follow       view_object, speeds 300, borders the view's size / view_follow_divisor_x|y
//   centre       the same with borders of half the view: the instance held in the middle
//   centre on y  view_top from the height (the room's bottom tested first), the layers placed,
//                the normal view's layers shown
//   parallax     background_x = view_xview * (0.9, 0.6, 0.3, 0); background_y = (view_center_y -
//                parallax_ref_y) + (view_yview - view_top) * (0.45, 0.3, 0.15, 0)
#include <array>

#include "game/player/player.h"
#include "gml/globals.h"

namespace game {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr double kFollowSpeed = 300.0;
constexpr uint32_t kLayers = 4;
// The Dedazirav view's copy of layer i is layer i + kLayers.
constexpr uint32_t kCopyOffset = kLayers;
constexpr std::array<double, kLayers> kParallaxX = {0.9, 0.6, 0.3, 0.0};
constexpr std::array<double, kLayers> kParallaxY = {0.45, 0.3, 0.15, 0.0};

Var element(const Value& array, uint32_t index)
{
    return Var(array)[index];
}

Var view(const Value& array)
{
    return element(array, 0);
}

void follow(const Value& instance, double horizontalDivisor, double verticalDivisor)
{
    view(BuiltinGlobals::view_object) = instance;
    view(BuiltinGlobals::view_hspeed) = kFollowSpeed;
    view(BuiltinGlobals::view_vspeed) = kFollowSpeed;
    view(BuiltinGlobals::view_hborder) = view(BuiltinGlobals::view_wview).real() / horizontalDivisor;
    view(BuiltinGlobals::view_vborder) = view(BuiltinGlobals::view_hview).real() / verticalDivisor;
}

} // namespace

void view_follow_instance(Self, const Value& instance)
{
    follow(instance, global(glb::view_follow_divisor_x).real(), global(glb::view_follow_divisor_y).real());
}

void view_center_on_instance(Self, const Value& instance)
{
    follow(instance, 2.0, 2.0);
}

void view_set_center_y(Self self, double y)
{
    self[var::view_center_y] = y;
    const double height = view(BuiltinGlobals::view_hview).real();
    const double roomHeight = BuiltinGlobals::room_height.to_real();
    // The bottom goes first: a room lower than the view gets a negative top.
    if (y + height / 2.0 > roomHeight)
        self[var::view_top] = roomHeight - height;
    else if (y - height / 2.0 < 0.0)
        self[var::view_top] = 0;
    else
        self[var::view_top] = y - height / 2.0;
    view(BuiltinGlobals::view_yview) = self[var::view_top];
    update_parallax_backgrounds(self);
    parallax_layers_show(false);
}

void parallax_layers_show(bool dedazirav)
{
    for (uint32_t layer = 0; layer < kLayers; ++layer) {
        element(BuiltinGlobals::background_visible, layer) = !dedazirav;
        element(BuiltinGlobals::background_visible, layer + kCopyOffset) = dedazirav;
    }
}

void update_parallax_backgrounds(Self self)
{
    const double viewX = view(BuiltinGlobals::view_xview).real();
    const double viewY = view(BuiltinGlobals::view_yview).real();
    const double start = self.real(var::view_center_y) - self.real(var::parallax_ref_y);
    for (uint32_t layer = 0; layer < kLayers; ++layer) {
        Var x = element(BuiltinGlobals::background_x, layer);
        // The nearest layer is fixed to the room: an integer 0, not a product.
        if (kParallaxX[layer] == 0.0)
            x = 0;
        else
            x = viewX * kParallaxX[layer];
        element(BuiltinGlobals::background_x, layer + kCopyOffset) = x;
        Var y = element(BuiltinGlobals::background_y, layer);
        y = start + (viewY - self.real(var::view_top)) * kParallaxY[layer];
        element(BuiltinGlobals::background_y, layer + kCopyOffset) = y;
    }
}

} // namespace game

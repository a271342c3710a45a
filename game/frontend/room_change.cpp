// room_goto_scaled: every room change the game makes. The target room's view 0 gets the chosen
// size (view and port alike) and follows the Player; the screen size in effect follows the
// full-screen flag; a narrower or lower room is centred in its view: the current one for the fade
// out, the target one from its first frame.
//   1, 2   the target room and the chosen width and height (the callers give no instance, so
//          these stay in the call)
//   3      1137 x 1138 := the chosen size in full screen, the display's when windowed
//   4      the current room centred in a wider or taller view (negative positions)
//   5, 6   the target's view record: visible, at 0, 0 or centred over a target room narrower or
//          lower than the view (placed at 0, 0 after centring the room being left, every small
//          room stood in the window's top-left corner), view and port of the chosen size, borders
//          of the size over globals 1283 and 1284 (0 while those are not positive numbers: only
//          a Player's create sets them), follow speed global 327, following the Player
//   7      the display mode applied again while MenuController 422 is 1
//   8-10   the fade transition, the room change at the next room update, the MusicController
//          active again (the pause menu may have deactivated it)
#include "app/builtins.h"
#include "engine/core/log.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"

namespace frontend {
namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

constexpr int32_t kView = 0;
constexpr int32_t kFadeTransition = 21;

// The border that keeps the followed Player size / divisor pixels from the edges.
double border(double size, int32_t divisorGlobal)
{
    const Var divisor = global(divisorGlobal);
    const bool usable = (divisor.kind() == game::GMLVarKind::Real || divisor.kind() == game::GMLVarKind::Int) &&
                        divisor.real() > 0;
    return usable ? gml::round(size / divisor.real()) : 0;
}

// Where a view starts over a room: 0, or a negative position that centres a narrower (lower) room.
double centred(double viewSize, double roomSize)
{
    return roomSize < viewSize ? gml::round((roomSize - viewSize) / 2) : 0;
}

void centre(Var position, double viewSize, double roomSize)
{
    if (roomSize < viewSize)
        position = centred(viewSize, roomSize);
}

} // namespace

void room_goto_scaled(const Value& room)
{
    // The one line a room change the game asked for leaves in debug.log, with the room's index; a
    // bug report wants it, the player's terminal does not.
    Vudad::printMessage(Vudad::MessageTrace, "room_goto_scaled %d\n", room.to_int());
    const double width = global(glb::chosen_width).real(), height = global(glb::chosen_height).real();
    const bool full = holds(global(glb::full_screen), 1);
    global(glb::screen_width) = global(full ? glb::chosen_width : glb::display_width);
    global(glb::screen_height) = global(full ? glb::chosen_height : glb::display_height);
    centre(view0(BuiltinGlobals::view_xview), view0(BuiltinGlobals::view_wview).real(),
           BuiltinGlobals::room_width.to_real());
    centre(view0(BuiltinGlobals::view_yview), view0(BuiltinGlobals::view_hview).real(),
           BuiltinGlobals::room_height.to_real());
    const double speed = global(glb::view_follow_speed).real();
    const gml::IndexRecord* target = room.as_room();
    // A room the tables lack has no size: it is left at 0, 0.
    const int32_t targetWidth = gml::room_get_width(target), targetHeight = gml::room_get_height(target);
    gml::room_set_view(target, kView, true, targetWidth > 0 ? centred(width, targetWidth) : 0,
                       targetHeight > 0 ? centred(height, targetHeight) : 0, width, height, 0, 0, width, height,
                       border(width, glb::view_follow_divisor_x), border(height, glb::view_follow_divisor_y), speed,
                       speed, game::object(obj::Player).as_object());
    gml::room_set_view_enabled(room, 1);
    if (holds(first(obj::MenuController)[var::display_reapply], 1))
        gml::apply_display_settings(Value::none(), Value::none());
    BuiltinGlobals::transition_kind.assign_int(kFadeTransition);
    gml::room_goto(room.as_room());
    gml::instance_activate_object(game::object(obj::MusicController));
}

} // namespace frontend

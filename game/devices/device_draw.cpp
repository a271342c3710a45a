// The device draw routine: every device's draw event, with its Dedazirav symbol.
//   device_overlay_on 1, in play   JoinCircuits; colour_box := circuit_box_of; the incoming-link
//                                  repair; in the Dedazirav view the view's drawing and mouse
//                                  linking (device_view.cpp), else the device drawn plainly at
//                                  saved_depth with its companion hidden; then the loop guard
//   editor mode                    the own sprite and frame, nothing else
//   otherwise                      nothing
#include "app/builtins.h"
#include "game/devices/devices.h"

namespace game {

void device_draw_dedazirav(Self self, const Value& symbol)
{
    const bool inEditor = global(glb::editor_mode).real() == 1;
    if (global(glb::device_overlay_on).real() == 1 && !inEditor) {
        JoinCircuits(self);
        self[var::colour_box] = circuit_box_of(self, self.handle());
        link_incoming_repair(self);
        if (dedazirav_view_on()) {
            device_dedazirav_view(self, symbol);
        } else {
            self[builtin::depth] = self[var::saved_depth];
            draw_sprite(self[builtin::sprite_index].value().as_sprite(), self.integer(builtin::image_index),
                        self.real(builtin::x), self.real(builtin::y));
            self[var::companion].instance()[builtin::visible] = 0;
        }
        link_loop_guard(self);
    } else if (inEditor) {
        draw_sprite(self[builtin::sprite_index].value().as_sprite(), self.integer(builtin::image_index),
                         self.real(builtin::x), self.real(builtin::y));
    }
}

} // namespace game

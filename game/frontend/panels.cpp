// Panels and buttons: the frames of the menus and full-screen pages.
//   bbox_outline_draw   an outline around the instance's remembered box (98 left, 100 top,
//                       99 right, 97 bottom) grown by the margin, in the caller's colour and
//                       alpha; nothing for a gone instance
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"

namespace frontend {

void bbox_outline_draw(const Value& instance, const Value& margin)
{
    const Self box = Self::of(instance);
    if (!gml::instance_exists(instance) || !box)
        return;
    const double grow = margin.to_real();
    draw_rectangle(box.real(var::remembered_left) - grow, box.real(var::remembered_top) - grow,
                   box.real(var::remembered_right) + grow, box.real(var::remembered_bottom) + grow, true);
}

} // namespace frontend

// MessageBox: the one message channel of the game.
//   message_box_show   every MessageBox: 77 := text, alarm 0 := steps, 113 := kind, in that
//                      order; a message replaces the one up and its countdown starts again
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"

namespace frontend {

void message_box_show(const Value& text, const Value& steps, const Value& kind)
{
    setEach(obj::MessageBox, var::message_text, text);
    game::with(obj::MessageBox, [&](Self box) { box.alarm(0) = steps; });
    setEach(obj::MessageBox, var::message_kind, kind);
}

} // namespace frontend

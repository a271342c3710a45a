// The five setters the level codes use: the optional objective, the laptop's e-mail, the next
// room, and the level states (-1 locked, 0 open, 1 played), which only ever move forward.
#include "game/story/story.h"

namespace story {
namespace {

constexpr int32_t kLocked = -1;
constexpr int32_t kOpen = 0;
constexpr int32_t kPlayed = 1;

} // namespace

void optional_objective_set(Self, Self, const Value& kind)
{
    setEach(obj::MissionResults, var::optional_objective, kind);
}

// The filter runs with the setter's own self.
void laptop_email_set(Self self, Self, const Value& text)
{
    setEach(obj::ObjectiveLaptop, var::laptop_email, swear_filter(self, text));
}

void next_room_set(Self, Self, const Value& room)
{
    setEach(obj::MenuController, var::next_room, room);
}

// The results screen reads the first-play flag.
Value level_state_mark_played(Self, Self, const Value& state)
{
    setEach(obj::MenuController, var::first_play, equals(Var(state), kPlayed) ? 0 : 1);
    return Value::from_int(kPlayed);
}

Value level_state_unlock(Self, Self, const Value& state)
{
    if (equals(Var(state), kLocked))
        return Value::from_int(kOpen);
    return state.holds_value() ? Value::from_value(*state.value()) : Value::none();
}

} // namespace story

// The five setters the level codes use: the optional objective, the laptop's e-mail, the next
// room, and the level states (-1 locked, 0 open, 1 played), which only ever move forward.
#include "game/story/story.h"
#include "game/story/story_vars.h"
#include "game/tables/objects.h"

namespace story {
namespace {

constexpr int kLocked = -1;
constexpr int kOpen = 0;
constexpr int kPlayed = 1;

} // namespace

void optional_objective_set(Self, Self, const gml::GMLVarHandle& kind)
{
    objectVar(obj::MissionResults, var::objective_kind).assign(kind);
}

void laptop_email_set(Self self, Self, const gml::GMLVarHandle& text)
{
    objectVar(obj::ObjectiveLaptop, var::email_text).assign(swear_filter(self, text));
}

void next_room_set(Self, Self, const gml::GMLVarHandle& room)
{
    objectVar(obj::MenuController, var::next_room).assign(room);
}

// The results screen reads the first-play flag.
gml::GMLVarHandle level_state_mark_played(Self, Self, const gml::GMLVarHandle& state)
{
    objectVar(obj::MenuController, var::first_play).assign_int(equals(state, kPlayed) ? 0 : 1);
    return gml::GMLVarHandle::from_int(kPlayed);
}

gml::GMLVarHandle level_state_unlock(Self, Self, const gml::GMLVarHandle& state)
{
    if (equals(state, kLocked))
        return gml::GMLVarHandle::from_int(kOpen);
    return state.holds_value() ? gml::GMLVarHandle::from_value(*state.value()) : gml::GMLVarHandle::none();
}

} // namespace story

// TimedTransition: a still over black that changes room after a fixed time or when skipped.
//   647 create   alarm 0 := 210, alarm 1 := 1
//   647 alarm 1  the theme track (only 647 sets this alarm, so 648 never changes the music)
//   647 alarm 0  room 154
//   648 create   alarm 0 := 120
//   648 alarm 0  the next room in the order; after room 156 the epilogue once the final mission
//                was entered, else the debriefing
//   step         centred in the view and shown; a held left button or a released Space fires
//                alarm 0 on the next step
//   draw         the view black, then the sprite at its truncated frame
#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr int kLeaveAlarm = 0;
constexpr int kMusicAlarm = 1;
constexpr double kFirstScreenSteps = 210;
constexpr double kStillSteps = 120;
constexpr int32_t kLeftButton = 0;
constexpr int32_t kTimedTransition = 21;
// The final mission's offer state once it has been entered.
constexpr int32_t kFinalMissionEntered = 1;

void leave(const Value& room)
{
    gml::BuiltinGlobals::transition_kind.assign_int(kTimedTransition);
    room_goto_scaled(room);
}

void first_screen_create(Self self)
{
    self.alarm(kLeaveAlarm) = kFirstScreenSteps;
    self.alarm(kMusicAlarm) = 1;
}

void first_screen_music(Self)
{
    music_set_track(game::sound(snd::TrackTheme));
}

void first_screen_leave(Self)
{
    leave(game::room(rm::PictureScreen1));
}

void still_create(Self self)
{
    self.alarm(kLeaveAlarm) = kStillSteps;
}

void still_leave(Self)
{
    const int32_t here = gml::BuiltinGlobals::room.to_int();
    if (here == rm::PictureScreen3) {
        const bool entered = frontend::holds(global(glb::level_state_act_three_2), kFinalMissionEntered);
        leave(game::room(entered ? rm::Epilogue : rm::IntroDebrief));
        return;
    }
    leave(gml::room_next(game::room(here).as_room()));
}

void timed_transition_step(Self self)
{
    frontend::instance_center_in_view(self.handle());
    self[builtin::visible] = 1;
    if (gml::mouse_check_button(kLeftButton) || gml::keyboard_check_released(frontend::key::Space).is_true())
        self.alarm(kLeaveAlarm) = 1;
}

void timed_transition_draw(Self self)
{
    frontend::view_fill_black(self);
    draw_sprite(self[builtin::sprite_index].value().as_sprite(),
                     static_cast<int32_t>(self.real(builtin::image_index)), self.real(builtin::x),
                     self.real(builtin::y));
}

} // namespace

const ObjectEvent kTimedTransitionEvents[] = {
    {obj::TimedTransition, EventType::Create, 0, game::event<first_screen_create>},
    {obj::TimedTransition, EventType::Alarm, kMusicAlarm, game::event<first_screen_music>},
    {obj::TimedTransition, EventType::Alarm, kLeaveAlarm, game::event<first_screen_leave>},
    {obj::TimedTransition, EventType::Step, EventSub::NormalStep, game::event<timed_transition_step>},
    {obj::TimedTransition, EventType::Draw, 0, game::event<timed_transition_draw>},
    {obj::TimedTransition648, EventType::Create, 0, game::event<still_create>},
    {obj::TimedTransition648, EventType::Alarm, kLeaveAlarm, game::event<still_leave>},
};
const ObjectEventList kTimedTransitionEventList = kTimedTransitionEvents;

} // namespace story

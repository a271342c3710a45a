// TimeSkipTitle: the card a story level opens on ("<n> SECONDS EARLIER", n from the opening
// level's time) and, touched by the player, the level's end: a fade, every sound stopped and the
// story scene's room.
//   alarm 2 the card's time; alarm 1 its fade, then the mission start trigger is armed;
//   alarm 0 the wait after the touch; alarm 3 the fade out
#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;
namespace colours = gml::GMLColourConstants;

constexpr int32_t kCardSteps = 120;
constexpr int32_t kFadeSteps = 30;
constexpr int32_t kTriggerAfterSteps = 30;
constexpr int32_t kWaitSteps = 60;
constexpr int32_t kFadeTransition = 21;
constexpr double kTextAboveMiddle = 100;
constexpr char16_t kEarlier[] = u" SECONDS EARLIER";

enum Alarm : int32_t
{
    Wait = 0,
    FadeIn = 1,
    Card = 2,
    FadeOut = 3,
};
constexpr int32_t kTriggerLabelAlarm = 0;

bool running(Self self, int32_t alarm)
{
    return self.alarm(alarm).real() > -1;
}

void title_create(Self self)
{
    self.alarm(Card) = kCardSteps;
    self[var::fade_length] = kFadeSteps;
}

void title_card_over(Self self)
{
    setEach(obj::MessageBox, builtin::visible, 1);
    self.alarm(FadeIn) = self[var::fade_length];
}

void title_faded_in(Self)
{
    game::with(obj::MissionStartTrigger, [](Self trigger) { trigger.alarm(kTriggerLabelAlarm) = kTriggerAfterSteps; });
}

void title_touched(Self self)
{
    if (equals(self.alarm(Wait), -1))
        self.alarm(Wait) = kWaitSteps;
}

void title_waited(Self self)
{
    self.alarm(FadeOut) = self[var::fade_length];
}

void title_leave(Self)
{
    gml::sound_stop_all();
    gml::BuiltinGlobals::transition_kind.assign_int(kFadeTransition);
    room_goto_scaled(game::room(rm::StoryScene));
}

void title_draw(Self self)
{
    const frontend::ViewBox seen = frontend::view();
    if (running(self, Card)) {
        draw_set_alpha(1);
        frontend::setColor(colours::c_white);
        frontend::coverView(1);
        frontend::setFont(fnt::Font8);
        draw_set_halign(frontend::kAlignCentre);
        draw_text(seen.x + seen.width / 2, seen.y - kTextAboveMiddle + seen.height / 2,
                  frontend::shown(global(glb::intro_seconds).value()) + kEarlier);
        draw_set_halign(frontend::kAlignLeft);
    }
    if (running(self, FadeIn))
        frontend::coverView(self.alarm(FadeIn).real() / self.real(var::fade_length));
    if (running(self, FadeOut))
        frontend::coverView(1 - self.alarm(FadeOut).real() / self.real(var::fade_length));
}

} // namespace

const ObjectEvent kTimeSkipTitleEvents[] = {
    {obj::TimeSkipTitle, EventType::Create, 0, game::event<title_create>},
    {obj::TimeSkipTitle, EventType::Alarm, Card, game::event<title_card_over>},
    {obj::TimeSkipTitle, EventType::Alarm, FadeIn, game::event<title_faded_in>},
    {obj::TimeSkipTitle, EventType::Alarm, Wait, game::event<title_waited>},
    {obj::TimeSkipTitle, EventType::Alarm, FadeOut, game::event<title_leave>},
    {obj::TimeSkipTitle, EventType::Collision, obj::Player, game::event<title_touched>},
    {obj::TimeSkipTitle, EventType::Draw, 0, game::event<title_draw>},
};
const ObjectEventList kTimeSkipTitleEventList = kTimeSkipTitleEvents;

} // namespace story

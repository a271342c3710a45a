// The between-mission phone as the call rooms start it: the conversation script handed to the
// player, the next room to the menu controller, the call screen made with its caller, the ring.
// The screen's own behaviour (the conversation, the buttons) is this module's later work; its
// create event here only labels the closing button.
#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/story/story.h"
#include "game/story/story_module.h"

namespace story {
namespace {

constexpr char16_t kEndCall[] = u"End call";
constexpr char16_t kStartMission[] = u"Start mission";
constexpr double kRingVolume = 1.0;

// A call that returns to the hub ends; any other starts what follows it.
void phone_call_screen_create(Self self)
{
    const bool toHub = equals(first(obj::MenuController)[var::next_room], rm::Hub);
    self[var::close_label] = toHub ? kEndCall : kStartMission;
}

} // namespace

void phone_call_start(const Value& script, const Value& nextRoom, const Value& portrait, const Value& shortName,
                      const Value& caption)
{
    setEach(obj::Player, var::call_script, script);
    setEach(obj::MenuController, var::next_room, nextRoom);
    const Self screen = Self::of(gml::instance_create(0, 0, game::object(obj::PhoneCallScreen).as_object()));
    screen[var::portrait] = portrait;
    screen[var::caller_short_name] = shortName;
    screen[var::caption] = caption;
    gml::sound_play(game::sound(snd::PhoneRing));
    gml::sound_volume(game::sound(snd::PhoneRing), kRingVolume);
    global(glb::player_can_move) = 0;
    global(glb::player_can_act) = 0;
}

void case_notes_set(const Value& text)
{
    setEach(obj::PhoneCallScreen, var::case_notes, text);
}

const ObjectEvent kPhoneCallEvents[] = {
    {obj::PhoneCallScreen, EventType::Create, 0, game::event<phone_call_screen_create>},
};
const ObjectEventList kPhoneCallEventList = kPhoneCallEvents;

} // namespace story

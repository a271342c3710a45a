// The between-mission phone as the call rooms start it: the conversation script handed to the
// player, the next room to the menu controller, the call screen made with its caller, the ring.
// The screen's own behaviour (the conversation, the buttons) is this module's later work; its
// create event here only labels the closing button.
#include "app/instance_builtins.h"
#include "app/sound_builtins.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/story/story_vars.h"
#include "game/tables/globals.h"
#include "game/tables/objects.h"
#include "game/tables/rooms.h"
#include "game/tables/sounds.h"

namespace story {
namespace {

constexpr char16_t kEndCall[] = u"End call";
constexpr char16_t kStartMission[] = u"Start mission";
constexpr double kRingVolume = 1.0;

// A call that returns to the hub ends; any other starts what follows it.
void phoneCallScreenCreate(Self self, Self)
{
    const bool toHub = equals(objectVar(obj::MenuController, var::next_room), rm::Hub);
    self->instanceVar(var::close_label)->assign_string(toHub ? kEndCall : kStartMission);
}

} // namespace

void phone_call_start(const gml::GMLVarHandle& script, const gml::GMLVarHandle& nextRoom,
                      const gml::GMLVarHandle& portrait, const gml::GMLVarHandle& shortName,
                      const gml::GMLVarHandle& caption)
{
    objectVar(obj::Player, var::conversation_script).assign(script);
    objectVar(obj::MenuController, var::next_room).assign(nextRoom);
    const gml::GMLVarHandle screen =
        gml::instance_create(0, 0, gml::getOrCreateGMLObject(obj::PhoneCallScreen));
    if (gml::GMLObjectInstance* made = screen.as_instance()) {
        made->instanceVar(var::caller_portrait)->assign(portrait);
        made->instanceVar(var::caller_short_name)->assign(shortName);
        made->instanceVar(var::caller_caption)->assign(caption);
    }
    gml::sound_play(snd::constant::PhoneRing);
    gml::sound_volume(snd::constant::PhoneRing, kRingVolume);
    global(glb::player_can_move).assign_int(0);
    global(glb::player_can_act).assign_int(0);
}

void case_notes_set(const gml::GMLVarHandle& text)
{
    if (anyInstance(obj::PhoneCallScreen))
        objectVar(obj::PhoneCallScreen, var::case_notes).assign(text);
}

const ObjectEvent kPhoneCallEvents[] = {
    {obj::PhoneCallScreen, EventType::Create, 0, phoneCallScreenCreate},
};
const ObjectEventList kPhoneCallEventList = kPhoneCallEvents;

} // namespace story

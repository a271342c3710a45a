// CommentaryCharacter: the game's makers standing in the story levels while developer commentary
// is on. Talking to one plays its recording with the talking sprite; using it again while it
// talks stops it. One recording plays at a time: global 1226 names the speaker.
//   create  75 := 0, down onto the floor, facing left, the introductory id, then the row's name
//           and idle / knocked-out / talking sprites (676, 689 and 696 after 675's)
//   step    shown with the option; 1261 := whether 1187 still plays; the talking sprite ends
//           with the stream or another speaker; the prompt only while the Player stands
//   draw    facing the Player, the Dedazirav tint
#include <algorithm>

#include "app/builtins.h"
#include "engine/core/log.h"
#include "gml/crt.h"
#include "game/devices/devices.h"
#include "game/frontend/frontend_module.h"
#include "game/player/player.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/globals.h"

namespace story {
namespace {

namespace builtin = game::builtin;

constexpr int32_t kDown = 270;
constexpr int32_t kAnyDistance = -1;
constexpr double kTalkingSpeed = 0.1;
constexpr char16_t kStanding[] = u"Down";
constexpr char16_t kTalkPrompt[] = u": Talk to ";
constexpr char16_t kStopPrompt[] = u": Shut him up";
constexpr char16_t kCommentaryFolder[] = u"\\Extras\\Commentary\\";
constexpr char16_t kCommentaryExtension[] = u".ogg";

struct Commentator
{
    int32_t object;
    int32_t name;
    int32_t idle, knockedOut, talking;
};

// The first row is the family's own create; the others run it first.
constexpr Commentator kCommentators[] = {
    {obj::CommentaryCharacter, txt::CommentatorAFirstName, spr::Sprite796, spr::Sprite797, spr::Sprite806},
    {obj::CommentatorA, txt::CommentatorAName, spr::Sprite796, spr::Sprite797, spr::Sprite806},
    {obj::CommentatorB, txt::CommentatorBName, spr::Sprite826, spr::Sprite828, spr::Sprite827},
    {obj::CommentaryComposer, txt::ComposerName, spr::Sprite832, spr::Sprite834, spr::Sprite833},
};

void become(Self self, const Commentator& row)
{
    self[var::device_noun] = game::storyText(row.name);
    self[var::spr_idle] = game::sprite(row.idle);
    self[var::spr_pinned] = game::sprite(row.knockedOut);
    self[var::spr_talking] = game::sprite(row.talking);
}

template <int Row> void commentator_create(Self self)
{
    self[var::activate_request] = 0;
    gml::move_contact_solid(self.instance(), kDown, kAnyDistance);
    self[builtin::image_xscale] = -1;
    self[var::commentary_clip] = game::storyText(txt::CommentaryIntroId);
    become(self, kCommentators[0]);
    if constexpr (Row != 0)
        become(self, kCommentators[Row]);
}

std::u16string prompt(const std::u16string& action)
{
    return gml::keyboard_key_name(global(glb::key_up).integer()) + action;
}

bool showing(Self self, int32_t picture)
{
    return equal(self[builtin::sprite_index].value(), self[picture].value());
}

bool speaking(Self self)
{
    return global(glb::commentary_playing).real() == 1 &&
           equal(global(glb::commentary_character).value(), self.handle());
}

void stopPlaying(Self self)
{
    frontend::sound_instance_stop_free(self, global(glb::commentary_instance).value());
}

// The id comes back from snapshots and becomes part of a file path: only a plain name (letters,
// digits, "_") may name a recording.
bool plainName(const std::u16string& id)
{
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

void talk(Self self)
{
    stopPlaying(self);
    const std::u16string id = frontend::shown(self[var::commentary_clip].value());
    if (plainName(id)) {
        const std::u16string folder = gml::string(gml::BuiltinGlobals::working_directory).as_string();
        frontend::commentary_play(self, Value::from_string(folder + kCommentaryFolder + id + kCommentaryExtension));
    } else {
        Vudad::printMessage(Vudad::MessageError, "commentary: refused id %s\n", gml::narrowLowByte(id).c_str());
    }
    global(glb::commentary_character) = self.handle();
    self[builtin::sprite_index] = self[var::spr_talking];
    self[builtin::image_speed] = kTalkingSpeed;
    self[var::activate_request] = 0;
}

void commentator_step(Self self)
{
    self[builtin::visible] = global(glb::commentary_on);
    global(glb::commentary_playing) = 0;
    const Value stream = global(glb::commentary_instance).value();
    if (stream.to_real() > 0 && frontend::sound_ext_instance_is_playing(stream).to_real() != 0)
        global(glb::commentary_playing) = 1;
    if (showing(self, var::spr_talking) &&
        (global(glb::commentary_playing).real() == 0 ||
         !equal(global(glb::commentary_character).value(), self.handle())))
        self[builtin::sprite_index] = self[var::spr_idle];
    const bool inPlay = self.real(builtin::visible) == 1 && !showing(self, var::spr_pinned);
    if (!inPlay) {
        if (speaking(self)) {
            stopPlaying(self);
            global(glb::commentary_character) = Value::none();
        }
        return;
    }
    if (!equal(global(glb::player_state).value(), Value::from_cstring(kStanding)))
        return;
    if (speaking(self)) {
        game::interaction_target_claim(self, prompt(kStopPrompt));
        if (self.real(var::activate_request) == 1) {
            stopPlaying(self);
            global(glb::commentary_character) = Value::none();
            self[var::activate_request] = 0;
        }
        return;
    }
    game::interaction_target_claim(self, prompt(kTalkPrompt + frontend::shown(self[var::device_noun].value())));
    if (self.real(var::activate_request) == 1)
        talk(self);
}

void commentator_draw(Self self)
{
    self[builtin::image_xscale] = self.real(builtin::x) < first(obj::Player).real(builtin::x) ? 1 : -1;
    game::draw_self_dedazirav_tint(self);
}

} // namespace

const ObjectEvent kCommentaryEvents[] = {
    {obj::CommentaryCharacter, EventType::Create, 0, game::event<commentator_create<0>>},
    {obj::CommentatorA, EventType::Create, 0, game::event<commentator_create<1>>},
    {obj::CommentatorB, EventType::Create, 0, game::event<commentator_create<2>>},
    {obj::CommentaryComposer, EventType::Create, 0, game::event<commentator_create<3>>},
    {obj::CommentaryCharacter, EventType::Step, EventSub::NormalStep, game::event<commentator_step>},
    {obj::CommentaryCharacter, EventType::Draw, 0, game::event<commentator_draw>},
};
const ObjectEventList kCommentaryEventList = kCommentaryEvents;

} // namespace story

// The call rooms and the scene rooms. A call room starts a phone call from its row (script, next
// room, caller, the objective its caption names, the closing button's label, its case notes); a
// short hook does what a row cannot hold. The scene rooms hide and hold the player.
#include <span>

#include "app/sound_builtins.h"
#include "game/story/story.h"
#include "game/story/story_content.h"
#include "game/story/story_module.h"
#include "game/story/story_vars.h"
#include "game/tables/globals.h"
#include "game/tables/objects.h"
#include "game/tables/rooms.h"
#include "game/tables/sounds.h"
#include "game/tables/sprites.h"

namespace story {
namespace {

namespace content = story::content;
using Handle = gml::GMLVarHandle;

enum class Caller
{
    Client,
    Analyst,
    Husband,
    PoliceChief,
    AnonymousClient,
    CorpChief,
    Epilogue
};

struct CallerRow
{
    const Handle* portrait;
    const char16_t* shortName;
    const char16_t* caption;
};

// By Caller.
const CallerRow kCallers[] = {
    {&spr::constant::PortraitClient, u"Marlo", content::kClientCaption},
    {&spr::constant::PortraitAnalyst, u"Dellwin", content::kAnalystCaption},
    {&spr::constant::PortraitHusband, content::kHusbandSurname, content::kHusbandCaption},
    {&spr::constant::PortraitPoliceChief, content::kPoliceChiefSurname, content::kPoliceChiefCaption},
    {&spr::constant::PortraitAnonymousClient, u"Client", u"Client identity encrypted"},
    {&spr::constant::PortraitCorpChief, content::kCorpChiefSurname, content::kCorpChiefCaption},
    {&spr::constant::Sprite353, u"", u""},
};

constexpr char16_t kMinimalViolence[] = u"Minimal violence";
constexpr char16_t kCheckLaptops[] = u"Check any laptops";
constexpr char16_t kHackLaptops[] = u"Hack any laptops";
constexpr char16_t kNoWitnesses[] = u"Leave no living witnesses";
constexpr char16_t kObjectiveHeading[] = u"##Optional Objective:#";
constexpr char16_t kEndCall[] = u"End call";
constexpr char16_t kCancelPost[] = u"Cancel post";

// Case notes by story stretch; the fourth rival calls pick theirs by a story flag.
enum class Notes
{
    None,
    Intro,
    ActOne,
    ActTwo,
    ActThree,
    Police,
    Corp,
    Corp4,
    CorpOffer
};

const char16_t* notesText(Notes notes)
{
    switch (notes) {
    case Notes::None:
        break;
    case Notes::Intro:
        return content::kIntroNotes;
    case Notes::ActOne:
        return content::kActOneNotes;
    case Notes::ActTwo:
        return content::kActTwoNotes;
    case Notes::ActThree:
        return content::kActThreeNotes;
    case Notes::Police:
        return content::kPoliceNotes;
    case Notes::Corp:
        return content::kCorpNotes;
    case Notes::Corp4:
        return equals(global(glb::story_corp_debrief_line), 1) ? content::kCorp4NotesCorpLine : content::kCorp4Notes;
    case Notes::CorpOffer:
        return content::kCorpOfferNotes;
    }
    return nullptr;
}

using Hook = void (*)(Self self);

struct CallRoom
{
    int room;
    const char16_t* script;
    const Handle* next;
    Caller caller;
    const char16_t* objective; // appended to the caption; null: none
    const char16_t* label;     // the closing button's label over the screen's own; null: the screen's
    Notes notes;
    Hook before; // before the call starts
    Hook after;  // after the call starts, before the case notes
};

// The introduction's debriefing fades the title theme down to the music volume.
void fadeThemeToMusicVolume(Self)
{
    constexpr double kShare = 0.9;
    constexpr double kFadeMilliseconds = 2000;
    if (gml::sound_isplaying(snd::constant::TrackTheme))
        gml::sound_fade(snd::constant::TrackTheme, global(glb::music_volume).to_real() * kShare, kFadeMilliseconds);
}

void themeTrack(Self)
{
    music_set_track(snd::constant::TrackTheme);
}

// Act three's debriefings: each sends the player to the one of the side he chose. The request
// takes effect at the next room update, after this room's own call has started.
void toClientDebriefOnClientSide(Self)
{
    if (equals(global(glb::act_three_choice), 1))
        room_goto_scaled(rm::constant::ActThreeMarloDebrief);
}

void toHusbandDebriefOnHusbandSide(Self)
{
    if (equals(global(glb::act_three_choice), 0))
        room_goto_scaled(rm::constant::ActThreeHusbandDebrief);
}

// The rival company's offers mark themselves taken and, after the last police mission, open act
// two's fourth mission while it is still locked.
void openActTwoFourAfterPolice(Self self)
{
    if (equals(global(glb::level_state_police_5), 1) && equals(global(glb::level_state_act_two_4), -1))
        global(glb::level_state_act_two_4).assign(level_state_unlock(self, self, global(glb::level_state_act_two_4)));
}

void corpOffer(Self self)
{
    global(glb::level_state_corp_offer).assign_int(1);
    openActTwoFourAfterPolice(self);
}

void corpClientOffer(Self self)
{
    global(glb::level_state_corp_client_offer).assign_int(1);
    openActTwoFourAfterPolice(self);
}

void epilogue(Self)
{
    stat_log_mark_completed();
    music_set_track(snd::constant::TrackTheme);
}

// clang-format off
const CallRoom kCallRooms[] = {
    {rm::IntroDebrief, u"IntroDebrief.vmc", &rm::constant::Hub, Caller::Client, nullptr, nullptr, Notes::Intro, nullptr, fadeThemeToMusicVolume},
    {rm::ActOne1Brief, u"ActOne1Brief.vmc", &rm::constant::ActOne1, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne1Debrief, u"ActOne1Debrief.vmc", &rm::constant::Hub, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne2Brief, u"ActOne2Brief.vmc", &rm::constant::ActOne2, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne3Brief, u"ActOne3Brief.vmc", &rm::constant::ActOne3, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne5Brief, u"ActOne5Brief.vmc", &rm::constant::ActOne5, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne5Debrief, u"ActOne5Debrief.vmc", &rm::constant::Hub, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActTwo1Brief, u"ActTwo1Brief.vmc", &rm::constant::ActTwo1, Caller::Analyst, kCheckLaptops, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo1Debrief, u"ActTwo1Debrief.vmc", &rm::constant::Hub, Caller::Analyst, nullptr, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo2Brief, u"ActTwo2Brief.vmc", &rm::constant::ActTwo2, Caller::Analyst, kMinimalViolence, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo2Debrief, u"ActTwo2Debrief.vmc", &rm::constant::Hub, Caller::Analyst, nullptr, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo3Brief, u"ActTwo3Brief.vmc", &rm::constant::ActTwo3, Caller::Analyst, kMinimalViolence, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo3Debrief, u"ActTwo3Debrief.vmc", &rm::constant::Hub, Caller::Analyst, nullptr, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo4Brief, u"ActTwo4Brief.vmc", &rm::constant::ActTwo4, Caller::Client, kHackLaptops, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo4Debrief, u"ActTwo4Debrief.vmc", &rm::constant::ActThreeHusbandIntro, Caller::Client, nullptr, kEndCall, Notes::ActTwo, nullptr, themeTrack},
    {rm::ActThreeHusbandIntro, content::kHusbandIntroScript, &rm::constant::ActThreeMarloIntro, Caller::Husband, nullptr, kEndCall, Notes::ActThree, nullptr, nullptr},
    {rm::ActThreeMarloIntro, u"ActThreeMarloIntro.vmc", &rm::constant::Hub, Caller::Client, nullptr, kEndCall, Notes::ActThree, nullptr, nullptr},
    {rm::ActThreeHusbandDebrief, content::kHusbandDebriefScript, &rm::constant::Hub, Caller::Husband, nullptr, nullptr, Notes::ActThree, toClientDebriefOnClientSide, nullptr},
    {rm::ActThreeMarloDebrief, u"ActThreeMarloDebrief.vmc", &rm::constant::Hub, Caller::Client, nullptr, nullptr, Notes::ActThree, toHusbandDebriefOnHusbandSide, nullptr},
    {rm::ActPolice1Brief, u"ActPolice1Brief.vmc", &rm::constant::ActPolice1, Caller::AnonymousClient, kMinimalViolence, nullptr, Notes::None, nullptr, nullptr},
    {rm::ActPolice1Debrief, u"ActPolice1Debrief.vmc", &rm::constant::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice2Brief, u"ActPolice2Brief.vmc", &rm::constant::ActPolice2, Caller::PoliceChief, kHackLaptops, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice2Debrief, u"ActPolice2Debrief.vmc", &rm::constant::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice3Brief, u"ActPolice3Brief.vmc", &rm::constant::ActPolice3, Caller::PoliceChief, kMinimalViolence, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice3Debrief, u"ActPolice3Debrief.vmc", &rm::constant::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice4Brief, u"ActPolice4Brief.vmc", &rm::constant::ActPolice4, Caller::PoliceChief, kHackLaptops, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice4Debrief, u"ActPolice4Debrief.vmc", &rm::constant::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice5Brief, u"ActPolice5Brief.vmc", &rm::constant::ActPolice5, Caller::PoliceChief, kMinimalViolence, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice5Debrief, nullptr, &rm::constant::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActCorp1Brief, u"ActCorp1Brief.vmc", &rm::constant::ActCorp1, Caller::CorpChief, kNoWitnesses, nullptr, Notes::None, nullptr, nullptr},
    {rm::ActCorp1Debrief, u"ActCorp1Debrief.vmc", &rm::constant::Hub, Caller::CorpChief, nullptr, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp2Brief, u"ActCorp2Brief.vmc", &rm::constant::ActCorp2, Caller::Client, kCheckLaptops, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp2Debrief, u"ActCorp2Debrief.vmc", &rm::constant::Hub, Caller::Client, nullptr, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp3Brief, u"ActCorp3Brief.vmc", &rm::constant::ActCorp3, Caller::CorpChief, kNoWitnesses, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp3Debrief, u"ActCorp3Debrief.vmc", &rm::constant::Hub, Caller::CorpChief, nullptr, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp4Brief, u"ActCorp4Brief.vmc", &rm::constant::ActCorp4, Caller::Client, kCheckLaptops, nullptr, Notes::Corp4, nullptr, nullptr},
    {rm::ActCorp4Debrief, u"ActCorp4Debrief.vmc", &rm::constant::Hub, Caller::Client, nullptr, nullptr, Notes::Corp4, nullptr, nullptr},
    {rm::CorpOffer, content::kCorpOfferScript, &rm::constant::CorpOfferDebrief, Caller::CorpChief, nullptr, kEndCall, Notes::CorpOffer, nullptr, corpOffer},
    {rm::CorpOfferDebrief, content::kCorpOfferDebriefScript, &rm::constant::Hub, Caller::Client, nullptr, nullptr, Notes::CorpOffer, nullptr, nullptr},
    {rm::CorpMarloBrief, u"CorpMarloBrief.vmc", &rm::constant::Hub, Caller::CorpChief, nullptr, nullptr, Notes::CorpOffer, nullptr, corpClientOffer},
    {rm::Epilogue, u"Epilogue.vmc", &rm::constant::Hub, Caller::Epilogue, nullptr, kCancelPost, Notes::None, nullptr, epilogue},
};
// clang-format on

// The last police debriefing tells whether both of the chief's witnesses saw the player.
const char16_t* scriptOf(const CallRoom& row)
{
    if (row.script)
        return row.script;
    const bool seen = equals(global(glb::story_police_debrief_line), 1) &&
                      equals(global(glb::story_camera_saw_player_84), 1);
    return seen ? u"ActPolice5DebriefSeen.vmc" : u"ActPolice5DebriefUnseen.vmc";
}

void runCallRoom(const CallRoom& row, Self self)
{
    if (row.before)
        row.before(self);
    const CallerRow& caller = kCallers[static_cast<int>(row.caller)];
    std::u16string caption = caller.caption;
    if (row.objective)
        caption += std::u16string(kObjectiveHeading) + row.objective;
    phone_call_start(text(scriptOf(row)), *row.next, *caller.portrait, text(caller.shortName), text(caption));
    if (row.label)
        objectVar(obj::PhoneCallScreen, var::close_label).assign_string(row.label);
    if (row.after)
        row.after(self);
    if (const char16_t* notes = notesText(row.notes))
        case_notes_set(text(notes));
}

template <int Room> void callRoomCode(Self self, Self)
{
    for (const CallRoom& row : kCallRooms) {
        if (row.room == Room)
            return runCallRoom(row, self);
    }
}

// Story scenes show no player and hold him still; a timed picture screen shows its picture.
void hidePlayer()
{
    objectVar(obj::Player, gml::builtin::visible).assign_int(0);
    objectVar(obj::Player, gml::builtin::gravity).assign_int(0);
}

void holdPlayer()
{
    global(glb::player_can_act).assign_int(0);
    global(glb::player_can_move).assign_int(0);
}

void storySceneCode(Self, Self)
{
    hidePlayer();
    holdPlayer();
}

template <const Handle& Picture> void pictureScreenCode(Self, Self)
{
    hidePlayer();
    for (int screen : {obj::TimedTransition, obj::TimedTransition648})
        objectVar(screen, gml::builtin::sprite_index).assign(Picture);
    holdPlayer();
}

} // namespace

const RoomCode kCallRoomCodes[] = {
    {rm::IntroDebrief, callRoomCode<rm::IntroDebrief>},
    {rm::ActOne1Brief, callRoomCode<rm::ActOne1Brief>},
    {rm::ActOne1Debrief, callRoomCode<rm::ActOne1Debrief>},
    {rm::ActOne2Brief, callRoomCode<rm::ActOne2Brief>},
    {rm::ActOne3Brief, callRoomCode<rm::ActOne3Brief>},
    {rm::ActOne5Brief, callRoomCode<rm::ActOne5Brief>},
    {rm::ActOne5Debrief, callRoomCode<rm::ActOne5Debrief>},
    {rm::ActTwo1Brief, callRoomCode<rm::ActTwo1Brief>},
    {rm::ActTwo1Debrief, callRoomCode<rm::ActTwo1Debrief>},
    {rm::ActTwo2Brief, callRoomCode<rm::ActTwo2Brief>},
    {rm::ActTwo2Debrief, callRoomCode<rm::ActTwo2Debrief>},
    {rm::ActTwo3Brief, callRoomCode<rm::ActTwo3Brief>},
    {rm::ActTwo3Debrief, callRoomCode<rm::ActTwo3Debrief>},
    {rm::ActTwo4Brief, callRoomCode<rm::ActTwo4Brief>},
    {rm::ActTwo4Debrief, callRoomCode<rm::ActTwo4Debrief>},
    {rm::ActThreeHusbandIntro, callRoomCode<rm::ActThreeHusbandIntro>},
    {rm::ActThreeMarloIntro, callRoomCode<rm::ActThreeMarloIntro>},
    {rm::ActThreeHusbandDebrief, callRoomCode<rm::ActThreeHusbandDebrief>},
    {rm::ActThreeMarloDebrief, callRoomCode<rm::ActThreeMarloDebrief>},
    {rm::ActPolice1Brief, callRoomCode<rm::ActPolice1Brief>},
    {rm::ActPolice1Debrief, callRoomCode<rm::ActPolice1Debrief>},
    {rm::ActPolice2Brief, callRoomCode<rm::ActPolice2Brief>},
    {rm::ActPolice2Debrief, callRoomCode<rm::ActPolice2Debrief>},
    {rm::ActPolice3Brief, callRoomCode<rm::ActPolice3Brief>},
    {rm::ActPolice3Debrief, callRoomCode<rm::ActPolice3Debrief>},
    {rm::ActPolice4Brief, callRoomCode<rm::ActPolice4Brief>},
    {rm::ActPolice4Debrief, callRoomCode<rm::ActPolice4Debrief>},
    {rm::ActPolice5Brief, callRoomCode<rm::ActPolice5Brief>},
    {rm::ActPolice5Debrief, callRoomCode<rm::ActPolice5Debrief>},
    {rm::ActCorp1Brief, callRoomCode<rm::ActCorp1Brief>},
    {rm::ActCorp1Debrief, callRoomCode<rm::ActCorp1Debrief>},
    {rm::ActCorp2Brief, callRoomCode<rm::ActCorp2Brief>},
    {rm::ActCorp2Debrief, callRoomCode<rm::ActCorp2Debrief>},
    {rm::ActCorp3Brief, callRoomCode<rm::ActCorp3Brief>},
    {rm::ActCorp3Debrief, callRoomCode<rm::ActCorp3Debrief>},
    {rm::ActCorp4Brief, callRoomCode<rm::ActCorp4Brief>},
    {rm::ActCorp4Debrief, callRoomCode<rm::ActCorp4Debrief>},
    {rm::CorpOffer, callRoomCode<rm::CorpOffer>},
    {rm::CorpOfferDebrief, callRoomCode<rm::CorpOfferDebrief>},
    {rm::CorpMarloBrief, callRoomCode<rm::CorpMarloBrief>},
    {rm::Epilogue, callRoomCode<rm::Epilogue>},
    {rm::StoryScene, storySceneCode},
    {rm::StoryScene2, storySceneCode},
    {rm::PictureScreen1, pictureScreenCode<spr::constant::PictureScreen1>},
    {rm::PictureScreen2, pictureScreenCode<spr::constant::PictureScreen2>},
    {rm::PictureScreen3, pictureScreenCode<spr::constant::PictureScreen3>},
};
const std::span<const RoomCode> kCallRoomCodeList = kCallRoomCodes;

} // namespace story

// The call rooms and the scene rooms. A call room starts a phone call from its row (script, next
// room, caller, the objective its caption names, the closing button's label, its case notes); a
// short hook does what a row cannot hold. The scene rooms hide and hold the player.
#include <span>

#include "app/sound/sound_builtins.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"

namespace story {
namespace {


// The value doubles as the row index into kCallers, so the enumerators and the rows must keep the
// same order. PoliceChief is 3 and picks the fourth row; a caller added in the middle needs its
// row at the same place.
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

// What the call screen shows of the speaker. The strings are held as plain pointers, so they have
// to stay valid for as long as the table does.
struct CallerRow
{
    // A sprite number, resolved through game::sprite only when the call starts.
    int portrait;
    const char16_t* shortName;
    // The base text of the caption; runCallRoom adds the optional objective to a copy of it.
    const char16_t* caption;
};

// By Caller.
const CallerRow kCallers[] = {
    {spr::PortraitClient, u"Marlo", game::storyText(txt::ClientCaption)},
    {spr::PortraitAnalyst, u"Dellwin", game::storyText(txt::AnalystCaption)},
    {spr::PortraitHusband, game::storyText(txt::HusbandSurname), game::storyText(txt::HusbandCaption)},
    {spr::PortraitPoliceChief, game::storyText(txt::PoliceChiefSurname), game::storyText(txt::PoliceChiefCaption)},
    {spr::PortraitAnonymousClient, u"Client", u"Client identity encrypted"},
    {spr::PortraitCorpChief, game::storyText(txt::CorpChiefSurname), game::storyText(txt::CorpChiefCaption)},
    {spr::Empty, u"", u""},
};

// These four are the objectives a row can name. They hold the bare wording, since runCallRoom puts
// the heading in front.
constexpr char16_t kMinimalViolence[] = u"Minimal violence";
constexpr char16_t kCheckLaptops[] = u"Check any laptops";
constexpr char16_t kHackLaptops[] = u"Hack any laptops";
constexpr char16_t kNoWitnesses[] = u"Leave no living witnesses";
// Each # is a line break in GameMaker's classic text drawing: two leave a blank line under the
// caption and the last puts the objective on its own line. ActPolice1Brief ends up with "Client
// identity encrypted##Optional Objective:#Minimal violence".
constexpr char16_t kObjectiveHeading[] = u"##Optional Objective:#";
constexpr char16_t kEndCall[] = u"End call";
constexpr char16_t kCancelPost[] = u"Cancel post";

// Case notes by story stretch; the fourth rival calls pick theirs by a story flag.
enum class Notes
{
    // Gives a null text, on which runCallRoom makes no case_notes_set call at all.
    None,
    Intro,
    ActOne,
    ActTwo,
    ActThree,
    Police,
    Corp,
    // Kept apart from Corp because its text is chosen when the room starts, not fixed by the row.
    Corp4,
    CorpOffer
};

// Maps a row's stretch to its text, or to null for no notes. The switch has no default, which lets
// a compiler warn when a new enumerator is left without a case.
const char16_t* notesText(Notes notes)
{
    switch (notes) {
    case Notes::None:
        break;
    case Notes::Intro:
        return game::storyText(txt::IntroNotes);
    case Notes::ActOne:
        return game::storyText(txt::ActOneNotes);
    case Notes::ActTwo:
        return game::storyText(txt::ActTwoNotes);
    case Notes::ActThree:
        return game::storyText(txt::ActThreeNotes);
    case Notes::Police:
        return game::storyText(txt::PoliceNotes);
    case Notes::Corp:
        return game::storyText(txt::CorpNotes);
    case Notes::Corp4:
        // The flag is read on each call, so the briefing and the debriefing of the same mission
        // can show different notes if it changes between them.
        return equals(global(glb::story_corp_debrief_line), 1) ? game::storyText(txt::Corp4NotesCorpLine) : game::storyText(txt::Corp4Notes);
    case Notes::CorpOffer:
        return game::storyText(txt::CorpOfferNotes);
    }
    // Reached through the break of Notes::None; the caller tests for null before it uses the
    // result.
    return nullptr;
}

using Hook = void (*)(Self self);

// One call room as data. The rows of kCallRooms are filled by position, so a field that is added
// or moved here shifts the meaning of the values after it in every row.
struct CallRoom
{
    int room;
    // Null hands the choice to scriptOf, which then picks between the two ActPolice5 debriefing
    // scripts. ActPolice5Debrief is the one row that may leave it out; a null in another row would
    // play that debriefing there.
    const char16_t* script;
    // Where the call leads. A mission's briefing names its level and most debriefings name the
    // Hub, but calls can be chained: ActTwo4Debrief leads to ActThreeHusbandIntro, that to
    // ActThreeMarloIntro, and that to the Hub.
    int next;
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
    // The fade ends at nine tenths of the music volume: a setting of 0.5 brings the theme to 0.45
    // over two seconds.
    constexpr double kShare = 0.9;
    constexpr double kFadeMilliseconds = 2000;
    if (gml::sound_isplaying(game::sound(snd::TrackTheme)))
        gml::sound_fade(game::sound(snd::TrackTheme), global(glb::music_volume).real() * kShare, kFadeMilliseconds);
}

// Serves as the after hook of ActTwo4Debrief. A row holds a single after hook, so the epilogue,
// which needs the same track and more, makes the music call in its own hook.
void themeTrack(Self)
{
    music_set_track(game::sound(snd::TrackTheme));
}

// Act three's debriefings: each sends the player to the one of the side he chose. The request
// takes effect at the next room update, after this room's own call has started.
void toClientDebriefOnClientSide(Self)
{
    // The two redirects test opposite values, which keeps them from sending the player back and
    // forth: with a choice of 1 he is sent on to ActThreeMarloDebrief, whose own hook acts on 0
    // alone and lets him stay.
    if (equals(global(glb::act_three_choice), 1))
        room_goto_scaled(game::room(rm::ActThreeMarloDebrief));
}

// The counterpart for a choice of 0. With a value that is neither 0 nor 1, neither hook moves him
// and the room entered keeps its call.
void toHusbandDebriefOnHusbandSide(Self)
{
    if (equals(global(glb::act_three_choice), 0))
        room_goto_scaled(game::room(rm::ActThreeHusbandDebrief));
}

// The rival company's offers mark themselves taken and, after the last police mission, open act
// two's fourth mission while it is still locked.
void openActTwoFourAfterPolice(Self self)
{
    // The test for -1 keeps a mission that has already left the locked state from having that
    // state overwritten. The new state is what level_state_unlock returns for the current one, so
    // it has to be assigned back to the global.
    if (equals(global(glb::level_state_police_5), 1) && equals(global(glb::level_state_act_two_4), -1))
        global(glb::level_state_act_two_4) = level_state_unlock(self, self, global(glb::level_state_act_two_4).value());
}

// An after hook, so the offer counts as taken as soon as its call has started, not when the player
// has heard it out.
void corpOffer(Self self)
{
    global(glb::level_state_corp_offer) = 1;
    openActTwoFourAfterPolice(self);
}

// Has a flag of its own but shares the unlocking step, so either offer can open the mission. If
// the last police mission was not yet done at one offer, the other gives a second chance.
void corpClientOffer(Self self)
{
    global(glb::level_state_corp_client_offer) = 1;
    openActTwoFourAfterPolice(self);
}

// Runs as the epilogue room starts its text, so the completion is logged without waiting for the
// player to reach the end.
void epilogue(Self self)
{
    stat_log_mark_completed(self);
    music_set_track(game::sound(snd::TrackTheme));
}

// clang-format off
const CallRoom kCallRooms[] = {
    {rm::IntroDebrief, u"IntroDebrief.vmc", rm::Hub, Caller::Client, nullptr, nullptr, Notes::Intro, nullptr, fadeThemeToMusicVolume},
    {rm::ActOne1Brief, u"ActOne1Brief.vmc", rm::ActOne1, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne1Debrief, u"ActOne1Debrief.vmc", rm::Hub, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne2Brief, u"ActOne2Brief.vmc", rm::ActOne2, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne3Brief, u"ActOne3Brief.vmc", rm::ActOne3, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne5Brief, u"ActOne5Brief.vmc", rm::ActOne5, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActOne5Debrief, u"ActOne5Debrief.vmc", rm::Hub, Caller::Client, nullptr, nullptr, Notes::ActOne, nullptr, nullptr},
    {rm::ActTwo1Brief, u"ActTwo1Brief.vmc", rm::ActTwo1, Caller::Analyst, kCheckLaptops, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo1Debrief, u"ActTwo1Debrief.vmc", rm::Hub, Caller::Analyst, nullptr, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo2Brief, u"ActTwo2Brief.vmc", rm::ActTwo2, Caller::Analyst, kMinimalViolence, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo2Debrief, u"ActTwo2Debrief.vmc", rm::Hub, Caller::Analyst, nullptr, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo3Brief, u"ActTwo3Brief.vmc", rm::ActTwo3, Caller::Analyst, kMinimalViolence, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo3Debrief, u"ActTwo3Debrief.vmc", rm::Hub, Caller::Analyst, nullptr, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo4Brief, u"ActTwo4Brief.vmc", rm::ActTwo4, Caller::Client, kHackLaptops, nullptr, Notes::ActTwo, nullptr, nullptr},
    {rm::ActTwo4Debrief, u"ActTwo4Debrief.vmc", rm::ActThreeHusbandIntro, Caller::Client, nullptr, kEndCall, Notes::ActTwo, nullptr, themeTrack},
    {rm::ActThreeHusbandIntro, game::storyText(txt::HusbandIntroScript), rm::ActThreeMarloIntro, Caller::Husband, nullptr, kEndCall, Notes::ActThree, nullptr, nullptr},
    {rm::ActThreeMarloIntro, u"ActThreeMarloIntro.vmc", rm::Hub, Caller::Client, nullptr, kEndCall, Notes::ActThree, nullptr, nullptr},
    {rm::ActThreeHusbandDebrief, game::storyText(txt::HusbandDebriefScript), rm::Hub, Caller::Husband, nullptr, nullptr, Notes::ActThree, toClientDebriefOnClientSide, nullptr},
    {rm::ActThreeMarloDebrief, u"ActThreeMarloDebrief.vmc", rm::Hub, Caller::Client, nullptr, nullptr, Notes::ActThree, toHusbandDebriefOnHusbandSide, nullptr},
    {rm::ActPolice1Brief, u"ActPolice1Brief.vmc", rm::ActPolice1, Caller::AnonymousClient, kMinimalViolence, nullptr, Notes::None, nullptr, nullptr},
    {rm::ActPolice1Debrief, u"ActPolice1Debrief.vmc", rm::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice2Brief, u"ActPolice2Brief.vmc", rm::ActPolice2, Caller::PoliceChief, kHackLaptops, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice2Debrief, u"ActPolice2Debrief.vmc", rm::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice3Brief, u"ActPolice3Brief.vmc", rm::ActPolice3, Caller::PoliceChief, kMinimalViolence, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice3Debrief, u"ActPolice3Debrief.vmc", rm::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice4Brief, u"ActPolice4Brief.vmc", rm::ActPolice4, Caller::PoliceChief, kHackLaptops, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice4Debrief, u"ActPolice4Debrief.vmc", rm::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice5Brief, u"ActPolice5Brief.vmc", rm::ActPolice5, Caller::PoliceChief, kMinimalViolence, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActPolice5Debrief, nullptr, rm::Hub, Caller::PoliceChief, nullptr, nullptr, Notes::Police, nullptr, nullptr},
    {rm::ActCorp1Brief, u"ActCorp1Brief.vmc", rm::ActCorp1, Caller::CorpChief, kNoWitnesses, nullptr, Notes::None, nullptr, nullptr},
    {rm::ActCorp1Debrief, u"ActCorp1Debrief.vmc", rm::Hub, Caller::CorpChief, nullptr, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp2Brief, u"ActCorp2Brief.vmc", rm::ActCorp2, Caller::Client, kCheckLaptops, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp2Debrief, u"ActCorp2Debrief.vmc", rm::Hub, Caller::Client, nullptr, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp3Brief, u"ActCorp3Brief.vmc", rm::ActCorp3, Caller::CorpChief, kNoWitnesses, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp3Debrief, u"ActCorp3Debrief.vmc", rm::Hub, Caller::CorpChief, nullptr, nullptr, Notes::Corp, nullptr, nullptr},
    {rm::ActCorp4Brief, u"ActCorp4Brief.vmc", rm::ActCorp4, Caller::Client, kCheckLaptops, nullptr, Notes::Corp4, nullptr, nullptr},
    {rm::ActCorp4Debrief, u"ActCorp4Debrief.vmc", rm::Hub, Caller::Client, nullptr, nullptr, Notes::Corp4, nullptr, nullptr},
    {rm::CorpOffer, game::storyText(txt::CorpOfferScript), rm::CorpOfferDebrief, Caller::CorpChief, nullptr, kEndCall, Notes::CorpOffer, nullptr, corpOffer},
    {rm::CorpOfferDebrief, game::storyText(txt::CorpOfferDebriefScript), rm::Hub, Caller::Client, nullptr, nullptr, Notes::CorpOffer, nullptr, nullptr},
    {rm::CorpMarloBrief, u"CorpMarloBrief.vmc", rm::Hub, Caller::CorpChief, nullptr, nullptr, Notes::CorpOffer, nullptr, corpClientOffer},
    {rm::Epilogue, u"Epilogue.vmc", rm::Hub, Caller::Epilogue, nullptr, kCancelPost, Notes::None, nullptr, epilogue},
};
// clang-format on

// The last police debriefing tells whether both of the chief's witnesses saw the player.
const char16_t* scriptOf(const CallRoom& row)
{
    // A script named in the row wins, and the story flags are then not looked at.
    if (row.script)
        return row.script;
    // Both flags must be 1 for the seen version: 1 and 1 give it, while 1 and 0 give the unseen
    // one.
    const bool seen = equals(global(glb::story_police_debrief_line), 1) &&
                      equals(global(glb::story_camera_saw_player_84), 1);
    return seen ? u"ActPolice5DebriefSeen.vmc" : u"ActPolice5DebriefUnseen.vmc";
}

// Plays one row in a fixed order: before hook, call, label, after hook, notes. A before hook that
// asks for another room does not stop the rest, so the call, the after hook and the notes of this
// room still run.
void runCallRoom(const CallRoom& row, Self self)
{
    if (row.before)
        row.before(self);
    const CallerRow& caller = kCallers[static_cast<int>(row.caller)];
    // A copy, so that the added objective does not reach the table row, which other calls by the
    // same caller share.
    std::u16string caption = caller.caption;
    if (row.objective)
        caption += std::u16string(kObjectiveHeading) + row.objective;
    phone_call_start(text(scriptOf(row)), game::room(row.next), game::sprite(caller.portrait), text(caller.shortName),
                     text(caption));
    // Comes after phone_call_start because it replaces the label that the call screen already
    // carries; a null label leaves that one in place.
    if (row.label)
        setEach(obj::PhoneCallScreen, var::close_label, row.label);
    if (row.after)
        row.after(self);
    // The text is looked up last, so a story flag changed by the after hook would already count in
    // the choice that Notes::Corp4 makes.
    if (const char16_t* notes = notesText(row.notes))
        case_notes_set(text(notes));
}

// Story scenes show no player and hold him still; a timed picture screen shows its picture.
void hidePlayer()
{
    setEach(obj::Player, game::builtin::visible, 0);
    // GameMaker adds gravity to an instance's motion on each step, so without this the unseen
    // player would go on gathering falling speed. Speed he already has is not cleared here.
    setEach(obj::Player, game::builtin::gravity, 0);
}

// Unlike hidePlayer, which writes to the player instances, this sets globals. They outlast the
// room, and the code here does not set them back to 1.
void holdPlayer()
{
    global(glb::player_can_act) = 0;
    global(glb::player_can_move) = 0;
}

void storySceneCode(Self)
{
    hidePlayer();
    holdPlayer();
}

// The picture is a template argument because game::event takes the handler itself as one, which
// leaves no place for run-time data. Each picture therefore gets a function of its own.
template <int Picture> void pictureScreenCode(Self)
{
    hidePlayer();
    // Both kinds of timed screen are given the picture, so a picture room can use either.
    for (int screen : {obj::TimedTransition, obj::TimedTransition648})
        setEach(screen, game::builtin::sprite_index, game::sprite(Picture));
    holdPlayer();
}

} // namespace

// Ties each room to its code. A call room needs both a row in kCallRooms and an entry here, and
// the entry names the room twice: first as the room that runs the code, then as the row to use.
// When an entry is copied, both names must change, or the room would be paired with another room's
// call. Scene rooms have no row and name their handler directly.
const game::RoomCode kCallRoomCodes[] = {
    {rm::IntroDebrief, rowCode<kCallRooms, runCallRoom, rm::IntroDebrief>},
    {rm::ActOne1Brief, rowCode<kCallRooms, runCallRoom, rm::ActOne1Brief>},
    {rm::ActOne1Debrief, rowCode<kCallRooms, runCallRoom, rm::ActOne1Debrief>},
    {rm::ActOne2Brief, rowCode<kCallRooms, runCallRoom, rm::ActOne2Brief>},
    {rm::ActOne3Brief, rowCode<kCallRooms, runCallRoom, rm::ActOne3Brief>},
    {rm::ActOne5Brief, rowCode<kCallRooms, runCallRoom, rm::ActOne5Brief>},
    {rm::ActOne5Debrief, rowCode<kCallRooms, runCallRoom, rm::ActOne5Debrief>},
    {rm::ActTwo1Brief, rowCode<kCallRooms, runCallRoom, rm::ActTwo1Brief>},
    {rm::ActTwo1Debrief, rowCode<kCallRooms, runCallRoom, rm::ActTwo1Debrief>},
    {rm::ActTwo2Brief, rowCode<kCallRooms, runCallRoom, rm::ActTwo2Brief>},
    {rm::ActTwo2Debrief, rowCode<kCallRooms, runCallRoom, rm::ActTwo2Debrief>},
    {rm::ActTwo3Brief, rowCode<kCallRooms, runCallRoom, rm::ActTwo3Brief>},
    {rm::ActTwo3Debrief, rowCode<kCallRooms, runCallRoom, rm::ActTwo3Debrief>},
    {rm::ActTwo4Brief, rowCode<kCallRooms, runCallRoom, rm::ActTwo4Brief>},
    {rm::ActTwo4Debrief, rowCode<kCallRooms, runCallRoom, rm::ActTwo4Debrief>},
    {rm::ActThreeHusbandIntro, rowCode<kCallRooms, runCallRoom, rm::ActThreeHusbandIntro>},
    {rm::ActThreeMarloIntro, rowCode<kCallRooms, runCallRoom, rm::ActThreeMarloIntro>},
    {rm::ActThreeHusbandDebrief, rowCode<kCallRooms, runCallRoom, rm::ActThreeHusbandDebrief>},
    {rm::ActThreeMarloDebrief, rowCode<kCallRooms, runCallRoom, rm::ActThreeMarloDebrief>},
    {rm::ActPolice1Brief, rowCode<kCallRooms, runCallRoom, rm::ActPolice1Brief>},
    {rm::ActPolice1Debrief, rowCode<kCallRooms, runCallRoom, rm::ActPolice1Debrief>},
    {rm::ActPolice2Brief, rowCode<kCallRooms, runCallRoom, rm::ActPolice2Brief>},
    {rm::ActPolice2Debrief, rowCode<kCallRooms, runCallRoom, rm::ActPolice2Debrief>},
    {rm::ActPolice3Brief, rowCode<kCallRooms, runCallRoom, rm::ActPolice3Brief>},
    {rm::ActPolice3Debrief, rowCode<kCallRooms, runCallRoom, rm::ActPolice3Debrief>},
    {rm::ActPolice4Brief, rowCode<kCallRooms, runCallRoom, rm::ActPolice4Brief>},
    {rm::ActPolice4Debrief, rowCode<kCallRooms, runCallRoom, rm::ActPolice4Debrief>},
    {rm::ActPolice5Brief, rowCode<kCallRooms, runCallRoom, rm::ActPolice5Brief>},
    {rm::ActPolice5Debrief, rowCode<kCallRooms, runCallRoom, rm::ActPolice5Debrief>},
    {rm::ActCorp1Brief, rowCode<kCallRooms, runCallRoom, rm::ActCorp1Brief>},
    {rm::ActCorp1Debrief, rowCode<kCallRooms, runCallRoom, rm::ActCorp1Debrief>},
    {rm::ActCorp2Brief, rowCode<kCallRooms, runCallRoom, rm::ActCorp2Brief>},
    {rm::ActCorp2Debrief, rowCode<kCallRooms, runCallRoom, rm::ActCorp2Debrief>},
    {rm::ActCorp3Brief, rowCode<kCallRooms, runCallRoom, rm::ActCorp3Brief>},
    {rm::ActCorp3Debrief, rowCode<kCallRooms, runCallRoom, rm::ActCorp3Debrief>},
    {rm::ActCorp4Brief, rowCode<kCallRooms, runCallRoom, rm::ActCorp4Brief>},
    {rm::ActCorp4Debrief, rowCode<kCallRooms, runCallRoom, rm::ActCorp4Debrief>},
    {rm::CorpOffer, rowCode<kCallRooms, runCallRoom, rm::CorpOffer>},
    {rm::CorpOfferDebrief, rowCode<kCallRooms, runCallRoom, rm::CorpOfferDebrief>},
    {rm::CorpMarloBrief, rowCode<kCallRooms, runCallRoom, rm::CorpMarloBrief>},
    {rm::Epilogue, rowCode<kCallRooms, runCallRoom, rm::Epilogue>},
    {rm::StoryScene, game::event<storySceneCode>},
    {rm::StoryScene2, game::event<storySceneCode>},
    {rm::PictureScreen1, game::event<pictureScreenCode<spr::PictureScreen1>>},
    {rm::PictureScreen2, game::event<pictureScreenCode<spr::PictureScreen2>>},
    {rm::PictureScreen3, game::event<pictureScreenCode<spr::PictureScreen3>>},
};
const game::RoomCodeList kCallRoomCodeList = kCallRoomCodes;

} // namespace story

// The mission levels, the introduction level and the trial levels: one row per room says what its
// code sets (music, next room, police time, objective, statistics entry, level states, commentary
// clips, laptop e-mail); one function per kind of room reads its row, and a short hook does what a
// row cannot hold.
#include <array>
#include <span>

#include "app/sound/sound_builtins.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"

namespace story {
namespace {

constexpr char16_t kViolence[] = u"Violence";
constexpr char16_t kLaptops[] = u"Laptops";
constexpr char16_t kWitnesses[] = u"Witnesses";
constexpr char16_t kNone[] = u"None";

// A commentary clip's id: the mission's code and the commentator's token, or for the composer his
// token and the music's name; a further clip of one commentator in a level adds its number.
enum class Voice
{
    First,
    Second,
    Composer
};
struct Clip
{
    int object = 0;
    Voice voice = Voice::First;
    const char16_t* prefix = nullptr; // the mission's code; the music's name for the composer
    const char16_t* suffix = u"";
};

std::u16string clipId(const Clip& clip)
{
    switch (clip.voice) {
    case Voice::First:
        return std::u16string(clip.prefix) + game::storyText(txt::CommentaryTokenA) + clip.suffix;
    case Voice::Second:
        return std::u16string(clip.prefix) + game::storyText(txt::CommentaryTokenB) + clip.suffix;
    case Voice::Composer:
        break;
    }
    return std::u16string(game::storyText(txt::CommentaryTokenC)) + clip.prefix;
}

void setCommentary(std::span<const Clip> clips)
{
    for (const Clip& clip : clips) {
        if (clip.object != 0)
            setEach(clip.object, var::commentary_clip, clipId(clip));
    }
}

// A level's laptop e-mail, a key of the story's texts; kNoEmail for none.
constexpr int32_t kNoEmail = -1;
void setEmail(Self self, int32_t email)
{
    if (email != kNoEmail)
        laptop_email_set(self, self, text(game::storyText(email)));
}

// The state global becomes open, unless already open or played.
void unlock(Self self, int state)
{
    global(state) = level_state_unlock(self, self, global(state).value());
}

// Both of the exit's objects.
void setExits(int32_t variable, const Value& value)
{
    for (int32_t exit : {obj::LevelExit, obj::LevelExit215})
        setEach(exit, variable, value);
}

using Hook = void (*)(Self self);

// Row of a mission level. track kNoTrack: the level hands an undefined track; next kNoRoom: its
// hook sets it; police global kFromRow: the seconds are the row's own; opens 0: no further state.
struct MissionLevel
{
    int room;
    int track;
    int next;
    int police;
    int policeGlobal;
    const char16_t* kind;
    int stat;
    int played;
    std::array<int, 2> opens;
    bool ambience;
    std::array<Clip, 5> commentary;
    int32_t email;
    Hook hook;
};

constexpr int kFromRow = 0;
constexpr int kNoTrack = -1;
constexpr int kNoRoom = -1;

// Room 49 fades the title theme out over two seconds as the first mission starts.
void fadeTheme(Self)
{
    constexpr double kFadeMilliseconds = 2000;
    constexpr int kFadeSeconds = 2;
    constexpr int kThemeAlarm = 8;
    if (!gml::sound_isplaying(game::sound(snd::TrackTheme)))
        return;
    gml::sound_fade(game::sound(snd::TrackTheme), 0.0, kFadeMilliseconds);
    game::with(obj::MusicController, [](Self music) {
        music.alarm(kThemeAlarm) = gml::BuiltinGlobals::room_speed.to_int() * kFadeSeconds;
    });
}

void missionStartSound(Self)
{
    gml::sound_play(game::sound(snd::MissionStart));
}

// Act three's first level leads to the debriefing of the side the player chose, and its laptop
// holds the e-mail variant of the rival company's debriefing line.
void actThreeOne(Self self)
{
    next_room_set(self, self,
                  game::room(equals(global(glb::act_three_choice), 1) ? rm::ActThreeMarloDebrief
                                                                      : rm::ActThreeHusbandDebrief));
    setEmail(self, equals(global(glb::story_corp_debrief_line), 1) ? txt::ActThree1CorpLineEmail : txt::ActThree1Email);
}

// The final level: the second commentator's first clip only on the client's side; otherwise his
// characters leave the level, destroyed over a copy of the list as `with` would.
void actThreeTwo(Self)
{
    if (equals(global(glb::act_three_choice), 1)) {
        setEach(obj::CommentatorB2, var::commentary_clip, std::u16string(u"ActThree2") + game::storyText(txt::CommentaryTokenB));
        return;
    }
    for (int32_t id : instanceIdsOf(obj::CommentatorB2))
        gml::destroyInstance(Value::from_int(id));
}

// The fourth rival mission opens one of the rival company's two offers.
void actCorpFour(Self self)
{
    unlock(self, global(glb::story_corp_debrief_line).truthy() ? glb::level_state_corp_offer
                                                                : glb::level_state_corp_client_offer);
}

// The last police mission opens act two's fourth once the rival company's fourth was played.
void actPoliceFive(Self self)
{
    if (equals(global(glb::level_state_corp_4), 1) && equals(global(glb::level_state_act_two_4), -1))
        unlock(self, glb::level_state_act_two_4);
}

constexpr Clip voiceA(const char16_t* code, const char16_t* suffix = u"")
{
    return {obj::CommentatorA, Voice::First, code, suffix};
}
constexpr Clip voiceB(const char16_t* code, const char16_t* suffix = u"")
{
    return {obj::CommentatorB, Voice::Second, code, suffix};
}
constexpr Clip composer(const char16_t* music)
{
    return {obj::CommentaryComposer, Voice::Composer, music};
}

// clang-format off
const MissionLevel kMissionLevels[] = {
    {rm::ActOne1, snd::TrackSecurity, rm::ActOne1Debrief, 25, kFromRow, nullptr, 20,
     glb::level_state_act_one_1, {glb::level_state_act_one_2}, true,
     {voiceA(u"ActOne1"), voiceB(u"ActOne1"), Clip{obj::CommentatorB2, Voice::Second, u"ActOne1", u"2"}},
     txt::ActOne1Email, fadeTheme},
    {rm::ActOne2, kNoTrack, rm::Hub, 16, kFromRow, nullptr, 24,
     glb::level_state_act_one_2, {glb::level_state_act_one_3}, true,
     {voiceA(u"ActOne2"), voiceB(u"ActOne2")}, txt::ActOne2Email, nullptr},
    {rm::ActOne3, snd::TrackVazezeredaVuzevor, rm::Hub, 14, kFromRow, nullptr, 28,
     glb::level_state_act_one_3, {glb::level_state_act_one_4}, false,
     {voiceA(u"ActOne3"), voiceB(u"ActOne3")}, txt::ActOne3Email, nullptr},
    {rm::ActOne4, snd::TrackColdHalls, rm::Hub, 16, kFromRow, nullptr, 32,
     glb::level_state_act_one_4, {glb::level_state_act_one_5}, false,
     {voiceA(u"ActOne4")}, kNoEmail, missionStartSound},
    {rm::ActOne5, snd::TrackSecurity, rm::ActOne5Debrief, 48, kFromRow, nullptr, 36,
     glb::level_state_act_one_5, {glb::level_state_act_two_1}, true,
     {voiceA(u"ActOne5"), voiceB(u"ActOne5"), composer(u"Security")}, txt::ActOne5Email, nullptr},
    {rm::ActTwo1, snd::TrackVazezeredaVuzevor, rm::ActTwo1Debrief, 25, kFromRow, kLaptops, 40,
     glb::level_state_act_two_1, {glb::level_state_act_two_2, glb::level_state_corp_1}, false,
     {voiceA(u"ActTwo1"), voiceB(u"ActTwo1")}, txt::ActTwo1Email, nullptr},
    {rm::ActTwo2, snd::TrackZevizedurLowKey, rm::ActTwo2Debrief, 38, kFromRow, kViolence, 44,
     glb::level_state_act_two_2, {glb::level_state_act_two_3}, false,
     {voiceB(u"ActTwo2"), composer(u"Dig")}, txt::ActTwo2Email, nullptr},
    {rm::ActTwo3, snd::TrackColdHalls, rm::ActTwo3Debrief, 50, kFromRow, kViolence, 48,
     glb::level_state_act_two_3, {glb::level_state_police_1}, false,
     {voiceA(u"ActTwo3"), voiceB(u"ActTwo3"), composer(u"ColdHalls")}, txt::ActTwo3Email, nullptr},
    {rm::ActTwo4, snd::TrackSecurity, rm::ActTwo4Debrief, 36, kFromRow, kLaptops, 52,
     glb::level_state_act_two_4, {glb::level_state_act_three_1}, false,
     {voiceB(u"ActTwo4")}, txt::ActTwo4Email, nullptr},
    {rm::ActThree1, snd::TrackZevizedurLowKey, kNoRoom, 60, kFromRow, kNone, 112,
     glb::level_state_act_three_1, {glb::level_state_act_three_2}, false,
     {voiceA(u"ActThree1"), voiceB(u"General", u"2")}, kNoEmail, actThreeOne},
    {rm::ActThree2, snd::TrackZevizedur, rm::StoryScene, 0, glb::final_mission_police_time,
     nullptr, 116, glb::level_state_act_three_2, {}, false,
     {voiceA(u"ActThree2"), Clip{obj::CommentatorA2, Voice::First, u"ActThree2", u"2"}, voiceB(u"ActThree2", u"2"),
      composer(u"Zevizedur")},
     txt::ActThree2Email, actThreeTwo},
    {rm::ActCorp1, snd::TrackSecurity, rm::ActCorp1Debrief, 30, kFromRow, kWitnesses, 56,
     glb::level_state_corp_1, {glb::level_state_corp_2}, false,
     {voiceB(u"ActCorp1")}, txt::ActCorp1Email, nullptr},
    {rm::ActCorp2, snd::TrackFiveFloorGoodbye, rm::ActCorp2Debrief, 60, kFromRow, kLaptops, 60,
     glb::level_state_corp_2, {glb::level_state_corp_3}, false,
     {voiceA(u"ActCorp2"), composer(u"FiveFloor")}, txt::ActCorp2Email, nullptr},
    {rm::ActCorp3, snd::TrackVazezeredaVuzevor, rm::ActCorp3Debrief, 60, kFromRow, kWitnesses, 64,
     glb::level_state_corp_3, {glb::level_state_corp_4}, false,
     {voiceA(u"ActCorp3"), voiceB(u"ActCorp3"), composer(u"Subterfuge")}, txt::ActCorp3Email, nullptr},
    {rm::ActCorp4, snd::TrackZevizedurLowKey, rm::ActCorp4Debrief, 60, kFromRow, kLaptops, 68,
     glb::level_state_corp_4, {}, false,
     {voiceB(u"General", u"3")}, txt::ActCorp4Email, actCorpFour},
    {rm::ActPolice1, snd::TrackVazezeredaVuzevor, rm::ActPolice1Debrief, 45, kFromRow, kViolence, 76,
     glb::level_state_police_1, {glb::level_state_police_2}, false,
     {voiceA(u"ActPolice1")}, txt::ActPolice1Email, nullptr},
    {rm::ActPolice2, snd::TrackColdHalls, rm::ActPolice2Debrief, 55, kFromRow, kLaptops, 80,
     glb::level_state_police_2, {glb::level_state_police_3}, false,
     {voiceA(u"ActPolice2")}, txt::ActPolice2Email, nullptr},
    {rm::ActPolice3, snd::TrackSecurity, rm::ActPolice3Debrief, 53, kFromRow, kViolence, 84,
     glb::level_state_police_3, {glb::level_state_police_4}, false,
     {voiceA(u"ActPolice3"), voiceB(u"ActPolice3")}, txt::ActPolice3Email, nullptr},
    {rm::ActPolice4, snd::TrackVazezeredaVuzevor, rm::ActPolice4Debrief, 35, kFromRow, kLaptops, 88,
     glb::level_state_police_4, {glb::level_state_police_5}, false,
     {voiceA(u"ActPolice4"), voiceB(u"ActPolice4")}, txt::ActPolice4Email, nullptr},
    {rm::ActPolice5, snd::TrackVazezeredaVuzevor, rm::ActPolice5Debrief, 50, kFromRow, kViolence, 92,
     glb::level_state_police_5, {}, false,
     {voiceA(u"ActPolice5")}, txt::ActPolice5Email, actPoliceFive},
};
// clang-format on

// Steps independent of each other, apart from the e-mail, which comes last.
void runMissionLevel(const MissionLevel& row, Self self)
{
    if (row.ambience)
        ambience_loops_start();
    music_set_track(row.track == kNoTrack ? Value::none() : game::sound(row.track));
    if (row.next != kNoRoom)
        next_room_set(self, self, game::room(row.next));
    if (row.policeGlobal == kFromRow)
        setEach(obj::MissionResults, var::police_response_time, row.police);
    else
        setEach(obj::MissionResults, var::police_response_time, global(row.policeGlobal).value());
    if (row.kind)
        optional_objective_set(self, self, text(row.kind));
    stat_log_level_start(self, Value::from_int(row.stat));
    global(row.played) = level_state_mark_played(self, self, global(row.played).value());
    for (int opened : row.opens) {
        if (opened != 0)
            unlock(self, opened);
    }
    setCommentary(row.commentary);
    if (row.hook)
        row.hook(self);
    setEmail(self, row.email);
}

// Row of a trial level: the equipment it lends and the gadget charge. A trial returns to the hub,
// some through their exit, the others as the next room.
enum class Charge
{
    Unchanged,
    Full,
    FromGlobal
};
struct Equipment
{
    int owned = 0;
    int value = 0;
};
struct TrialLevel
{
    int room;
    bool exitsThroughLevelExit;
    std::array<Equipment, 2> equipment;
    Charge charge;
    int chargeGlobal;
    int stat;
    int32_t email;
};

constexpr int kNoStat = -1;
constexpr int kOwned = 1;
constexpr int kTrialBullets = 6;
constexpr int kFullCharge = 1;

const TrialLevel kTrialLevels[] = {
    {rm::TrialZozezazedez, true, {{{glb::zozezazedez_owned, kOwned}}}, Charge::FromGlobal, glb::zozezazedez_cost,
     kNoStat, kNoEmail},
    {rm::TrialDidudevora, true, {{{glb::didudevora_owned, kOwned}}}, Charge::Full, 0, kNoStat, kNoEmail},
    {rm::TrialRuduzezer, true, {{{glb::ruduzezer_owned, kOwned}}}, Charge::FromGlobal, glb::noise_maker_cost,
     kNoStat, kNoEmail},
    {rm::TrialDezedavi, false, {{{glb::dezedavi_owned, kOwned}}}, Charge::FromGlobal, glb::dezedavi_cost, 100,
     txt::TrialDezedaviEmail},
    {rm::TrialHandgun, false, {{{glb::handgun_owned, kOwned}, {glb::bullets, kTrialBullets}}}, Charge::Unchanged, 0,
     108, txt::TrialHandgunEmail},
    {rm::TrialZozezazedezLaptop, false, {{{glb::zozezazedez_owned, kOwned}}}, Charge::FromGlobal,
     glb::charge_capacity, 96, txt::TrialZozezazedezLaptopEmail},
    {rm::TrialZevizovore, false, {{{glb::zevizovore_owned, kOwned}}}, Charge::FromGlobal, glb::zevizovore_cost, 104,
     txt::TrialZevizovoreEmail},
};

// In this order: the way back, the player's equipment copied before the trial lends its own, the
// loan, the trial mark, then the statistics entry and the e-mail.
void runTrialLevel(const TrialLevel& row, Self self)
{
    if (row.exitsThroughLevelExit)
        setExits(var::exit_room, game::room(rm::Hub));
    else
        next_room_set(self, self, game::room(rm::Hub));
    player_equipment_from_globals(self);
    for (const Equipment& lent : row.equipment) {
        if (lent.owned != 0)
            global(lent.owned) = lent.value;
    }
    if (row.charge == Charge::Full)
        global(glb::gadget_charge) = kFullCharge;
    else if (row.charge == Charge::FromGlobal)
        global(glb::gadget_charge) = global(row.chargeGlobal);
    setEach(obj::Player, var::trial_run, 1);
    if (row.stat != kNoStat)
        stat_log_level_start(self, Value::from_int(row.stat));
    setEmail(self, row.email);
}

// The introduction level, first part: its laptop raises no count, the first mission is open.
void introCode(Self self)
{
    setExits(var::exit_laptop_count, Value::from_int(0));
    next_room_set(self, self, game::room(rm::IntroPart2));
    ambience_loops_start();
    global(glb::level_state_act_one_1) = 0;
    global(glb::level_state_intro) = -1;
    constexpr Clip kIntroClips[] = {voiceA(u"Intro"), voiceB(u"General"), composer(u"Intro")};
    setCommentary(kIntroClips);
}

void introPartTwoCode(Self self)
{
    setExits(var::exit_laptop_count, Value::from_int(0));
    next_room_set(self, self, game::room(rm::StoryScene));
}

} // namespace

const game::RoomCode kLevelRoomCodes[] = {
    {rm::ActOne1, rowCode<kMissionLevels, runMissionLevel, rm::ActOne1>},
    {rm::ActOne2, rowCode<kMissionLevels, runMissionLevel, rm::ActOne2>},
    {rm::ActOne3, rowCode<kMissionLevels, runMissionLevel, rm::ActOne3>},
    {rm::ActOne4, rowCode<kMissionLevels, runMissionLevel, rm::ActOne4>},
    {rm::ActOne5, rowCode<kMissionLevels, runMissionLevel, rm::ActOne5>},
    {rm::ActTwo1, rowCode<kMissionLevels, runMissionLevel, rm::ActTwo1>},
    {rm::ActTwo2, rowCode<kMissionLevels, runMissionLevel, rm::ActTwo2>},
    {rm::ActTwo3, rowCode<kMissionLevels, runMissionLevel, rm::ActTwo3>},
    {rm::ActTwo4, rowCode<kMissionLevels, runMissionLevel, rm::ActTwo4>},
    {rm::ActThree1, rowCode<kMissionLevels, runMissionLevel, rm::ActThree1>},
    {rm::ActThree2, rowCode<kMissionLevels, runMissionLevel, rm::ActThree2>},
    {rm::ActCorp1, rowCode<kMissionLevels, runMissionLevel, rm::ActCorp1>},
    {rm::ActCorp2, rowCode<kMissionLevels, runMissionLevel, rm::ActCorp2>},
    {rm::ActCorp3, rowCode<kMissionLevels, runMissionLevel, rm::ActCorp3>},
    {rm::ActCorp4, rowCode<kMissionLevels, runMissionLevel, rm::ActCorp4>},
    {rm::ActPolice1, rowCode<kMissionLevels, runMissionLevel, rm::ActPolice1>},
    {rm::ActPolice2, rowCode<kMissionLevels, runMissionLevel, rm::ActPolice2>},
    {rm::ActPolice3, rowCode<kMissionLevels, runMissionLevel, rm::ActPolice3>},
    {rm::ActPolice4, rowCode<kMissionLevels, runMissionLevel, rm::ActPolice4>},
    {rm::ActPolice5, rowCode<kMissionLevels, runMissionLevel, rm::ActPolice5>},
    {rm::TrialZozezazedez, rowCode<kTrialLevels, runTrialLevel, rm::TrialZozezazedez>},
    {rm::TrialDidudevora, rowCode<kTrialLevels, runTrialLevel, rm::TrialDidudevora>},
    {rm::TrialRuduzezer, rowCode<kTrialLevels, runTrialLevel, rm::TrialRuduzezer>},
    {rm::TrialDezedavi, rowCode<kTrialLevels, runTrialLevel, rm::TrialDezedavi>},
    {rm::TrialHandgun, rowCode<kTrialLevels, runTrialLevel, rm::TrialHandgun>},
    {rm::TrialZozezazedezLaptop, rowCode<kTrialLevels, runTrialLevel, rm::TrialZozezazedezLaptop>},
    {rm::TrialZevizovore, rowCode<kTrialLevels, runTrialLevel, rm::TrialZevizovore>},
    {rm::Intro, game::event<introCode>},
    {rm::IntroPart2, game::event<introPartTwoCode>},
};
const game::RoomCodeList kLevelRoomCodeList = kLevelRoomCodes;

} // namespace story

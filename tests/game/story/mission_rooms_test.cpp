/*
 * Drives the story module by entering rooms in a test world and reading back what each entry left
 * in globals and instance variables. The fixture tests enter Boot first, set the globals a room
 * will read, enter that room, and then check mission states, the next room, call texts, music,
 * equipment and clip names. Globals and instances are shared by the steps of a test, so a value
 * must be set before the entry that reads it. Where a room is tested twice, another room is
 * entered in between. The unlock function is tested alone, without the fixture.
 */
#include <functional>
#include <map>
#include <variant>
#include <optional>
#include <set>

#include "game/story/story.h"
#include "game/tables/game.h"
#include "game/tables/texts/story_texts.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "names/sounds.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "tests/game/story/story_world.h"
#include "tests/support/file_contents.h"

namespace {

using gml::GMLVarHandle;
using gml::GMLVarKind;
using vtest::StoryWorld;

// The cases trace the mission states: -1 is locked and becomes 0, open; 0 stays 0; 1, played,
// stays 1, so unlocking again cannot take back a finished mission.
TEST(LevelStates, UnlockOpensOnlyALockedState)
{
    struct Case
    {
        GMLVarHandle state;
        // Checked beside the number because a none handle also reads as 0 through to_int; only the
        // kind tells it from a state that was really opened.
        GMLVarKind kind;
        int32_t result;
    };
    const Case cases[] = {{GMLVarHandle::from_int(-1), GMLVarKind::Int, 0},
                          {GMLVarHandle::from_int(0), GMLVarKind::Int, 0},
                          {GMLVarHandle::from_int(1), GMLVarKind::Int, 1},
                          {GMLVarHandle::none(), GMLVarKind::None, 0}};
    for (const Case& c : cases) {
        const GMLVarHandle unlocked = story::level_state_unlock(game::Self(), game::Self(), c.state);
        EXPECT_EQ(unlocked.type(), c.kind);
        EXPECT_EQ(unlocked.to_int(), c.result);
    }
}

// Assigns the value to the variable in the instances now in the object's list. With an empty list
// it does nothing and reports no failure, and instances made later are not touched.
void setAll(int32_t object, int32_t n, const GMLVarHandle& value)
{
    for (gml::GMLObjectInstance* instance : gml::getOrCreateGMLObject(object)->GetInstanceList())
        instance->instanceVar(n)->assign(value);
}

// The first entry marks the first mission played and opens the second; a second entry is no
// first play and leaves the second as it stands.
TEST_F(StoryWorld, TheFirstMissionIsPlayedOnceAndOpensTheSecond)
{
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_TRUE(enter(rm::ActOne1));
    EXPECT_EQ(global(glb::level_state_act_one_1).to_int(), 1);
    // 0 is open but not played, while the mission just entered already stands at 1.
    EXPECT_EQ(global(glb::level_state_act_one_2).to_int(), 0);
    EXPECT_EQ(value(obj::MenuController, var::first_play).to_int(), 1);
    // Raises the second mission to played, so that a second entry which opened it again would show
    // as 0 instead of 1.
    global(glb::level_state_act_one_2).assign_int(1);
    ASSERT_TRUE(enter(rm::Hub));
    ASSERT_TRUE(enter(rm::ActOne1));
    EXPECT_EQ(global(glb::level_state_act_one_1).to_int(), 1);
    EXPECT_EQ(global(glb::level_state_act_one_2).to_int(), 1);
    EXPECT_EQ(value(obj::MenuController, var::first_play).to_int(), 0);
}

// Rooms whose outcome hangs on story globals: each case sets them, enters the room, and reads
// one value back.
TEST_F(StoryWorld, StoryGlobalsSteerTheRoomsThatReadThem)
{
    struct Case
    {
        int32_t room;
        std::vector<std::pair<int32_t, int32_t>> globals;
        // A function and not a value, because the table is built before any room is entered; the
        // loop calls it after the case's room has run.
        std::function<GMLVarHandle()> read;
        // The type held here also picks the comparison: a number is checked with to_int, a text
        // with as_string.
        std::variant<int32_t, std::u16string> expected;
    };
    // The inner lambda captures n by value since it outlives this call, and it looks the global up
    // only when the case is read.
    const auto stateOf = [](int32_t n) { return [n] { return *gml::globalVar(n); }; };
    const auto script = [] { return value(obj::Player, var::call_script); };
    const auto next = [] { return value(obj::MenuController, var::next_room); };
    // The debrief's "Seen" script needs both of its globals at 1; either one at 0 gives "Unseen".
    // For act three only choice 1 leads to Marlo's debrief, and both 0 and 2 lead to the
    // husband's. The corp debrief line picks which of two offers is opened to 0.
    const Case cases[] = {
        // The last police mission opens act two's fourth only after the rival's fourth, and only
        // while it is locked.
        {rm::ActPolice5, {{glb::level_state_corp_4, 1}, {glb::level_state_act_two_4, -1}},
         stateOf(glb::level_state_act_two_4), 0},
        {rm::ActPolice5, {{glb::level_state_corp_4, 1}, {glb::level_state_act_two_4, 1}},
         stateOf(glb::level_state_act_two_4), 1},
        {rm::ActPolice5, {{glb::level_state_corp_4, 0}, {glb::level_state_act_two_4, -1}},
         stateOf(glb::level_state_act_two_4), -1},
        {rm::ActPolice5Debrief, {{glb::story_police_debrief_line, 1}, {glb::story_camera_saw_player_84, 1}}, script,
         u"ActPolice5DebriefSeen.vmc"},
        {rm::ActPolice5Debrief, {{glb::story_police_debrief_line, 1}, {glb::story_camera_saw_player_84, 0}}, script,
         u"ActPolice5DebriefUnseen.vmc"},
        {rm::ActPolice5Debrief, {{glb::story_police_debrief_line, 0}, {glb::story_camera_saw_player_84, 1}}, script,
         u"ActPolice5DebriefUnseen.vmc"},
        {rm::ActThree1, {{glb::act_three_choice, 1}}, next, rm::ActThreeMarloDebrief},
        {rm::ActThree1, {{glb::act_three_choice, 0}}, next, rm::ActThreeHusbandDebrief},
        {rm::ActThree1, {{glb::act_three_choice, 2}}, next, rm::ActThreeHusbandDebrief},
        {rm::ActCorp4, {{glb::story_corp_debrief_line, 1}}, stateOf(glb::level_state_corp_offer), 0},
        {rm::ActCorp4, {{glb::story_corp_debrief_line, 0}}, stateOf(glb::level_state_corp_client_offer), 0},
        {rm::CorpOffer, {{glb::level_state_police_5, 1}, {glb::level_state_act_two_4, -1}},
         stateOf(glb::level_state_act_two_4), 0},
        {rm::CorpMarloBrief, {{glb::level_state_police_5, 0}, {glb::level_state_act_two_4, -1}},
         stateOf(glb::level_state_act_two_4), -1},
    };
    ASSERT_TRUE(enter(rm::Boot));
    int n = 0;
    for (const Case& c : cases) {
        // Adds the case's index, counted from 0, to failure messages, as the cases have no names.
        SCOPED_TRACE(n++);
        // These names hide the fixture's global and value helpers inside the loop, hence the
        // direct call to gml::globalVar.
        for (const auto& [global, value] : c.globals)
            gml::globalVar(global)->assign_int(value);
        // Neighbouring cases often use the same room, so passing through Results gives each one an
        // entry of its own.
        ASSERT_TRUE(enter(rm::Results));
        ASSERT_TRUE(enter(c.room));
        const GMLVarHandle found = c.read();
        // get_if gives null when the case expects a text, which sends it to the string comparison.
        if (const int32_t* number = std::get_if<int32_t>(&c.expected))
            EXPECT_EQ(found.to_int(), *number);
        else
            EXPECT_EQ(found.as_string(), std::get<std::u16string>(c.expected));
    }
}

// On the husband's side the final level loses the second commentator's characters, destroyed
// over a copy of their list; on the client's side one gets his clip.
TEST_F(StoryWorld, TheFinalLevelKeepsTheSecondCommentatorOnlyOnTheClientsSide)
{
    ASSERT_TRUE(enter(rm::Boot));
    global(glb::act_three_choice).assign_int(0);
    ASSERT_TRUE(enter(rm::ActThree2));
    // Adds one more by hand after the first entry; the assertion stops the test if that fails, as
    // the zero count below would then show less.
    ASSERT_NE(gml::getOrCreateGMLObject(obj::CommentatorB2)->createInstance(-1), nullptr);
    ASSERT_TRUE(enter(rm::Results));
    ASSERT_TRUE(enter(rm::ActThree2));
    EXPECT_EQ(count(obj::CommentatorB2), 0);
    // Shows that the room's characters were made at all, so the zero above comes from removal and
    // not from an empty room.
    EXPECT_EQ(count(obj::CommentatorA2), 1);

    global(glb::act_three_choice).assign_int(1);
    ASSERT_TRUE(enter(rm::Results));
    ASSERT_TRUE(enter(rm::ActThree2));
    // Asserted, not just expected, because the next line reads a variable of this instance.
    ASSERT_EQ(count(obj::CommentatorB2), 1);
    // The clip carries no number although the object is the second of its kind, unlike the A2 clip
    // below.
    EXPECT_EQ(value(obj::CommentatorB2, var::commentary_clip).as_string(), u"ActThree2CommentatorB");
    EXPECT_EQ(value(obj::CommentatorA2, var::commentary_clip).as_string(), u"ActThree2CommentatorA2");
    EXPECT_EQ(value(obj::MissionResults, var::police_response_time).to_int(), 45);
}

TEST_F(StoryWorld, CallsLabelTheirButtonAndCaptionTheirCaller)
{
    makeStatLog();
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_TRUE(enter(rm::ActTwo4Debrief));
    EXPECT_EQ(value(obj::PhoneCallScreen, var::close_label).as_string(), u"End call");
    EXPECT_EQ(value(obj::MenuController, var::next_room).to_int(), rm::ActThreeHusbandIntro);
    ASSERT_TRUE(enter(rm::ActTwo1Brief));
    EXPECT_EQ(value(obj::PhoneCallScreen, var::close_label).as_string(), u"Start mission");
    ASSERT_TRUE(enter(rm::ActTwo1Debrief));
    EXPECT_EQ(value(obj::PhoneCallScreen, var::close_label).as_string(), u"End call");
    ASSERT_TRUE(enter(rm::ActPolice1Brief));
    // In GML text # breaks the line, so ## leaves an empty line before the objective.
    EXPECT_EQ(value(obj::PhoneCallScreen, var::caption).as_string(),
              u"Client identity encrypted##Optional Objective:#Minimal violence");
    EXPECT_EQ(value(obj::PhoneCallScreen, var::caller_short_name).as_string(), u"Client");
    // No notes: the screen's own empty text stands.
    EXPECT_EQ(value(obj::PhoneCallScreen, var::case_notes).type(), GMLVarKind::String);
    EXPECT_EQ(value(obj::PhoneCallScreen, var::case_notes).as_string(), u"");
    EXPECT_EQ(value(obj::Player, var::call_script).as_string(), u"ActPolice1Brief.vmc");
    ASSERT_TRUE(enter(rm::Epilogue));
    EXPECT_EQ(value(obj::PhoneCallScreen, var::close_label).as_string(), u"Cancel post");
    // Six characters cover the first two lines, each one digit and a CR LF pair.
    EXPECT_EQ(vtest::readFileContents("StatLog.vml").substr(0, 6), "0\r\n1\r\n"); // the game is marked completed
    EXPECT_EQ(value(obj::MusicController, var::music_track).to_int(), snd::TrackTheme);
}

TEST_F(StoryWorld, TheSecondMissionHandsTheMusicAnUndefinedTrack)
{
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_TRUE(enter(rm::Hub));
    ASSERT_EQ(value(obj::MusicController, var::music_track).type(), GMLVarKind::Sound);
    // Clears the flag the earlier rooms may have left, so the 1 read below must come from entering
    // ActOne2.
    setAll(obj::MusicController, var::track_changed, GMLVarHandle::from_int(0));
    ASSERT_TRUE(enter(rm::ActOne2));
    // None is the undefined track; the change is still flagged.
    EXPECT_EQ(value(obj::MusicController, var::music_track).type(), GMLVarKind::None);
    EXPECT_EQ(value(obj::MusicController, var::track_changed).to_int(), 1);
}

// The handgun trial lends the gun and six bullets, keeps the charge, and gives the player his own
// equipment as it was before the loan.
TEST_F(StoryWorld, ATrialLendsItsEquipmentAfterThePlayerTookHisOwn)
{
    makeStatLog();
    ASSERT_TRUE(enter(rm::Boot));
    // Set before the entry, so the same 0.5 must turn up both in the global and in the held copy.
    global(glb::gadget_charge).assign_real(0.5);
    ASSERT_TRUE(enter(rm::TrialHandgun));
    EXPECT_EQ(global(glb::handgun_owned).to_int(), 1);
    EXPECT_EQ(global(glb::bullets).to_int(), 6);
    EXPECT_EQ(global(glb::gadget_charge).to_real(), 0.5);
    EXPECT_EQ(value(obj::Player, var::trial_run).to_int(), 1);
    // The held values are those from before the loan: no handgun against the lent 1, and -1
    // bullets against the lent 6.
    EXPECT_EQ(value(obj::Player, var::held_handgun).to_int(), 0);
    EXPECT_EQ(value(obj::Player, var::held_bullets).to_int(), -1);
    EXPECT_EQ(value(obj::Player, var::held_gadget_charge).to_real(), 0.5);
    EXPECT_EQ(value(obj::MenuController, var::next_room).to_int(), rm::Hub);
    EXPECT_EQ(global(glb::stat_log_level_entry).to_int(), 108);
    EXPECT_NE(value(obj::ObjectiveLaptop, var::laptop_email).as_string().find(u"##Subject: "), std::u16string::npos);
}

} // namespace

namespace {

// A level's commentary characters get their clips by their commentator's token, a further clip of
// one commentator its number; its laptop shows the e-mail in the game's form.
TEST_F(StoryWorld, ALevelNamesItsClipsAndWritesItsEmail)
{
    // The tokens come from the game's text table, so the expected names follow it instead of
    // repeating its words.
    const std::u16string a = game::storyText(txt::CommentaryTokenA), b = game::storyText(txt::CommentaryTokenB);
    ASSERT_TRUE(enter(rm::Boot));
    ASSERT_TRUE(enter(rm::ActOne1));
    EXPECT_EQ(value(obj::CommentatorA, var::commentary_clip).as_string(), u"ActOne1" + a);
    EXPECT_EQ(value(obj::CommentatorB, var::commentary_clip).as_string(), u"ActOne1" + b);
    EXPECT_EQ(value(obj::CommentatorB2, var::commentary_clip).as_string(), u"ActOne1" + b + u"2");
    EXPECT_EQ(value(obj::ObjectiveLaptop, var::laptop_email).as_string(), game::storyText(txt::ActOne1Email));

    ASSERT_TRUE(enter(rm::Intro));
    // The intro mixes three forms: room name then token for A, "General" then token for B, and
    // token then room name for the composer.
    EXPECT_EQ(value(obj::CommentatorA, var::commentary_clip).as_string(), u"Intro" + a);
    EXPECT_EQ(value(obj::CommentatorB, var::commentary_clip).as_string(), u"General" + b);
    EXPECT_EQ(value(obj::CommentaryComposer, var::commentary_clip).as_string(),
              game::storyText(txt::CommentaryTokenC) + std::u16string(u"Intro"));
    EXPECT_EQ(value(obj::LevelExit, var::exit_laptop_count).to_int(), 0);
    EXPECT_EQ(value(obj::MenuController, var::next_room).to_int(), rm::IntroPart2);
    // Entering the intro leaves its state at -1, whereas entering ActOne1 marks that mission
    // played.
    EXPECT_EQ(global(glb::level_state_intro).to_int(), -1);
    EXPECT_EQ(value(obj::MusicController, var::ambience_playing).to_int(), 1);
}

} // namespace

// The story's rules inside the calls, on call screens made with the campaign's scripts (the area's
// "Scripts\") as if in their rooms: which caller line is said, which flags, epilogue values and
// achievements each caller line and choice leaves, and the options the epilogue keeps back.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/objects/instance_builtins.h"
#include "game/story/conversation.h"
#include "game/story/story.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "tests/game/story/hub/hub_run.h"

namespace vtest {
namespace {

using game::global;
using game::Self;
using game::Value;

constexpr int kCallFrame = 2;
constexpr int32_t kTypingAlarm = 0;
constexpr int32_t kPublishAlarm = 1;
constexpr int32_t kAlarmOff = -1;
constexpr int kMostSteps = 200;

bool unlocked(const char16_t* achievement)
{
    return gml::steam_get_achievement(Value::from_cstring(achievement)).to_real() != 0;
}

class StoryHooks : public HubRun
{
protected:
    // The call screen of the script made as if in the room, and the body run there too.
    static void callIn(int32_t room, const std::u16string& script, const std::function<void(Self)>& body)
    {
        asIfInRoom(room, [&] {
            game::setEach(obj::Player, var::call_script, script);
            const Self screen = Self::of(gml::instance_create(0, 0, game::object(obj::PhoneCallScreen).as_object()));
            body(screen);
            gml::instance_destroy(screen.instance(), screen.instance());
        });
    }
    // The typing alarm runs out: the counter off, its event run.
    static void typed(Self screen)
    {
        screen.alarm(kTypingAlarm) = kAlarmOff;
        runEvent(screen, EventType::Alarm, kTypingAlarm);
    }
    static void choose(Self screen, int32_t k) { story::conversation_option_choose(screen, Value::from_int(k)); }
    static std::u16string lastSaid(Self screen)
    {
        return screen[var::chat_texts][uint32_t(screen.integer(var::chat_next) - 1)].text();
    }
    static std::u16string line(Self screen, int32_t n) { return story::scriptLine(screen, n).as_string(); }
    // The call played to its end or a stall: the caller's lines as their alarms run out, the
    // choices in turn; how many options each reply choice offered.
    static std::vector<int32_t> play(Self screen, const std::vector<int32_t>& choices)
    {
        std::vector<int32_t> offered;
        size_t next = 0;
        for (int step = 0; step < kMostSteps && screen.integer(var::scene_ended) == 0; ++step) {
            if (screen.alarm(kTypingAlarm).integer() > 0) {
                typed(screen);
            } else if (screen.integer(var::option_count) > 0 && next < choices.size()) {
                offered.push_back(screen.integer(var::option_count));
                choose(screen, choices[next++]);
            } else {
                break;
            }
        }
        return offered;
    }
};

// The second police debriefing of a player no camera saw: line 22 where line 18 stands, the call
// going on at line 23's number, "CoverUp"; the flag of the fifth debriefing untouched.
TEST_F(StoryHooks, AnUnseenPlayerHearsTheCoverUpInsteadOfLine18)
{
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        global(glb::story_camera_saw_player_53) = 0;
        global(glb::story_police_debrief_line) = 0;
        callIn(rm::ActPolice2Debrief, u"ActPolice2Debrief.vmc", [&](Self screen) {
            choose(screen, 1);
            EXPECT_EQ(screen.integer(var::pending_line), 22);
            EXPECT_TRUE(unlocked(u"CoverUp"));
            // The pause is line 18's.
            EXPECT_EQ(screen.alarm(kTypingAlarm).integer(), 50 + 65 * int32_t(line(screen, 18).size()) / 150);
            typed(screen);
            EXPECT_EQ(lastSaid(screen), line(screen, 22));
            EXPECT_EQ(screen.integer(var::pending_line), 26);
        });
        EXPECT_EQ(global(glb::story_police_debrief_line).integer(), 0);
    }));
}

// A player the camera of room 53 saw hears line 18 and sets the flag; line 26 awards "CoverUp".
TEST_F(StoryHooks, ASeenPlayerHearsLine18AndSetsTheFlag)
{
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        global(glb::story_camera_saw_player_53) = 1;
        global(glb::story_police_debrief_line) = 0;
        callIn(rm::ActPolice2Debrief, u"ActPolice2Debrief.vmc", [&](Self screen) {
            choose(screen, 1);
            EXPECT_EQ(screen.integer(var::pending_line), 18);
            EXPECT_EQ(global(glb::story_police_debrief_line).integer(), 1);
            EXPECT_FALSE(unlocked(u"CoverUp"));
            typed(screen);
            EXPECT_EQ(lastSaid(screen), line(screen, 18));
            EXPECT_EQ(screen.integer(var::pending_line), 26);
            EXPECT_TRUE(unlocked(u"CoverUp"));
        });
    }));
}

// The fifth police debriefing rewards a record the cameras did not see twice: seen by both,
// nothing; otherwise "CleanRecord" at line 18, the par time 120 at line 58, "Snark" for the
// options at lines 80 and 82.
TEST_F(StoryHooks, TheFifthDebriefingRewardsACleanRecordOnly)
{
    struct Case
    {
        int32_t debriefLine;
        int32_t camera84;
        int32_t option;
        bool rewarded;
    };
    const Case cases[] = {{1, 1, 1, false}, {1, 1, 2, false}, {0, 1, 3, false}, {0, 1, 2, true}};
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.option);
            global(glb::story_police_debrief_line) = c.debriefLine;
            global(glb::story_camera_saw_player_84) = c.camera84;
            global(glb::final_mission_police_time) = 45;
            callIn(rm::ActPolice5Debrief, u"ActPolice5DebriefUnseen.vmc", [&](Self screen) {
                play(screen, {c.option});
                EXPECT_EQ(screen.integer(var::scene_ended), 1);
            });
            const bool clean = c.debriefLine == 0 || c.camera84 == 0;
            EXPECT_EQ(unlocked(u"CleanRecord"), clean);
            EXPECT_EQ(global(glb::final_mission_police_time).integer(), clean ? 120 : 45);
            EXPECT_EQ(unlocked(u"Snark"), c.rewarded);
        }
    }));
}

// The other debriefings' rules: the corporate chief's line 26 sets the flag rooms 60, 67, 141 and
// 142 read, and the option at line 18 is the sympathiser's; the analyst's options at 54 and 56;
// every caller line of the rival's offer (the opening line is said by the screen, not reached).
TEST_F(StoryHooks, TheDebriefingsAwardTheirChoicesAndSetTheirFlags)
{
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        global(glb::story_corp_debrief_line) = 0;
        callIn(rm::ActCorp3Debrief, u"ActCorp3Debrief.vmc", [&](Self screen) {
            play(screen, {2});
            EXPECT_FALSE(unlocked(u"OrvanSympathiser"));
            EXPECT_EQ(global(glb::story_corp_debrief_line).integer(), 1);
        });
        callIn(rm::ActCorp3Debrief, u"ActCorp3Debrief.vmc", [&](Self screen) { play(screen, {1}); });
        EXPECT_TRUE(unlocked(u"OrvanSympathiser"));

        callIn(rm::ActTwo3Debrief, u"ActTwo3Debrief.vmc", [&](Self screen) { play(screen, {1}); });
        EXPECT_TRUE(unlocked(u"DellwinTruth"));
        EXPECT_FALSE(unlocked(u"DellwinAlmost"));
        callIn(rm::ActTwo3Debrief, u"ActTwo3Debrief.vmc", [&](Self screen) { play(screen, {2}); });
        EXPECT_TRUE(unlocked(u"DellwinAlmost"));

        callIn(rm::CorpMarloBrief, u"CorpMarloBrief.vmc", [&](Self screen) {
            EXPECT_FALSE(unlocked(u"MarloSympathiser"));
            choose(screen, 1);
            EXPECT_TRUE(unlocked(u"MarloSympathiser"));
        });
        // Another room's caller lines award nothing.
        EXPECT_FALSE(unlocked(u"CleanRecord"));
    }));
}

// The epilogue: the results line said first, the caller lines chosen by the boss's fate and the
// side taken, the choices recorded, the "Dissonance" options only for two kills or more.
TEST_F(StoryHooks, TheEpilogueRecordsTheStoryAndTheChoices)
{
    struct Case
    {
        int32_t kills, boss, side, fought;
        std::vector<int32_t> choices;
        std::vector<int32_t> offered;
        int32_t e1, e2;
        std::vector<int32_t> c; // C0..C5
        bool dissonance;
    };
    const Case cases[] = {
        {0, 0, 0, 0, {1, 2, 1, 1, 1, 1}, {3, 2, 3, 3, 3, 3}, 1, 1, {1, 2, 1, 1, 1, 1}, false},
        {1, 1, 1, 0, {2, 2, 1, 3, 3, 3}, {3, 2, 3, 3, 3, 3}, 2, 2, {2, 5, 4, 3, 3, 3}, false},
        {2, 0, 1, 1, {3, 3, 1, 2, 2, 2}, {3, 3, 3, 3, 3, 3}, 1, 3, {3, 3, 4, 2, 2, 2}, true},
        {2, 1, 1, 1, {1, 3, 3, 1, 2, 3}, {3, 3, 3, 3, 3, 3}, 2, 3, {1, 6, 6, 1, 2, 3}, true},
    };
    const int32_t choiceVariables[] = {var::epilogue_c0, var::epilogue_c1, var::epilogue_c2,
                                       var::epilogue_c3, var::epilogue_c4, var::epilogue_c5};
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kills * 1000 + c.boss * 100 + c.side * 10 + c.fought);
            global(glb::kill_count) = c.kills;
            global(glb::knockout_count) = 0;
            global(glb::boss_killed) = c.boss;
            global(glb::act_three_choice) = c.side;
            global(glb::tackler_fought_back) = c.fought;
            callIn(rm::Epilogue, u"Epilogue.vmc", [&](Self screen) {
                EXPECT_EQ(screen[var::chat_texts][1].text(),
                          std::u16string(c.kills == 0 ? u"2" : c.kills == 1 ? u"3" : u"4") +
                              u" dead. 0 injured. 20 jobs. $13,000.");
                EXPECT_EQ(screen.integer(var::epilogue_c5), -1);
                EXPECT_EQ(play(screen, c.choices), c.offered);
                EXPECT_EQ(screen.integer(var::scene_ended), 1);
                // The end publishes from the next step on; no disconnect pause.
                EXPECT_EQ(screen.alarm(kPublishAlarm).integer(), 1);
                EXPECT_EQ(screen.integer(var::epilogue_e1), c.e1);
                EXPECT_EQ(screen.integer(var::epilogue_e2), c.e2);
                for (size_t i = 0; i < c.c.size(); ++i)
                    EXPECT_EQ(screen.integer(choiceVariables[i]), c.c[i]) << "C" << i;
            });
            EXPECT_EQ(unlocked(u"Dissonance"), c.dissonance);
        }
    }));
}

// The epilogue's end: the link of the values in key order (unset ones empty, C5 -1 until chosen),
// "Published", the hub asked for and the menu controller's quit.
TEST_F(StoryHooks, TheEpiloguesEndPublishesTheLinkAndQuits)
{
    // Nothing is opened: no opener on the path.
    setenv("PATH", std::filesystem::current_path().c_str(), 1);
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        global(glb::kill_count) = 3;
        global(glb::knockout_count) = 1;
        callIn(rm::Epilogue, u"Epilogue.vmc", [&](Self screen) {
            screen[var::epilogue_c0] = 2;
            screen[var::epilogue_e1] = 1;
            runEvent(screen, EventType::Alarm, kPublishAlarm);
            EXPECT_EQ(screen.text(var::blog_link),
                      u"https://blog.example/category/brackleysblog/?K=5&U=1&C0=2&E1=1&C1=&E2=&C2=&C3=&C4=&C5=-1");
        });
        EXPECT_TRUE(unlocked(u"Published"));
        EXPECT_EQ(controller().integer(var::quit_request), 1);
        EXPECT_EQ(timesLogged("xdg-open was not found"), 1);
    }));
}

} // namespace
} // namespace vtest

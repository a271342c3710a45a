// The conversation reader and interpreter on call screens made in the call test room: small
// scripts written into "Scripts\", the screen's create event reading and starting them, the typing
// alarm and the player's choices run as the screen would run them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/objects/instance_builtins.h"
#include "game/story/conversation.h"
#include "game/story/story.h"
#include "gml/globals.h"
#include "tests/game/story/hub/hub_run.h"

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::global;
using game::Self;
using game::Value;

constexpr int kCallFrame = 2;
constexpr int32_t kTypingAlarm = 0;
constexpr int32_t kAlarmOff = -1;

std::string joined(const std::vector<std::string>& lines, const char* end = "\n")
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + end;
    return bytes;
}

void writeScript(const std::string& name, const std::string& bytes)
{
    fs::create_directories("Scripts");
    std::ofstream(fs::path("Scripts") / name, std::ios::binary) << bytes;
}

class Conversation : public HubRun
{
protected:
    // A call screen for the script now, its create event run; in the call test room unless named.
    static Self call(const std::u16string& name)
    {
        game::setEach(obj::Player, var::call_script, name);
        return Self::of(gml::instance_create(0, 0, game::object(obj::PhoneCallScreen).as_object()));
    }
    static void hangUp(Self screen) { gml::instance_destroy(screen.instance(), screen.instance()); }
    static void typed(Self screen) { runEvent(screen, EventType::Alarm, kTypingAlarm); }
    static void choose(Self screen, int32_t k) { story::conversation_option_choose(screen, Value::from_int(k)); }

    // The log's texts (and speakers) in order.
    static std::vector<std::u16string> said(Self screen, int32_t variable = var::chat_texts)
    {
        std::vector<std::u16string> texts;
        for (int32_t i = 1; i < screen.integer(var::chat_next); ++i)
            texts.push_back(screen[variable][uint32_t(i)].text());
        return texts;
    }
    static std::vector<std::u16string> offered(Self screen)
    {
        std::vector<std::u16string> options;
        for (int32_t k = 1; k <= screen.integer(var::option_count); ++k)
            options.push_back(story::scriptLine(screen, screen[var::option_lines][uint32_t(k)].integer()).as_string());
        return options;
    }
    int soundsPlayed(const std::string& sound) const { return int(std::count(sounds.begin(), sounds.end(), sound)); }
};

// One script each: what the create event says at once, the typing alarm it leaves, the options it
// offers, the lines it stored and whether the scene has ended.
TEST_F(Conversation, ScriptsStartAsTheirFirstLinesSay)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::u16string> said;
        int32_t alarm;
        std::vector<std::u16string> options;
        int32_t lines;
        int32_t ended;
        const char* logged = nullptr;
    };
    const std::string longText(150, 'x');
    std::vector<std::string> manyLines = {"Them:"};
    manyLines.resize(1200, "x");
    const Case cases[] = {
        {"said at once, ended at once", joined({"Them:", "hi", "4", "END SCENE"}), {u"hi"}, 65, {}, 4, 1},
        {"CR LF reads as LF", joined({"Them:", "hi", "4", "END SCENE"}, "\r\n"), {u"hi"}, 65, {}, 4, 1},
        {"each line passes the swear filter", joined({"Them:", "Shit happens", "4", "END SCENE"}),
         {u"\\#\\#\\#\\# happens"}, 65, {}, 4, 1},
        {"150 characters wait 115 steps", joined({"Them:", "hi", "4", "Them:", longText, "7", "END SCENE"}),
         {u"hi"}, 115, {}, 7, 0},
        {"an empty text waits 50", joined({"Them:", "hi", "4", "Them:", "", "7", "END SCENE"}), {u"hi"}, 50, {}, 7, 0},
        {"an empty first slot", joined({"Them:", "hi", "4", "Me:", "", "", "b", "12", "c", "12", "", "END SCENE"}),
         {u"hi"}, kAlarmOff, {u"b", u"c"}, 12, 0},
        {"1200 lines keep 1000", joined(manyLines), {u"x"}, kAlarmOff, {}, 1000, 0},
        {"a number line that is no number stops", joined({"Them:", "hi", "four", "END SCENE"}), {u"hi"}, kAlarmOff,
         {}, 4, 0},
        {"a jump below line 1", joined({"Them:", "hi", "-5", "END SCENE"}), {u"hi"}, kAlarmOff, {}, 4, 0,
         "ParseConversation: no line -5"},
        {"a jump past line 1000", joined({"Them:", "hi", "5000", "END SCENE"}), {u"hi"}, kAlarmOff, {}, 4, 0,
         "ParseConversation: no line 5000"},
        {"a 0 byte", std::string("Them:\nh\0i\n4\nEND SCENE\n", 20), {}, kAlarmOff, {}, 0, 0,
         "LoadConversationScript: case.vmc refused: it holds a 0 byte"},
        {"line 1 is not \"Them:\"", joined({"Me:", "a", "4", "END SCENE"}), {}, kAlarmOff, {}, 0, 0,
         "LoadConversationScript: case.vmc refused: its line 1 is not \"Them:\""},
        {"an empty file", "", {}, kAlarmOff, {}, 0, 0, "LoadConversationScript: case.vmc refused"},
    };
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        global(glb::option_swearing) = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            writeScript("case.vmc", c.bytes);
            const int logged = c.logged ? timesLogged(c.logged) : 0;
            sounds.clear();
            const Self screen = call(u"case.vmc");
            EXPECT_EQ(said(screen), c.said);
            EXPECT_EQ(soundsPlayed("play " + std::to_string(snd::MessageClick)), int(c.said.size()));
            EXPECT_EQ(screen.alarm(kTypingAlarm).integer(), c.alarm);
            EXPECT_EQ(offered(screen), c.options);
            EXPECT_EQ(screen.integer(var::script_line_count), c.lines);
            EXPECT_EQ(screen.integer(var::scene_ended), c.ended);
            if (c.logged) {
                EXPECT_EQ(timesLogged(c.logged), logged + 1);
            }
            hangUp(screen);
        }
    }));
}

// A name that is not a plain "<name>.vmc" never opens, and says why.
TEST_F(Conversation, OnlyAPlainScriptNameOpens)
{
    struct Case
    {
        std::u16string name;
        const char* logged;
    };
    const Case cases[] = {
        {u"../case.vmc", "LoadConversationScript: ../case.vmc refused: the name holds a folder separator"},
        {u"..case.vmc", "LoadConversationScript: ..case.vmc refused: the name holds \"..\""},
        {u"Sub\\case.vmc", "LoadConversationScript: Sub\\case.vmc refused: the name holds a folder separator"},
        {u"case.txt", "LoadConversationScript: case.txt refused: the name does not end in \".vmc\""},
        {u"", "LoadConversationScript:  refused: the name does not end in \".vmc\""},
        {u"ca\tse.vmc", "refused: the name holds a control character"},
    };
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        // Each refused name would find a script where it points.
        const std::string script = joined({"Them:", "hi", "4", "END SCENE"});
        writeScript("case.vmc", script);
        std::ofstream("case.vmc") << script;
        fs::create_directories("Scripts/Sub");
        writeScript("Sub/case.vmc", script);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
            const int before = timesLogged("LoadConversationScript");
            const Self screen = call(c.name);
            EXPECT_EQ(screen.integer(var::script_line_count), 0);
            EXPECT_EQ(story::scriptLine(screen, 1).as_string(), u"END SCENE");
            EXPECT_TRUE(said(screen).empty());
            EXPECT_EQ(screen.alarm(kTypingAlarm).integer(), kAlarmOff);
            EXPECT_EQ(timesLogged("LoadConversationScript"), before + 1);
            EXPECT_EQ(timesLogged(c.logged), 1);
            hangUp(screen);
        }
    }));
}

// A call whose script is missing (the whole "Scripts" folder gone, say) names the file in one
// error line, and its caller says that the conversation is missing; nothing follows, and the
// call can still be left.
TEST_F(Conversation, AMissingScriptIsNamedAndTheCallerSaysSo)
{
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        fs::remove_all("Scripts");
        const Self screen = call(u"missing.vmc");
        EXPECT_EQ(timesLogged("LoadConversationScript: Scripts\\missing.vmc is missing or cannot be read: the call "
                              "has no conversation\n"),
                  1);
        EXPECT_EQ(said(screen), std::vector<std::u16string>{u"(The conversation is missing: Scripts\\missing.vmc)"});
        EXPECT_EQ(said(screen, var::chat_speakers), std::vector<std::u16string>{u"Them:"});
        EXPECT_EQ(screen.alarm(kTypingAlarm).integer(), kAlarmOff);
        EXPECT_EQ(screen.integer(var::scene_ended), 0);
        EXPECT_TRUE(offered(screen).empty());
        hangUp(screen);
    }));
}

// The walk through a script with a reply choice of two options and an "After:" line: each option
// is offered until chosen, the remaining one renumbered from 1, then the farewell and the end.
TEST_F(Conversation, AReplyChoiceOffersWhatIsLeftThenGoesOnAfterIt)
{
    writeScript("example.vmc", joined({"Them:", "greeting", "4", "Me:", "question", "15", "remark", "18", "", "",
                                        "After:", "Them:", "farewell", "21", "Them:", "answer", "4", "Them:",
                                        "reaction", "4", "END SCENE"}));
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        const Self screen = call(u"example.vmc");
        EXPECT_EQ(offered(screen), (std::vector<std::u16string>{u"question", u"remark"}));
        choose(screen, 1);
        EXPECT_EQ(screen.integer(var::pending_line), 16);
        EXPECT_GT(screen.alarm(kTypingAlarm).integer(), 0);
        typed(screen);
        EXPECT_EQ(offered(screen), std::vector<std::u16string>{u"remark"});
        choose(screen, 1);
        typed(screen);
        // No option left: on at once past "After:" to the farewell's caller line.
        EXPECT_EQ(offered(screen), std::vector<std::u16string>{});
        EXPECT_EQ(screen.integer(var::pending_line), 13);
        typed(screen);
        EXPECT_EQ(said(screen), (std::vector<std::u16string>{u"greeting", u"question", u"answer", u"remark",
                                                              u"reaction", u"farewell"}));
        EXPECT_EQ(said(screen, var::chat_speakers),
                  (std::vector<std::u16string>{u"Them:", u"Me:", u"Them:", u"Me:", u"Them:", u"Them:"}));
        EXPECT_EQ(screen.integer(var::scene_ended), 1);
        EXPECT_EQ(screen.alarm(kTypingAlarm).integer(), 65);
        // Each message stands one pitch (the first's 50 until a draw measures one) below the last.
        EXPECT_DOUBLE_EQ(screen[var::chat_tops][2].real() - screen[var::chat_tops][1].real(),
                         screen.real(var::line_gap));
    }));
}

// An option that leads straight back to its own reply choice is not offered there again, and the
// option still left keeps its text and its jump.
TEST_F(Conversation, AnOptionLeadingBackToItsChoiceIsGoneThere)
{
    writeScript("loop.vmc", joined({"Them:", "hi", "4", "Me:", "again", "4", "leave", "12", "", "", "", "Them:",
                                     "bye", "15", "END SCENE"}));
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        const Self screen = call(u"loop.vmc");
        choose(screen, 1);
        EXPECT_EQ(offered(screen), std::vector<std::u16string>{u"leave"});
        EXPECT_EQ(screen[var::option_lines][1].integer(), 7);
        choose(screen, 1);
        typed(screen);
        EXPECT_EQ(said(screen), (std::vector<std::u16string>{u"hi", u"again", u"leave", u"bye"}));
        EXPECT_EQ(screen.integer(var::scene_ended), 1);
    }));
}

// The fifth police debriefing's script follows what both cameras saw: the "Seen" variant only
// when both flags are 1; every other name stays.
TEST_F(Conversation, TheUnseenDebriefingBecomesTheSeenOneOnlyWhenBothFlagsAreSet)
{
    struct Case
    {
        const char16_t* asked;
        int32_t debriefLine;
        int32_t camera84;
        const char16_t* loaded;
    };
    const Case cases[] = {
        {u"ActPolice5DebriefUnseen.vmc", 1, 1, u"ActPolice5DebriefSeen.vmc"},
        {u"ActPolice5DebriefUnseen.vmc", 1, 0, u"ActPolice5DebriefUnseen.vmc"},
        {u"ActPolice5DebriefUnseen.vmc", 0, 1, u"ActPolice5DebriefUnseen.vmc"},
        {u"ActPolice4Debrief.vmc", 1, 1, u"ActPolice4Debrief.vmc"},
    };
    ASSERT_TRUE(runCall(kCallFrame, [&](int frame) {
        if (frame != kCallFrame)
            return;
        for (const Case& c : cases) {
            global(glb::story_police_debrief_line) = c.debriefLine;
            global(glb::story_camera_saw_player_84) = c.camera84;
            const Self screen = call(c.asked);
            EXPECT_EQ(game::first(obj::Player).text(var::call_script), c.loaded);
            EXPECT_GT(screen.integer(var::script_line_count), 0);
            hangUp(screen);
        }
    }));
}

} // namespace
} // namespace vtest

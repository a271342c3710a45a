// The phone call screen in the call test room: its layout and colours as drawn, the case notes on
// hover, the reply keys' rules, the wheel's limits, the scroll while the caller types and the call
// button leaving for the next room. The screen stands at the view's centre (512, 300).
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/objects/instance_builtins.h"
#include "game/story/conversation.h"
#include "game/story/story.h"
#include "gml/globals.h"
#include "app/input/input_builtins.h"
#include "tests/game/story/hub/hub_run.h"

namespace vtest {
namespace {

namespace fs = std::filesystem;
using game::global;
using game::Self;
using game::Value;

constexpr double kX = 512;
constexpr double kY = 300;
constexpr int32_t kTypingAlarm = 0;
constexpr int32_t kGlyph = 8;

// The input devices' value of a digit key of the main keyboard ('1' is 53).
constexpr uint32_t digitKey(char32_t digit)
{
    return 53 + uint32_t(digit - U'1');
}

constexpr int32_t rgb(int32_t red, int32_t green, int32_t blue)
{
    return red | green << 8 | blue << 16;
}

// A greeting, then a reply choice of two options that both lead to a farewell.
const char kTwoOptions[] = "Them:\nhi\n4\nMe:\none\n12\ntwo\n12\n\n\n\nThem:\nbye\n15\nEND SCENE\n";

class PhoneCallScreen : public HubRun
{
protected:
    static Self screen() { return game::first(obj::PhoneCallScreen); }
    // The call made at this frame toward the next room; its create has said the greeting.
    static Self call(const char* script, int32_t nextRoom)
    {
        fs::create_directories("Scripts");
        std::ofstream("Scripts/screen.vmc", std::ios::binary) << script;
        game::setEach(obj::Player, var::call_script, u"screen.vmc");
        game::setEach(obj::MenuController, var::next_room, game::room(nextRoom));
        return Self::of(gml::instance_create(0, 0, game::object(obj::PhoneCallScreen).as_object()));
    }
    const Drawn* rectangleAt(double left, double top) const
    {
        for (const Drawn& drawn : drawn())
            if (drawn.kind == Drawn::Kind::Rectangle && drawn.x1 == left && drawn.y1 == top)
                return &drawn;
        return nullptr;
    }
    const Drawn* spriteDrawn(int32_t sprite) const
    {
        for (const Drawn& drawn : drawn())
            if (drawn.kind == Drawn::Kind::Sprite && drawn.sprite == sprite)
                return &drawn;
        return nullptr;
    }
    static int32_t said() { return screen().integer(var::chat_next) - 1; }
};

// Panels, portraits, names, the call button hovered, the option rows, the caller's bubble and the
// case notes button; then the notes on hover and a hovered option's grey.
TEST_F(PhoneCallScreen, TheScreenIsLaidOutAroundItsCentre)
{
    ASSERT_TRUE(runCall(4, [&](int frame) {
        if (frame == 1) {
            call(kTwoOptions, rm::ActOne1Brief);
            story::case_notes_set(Value::from_cstring(u"notes"));
            mouseAt(kX + 250, kY + 140);
        }
        if (frame == 2) {
            for (const auto& [left, right] : {std::pair{kX - 482, kX - 292}, std::pair{kX + 186, kX + 376}}) {
                EXPECT_EQ(rectangles(left, kY - 289, right, kY + 163).size(), 1u);
            }
            EXPECT_EQ(rectangles(kX - 482, kY + 164, kX + 376, kY + 292).size(), 1u);
            const Drawn* portrait = spriteDrawn(spr::Sprite389);
            ASSERT_NE(portrait, nullptr);
            EXPECT_DOUBLE_EQ(portrait->x1, kX - 387);
            EXPECT_DOUBLE_EQ(portrait->y1, kY - 205);
            const Drawn* caller = spriteDrawn(spr::Empty);
            ASSERT_NE(caller, nullptr);
            EXPECT_DOUBLE_EQ(caller->x1, kX + 281);
            const Drawn* name = text(u"Edwin Brackley#Freelance Spy");
            ASSERT_NE(name, nullptr);
            EXPECT_DOUBLE_EQ(name->x1, kX - 387);
            EXPECT_DOUBLE_EQ(name->y1, kY - 150);
            EXPECT_EQ(name->halign, 1);
            struct Button
            {
                const char16_t* label;
                double x, y;
                int32_t colour;
            };
            const Button buttons[] = {{u"Start mission", kX + 247, kY + 135, rgb(110, 170, 110)},
                                      {u"Case Notes", kX - 433, kY - 70, rgb(80, 140, 190)},
                                      {u"1. one", kX - 295, kY + 180, rgb(80, 80, 80)},
                                      {u"2. two", kX - 295, kY + 215, rgb(80, 80, 80)}};
            for (const Button& button : buttons) {
                SCOPED_TRACE(std::string(button.label, button.label + std::char_traits<char16_t>::length(button.label)));
                const Drawn* box = rectangleAt(button.x - 5, button.y - 5);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->color, button.colour);
                EXPECT_DOUBLE_EQ(box->alpha, 0.5);
                EXPECT_DOUBLE_EQ(box->x2, button.x + kGlyph * std::char_traits<char16_t>::length(button.label) + 13);
                ASSERT_NE(text(button.label), nullptr);
            }
            // The caller's bubble ends 410 px right of its base; the notes wait for the hover.
            const Drawn* bubble = rectangleAt(kX - 238 + 400 - 2 * kGlyph - 5, kY - 250 - 5);
            ASSERT_NE(bubble, nullptr);
            EXPECT_DOUBLE_EQ(bubble->x2, kX - 238 + 410);
            EXPECT_EQ(bubble->color, 0);
            EXPECT_EQ(text(u"notes"), nullptr);
            EXPECT_EQ(text(u"Client is typing..."), nullptr);
            mouseAt(kX - 430, kY - 68);
        }
        if (frame == 3) {
            const Drawn* notes = text(u"notes");
            ASSERT_NE(notes, nullptr);
            EXPECT_DOUBLE_EQ(notes->x1, kX - 387);
            EXPECT_DOUBLE_EQ(notes->y1, kY - 40);
            EXPECT_DOUBLE_EQ(notes->wrapWidth, 170);
            EXPECT_DOUBLE_EQ(notes->alpha, 0.5);
            EXPECT_EQ(rectangleAt(kX - 433 - 5, kY - 70 - 5)->color, rgb(80, 140, 190));
            EXPECT_EQ(rectangleAt(kX + 247 - 5, kY + 135 - 5)->color, rgb(92, 148, 92));
            mouseAt(kX - 290, kY + 182);
        }
        if (frame == 4) {
            EXPECT_EQ(rectangleAt(kX - 300, kY + 175)->color, rgb(100, 100, 100));
        }
    }));
}

// No notes: no "Case Notes" button. The caller typing shows " is typing..."; the scene's end
// " has disconnected" once its pause is over.
TEST_F(PhoneCallScreen, TheStatusShowsTypingThenTheDisconnect)
{
    ASSERT_TRUE(runCall(125, [&](int frame) {
        if (frame == 1)
            call("Them:\nhi\n4\nThem:\nho\n7\nEND SCENE\n", rm::Hub);
        if (frame == 2) {
            EXPECT_NE(text(u"Client is typing..."), nullptr);
            EXPECT_EQ(text(u"Case Notes"), nullptr);
            EXPECT_NE(text(u"End call"), nullptr);
        }
        if (frame == 60) {
            EXPECT_EQ(said(), 2);
            EXPECT_EQ(screen().integer(var::scene_ended), 1);
            EXPECT_EQ(text(u"Client has disconnected"), nullptr);
            EXPECT_EQ(text(u"Client is typing..."), nullptr);
        }
        if (frame == 125) {
            const Drawn* status = text(u"Client has disconnected");
            ASSERT_NE(status, nullptr);
            EXPECT_DOUBLE_EQ(status->x1, kX - 51);
        }
    }));
}

// The reply keys: two released together choose the lowest; none works while the caller types, in
// the step its alarm runs out, for an option above those offered, or after the end.
TEST_F(PhoneCallScreen, TheReplyKeysChooseOnlyWhileAReplyIsAwaited)
{
    // Three options; the first comes back to the choice through a caller line, the third ends.
    const char script[] = "Them:\nhi\n4\nMe:\none\n12\ntwo\n15\nthree\n15\n\nThem:\nmore\n4\nThem:\nbye\n18\nEND SCENE\n";
    struct Press
    {
        int32_t key;
        int32_t said; // the log's length after the release's step
        const char* when;
    };
    const Press presses[] = {{'1', 2, "while the caller types"},
                             {'1', 3, "in the step the typing alarm runs out"},
                             {'3', 3, "above the options offered"},
                             {'2', 4, "awaiting a reply"},
                             {'1', 5, "after the end"}};
    // A release polled after frame n is seen by the step of frame n + 1.
    size_t next = 0;
    int pressedAt = -1, lag = -1, checkAt = -1;
    double alarmBeforeTheStep = -2;
    ASSERT_TRUE(runCall(240, [&](int frame) {
        const Self call = screen();
        if (frame == 1)
            PhoneCallScreen::call(script, rm::Hub);
        if (frame == 2) {
            press(digitKey('2'), true);
            press(digitKey('1'), true);
        }
        if (frame == 3) {
            press(digitKey('2'), false);
            press(digitKey('1'), false);
        }
        if (frame == 8) {
            ASSERT_EQ(said(), 2);
            EXPECT_EQ(call[var::chat_texts][2].text(), u"one");
        }
        if (frame < 8 || next >= std::size(presses))
            return;
        const Press& due = presses[next];
        if (frame == checkAt) {
            SCOPED_TRACE(due.when);
            EXPECT_EQ(said(), due.said);
            ++next;
            return;
        }
        const int32_t alarm = call.alarm(kTypingAlarm).integer();
        if (pressedAt >= 0) {
            if (gml::keyboard_check_released(due.key).is_true()) {
                lag = frame - pressedAt;
                if (next == 1)
                    alarmBeforeTheStep = alarm;
                checkAt = frame + 1;
                pressedAt = -1;
            }
            return;
        }
        if (checkAt >= frame)
            return;
        // The second release lands in the step in which the typing alarm runs out (from 1 to 0).
        const bool ready = next == 0   ? alarm > 10
                           : next == 1 ? lag > 0 && alarm == lag + 1
                           : next == 4 ? call.integer(var::scene_ended) == 1 && alarm < 1
                                       : alarm == -1;
        if (ready) {
            pressKey(int32_t(digitKey(char32_t(due.key))));
            pressedAt = frame;
        }
    }));
    EXPECT_EQ(next, std::size(presses));
    EXPECT_EQ(alarmBeforeTheStep, 1);
}

// The wheel moves every message by 20 px: up only while the first reaches 6 px above the chat's
// top, down only while the last reaches its bottom.
TEST_F(PhoneCallScreen, TheWheelScrollsOnlyWhileTheLogReachesPastTheChat)
{
    ASSERT_TRUE(runCall(2, [&](int frame) {
        if (frame == 1)
            call(kTwoOptions, rm::Hub);
        if (frame != 2)
            return;
        const Self screen = PhoneCallScreen::screen();
        struct Case
        {
            int sub;
            double first, last;
            double moved;
        };
        const double top = kY - 250, bottom = kY + 160;
        const Case cases[] = {{60, top - 6, bottom - 100, 20}, {60, top - 5, bottom - 100, 0},
                              {61, top, bottom, -20},         {61, top, bottom - 1, 0}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sub * 1000 + c.first + c.last);
            screen[var::first_message_top] = c.first;
            screen[var::last_message_bottom] = c.last;
            const double before = screen[var::chat_tops][1].real();
            runEvent(screen, EventType::Mouse, c.sub);
            EXPECT_DOUBLE_EQ(screen[var::chat_tops][1].real() - before, c.moved);
        }
    }));
}

// Many lines said: while the caller types, the newest ends 10 px above the chat's bottom; the
// oldest, now above the chat area, are not drawn at all.
TEST_F(PhoneCallScreen, WhileTheCallerTypesTheNewestLineEndsAboveTheChatsBottom)
{
    std::string script = "Them:\nline 1\n4\n";
    for (int n = 2; n <= 12; ++n)
        script += "Them:\nline " + std::to_string(n) + "\n" + std::to_string(3 * n + 1) + "\n";
    script += "END SCENE\n";
    ASSERT_TRUE(runCall(3, [&](int frame) {
        if (frame == 1) {
            const Self screen = call(script.c_str(), rm::Hub);
            for (int n = 2; n <= 11; ++n)
                runEvent(screen, EventType::Alarm, kTypingAlarm);
            screen.alarm(kTypingAlarm) = 30;
        }
        if (frame != 3)
            return;
        EXPECT_DOUBLE_EQ(screen().real(var::last_message_bottom), kY + 160 - 10);
        EXPECT_EQ(text(u"line 1"), nullptr);
        ASSERT_NE(text(u"line 11"), nullptr);
        for (const Drawn& drawn : drawn()) {
            if (drawn.kind == Drawn::Kind::Text && drawn.text.rfind(u"line ", 0) == 0) {
                EXPECT_GE(drawn.y1 - 5, kY - 250 - 6);
            }
        }
    }));
}

// The call button: "Start mission" plays the mission sound and leaves for the next room.
TEST_F(PhoneCallScreen, TheCallButtonLeavesForTheNextRoom)
{
    ASSERT_TRUE(runCall(8, [&](int frame) {
        if (frame == 1) {
            call(kTwoOptions, rm::ActOne1Brief);
            mouseAt(kX + 250, kY + 140);
        }
        if (frame == 2) {
            sounds.clear();
            click();
        }
        // The release polled after frame 5 is seen by frame 6's draw; the room changes after it.
        if (frame == 6) {
            EXPECT_EQ(timesPlayed(snd::MissionStart), 1);
            EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), rm::StoryCalls);
        }
        if (frame == 7) {
            EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), rm::ActOne1Brief);
            EXPECT_EQ(controller().integer(var::skip_button_hidden), 1); // the briefing's own call
        }
        // The briefing's probe goes on to the mission at once: the call's room end shows the skip.
        if (frame == 8) {
            EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), rm::ActOne1);
            EXPECT_EQ(controller().integer(var::skip_button_hidden), 0);
        }
    }));
}

} // namespace
} // namespace vtest

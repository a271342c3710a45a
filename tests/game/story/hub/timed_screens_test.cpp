// The screens that show something and get out of the way: the one-shot animation's stop, the credits
// roll's scrolling, speed keys, hint and ways out, and the timed screens' chain, skips and music.
#include <cmath>
#include <string>
#include <vector>

#include "app/builtins.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"
#include "tests/game/story/hub/beside_player.h"

namespace vtest {
namespace {

using game::first;
using game::global;
using game::Self;
namespace builtin = gml::builtin;

// Injected key values (the engine's named keys).
constexpr int32_t kSpace = 79;
constexpr int32_t kEscape = 63;
constexpr int32_t kNumpadPlus = 107;
constexpr int32_t kNumpadMinus = 109;
// The Player's accent colour, RGB 143, 112, 85, as a GML colour number.
constexpr int32_t kAccent = 143 + 112 * 256 + 85 * 65536;

class TimedScreens : public BesidePlayer
{
protected:
    static int firstFrameLogged(const std::vector<std::string>& seen, const std::string& line)
    {
        for (size_t n = 0; n < seen.size(); ++n)
            if (seen[n].find(line) != std::string::npos)
                return int(n);
        return -1;
    }
};

// Frames counted from the effect's creation; a sprite's last frame is reached from the one before.
TEST_F(TimedScreens, AOneShotEffectStopsOnItsLastFrameFromTheSecondToLast)
{
    struct Case
    {
        int32_t sprite;
        int frames;
        int atStep;
        double index;
        double speed;
    };
    const Case cases[] = {
        {spr::Sprite796, 1, 1, 0, 0},   {spr::Sprite797, 2, 1, 1, 0},   {spr::Sprite806, 6, 1, 0.1, 0.1},
        {spr::Sprite806, 6, 30, 3, 0.1}, {spr::Sprite806, 6, 45, 5, 0}, {spr::Sprite806, 6, 90, 5, 0},
    };
    std::vector<Self> effects;
    ASSERT_TRUE(runHub(100, [&](int frame) {
        if (frame == 1) {
            for (const Case& c : cases) {
                ASSERT_EQ(spriteRecord(c.sprite).m_frames, c.frames);
                const Self effect = make(obj::OneShotEffect554, 100, 100);
                EXPECT_DOUBLE_EQ(effect.real(builtin::image_speed), 0.1);
                effect[builtin::sprite_index] = game::sprite(c.sprite);
                effects.push_back(effect);
            }
        }
        for (size_t n = 0; n < effects.size(); ++n) {
            if (frame != 1 + cases[n].atStep)
                continue;
            EXPECT_TRUE(gml::instance_exists(effects[n].handle())) << n;
            EXPECT_NEAR(effects[n].real(builtin::image_index), cases[n].index, 1e-9) << n;
            EXPECT_DOUBLE_EQ(effects[n].real(builtin::image_speed), cases[n].speed) << n;
        }
    }, kRoomWithPlayer));
}

// From the view's bottom, a pixel a frame, the hint in font 9 and the Player's accent colour; + and
// - act every frame they are held; - from 1 stalls just below 0 after 25 frames.
TEST_F(TimedScreens, TheRollScrollsUpAndItsKeysChangeTheSpeed)
{
    Self roll;
    double firstY = 0, stalled = 0;
    ASSERT_TRUE(runHub(
        80,
        [&](int frame) {
            const frontend::ViewBox view = frontend::view();
            if (frame < 1)
                return;
            if (frame == 1) {
                roll = make(obj::CreditsRoll, 0, 0);
                EXPECT_DOUBLE_EQ(roll.real(var::roll_offset), std::round(view.height / 2));
                return;
            }
            const std::u16string shown = frontend::shown(roll[var::message_text].value());
            const Drawn* text = this->text(shown);
            ASSERT_NE(text, nullptr) << frame;
            if (frame == 2) {
                firstY = text->y1;
                EXPECT_DOUBLE_EQ(firstY, view.y + view.height);
                EXPECT_DOUBLE_EQ(text->x1, view.x + view.width / 2);
                EXPECT_EQ(text->font, fnt::Font11);
                EXPECT_EQ(text->halign, 1);
                const Drawn* hint = this->text(u"+ Faster#- Slower#Space: exit");
                ASSERT_NE(hint, nullptr);
                EXPECT_DOUBLE_EQ(hint->x1, view.x + 40);
                EXPECT_DOUBLE_EQ(hint->y1, view.y + 30);
                EXPECT_EQ(hint->font, fnt::Font9);
                EXPECT_EQ(hint->color, kAccent);
            }
            if (frame == 12) {
                EXPECT_DOUBLE_EQ(text->y1, firstY - 10);
            }
            // Ten frames of +, then - until it stalls.
            if (frame >= 12 && frame < 22)
                runEvent(roll, EventType::KeyHeld, kNumpadPlus);
            if (frame == 22) {
                EXPECT_NEAR(roll.real(var::max_speed), 1.4, 1e-9);
            }
            if (frame >= 22 && frame < 80)
                runEvent(roll, EventType::KeyHeld, kNumpadMinus);
            // From 1.4, 35 frames.
            if (frame == 55) {
                EXPECT_GT(roll.real(var::max_speed), 0);
            }
            if (frame == 56) {
                EXPECT_LT(roll.real(var::max_speed), 0);
                EXPECT_GT(roll.real(var::max_speed), -1e-9);
            }
            if (frame == 56)
                stalled = roll.real(var::max_speed);
            if (frame == 79) {
                EXPECT_EQ(roll.real(var::max_speed), stalled);
            }
            EXPECT_EQ(timesLogged("room_goto_scaled"), 0) << frame;
        },
        kRoomWithPlayer));
}

// A view larger than the room (a large screen) reaches past the room's corner, where the menu
// controller's bands cover everything drawn: the hint keeps to the room's corner.
TEST_F(TimedScreens, TheHintStaysInTheRoomWhenTheViewReachesPastIt)
{
    ASSERT_TRUE(runHub(
        3,
        [&](int frame) {
            if (frame == 1) {
                make(obj::CreditsRoll, 0, 0);
                game::Var(gml::BuiltinGlobals::view_object)[0] = game::Value::none();
                game::Var(gml::BuiltinGlobals::view_wview)[0] = gml::BuiltinGlobals::room_width.to_real() + 256;
                game::Var(gml::BuiltinGlobals::view_hview)[0] = gml::BuiltinGlobals::room_height.to_real() + 120;
                game::Var(gml::BuiltinGlobals::view_xview)[0] = -128;
                game::Var(gml::BuiltinGlobals::view_yview)[0] = -60;
                return;
            }
            if (frame != 3)
                return;
            ASSERT_LT(frontend::view().x, 0);
            ASSERT_LT(frontend::view().y, 0);
            const Drawn* hint = this->text(u"+ Faster#- Slower#Space: exit");
            ASSERT_NE(hint, nullptr);
            EXPECT_DOUBLE_EQ(hint->x1, 40);
            EXPECT_DOUBLE_EQ(hint->y1, 30);
        },
        kRoomWithPlayer));
}

// Space or Escape released, or the whole text above the view: the hub (one run each).
class RollLeaving : public TimedScreens, public testing::WithParamInterface<int32_t>
{
};

TEST_P(RollLeaving, OnAReleasedKey)
{
    int leftAt = -1;
    ASSERT_TRUE(runHub(
        10,
        [&](int frame) {
            if (frame == 1) {
                make(obj::CreditsRoll, 0, 0);
                pressKey(GetParam());
            }
            if (leftAt < 0 && timesLogged("room_goto_scaled 39") == 1)
                leftAt = frame;
        },
        rm::Hub));
    EXPECT_GE(leftAt, 2);
    EXPECT_LE(leftAt, 5);
}

INSTANTIATE_TEST_SUITE_P(SpaceAndEscape, RollLeaving, testing::Values(kSpace, kEscape));

TEST_F(TimedScreens, TheRollLeavesOnceScrolledAway)
{
    int leftAt = -1;
    ASSERT_TRUE(runHub(
        10,
        [&](int frame) {
            if (frame == 1)
                make(obj::CreditsRoll, 0, 0);
            if (frame == 4) {
                const Self roll = first(obj::CreditsRoll);
                // Just above the line: the next draw moves it 1 px further.
                roll[var::roll_offset] = frontend::view().y - roll.real(builtin::y) - roll.real(var::marker_height) + 0.5;
            }
            if (leftAt < 0 && timesLogged("room_goto_scaled 39") == 1)
                leftAt = frame;
        },
        kRoomWithPlayer));
    EXPECT_EQ(leftAt, 5);
}

// The first screen starts the theme on its first step and asks for room 154 after 210 steps; a
// released Space ends it on the next step.
TEST_F(TimedScreens, TheFirstScreenPlaysTheThemeAndLeavesAfterItsTime)
{
    int leftAt = -1;
    ASSERT_TRUE(runHub(
        215,
        [&](int frame) {
            if (frame == 1) {
                const Self screen = make(obj::TimedTransition, 0, 0);
                EXPECT_EQ(screen.alarm(0).integer(), 210);
                EXPECT_EQ(screen.alarm(1).integer(), 1);
            }
            if (frame == 2) {
                EXPECT_EQ(first(obj::TimedTransition).real(builtin::x), frontend::view().x + frontend::view().width / 2);
                EXPECT_TRUE(game::equal(first(obj::MusicController)[var::music_track].value(),
                                        game::sound(snd::TrackTheme)));
            }
            if (leftAt < 0 && timesLogged("room_goto_scaled 154") == 1)
                leftAt = frame;
        },
        kRoomWithPlayer));
    EXPECT_EQ(leftAt, 211);
}

TEST_F(TimedScreens, SpaceSkipsATimedScreen)
{
    int leftAt = -1;
    ASSERT_TRUE(runHub(
        20,
        [&](int frame) {
            if (frame == 1)
                make(obj::TimedTransition, 0, 0);
            if (frame == 5)
                pressKey(kSpace);
            if (leftAt < 0 && timesLogged("room_goto_scaled 154") == 1)
                leftAt = frame;
        },
        kRoomWithPlayer));
    EXPECT_GE(leftAt, 7);
    EXPECT_LE(leftAt, 10);
}

// The stills of rooms 154, 155 and 156 each stand 120 steps; after the last, the epilogue once the
// final mission was entered, else the debriefing.
class StillsChain : public TimedScreens, public testing::WithParamInterface<int>
{
protected:
    static Vellmark::DataKit::Room still(int32_t index)
    {
        Vellmark::DataKit::Room room{.m_index = index, .m_width = 1024, .m_height = 600, .m_viewsEnabled = 1,
                                     .m_speed = 60};
        room.m_views[0] = {.m_visible = 1, .m_wView = 1024, .m_hView = 600, .m_wPort = 1024, .m_hPort = 600,
                           .m_hSpeed = -1, .m_vSpeed = -1, .m_object = -1};
        room.m_instances.push_back({.m_id = 100000 + index * 100 + 1, .m_object = obj::TimedTransition648});
        return room;
    }
};

TEST_P(StillsChain, LeadsThroughTheThreeStills)
{
    const int finalState = GetParam();
    addRooms({still(rm::PictureScreen1), still(rm::PictureScreen2), still(rm::PictureScreen3)});
    const int32_t last = finalState == 1 ? rm::Epilogue : rm::IntroDebrief;
    const std::vector<std::string> asked = {"room_goto_scaled 155", "room_goto_scaled 156",
                                            "room_goto_scaled " + std::to_string(last)};
    std::vector<int> askedAt(asked.size(), -1);
    int enteredAt = -1;
    ASSERT_TRUE(runHub(
        560,
        [&](int frame) {
            global(glb::level_state_act_three_2) = finalState;
            if (enteredAt < 0 && game::count(obj::TimedTransition648) == 1)
                enteredAt = frame;
            for (size_t n = 0; n < asked.size(); ++n)
                if (askedAt[n] < 0 && timesLogged(asked[n]) == 1)
                    askedAt[n] = frame;
        },
        rm::PictureScreen1));
    ASSERT_GE(enteredAt, 0);
    // The room's first frame is its first step: the 120th falls 119 frames later.
    EXPECT_EQ(askedAt[0] - enteredAt, 119);
    EXPECT_GT(askedAt[1], askedAt[0] + 120);
    EXPECT_GT(askedAt[2], askedAt[1] + 120);
    EXPECT_EQ(timesLogged("room_goto_scaled " + std::to_string(rm::Epilogue + rm::IntroDebrief - last)), 0);
}

INSTANTIATE_TEST_SUITE_P(FinalMission, StillsChain, testing::Values(-1, 0, 1));

} // namespace
} // namespace vtest

// The story's scenes in process over the devices area's records, with the scenes' objects and key
// sprites added: the conversations' queue, the overheard call's ending, the prop's throw, the
// double's hand-over with no floor, the time-skip card's end and the opening's trigger.
#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/story/story.h"
#include "game/story/story_module.h"
#include "game/tables/texts/story_texts.h"
#include "names/test_names.h"
#include "gml/globals.h"
#include "tests/game/story/scenes/scenes_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
namespace BuiltinGlobals = gml::BuiltinGlobals;

using vtest::ScenesDrawRun;
using vtest::ScenesRun;

constexpr uint32_t kSpace = 32;

std::u16string line(Self conversation, uint32_t n)
{
    return conversation[story::kLines][n].text();
}

std::u16string text(int32_t key)
{
    return game::storyText(key);
}

// The label reading queues its four lines for the Player; advancing an empty queue only marks
// it advanced; a second conversation alive takes the new lines at the first one's count.
TEST_F(ScenesRun, TheQueueFillsEveryLiveConversationAndAnEmptyAdvanceOnlyMarks)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame != 2)
            return;
        const Self label = make(obj::SceneConversation644, 100, 100);
        EXPECT_EQ(label.real(story::kLineCount), 4);
        EXPECT_EQ(line(label, 0), text(txt::TrouserLabelLine1));
        EXPECT_EQ(line(label, 3), text(txt::TrouserLabelReaction));
        EXPECT_EQ(line(label, 4), u"");
        EXPECT_TRUE(game::equal(label[story::kSpeakers][2].value(), game::object(obj::Player)));
        EXPECT_EQ(label.real(story::kActive), 1);

        const Self overheard = make(obj::OverheardCallConversation, 100, 100);
        EXPECT_EQ(line(label, 4), text(txt::OverheardCallLine1));
        EXPECT_EQ(line(label, 5), u"...");
        EXPECT_EQ(line(overheard, 4), text(txt::OverheardCallLine1));
        EXPECT_EQ(line(overheard, 10), text(txt::OverheardCallLast));
        EXPECT_EQ(label.real(story::kLineCount), 11);

        for (int n = 0; n < 11; ++n)
            story::scene_advance(label);
        EXPECT_EQ(line(label, 0), u"");
        label[var::line_advanced] = 0;
        story::scene_advance(label);
        EXPECT_EQ(label.real(var::line_advanced), 1);
        EXPECT_EQ(label.real(story::kLineCount), 0);
        EXPECT_EQ(line(label, 0), u"");
    }));
}

// The label reading ends by asking the trigger to start; the trigger then plays its lead-in with
// its sound and, 80 steps later, becomes the double, launched the next step.
TEST_F(ScenesRun, TheLabelsEndStartsTheLeadInAndTheDoubleLaunches)
{
    Self label;
    Self trigger;
    ASSERT_TRUE(run(100, [&](int frame) {
        if (frame == 2) {
            trigger = make(obj::MissionStartTrigger, 200, 100);
            EXPECT_EQ(trigger.real(builtin::image_index), 7);
            EXPECT_EQ(vtest::PlayerRun::player()[builtin::visible].real(), 0);
            label = make(obj::SceneConversation644, 200, 100);
            for (int n = 0; n < 4; ++n)
                story::scene_advance(label);
        }
        if (frame == 4) {
            EXPECT_EQ(label.real(story::kActive), 0);
            EXPECT_TRUE(game::equal(trigger[builtin::sprite_index].value(), game::sprite(spr::PlayerJumpAim)));
            EXPECT_DOUBLE_EQ(trigger.real(builtin::image_speed), 0.15);
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), "play " + std::to_string(snd::GadgetCharge)),
                      sounds.end());
            EXPECT_EQ(game::global(glb::player_can_move).real(), 0);
        }
        if (frame == 90) {
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), "stop " + std::to_string(snd::GadgetCharge)),
                      sounds.end());
            const Self double_ = game::first(obj::OpeningSequence);
            ASSERT_TRUE(double_);
            EXPECT_EQ(double_.real(builtin::hspeed), 14);
            EXPECT_EQ(game::count(obj::MissionStartTrigger), 0);
        }
    }));
}

// Touched, the zone puts the player into the listening pose and starts the overheard call; at
// its end the pose rewinds for at least one step (even from its first frame) and the player drops.
TEST_F(ScenesRun, TheOverheardCallEndsWithTheDropEvenFromThePosesFirstFrame)
{
    Self call;
    int endAt = -1;
    ASSERT_TRUE(run(40, [&](int frame) {
        if (frame == 2) {
            const Self zone = make(obj::EavesdropZone, vtest::PlayerRun::player().real(builtin::x) - 40,
                                   vtest::PlayerRun::player().real(builtin::y));
            const Self controller = make(obj::EavesdropController, 50, 100);
            EXPECT_EQ(controller.real(var::conversation_seen), 0);
            const EventFunction touched = gml::objectEvent(obj::EavesdropZone, EventType::Collision, obj::Player);
            touched(zone.instance(), vtest::PlayerRun::player().instance());
            EXPECT_EQ(game::count(obj::EavesdropZone), 0);
            call = game::first(obj::OverheardCallConversation);
            ASSERT_TRUE(call);
            EXPECT_EQ(game::global(glb::player_state).text(), u"Eavesdropping");
            EXPECT_EQ(game::global(glb::motion_enabled).real(), 0);
            EXPECT_EQ(vtest::PlayerRun::player().real(var::facing), -1);
            EXPECT_EQ(call.real(story::kLineCount), 7);
        }
        if (frame == 3) {
            for (int n = 0; n < 7; ++n)
                story::scene_advance(call);
            vtest::PlayerRun::player()[builtin::image_index] = 0;
            runEvent(call, EventType::Draw, 0);
            EXPECT_EQ(call.alarm(7).real(), 1);
            EXPECT_DOUBLE_EQ(vtest::PlayerRun::player().real(builtin::image_speed), -0.3);
        }
        if (endAt < 0 && frame > 4 && game::count(obj::OverheardCallConversation) == 0) {
            endAt = frame;
            EXPECT_TRUE(game::equal(vtest::PlayerRun::player()[builtin::sprite_index].value(),
                                    game::sprite(spr::PlayerStand)));
            EXPECT_EQ(game::global(glb::player_state).text(), u"Down");
            EXPECT_EQ(game::global(glb::player_can_move).real(), 1);
            EXPECT_EQ(game::global(glb::motion_enabled).real(), 1);
        }
    }));
    EXPECT_GT(endAt, 0) << "the overheard call never ended";
}

// Past frame 21 of the throw the prop throws the controller once; a second pass does nothing.
TEST_F(ScenesRun, TheThrowHappensOnce)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame != 2)
            return;
        const Self controller = make(obj::DoorSceneController, 300, 100);
        const Self prop = make(obj::AnimatedProp, 280, 100);
        prop[builtin::image_index] = 21.5;
        runEvent(prop, EventType::Step, EventSub::NormalStep);
        EXPECT_TRUE(game::equal(controller[builtin::sprite_index].value(), game::sprite(spr::Sprite552)));
        EXPECT_EQ(controller.real(builtin::x), 330);
        EXPECT_DOUBLE_EQ(controller.real(builtin::hspeed), 2.7);
        EXPECT_EQ(prop.real(var::sound_cues), 1);
        controller[builtin::x] = 300;
        runEvent(prop, EventType::Step, EventSub::NormalStep);
        EXPECT_EQ(controller.real(builtin::x), 300);
        prop[builtin::image_index] = 24;
        runEvent(prop, EventType::Step, EventSub::NormalStep);
        EXPECT_TRUE(game::equal(prop[builtin::sprite_index].value(), game::sprite(spr::Sprite545)));
        EXPECT_EQ(prop.real(builtin::hspeed), 1);
    }));
}

// The hand-over with no floor beneath stops the player at the room's bottom edge.
TEST_F(ScenesRun, TheHandOverWithNoFloorStopsAtTheRoomsEdge)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame != 2)
            return;
        const Self double_ = make(obj::OpeningSequence, 5, -5000);
        EXPECT_EQ(double_.alarm(0).real(), 3.5 * BuiltinGlobals::room_speed.to_real());
        runEvent(double_, EventType::Alarm, 9);
        EXPECT_EQ(vtest::PlayerRun::player().real(builtin::y), BuiltinGlobals::room_height.to_real());
        EXPECT_EQ(game::global(glb::player_state).text(), u"Down");
        EXPECT_EQ(vtest::PlayerRun::player().real(builtin::visible), 1);
        EXPECT_EQ(game::count(obj::ControlPrompt), 1);
        EXPECT_EQ(game::count(obj::OpeningSequence), 0);
    }));
}

// The card: a touch waits 60 steps (a second touch does not restart it), fades 30, then stops
// every sound and asks for the story scene's room with transition 21.
TEST_F(ScenesRun, TheCardsTouchLeavesForTheStorySceneOnce)
{
    Self card;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame != 2)
            return;
        card = make(obj::TimeSkipTitle, 0, 0);
        EXPECT_EQ(card.alarm(2).real(), 120);
        const EventFunction touched = gml::objectEvent(obj::TimeSkipTitle, EventType::Collision, obj::Player);
        touched(card.instance(), vtest::PlayerRun::player().instance());
        EXPECT_EQ(card.alarm(0).real(), 60);
        card.alarm(0) = 20;
        touched(card.instance(), vtest::PlayerRun::player().instance());
        EXPECT_EQ(card.alarm(0).real(), 20);
        runEvent(card, EventType::Alarm, 0);
        EXPECT_EQ(card.alarm(3).real(), 30);
        runEvent(card, EventType::Alarm, 3);
        EXPECT_EQ(BuiltinGlobals::transition_kind.to_int(), 21);
    }));
}

// The speech box over its speaker: measured at 300 wide plus 10 each way, left of the speaker's x
// by half the width, 20 above its box plus the height, raised to 30 inside the view's left and
// top edges (never held in at the right or bottom), a 10-pixel black margin at 0.65, the text white
// in font 5; nothing while the controls are off, the speaker is gone or the conversation is idle.
TEST_F(ScenesDrawRun, TheSpeechBoxStandsOverItsSpeakerAndKeepsInsideTheViewsTopLeft)
{
    struct Case
    {
        const char* name;
        double speakerX, speakerY;
        bool controlsOff = false;
        bool speakerGone = false;
        int active = 1;
        bool drawn = true;
    };
    const Case cases[] = {
        {"in the open", 300, 300},
        {"at the view's top left", 5, 10},
        {"past the view's bottom right", 2000, 2000},
        {"controls off", 300, 300, true, false, 1, false},
        {"speaker gone", 300, 300, false, true, 1, false},
        {"idle", 300, 300, false, false, 0, false},
    };
    constexpr double kSpriteTop = vtest::kSceneSpriteSide - 1;
    std::vector<DrawCase> draws;
    for (const Case& c : cases) {
        draws.push_back({c.name,
                         [c](Self) {
                             game::global(glb::controls_locked) = c.controlsOff ? 1 : 0;
                             const Self speaker = make(obj::EavesdropController, c.speakerX, c.speakerY);
                             const Self conversation = make(obj::SceneConversation, 0, 0);
                             story::scene_say(game::Value::from_cstring(text(txt::TrouserLabelLine1).c_str()),
                                              game::object(obj::EavesdropController));
                             conversation[story::kActive] = c.active;
                             if (c.speakerGone)
                                 gml::instance_destroy(speaker.instance(), nullptr);
                             runEvent(conversation, EventType::Draw, 0);
                         },
                         [c, kSpriteTop](Self, const std::vector<vtest::Drawn>& drawn, const vtest::DrawState&,
                                         const vtest::DrawState&) {
                             const auto box = std::find_if(drawn.begin(), drawn.end(), [](const vtest::Drawn& d) {
                                 return d.kind == vtest::Drawn::Kind::Rectangle;
                             });
                             const auto words = std::find_if(drawn.begin(), drawn.end(), [](const vtest::Drawn& d) {
                                 return d.kind == vtest::Drawn::Kind::Text && d.font == fnt::Font5;
                             });
                             if (!c.drawn) {
                                 EXPECT_EQ(box, drawn.end());
                                 EXPECT_EQ(words, drawn.end());
                             } else {
                                 ASSERT_NE(box, drawn.end());
                                 ASSERT_NE(words, drawn.end());
                                 // The box's right and bottom edges are the text's plus the measured
                                 // size (the area has no font pictures: an empty measure, the
                                 // margins alone).
                                 const double w = box->x2 - words->x1, h = box->y2 - words->y1;
                                 EXPECT_EQ(w, 10);
                                 EXPECT_EQ(h, 10);
                                 const double viewX = game::Var(BuiltinGlobals::view_xview)[0].real();
                                 const double viewY = game::Var(BuiltinGlobals::view_yview)[0].real();
                                 const double left = std::max(c.speakerX - std::floor(w / 2 + 0.5), viewX + 30);
                                 const double top = std::max(c.speakerY - kSpriteTop - 20 - h, viewY + 30);
                                 EXPECT_EQ(words->x1, std::floor(left + 0.5));
                                 EXPECT_EQ(words->y1, std::floor(top + 0.5));
                                 EXPECT_EQ(words->text, text(txt::TrouserLabelLine1));
                                 EXPECT_EQ(words->wrapWidth, 300);
                                 EXPECT_EQ(words->separation, -1);
                                 EXPECT_EQ(words->color, 0xffffff);
                                 EXPECT_FALSE(box->outline);
                                 EXPECT_EQ(box->color, 0);
                                 EXPECT_DOUBLE_EQ(box->alpha, 0.65);
                                 EXPECT_EQ(box->x1, words->x1 - 10);
                                 EXPECT_EQ(box->y1, words->y1 - 10);
                             }
                             game::with(obj::SceneConversation, [](Self each) {
                                 gml::instance_destroy(each.instance(), nullptr);
                             });
                             game::with(obj::EavesdropController, [](Self each) {
                                 gml::instance_destroy(each.instance(), nullptr);
                             });
                         }});
    }
    ASSERT_TRUE(runDrawCases(draws));
}

// The thirteen mission title cards: each its own text, white in font 1, laid out as a text box
// measured at 600 wide plus global 118, 10 px in from the box's left edge.
TEST_F(ScenesDrawRun, EachTitleCardDrawsItsMissionsName)
{
    struct Card
    {
        int32_t object;
        const char16_t* text;
    };
    const Card cards[] = {
        {obj::MissionTitleCard, u"Mission:   ActOne2"},          {obj::MissionTitleCardActOne3, u"Mission:   ActOne3"},
        {obj::MissionTitleCardActOne4, u"Mission:   ActOne4"},   {obj::MissionTitleCardActOne5, u"Mission:   ActOne5"},
        {obj::MissionTitleCardActTwo1, u"Mission:   ActTwo1"},   {obj::MissionTitleCardActTwo2, u"Mission:   ActTwo2"},
        {obj::MissionTitleCardActTwo3, u"Mission:   ActTwo3"},   {obj::MissionTitleCardActTwo4, u"Mission:   ActTwo4"},
        {obj::MissionTitleCardActCorp1, u"Mission:   ActCorp1"}, {obj::MissionTitleCardActCorp2, u"Mission:   ActCorp2"},
        {obj::MissionTitleCardActCorp3, u"Mission:   ActCorp3"}, {obj::MissionTitleCardActCorp4, u"Mission:   ActCorp4"},
        {obj::MissionTitleCardActCorp5, u"Mission:   ActCorp5"},
    };
    static constexpr double kCardX = 401, kCardY = 300, kMargin = 36;
    std::vector<DrawCase> draws;
    for (const Card& card : cards) {
        draws.push_back({std::to_string(card.object),
                         [card](Self) {
                             game::global(glb::text_box_margin) = kMargin;
                             runEvent(make(card.object, kCardX, kCardY), EventType::Draw, 0);
                         },
                         [card](Self, const std::vector<vtest::Drawn>& drawn, const vtest::DrawState&,
                                const vtest::DrawState&) {
                             ASSERT_EQ(drawn.size(), 1u);
                             const vtest::Drawn& words = drawn.front();
                             EXPECT_EQ(words.text, card.text);
                             EXPECT_EQ(words.font, fnt::Font1);
                             EXPECT_EQ(words.color, 0xffffff);
                             // No font pictures in this area: the measured width is the margin alone.
                             EXPECT_EQ(words.x1, std::floor(kCardX - kMargin / 2) + 10);
                             EXPECT_EQ(words.y1, kCardY);
                             EXPECT_EQ(words.wrapWidth, game::global(glb::text_wrap_width).real());
                         }});
    }
    ASSERT_TRUE(runDrawCases(draws));
}

} // namespace

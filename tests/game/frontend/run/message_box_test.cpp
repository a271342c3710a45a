// The MessageBox in room F1, the one the Player's set-up makes, driven one step a frame: its
// create values, the message channel and its countdown, the description under the mouse, the
// tip of the Player's target, and the police indicator and countdown. After game frame n a step
// checks what frame n left and sets up frame n + 1.
#include "app/objects/instance_builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"

#include <algorithm>

namespace vtest {
namespace {

using game::first;
using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using Kind = Drawn::Kind;

constexpr int32_t kWhite = 0xFFFFFF;

Self box()
{
    return first(obj::MessageBox);
}

int32_t colorNumber(const Value& colour)
{
    return frontend::colorOf(colour).toInteger();
}

void destroyAll(int32_t object)
{
    game::with(object, [](Self each) { gml::instance_destroy(each.instance(), nullptr); });
}

class MessageBoxRun : public FrontendRun
{
};

TEST_F(MessageBoxRun, MessagesCountDownAndTheLastOneWins)
{
    std::vector<std::function<void()>> steps;
    steps.push_back([] {
        const Self made = box();
        EXPECT_EQ(made.text(var::message_text), u"");
        EXPECT_EQ(made.integer(var::message_style), 0);
        EXPECT_DOUBLE_EQ(made.real(var::outline_alpha), 0.35);
        EXPECT_EQ(made.integer(var::tip_fade), 0);
        EXPECT_EQ(made.integer(var::police_response_steps), 1200);
        EXPECT_EQ(made.integer(var::outline_margin), 3);
        EXPECT_EQ(colorNumber(made[var::message_color].value()), kWhite);
        EXPECT_EQ(made[var::message_anchor].kind(), game::GMLVarKind::None);
        frontend::message_box_show(text(u"first"), Value::from_int(5), Value::from_int(2));
        frontend::message_box_show(text(u"Hello"), Value::from_int(3), Value::from_int(7));
        EXPECT_EQ(box().text(var::message_text), u"Hello");
        EXPECT_EQ(box().alarm(0).integer(), 3);
        EXPECT_EQ(box().integer(var::message_style), 7);
    });
    // Drawn at the view's bottom centre while it lasts: frames 1 to 3.
    for (int frame = 1; frame <= 3; ++frame)
        steps.push_back([frame] {
            EXPECT_TRUE(drewText(u"Hello")) << frame;
            EXPECT_EQ(box().text(var::message_text), frame < 3 ? u"Hello" : u"") << frame;
        });
    steps.push_back([] {
        EXPECT_FALSE(drewText(u"Hello"));
        EXPECT_EQ(box().integer(var::message_style), 0);
        box()[var::message_color] = gml::GMLColourConstants::c_red;
        frontend::message_box_show(text(u"One step"), Value::from_int(1), Value::from_int(2));
    });
    steps.push_back([] {
        EXPECT_TRUE(drewText(u"One step"));
        EXPECT_EQ(box().text(var::message_text), u"");
        EXPECT_EQ(box().integer(var::message_style), 0);
        EXPECT_EQ(colorNumber(box()[var::message_color].value()), kWhite);
        // Without descriptions nothing of the message shows, but it still times out.
        game::global(glb::option_mouse_over_descriptions) = 0;
        frontend::message_box_show(text(u"Hidden"), Value::from_int(2), Value::from_int(2));
    });
    steps.push_back([] { EXPECT_FALSE(drewText(u"Hidden")); });
    steps.push_back([] {
        EXPECT_FALSE(drewText(u"Hidden"));
        EXPECT_EQ(box().text(var::message_text), u"");
        game::global(glb::option_mouse_over_descriptions) = 1;
        // A visible hint empties the message.
        create(obj::TutorialHint91, 0, 0);
        frontend::message_box_show(text(u"Beside a hint"), Value::from_int(20), Value::from_int(2));
    });
    steps.push_back([] {
        EXPECT_FALSE(drewText(u"Beside a hint"));
        EXPECT_EQ(box().text(var::message_text), u"");
    });
    ASSERT_TRUE(runSteps(steps));
}

// A notice about the player's files (progress not saved, a damaged file put aside) is shown for
// ten seconds, and a MessageBox made before it timed out (the next room's) shows it too; once
// timed out, no later box shows it again.
TEST_F(MessageBoxRun, ANoticeOutlivesARoomChangeUntilItTimesOut)
{
    static constexpr char16_t notice[] = u"Your progress was not saved: the disk may be full.";
    std::vector<std::function<void()>> steps;
    steps.push_back([&] {
        frontend::player_notice_show(text(notice));
        EXPECT_EQ(box().text(var::message_text), notice);
        EXPECT_EQ(box().alarm(0).integer(), 600);
        EXPECT_EQ(box().integer(var::message_style), 2);
        destroyAll(obj::MessageBox);
    });
    steps.push_back([&] {
        const Self next = create(obj::MessageBox, 0, 0);
        EXPECT_EQ(next.text(var::message_text), notice);
        EXPECT_EQ(next.alarm(0).integer(), 600);
        next.alarm(0) = 1;
    });
    steps.push_back([&] {
        EXPECT_TRUE(drewText(notice));
        EXPECT_EQ(box().text(var::message_text), u"");
        EXPECT_EQ(game::global(glb::player_notice).kind(), game::GMLVarKind::None);
        EXPECT_EQ(create(obj::MessageBox, 0, 0).text(var::message_text), u"");
    });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(MessageBoxRun, TheDescriptionUnderTheMouseShowsOnceTheMouseMoves)
{
    std::vector<std::function<void()>> steps;
    steps.push_back([] { putMouse(320, 320); });
    steps.push_back([] { putMouse(320, 320); });
    steps.push_back([] {
        // Made under the resting mouse: nothing until the mouse moves.
        const Self spot = create(obj::DescriptionHotspot, 320, 320);
        spot[var::description_text] = u"A test sign.";
        spot[var::remembered_bbox_left] = 300;
        spot[var::remembered_bbox_right] = 340;
        spot[var::remembered_bbox_top] = 300;
        spot[var::remembered_bbox_bottom] = 340;
        putMouse(320, 320);
    });
    steps.push_back([] {
        EXPECT_EQ(box().text(var::message_text), u"");
        putMouse(321, 320);
    });
    steps.push_back([] {
        EXPECT_EQ(box().text(var::message_text), u"A test sign.");
        EXPECT_EQ(box().alarm(0).integer(), 29); // 30, counted down once since
        const std::vector<Drawn>& drawn = everythingDrawn();
        const auto outline =
            std::find_if(drawn.begin(), drawn.end(), [](const Drawn& d) { return d.outline; });
        ASSERT_NE(outline, drawn.end());
        EXPECT_EQ(outline->x1, 297);
        EXPECT_EQ(outline->y1, 297);
        EXPECT_EQ(outline->x2, 343);
        EXPECT_EQ(outline->y2, 343);
        EXPECT_DOUBLE_EQ(outline->alpha, 0.35);
        EXPECT_EQ(outline->color, kWhite);
        putMouse(321, 320);
    });
    // Resting on it: it stays, renewed every frame.
    steps.push_back([] {
        EXPECT_EQ(box().alarm(0).integer(), 29);
        putMouse(100, 100);
    });
    // Left: it lingers 30 steps.
    steps.push_back([] {
        EXPECT_EQ(box().text(var::message_text), u"A test sign.");
        EXPECT_EQ(box().alarm(0).integer(), 28);
        putMouse(100, 100);
    });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(MessageBoxRun, ThePoliceIndicatorAndCountdown)
{
    std::vector<std::function<void()>> steps;
    steps.push_back([] { box().alarm(1) = 90; });
    steps.push_back([] {
        EXPECT_EQ(box().text(var::police_counter), u"1s");
        EXPECT_EQ(box()[var::police_sprite].integer(), spr::Sprite565);
        EXPECT_EQ(box().real(var::police_indicator_x), 1024 - 41);
        EXPECT_EQ(box().real(var::police_indicator_y), 501); // the exit stands higher than 600 - 41
        const Drawn* indicator = drewSprite(spr::Sprite565);
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(indicator->x1, 983);
        EXPECT_TRUE(drewText(u"1s"));
        // A 1920 x 1080 window: the view stands centred over the room, past it into the bands,
        // and the indicator with its counter stands in from the view's corner, in the band.
        frontend::view0(gml::BuiltinGlobals::view_xview) = -448;
        frontend::view0(gml::BuiltinGlobals::view_yview) = -240;
        frontend::view0(gml::BuiltinGlobals::view_wview) = 1920;
        frontend::view0(gml::BuiltinGlobals::view_hview) = 1080;
        destroyAll(obj::LevelExit);
    });
    steps.push_back([] {
        EXPECT_EQ(box().real(var::police_indicator_x), -448 + 1920 - 41);
        EXPECT_EQ(box().real(var::police_indicator_y), -240 + 1080 - 41);
        const Drawn* indicator = drewSprite(spr::Sprite565);
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(indicator->x1, -448 + 1920 - 41);
        EXPECT_TRUE(drewText(u"1s"));
        frontend::view0(gml::BuiltinGlobals::view_xview) = 0;
        frontend::view0(gml::BuiltinGlobals::view_yview) = 0;
        frontend::view0(gml::BuiltinGlobals::view_wview) = 1024;
        frontend::view0(gml::BuiltinGlobals::view_hview) = 600;
        create(obj::LevelExit, 900, 501);
        box().alarm(1) = 59;
    });
    steps.push_back([] {
        EXPECT_EQ(box().text(var::police_counter), u"0s");
        box().alarm(1) = -1;
        game::setEach(obj::MenuController, var::view_mode, 3);
        destroyAll(obj::MissionResults);
    });
    steps.push_back([] {
        EXPECT_EQ(box().text(var::police_counter), u"30s");
        const Self results = create(obj::MissionResults, 0, 0);
        results[var::police_response_time] = 50;
    });
    steps.push_back([] {
        EXPECT_EQ(box().text(var::police_counter), u"25s");
        game::setEach(obj::MenuController, var::view_mode, 1);
        // Without tutorial boxes no indicator, but the countdown still fires.
        game::global(glb::option_tutorial_boxes) = 0;
        box().alarm(1) = 2;
    });
    steps.push_back([] { EXPECT_EQ(drewSprite(spr::Sprite565), nullptr); });
    steps.push_back([] {
        ASSERT_EQ(game::count(obj::PoliceSniper), 1);
        EXPECT_EQ(first(obj::PoliceSniper).real(builtin::x), 920);
        EXPECT_EQ(first(obj::PoliceSniper).real(builtin::y), 496);
        game::global(glb::option_tutorial_boxes) = 1;
    });
    steps.push_back([] {
        EXPECT_EQ(box()[var::police_sprite].kind(), game::GMLVarKind::None); // inside the view
        first(obj::PoliceSniper)[builtin::x] = 1100;
    });
    steps.push_back([] {
        EXPECT_EQ(box()[var::police_sprite].integer(), spr::Sprite407);
        // No new sniper while one stands.
        box().alarm(1) = 1;
    });
    steps.push_back([] {
        EXPECT_EQ(game::count(obj::PoliceSniper), 1);
        destroyAll(obj::PoliceSniper);
        destroyAll(obj::LevelExit);
        create(obj::LevelExit215, 100, 101);
        box().alarm(1) = 1;
    });
    steps.push_back([] {
        ASSERT_EQ(game::count(obj::PoliceSniper), 1);
        EXPECT_EQ(first(obj::PoliceSniper).real(builtin::x), 120);
        EXPECT_EQ(first(obj::PoliceSniper).real(builtin::y), 96);
        destroyAll(obj::PoliceSniper);
        destroyAll(obj::LevelExit215);
        box().alarm(1) = 1;
    });
    steps.push_back([] {
        EXPECT_EQ(game::count(obj::PoliceSniper), 0);
        EXPECT_EQ(box().real(var::police_indicator_y), 600 - 41);
        // An opening sequence still counting, or a music change's picture: nothing drawn.
        box().alarm(1) = 300;
        frontend::message_box_show(text(u"Quiet"), Value::from_int(30), Value::from_int(2));
        create(obj::OpeningSequence, 0, 0).alarm(0) = 100;
    });
    steps.push_back([] {
        EXPECT_FALSE(drewText(u"Quiet"));
        EXPECT_EQ(drewSprite(spr::Sprite565), nullptr);
        destroyAll(obj::OpeningSequence);
        game::setEach(obj::MenuController, var::menu_track_changed, 1);
    });
    steps.push_back([] {
        EXPECT_FALSE(drewText(u"Quiet"));
        game::setEach(obj::MenuController, var::menu_track_changed, 0);
    });
    steps.push_back([] {
        EXPECT_TRUE(drewText(u"Quiet"));
        EXPECT_NE(drewSprite(spr::Sprite565), nullptr);
    });
    ASSERT_TRUE(runSteps(steps));
}

// The tip of the Player's interaction target: each new target fades in again from 0; a target
// that no longer overlaps the Player is dropped.
TEST_F(MessageBoxRun, ANewPromptTargetFadesInAgain)
{
    std::vector<std::function<void()>> steps;
    const auto target = [](int32_t object) {
        const Self player = first(obj::Player);
        const Self prompt = create(object, player.real(builtin::x), player.real(builtin::y) - 20);
        game::setEach(obj::Player, var::interaction_target, prompt);
        return prompt.id();
    };
    steps.push_back([&] {
        game::global(glb::controls_locked) = 0;
        game::setEach(obj::Player, var::interaction_prompt, u"Press W");
        target(obj::ControlPrompt);
    });
    steps.push_back([] {
        EXPECT_NEAR(box().real(var::tip_fade), 1.0 / 30, 1e-12);
        EXPECT_EQ(box()[var::last_prompt_target].integer(), first(obj::ControlPrompt).id());
        EXPECT_TRUE(drewText(u"Press W"));
    });
    steps.push_back([&] {
        EXPECT_NEAR(box().real(var::tip_fade), 2.0 / 30, 1e-12);
        // The move prompt claims the target again while it touches the Player: it goes first.
        gml::instance_destroy(first(obj::ControlPrompt).instance(), nullptr);
        target(obj::ControlPrompt468);
    });
    steps.push_back([] {
        EXPECT_NEAR(box().real(var::tip_fade), 1.0 / 30, 1e-12);
        EXPECT_EQ(box()[var::last_prompt_target].integer(), first(obj::ControlPrompt468).id());
        first(obj::ControlPrompt468)[builtin::x] = first(obj::Player).real(builtin::x) + 400;
    });
    steps.push_back([] {
        EXPECT_EQ(first(obj::Player)[var::interaction_target].kind(), game::GMLVarKind::None);
        EXPECT_EQ(box()[var::last_prompt_target].kind(), game::GMLVarKind::None);
        EXPECT_FALSE(drewText(u"Press W"));
    });
    ASSERT_TRUE(runSteps(steps));
}

// A stairwell's tip "W: Up##S: Down" shows only while its keys would take the Player through: on
// the floor, in the normal view, with the controls on. With the gun drawn (the standoff draws its
// "Space: Continue" in the same place) or the controls off it is not drawn; the target stays.
TEST_F(MessageBoxRun, AStairwellsTipShowsOnlyWhileItsKeysWouldTakeThePlayerThrough)
{
    constexpr char16_t kStairwellTip[] = u"W: Up##S: Down";
    struct Case
    {
        const char* name;
        double viewMode;
        double canMove;
        bool drawn;
    };
    const Case cases[] = {
        {"normal view", 1, 1, true},
        {"gun drawn", 3, 1, false},
        {"controls off", 1, 0, false},
    };
    std::vector<std::function<void()>> steps(kLandingFrames, [] {});
    steps.push_back([] {
        game::global(glb::controls_locked) = 0;
        const Self player = first(obj::Player);
        create(obj::Stairwell, player.real(builtin::x), player.real(builtin::y));
    });
    for (const Case& c : cases) {
        // The stairwell claims the Player's target as its step does (that step is the devices').
        steps.push_back([c, kStairwellTip] {
            game::setEach(obj::Player, var::interaction_target, first(obj::Stairwell));
            game::setEach(obj::Player, var::interaction_prompt, kStairwellTip);
            game::setEach(obj::MenuController, var::view_mode, c.viewMode);
            game::global(glb::player_can_move) = c.canMove;
        });
        steps.push_back([c, kStairwellTip] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(first(obj::Player)[var::interaction_target].integer(), first(obj::Stairwell).id());
            EXPECT_EQ(drewText(kStairwellTip), c.drawn);
        });
    }
    ASSERT_TRUE(runSteps(steps));
}

// The tip stands under the Player's feet, but over its head while a box stands at the view's foot
// (the message, or a tutorial hint): the Player on the ground floor walks at the view's foot, and
// a lift's hint covered "W: Go up", a boss's description "W: Up".
TEST_F(MessageBoxRun, ATipGoesOverThePlayersHeadWhileABoxStandsAtTheViewsFoot)
{
    constexpr char16_t kTip[] = u"W: Up";
    struct Case
    {
        const char* name;
        const char16_t* message;
        bool hint;
        bool overHead;
    };
    const Case cases[] = {
        {"nothing at the foot", u"", false, false},
        {"a description", u"The boss.", false, true},
        {"a tutorial hint", u"", true, true},
    };
    std::vector<std::function<void()>> steps(kLandingFrames, [] {});
    steps.push_back([] {
        game::global(glb::controls_locked) = 0;
        game::global(glb::player_can_move) = 1;
        game::global(glb::option_tutorial_boxes) = 1;
        game::setEach(obj::MenuController, var::view_mode, 1);
        const Self player = first(obj::Player);
        create(obj::Stairwell, player.real(builtin::x), player.real(builtin::y));
    });
    for (const Case& c : cases) {
        steps.push_back([c, kTip] {
            destroyAll(obj::TutorialHint);
            game::setEach(obj::Player, var::interaction_target, first(obj::Stairwell));
            game::setEach(obj::Player, var::interaction_prompt, kTip);
            frontend::message_box_show(text(c.message), Value::from_int(60), Value::from_int(1));
            if (c.hint)
                create(obj::TutorialHint, 0, 0)[builtin::visible] = 1;
            forgetDrawn();
        });
        steps.push_back([c, kTip] {
            SCOPED_TRACE(c.name);
            const Self player = first(obj::Player);
            const auto& drawn = everythingDrawn();
            const auto tip = std::find_if(drawn.begin(), drawn.end(),
                                          [&](const Drawn& each) { return each.kind == Kind::Text && each.text == kTip; });
            ASSERT_NE(tip, drawn.end());
            if (c.overHead)
                EXPECT_LT(tip->y1, player.real(builtin::bbox_top));
            else
                EXPECT_GT(tip->y1, player.real(builtin::bbox_bottom));
        });
    }
    ASSERT_TRUE(runSteps(steps));
}

// On the results screen the message (a row's explanation) stands at the view's foot unless it
// would cover the Continue button there (a view 600 high: the button reaches 580); then over the
// results' panel, at the view's top. Elsewhere always at the foot.
TEST_F(MessageBoxRun, TheResultsExplanationStandsClearOfTheContinueButton)
{
    std::vector<std::function<void()>> steps;
    steps.push_back([] {
        frontend::message_box_show(text(u"Your pay isn't affected by your ratings."), Value::from_int(60),
                                   Value::from_int(1));
        const Self results = first(obj::MissionResults);
        ASSERT_TRUE(results);
        results[builtin::visible] = 1;
        results[var::results_top] = 55;
        results[var::box_bottom] = 580;
        const frontend::ViewBox low{0, 0, 1024, 600}, tall{0, 0, 1280, 720};
        EXPECT_EQ(frontend::messagePanelAnchor(box(), low), 600);
        asIfInRoom(rm::Results, [&] {
            EXPECT_EQ(frontend::messagePanelAnchor(box(), low), 55 - 20 + 18);
            results[var::box_bottom] = 640;
            EXPECT_EQ(frontend::messagePanelAnchor(box(), tall), 720);
        });
        results[builtin::visible] = 0;
    });
    ASSERT_TRUE(runSteps(steps));
}

} // namespace
} // namespace vtest

// The move and climb prompts in room F1 beside its Player, one step a frame: the texts from the
// bound keys as the Player's prompt, their ends once the Player has left them, the jump hint's fade
// started by the first cling, a nearer target kept, and the "Control tips:" option.
#include "app/objects/instance_builtins.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"

namespace vtest {
namespace {

using game::first;
using game::global;
using game::Self;
using game::Value;
namespace builtin = gml::builtin;

constexpr char16_t kMoveText[] = u"A: Move left##D: Move right";
constexpr char16_t kClimbText[] = u"W: Climb up##S: Climb down";
// The prompts' box is 16 x 64 from its top-left corner.
constexpr double kPromptWidth = 16, kPromptHeight = 64;

std::u16string prompt()
{
    return first(obj::Player).text(var::interaction_prompt);
}

// A prompt whose box covers the Player's middle.
Self promptOnPlayer(int32_t object)
{
    const Self player = first(obj::Player);
    return create(object, player.real(builtin::x) - kPromptWidth / 2,
                           player.real(builtin::y) - kPromptHeight + 8);
}

// Its box's left edge the given distance right of the Player's box.
void besidePlayer(Self prompt, double gap)
{
    prompt[builtin::x] = first(obj::Player).real(builtin::bbox_right) + gap;
}

class ControlPromptRun : public FrontendRun
{
};

TEST_F(ControlPromptRun, TheMovePromptOffersTheBoundKeysAndGoesOnceLeft)
{
    Self touched, untouched;
    std::vector<std::function<void()>> steps(kLandingFrames, [] {});
    steps.push_back([&] {
        global(glb::controls_locked) = 0;
        touched = promptOnPlayer(obj::ControlPrompt);
        untouched = create(obj::ControlPrompt, first(obj::Player).real(builtin::x) + 400, 0);
        EXPECT_EQ(touched.integer(var::prompt_touched), 0);
    });
    steps.push_back([&] {
        EXPECT_EQ(prompt(), kMoveText);
        EXPECT_EQ(touched.integer(var::prompt_touched), 1);
        EXPECT_EQ(untouched.integer(var::prompt_touched), 0);
        global(glb::key_left) = 145;
    });
    steps.push_back([&] { EXPECT_EQ(prompt(), u"Key 145: Move left##D: Move right"); });
    steps.push_back([&] {
        EXPECT_TRUE(drewText(u"Key 145: Move left##D: Move right"));
        // Its left edge on the Player's right edge still counts as touching, a pixel further no more.
        besidePlayer(touched, 0);
    });
    steps.push_back([&] {
        EXPECT_TRUE(alive(touched));
        besidePlayer(touched, 1);
    });
    steps.push_back([&] { EXPECT_FALSE(alive(touched)); });
    for (int wait = 0; wait < 30; ++wait)
        steps.push_back([] {});
    steps.push_back([&] { EXPECT_TRUE(alive(untouched)); });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(ControlPromptRun, WithControlTipsOffTheMovePromptStillClaimsAndGoesButNothingIsDrawn)
{
    Self touched;
    std::vector<std::function<void()>> steps(kLandingFrames, [] {});
    steps.push_back([&] {
        global(glb::controls_locked) = 0;
        global(glb::option_control_tips) = 0;
        touched = promptOnPlayer(obj::ControlPrompt);
    });
    steps.push_back([&] { EXPECT_EQ(prompt(), kMoveText); });
    steps.push_back([&] {
        EXPECT_FALSE(drewText(kMoveText));
        besidePlayer(touched, 40);
    });
    steps.push_back([&] { EXPECT_FALSE(alive(touched)); });
    ASSERT_TRUE(runSteps(steps));
}

// The Player's target lies nearer than the prompt's position: the prompt does not take it over.
TEST_F(ControlPromptRun, ANearerTargetKeepsItsPrompt)
{
    std::vector<std::function<void()>> steps(kLandingFrames, [] {});
    steps.push_back([&] {
        global(glb::controls_locked) = 0;
        const Self player = first(obj::Player);
        const Self nearer = create(obj::ControlPrompt468, player.real(builtin::x), player.real(builtin::y) - 48);
        nearer[builtin::visible] = 1;
        player[var::interaction_target] = nearer;
        player[var::interaction_prompt] = u"W: Open";
        promptOnPlayer(obj::ControlPrompt);
    });
    steps.push_back([&] {
        EXPECT_EQ(prompt(), u"W: Open");
        EXPECT_EQ(first(obj::ControlPrompt).integer(var::prompt_touched), 1);
    });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(ControlPromptRun, AFirstClingAwayFromTheClimbPromptEndsItAtOnceAndStartsTheJumpHintsFade)
{
    Self jumpHint, climb;
    std::vector<std::function<void()>> steps(kLandingFrames, [] {});
    steps.push_back([&] {
        jumpHint = create(obj::TutorialHint91, 0, 0);
        climb = create(obj::ControlPrompt468, first(obj::Player).real(builtin::x) + 300, 0);
    });
    steps.push_back([&] {
        EXPECT_FALSE(climb.truthy(builtin::visible));
        stepInState(u"Right", climb);
        EXPECT_EQ(jumpHint.alarm(0).integer(), 30);
        EXPECT_TRUE(climb.truthy(builtin::visible));
    });
    steps.push_back([&] { EXPECT_FALSE(alive(climb)); });
    for (int wait = 0; wait < 27; ++wait)
        steps.push_back([] {});
    steps.push_back([&] { EXPECT_TRUE(alive(jumpHint)); });
    steps.push_back([&] { EXPECT_FALSE(alive(jumpHint)); });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(ControlPromptRun, TheClimbPromptShowsAtTheWallUntilThePlayerIsMoreThanTenPixelsAway)
{
    Self climb;
    std::vector<std::function<void()>> steps(kLandingFrames, [] {});
    steps.push_back([&] {
        global(glb::controls_locked) = 0;
        climb = promptOnPlayer(obj::ControlPrompt468);
    });
    steps.push_back([&] {
        stepInState(u"Right", climb);
        EXPECT_EQ(prompt(), kClimbText);
        global(glb::key_up) = 'I';
        global(glb::key_down) = 'K';
        stepInState(u"Right", climb);
        EXPECT_EQ(prompt(), u"I: Climb up##K: Climb down");
    });
    steps.push_back([&] {
        EXPECT_TRUE(drewText(u"I: Climb up##K: Climb down"));
        besidePlayer(climb, 9);
    });
    steps.push_back([&] {
        EXPECT_TRUE(alive(climb));
        besidePlayer(climb, 10);
    });
    steps.push_back([&] { EXPECT_FALSE(alive(climb)); });
    ASSERT_TRUE(runSteps(steps));
}

} // namespace
} // namespace vtest

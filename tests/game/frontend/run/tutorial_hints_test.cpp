// The tutorial hints in room F1 beside its Player, one step a frame: the parent's fade, its end and
// the "Tutorial boxes:" option; each lesson's show and done conditions, the texts (a copy written
// apart from the game's table), the Dedazirav hint's two faces, the once-per-campaign hints and
// the two triggers; watched devices that are missing end nothing.
#include "app/objects/instance_builtins.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"

#include <cmath>
#include <memory>

namespace vtest {
namespace {

using game::count;
using game::first;
using game::global;
using game::Self;
using game::Value;
namespace builtin = gml::builtin;

// What a fade gains in one step, so 30 steps lead from 0 to full opacity. The closing alarm of 30
// takes the opacity down by the same amount. Expected values below are multiples of it, such as 2
// * kStep after two steps.
constexpr double kStep = 1.0 / 30;
// The hints' box is 32 x 32 from its top-left corner.
constexpr double kHintSize = 32;
// The jump hint's panel: five lines 13 px apart, 1.1 times, and 5 px above and below them, standing
// 15 px above the view's bottom (600); its 32 px icon centred in that height.
constexpr double kJumpIconTop = 528; // floor(600 - 15 - 81.5 + (81.5 - 32) / 2), the panel 81.5 px tall

// A # breaks the line, so each ## leaves a blank one: three sentences and two blanks give the five
// lines kJumpIconTop is reckoned from. Another line count here moves the icon.
constexpr char16_t kJumpText[] = u"Hold down the left mouse button to aim a jump.##It takes a moment to charge up to "
                                 u"full strength.##You can always adjust the strength of a jump by moving the mouse.";
constexpr char16_t kFallsText[] = u"In case it's not already obvious, long falls don't kill you.";
constexpr char16_t kDezedaviFirst[] =
    u"The Dezedavi lets you Dedazirav enemy guns.##When you link FROM a gun TO something else, it'll activate that "
    u"instead of firing.##When a guard's gun doesn't work as expected, he'll fix it.";
constexpr char16_t kDezedaviSecond[] = u"The Dezedavi also lets you link devices TO guns.##When that device is "
                                       u"activated, the gun will go off.##Linking to or from a gun costs 4 batteries.";
constexpr char16_t kTwoGuards[] = u"Guards will shoot on sight.##The cursor turns red in areas guards can see.##Jump "
                                  u"on a guard to pin him to the ground.";
constexpr char16_t kOneGuard[] = u"Only guards can use the red hand-scanners.#In the dark, guards will look for a "
                                 u"lightswitch.##Guards can't see very far in the dark.";
// Differs from kOneGuard only after the first sentence, where ## stands instead of a single #. The
// texts are compared whole, so the two constants cannot be merged.
constexpr char16_t kScanners[] = u"Only guards can use the red hand-scanners.##In the dark, guards will look for a "
                                 u"lightswitch.##Guards can't see very far in the dark.";
constexpr char16_t kGunText[] = u"Hold right mouse or Left Shift to draw your gun.##Guards won't shoot while your gun "
                                u"points at them.##If you get close, they'll back off. If you get too close, they'll "
                                u"shoot.";
constexpr char16_t kOpenView[] = u"Switch to Dedazirav mode with the mouse wheel or Left Alt.";
constexpr char16_t kLinking[] = u"Click and drag a line from any device to link it to any other.#    #If you link from "
                                u"the switch to the door, the switch can open the door.##Direction matters. Linking "
                                u"them the other way around won't do anything.";

void destroy(Self instance)
{
    gml::instance_destroy(instance.instance(), nullptr);
}

Self messageBox()
{
    return first(obj::MessageBox);
}

// An instance whose 32 x 32 box covers the Player's middle: "at" it for place_meeting.
Self onPlayer(int32_t object)
{
    const Self player = first(obj::Player);
    return create(object, player.real(builtin::x) - kHintSize / 2, player.real(builtin::y) - kHintSize);
}

// 400 px to the right of the Player and at a fixed height, well beyond a 32 px hint box at its
// spot. The Player's place is read at the call, so call this from a step, once the Player exists.
Self farAway(int32_t object)
{
    return create(object, first(obj::Player).real(builtin::x) + 400, 100);
}

void moveAway(Self instance)
{
    instance[builtin::x] = first(obj::Player).real(builtin::x) + 400;
}

// An alarm that is not running reads -1. The tests take -1 as a hint that is not ending, and 30 as
// one whose closing alarm was set in the step just run.
int alarm0(Self instance)
{
    return instance.alarm(0).integer();
}

// Adds empty steps while the list is being built; they run later, in runSteps. With n of them
// between two checks, the checks are n + 1 steps apart, which the counts in the fades below rely
// on.
void idle(std::vector<std::function<void()>>& steps, int count)
{
    for (int i = 0; i < count; ++i)
        steps.push_back([] {});
}

class TutorialHintRun : public FrontendRun
{
protected:
    // The member initializer has filled steps before this body runs, so front() is the first
    // landing step; kLandingFrames must be at least 1. Replacing that step keeps the list's
    // length, and the bindings are set before a test's own steps.
    TutorialHintRun()
    {
        // The boot room's key bindings, which F1's probe does not stand in for.
        steps.front() = [] { frontend::keys_set_defaults(); };
    }
    // A test's own steps are appended to these, so they run after kLandingFrames frames. They are
    // closures run later: locals taken by reference must outlive runSteps, and those made inside a
    // loop body are held by shared_ptr for that reason.
    std::vector<std::function<void()>> steps = std::vector<std::function<void()>>(kLandingFrames, [] {});
};

TEST_F(TutorialHintRun, TheParentFadesInHushesTheMessageAndEndsThroughItsAlarm)
{
    Self hint;
    steps.push_back([&] {
        hint = create(obj::TutorialHint91, 0, 0);
        EXPECT_EQ(hint.real(var::fade_alpha), 0);
        EXPECT_EQ(hint.real(builtin::depth), -99999);
        EXPECT_EQ(hint.integer(var::hint_stage), -1);
    });
    steps.push_back([&] { EXPECT_DOUBLE_EQ(hint.real(var::fade_alpha), kStep); });
    steps.push_back([&] {
        EXPECT_DOUBLE_EQ(hint.real(var::fade_alpha), 2 * kStep);
        EXPECT_TRUE(drewText(kJumpText));
        EXPECT_EQ(messageBox().text(var::message_text), u"");
        EXPECT_EQ(messageBox().integer(var::message_style), 10);
        // The box at the view's bottom centre, at half the opacity drawn last frame: as tall as the
        // five lines of text and their margins, its bottom 15 px above the view's, the icon centred
        // in its height.
        const Drawn* icon = drewSprite(spr::Sprite400);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->y1, kJumpIconTop);
    });
    idle(steps, 40);
    // This is 43 steps after the creation, where unchecked growth would have reached 43/30, about
    // 1.43. The range leaves room for one step of overshoot, since a sum of 1/30s need not hit 1
    // exactly.
    steps.push_back([&] {
        EXPECT_GE(hint.real(var::fade_alpha), 1);
        EXPECT_LT(hint.real(var::fade_alpha), 1 + kStep);
        // Once the alarm runs, the opacity is taken from it and no longer added up: 29 steps left
        // give 29/30 in the next step, whatever overshoot the fade-in ended with.
        hint.alarm(0) = 30;
    });
    steps.push_back([&] { EXPECT_DOUBLE_EQ(hint.real(var::fade_alpha), 29.0 / 30); });
    // From 29 left, 28 more steps bring the alarm to 1 and the opacity to 1/30. One step later it
    // reaches 0 and the hint is destroyed.
    idle(steps, 27);
    steps.push_back([&] {
        EXPECT_DOUBLE_EQ(hint.real(var::fade_alpha), 1.0 / 30);
        EXPECT_EQ(messageBox().integer(var::message_style), 10);
    });
    steps.push_back([&] {
        EXPECT_FALSE(alive(hint));
        // The hint holds the message box at style 10 through its whole fade; the box is back at 0
        // in the same step in which the hint is found gone.
        EXPECT_EQ(messageBox().integer(var::message_style), 0);
    });
    ASSERT_TRUE(runSteps(steps));
}

// The save list ends a hint by the next step, with no 30 steps of fading. For the option the test
// looks at visibility and the drawn text, not at whether the hint still exists.
TEST_F(TutorialHintRun, ALoadGameListOrTheOptionOffEndsOrHidesEveryHint)
{
    Self listed, hidden;
    steps.push_back([&] { listed = create(obj::TutorialHint91, 0, 0); });
    steps.push_back([&] { create(obj::SaveManager, 0, 0); });
    steps.push_back([&] {
        EXPECT_FALSE(alive(listed));
        // Has to go before the second hint is made: it would end that hint too, and the option
        // would not be what is tested.
        destroy(first(obj::SaveManager));
    });
    steps.push_back([&] {
        global(glb::option_tutorial_boxes) = 0;
        hidden = create(obj::TutorialHint91, 0, 0);
    });
    steps.push_back([&] { EXPECT_FALSE(hidden.truthy(builtin::visible)); });
    steps.push_back([&] { EXPECT_FALSE(drewText(kJumpText)); });
    ASSERT_TRUE(runSteps(steps));
}

// 653 fades 30 steps after the Player left it; 688 150, its opacity far above 1 meanwhile.
TEST_F(TutorialHintRun, TheHintsAtThePlayersSpotStayWhileItStandsThereAndFadeOnceItLeft)
{
    struct Case
    {
        int32_t object;
        // The alarm value, in steps, that the hint holds while the Player stands at it.
        int fade;
    };
    for (const Case c : {Case{obj::TutorialHintFalls, 30}, Case{obj::TutorialHintDevedidaviza, 150}}) {
        const auto hint = std::make_shared<Self>();
        steps.push_back([hint, c] {
            *hint = onPlayer(c.object);
            EXPECT_FALSE(hint->truthy(builtin::visible));
        });
        steps.push_back([hint, c] {
            EXPECT_TRUE(hint->truthy(builtin::visible));
            EXPECT_EQ(alarm0(*hint), c.fade);
        });
        idle(steps, 5);
        steps.push_back([hint, c] {
            EXPECT_EQ(alarm0(*hint), c.fade);
            // The alarm counts down by one, gives the opacity and is then set back to its start
            // while the Player stays. That makes 29/30 for 30 and 149/30, about 4.97, for 150, so
            // the longer hint does not drop below 1 until its last 30 steps.
            EXPECT_DOUBLE_EQ(hint->real(var::fade_alpha), (c.fade - 1) / 30.0);
            if (c.object == obj::TutorialHintFalls) {
                EXPECT_TRUE(drewText(kFallsText));
            }
            moveAway(*hint);
        });
        // The hint is moved off with its alarm at c.fade. For 30, the 28 idle steps leave 2, the
        // next step sees 1 and a living hint, and the 30th step sees 0 and none.
        idle(steps, c.fade - 2);
        steps.push_back([hint] { EXPECT_TRUE(alive(*hint)); });
        steps.push_back([hint] { EXPECT_FALSE(alive(*hint)); });
    }
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(TutorialHintRun, TwoHintsOnShowAtOnceTakeTurnsAtTheViewsFoot)
{
    // The jump hint first, the falls hint at the Player's spot after it: the later one's box waits
    // while the earlier one's shows (never raised over the level's ground floor), and stands at the
    // foot once that has ended.
    const auto jump = std::make_shared<Self>();
    const auto falls = std::make_shared<Self>();
    steps.push_back([jump, falls] {
        *jump = create(obj::TutorialHint91, 0, 0);
        *falls = onPlayer(obj::TutorialHintFalls);
    });
    idle(steps, 3);
    steps.push_back([jump] {
        const Drawn* jumpIcon = drewSprite(spr::Sprite400);
        const Drawn* fallsIcon = drewSprite(spr::Sprite765);
        ASSERT_NE(jumpIcon, nullptr);
        EXPECT_EQ(jumpIcon->y1, kJumpIconTop);
        EXPECT_EQ(fallsIcon, nullptr);
        EXPECT_FALSE(drewText(kFallsText));
        // Destroyed outright, so that the view's foot is free at once, without waiting for a fade.
        destroy(*jump);
    });
    idle(steps, 2);
    steps.push_back([falls] {
        ASSERT_TRUE(alive(*falls));
        const Drawn* fallsIcon = drewSprite(spr::Sprite765);
        ASSERT_NE(fallsIcon, nullptr);
        // By the jump panel's measure one line of text is 13 * 1.1 + 10 = 24.3 px, less than the
        // 32 px icon. The icon's height therefore sets the box: 600 - 15 - 32 = 553.
        EXPECT_EQ(fallsIcon->y1, 600 - 15 - kHintSize);
    });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(TutorialHintRun, TheDezedaviHintTurnsToItsSecondTextAtTheTriggerAndEndsOnceTheLaptopIsHacked)
{
    Self hint, laptop;
    steps.push_back([&] {
        hint = farAway(obj::TutorialHintDezedavi);
        // Unlike the parent's -1, this hint's stage has a meaning from its creation on: 1 goes
        // with the first text and 2 with the second.
        EXPECT_EQ(hint.integer(var::hint_stage), 1);
    });
    idle(steps, 5);
    steps.push_back([&] {
        EXPECT_TRUE(drewText(kDezedaviFirst));
        EXPECT_EQ(alarm0(hint), -1); // no laptop
        laptop = farAway(obj::ObjectiveLaptop);
        onPlayer(obj::DezedaviStageTrigger);
        // A second trigger out of the Player's reach. The count of 0 in the next step shows that
        // the touched one does not go alone.
        farAway(obj::DezedaviStageTrigger);
    });
    steps.push_back([&] {
        EXPECT_EQ(hint.integer(var::hint_stage), 2);
        // The opacity starts over so that the second text fades in like a new hint. The laptop
        // exists by now but is not hacked, so the alarm below still reads -1.
        EXPECT_EQ(hint.real(var::fade_alpha), 0);
        EXPECT_EQ(count(obj::DezedaviStageTrigger), 0);
        EXPECT_EQ(alarm0(hint), -1);
    });
    steps.push_back([&] {
        EXPECT_TRUE(drewText(kDezedaviSecond));
        // The hint tells a hacked laptop by its sprite, so changing the sprite is enough here; the
        // hacking itself is not played.
        laptop[builtin::sprite_index] = game::sprite(spr::Sprite373);
    });
    steps.push_back([&] { EXPECT_EQ(alarm0(hint), 30); });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(TutorialHintRun, TheDoorHintsEndWhenNoLockedDoorStandsAtThem)
{
    for (const int32_t object : {obj::TutorialHint518, obj::TutorialHintRuduzezer}) {
        const auto hint = std::make_shared<Self>();
        const auto door = std::make_shared<Self>();
        // The hint covers 100 to 132 both ways. The door's box runs from 100 to 116 across and
        // from 99 to 163 down, so the two overlap by 16 x 32 px.
        steps.push_back([hint, door, object] {
            *hint = create(object, 100, 100);
            // The door's box (16 x 64 above its origin, 8 px left) over the hint's.
            *door = create(obj::LockedDoor, 108, 163);
        });
        idle(steps, 3);
        steps.push_back([hint, door] {
            EXPECT_EQ(alarm0(*hint), -1);
            destroy(*door);
        });
        // The alarm starts in the first step that finds no door there. This hint is left to run
        // out while the next case begins.
        steps.push_back([hint] { EXPECT_EQ(alarm0(*hint), 30); });
    }
    ASSERT_TRUE(runSteps(steps));
}

// 522, 524 and 525 end once the Player reaches them; placed away from it they stay.
TEST_F(TutorialHintRun, TheGadgetHintsEndWhenThePlayerReachesThem)
{
    for (const int32_t object : {obj::TutorialHintGun, obj::TutorialHintZozezazedez, obj::TutorialHintZevizovore}) {
        const auto hint = std::make_shared<Self>();
        steps.push_back([hint, object] { *hint = farAway(object); });
        idle(steps, 3);
        // The hint is moved onto the Player by the same offsets as in onPlayer. Having first stood
        // apart for some steps without ending, it can owe its alarm only to the meeting.
        steps.push_back([hint] {
            EXPECT_EQ(alarm0(*hint), -1);
            const Self player = first(obj::Player);
            (*hint)[builtin::x] = player.real(builtin::x) - kHintSize / 2;
            (*hint)[builtin::y] = player.real(builtin::y) - kHintSize;
        });
        steps.push_back([hint] {
            EXPECT_EQ(alarm0(*hint), 30);
            // Destroyed so that its 30 steps of fading do not run into the next case.
            destroy(*hint);
        });
    }
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(TutorialHintRun, TheGuardHintsFollowHowManyGuardsThereAre)
{
    // Here first is a guard and hides game::first inside this test, so the lambdas cannot call
    // that function by its short name. The helper farAway is not affected.
    Self byCount, shootOnSight, first, second;
    steps.push_back([&] {
        first = create(obj::Guard, 900, 100);
        second = create(obj::Guard, 950, 100);
        byCount = farAway(obj::TutorialHint478);
        shootOnSight = farAway(obj::TutorialHint469);
        // 478 has no text until its own step has counted the guards, while 469 gets its text at
        // creation. Both are therefore read before a step has run.
        EXPECT_EQ(byCount.text(var::hint_text), u"");
        EXPECT_EQ(shootOnSight.text(var::hint_text), kTwoGuards);
    });
    steps.push_back([&] {
        EXPECT_EQ(byCount.text(var::hint_text), kTwoGuards);
        EXPECT_EQ(alarm0(shootOnSight), -1);
        destroy(second);
    });
    steps.push_back([&] {
        EXPECT_EQ(byCount.text(var::hint_text), kOneGuard);
        EXPECT_EQ(alarm0(byCount), -1);
        // One guard is too few for 469, whose alarm starts, while 478 only changes its text and
        // stays.
        EXPECT_EQ(alarm0(shootOnSight), 30);
        destroy(first);
    });
    // With no guard left, 478 puts its alarm back to 30 in each step. So 40 steps, longer than a
    // whole fade, leave it alive with 30 still on the alarm.
    idle(steps, 40);
    steps.push_back([&] {
        EXPECT_TRUE(alive(byCount));
        EXPECT_EQ(alarm0(byCount), 30);
        create(obj::Guard, 900, 100);
    });
    // A new guard stops the alarm from being put back but does not cancel it: it runs down through
    // these 29 steps and reaches 0 in the one after.
    idle(steps, 29);
    steps.push_back([&] { EXPECT_FALSE(alive(byCount)); });
    ASSERT_TRUE(runSteps(steps));
}

// 523 and 555: the second of a campaign goes at its creation.
TEST_F(TutorialHintRun, TheProfessionalsAndEnforcersHintsShowOncePerCampaign)
{
    struct Case
    {
        int32_t object;
        int32_t shown;
    };
    for (const Case c : {Case{obj::TutorialHintProfessionals, glb::hint_professionals_shown},
                         Case{obj::TutorialHintEnforcers, glb::hint_enforcers_shown}}) {
        const auto once = std::make_shared<Self>();
        const auto again = std::make_shared<Self>();
        const auto zone = std::make_shared<Self>();
        steps.push_back([once, again, c] {
            // Stands for the start of a campaign. The flag is set during the first hint's
            // creation, not in its first step, so the second hint, made in this same step, already
            // finds it at 1.
            global(c.shown) = 0;
            *once = farAway(c.object);
            EXPECT_EQ(global(c.shown).integer(), 1);
            *again = farAway(c.object);
        });
        steps.push_back([once, again, zone] {
            EXPECT_TRUE(alive(*once));
            EXPECT_FALSE(alive(*again));
            EXPECT_EQ(alarm0(*once), -1);
            // A lit zone around the Player.
            *zone = create(obj::LightingZone57, first(obj::Player).real(builtin::x) - 32,
                           first(obj::Player).real(builtin::y) - 32);
        });
        steps.push_back([once, zone] {
            EXPECT_EQ(alarm0(*once), 30);
            // The zone has to go before the next case, which first checks that its hint is not
            // ending; a lit zone around the Player would start that alarm.
            destroy(*zone);
            destroy(*once);
        });
    }
    ASSERT_TRUE(runSteps(steps));
}

// A level placing both, entered twice in a campaign: the hints show the first time only.
TEST_F(TutorialHintRun, ASecondStartOfALevelShowsNoOncePerCampaignHint)
{
    namespace kit = Vellmark::DataKit;
    kit::Room level{.m_index = rm::FrontendF3Next, .m_width = 640, .m_height = 480, .m_speed = 60};
    level.m_instances = {{.m_id = 100901, .m_object = obj::TutorialHintProfessionals, .m_x = 100, .m_y = 100},
                         {.m_id = 100902, .m_object = obj::TutorialHintEnforcers, .m_x = 200, .m_y = 100}};
    addRooms({level});
    struct Visit
    {
        int frame;
        int32_t room;
    };
    std::vector<std::pair<int, int>> counts;
    // Counts frames by itself, because the rooms change during the run. The fixture's steps, its
    // landing frames and key bindings included, are not used here.
    ASSERT_TRUE(run(12, [&](int frame) {
        if (frame == 1) {
            global(glb::hint_professionals_shown) = 0;
            global(glb::hint_enforcers_shown) = 0;
        }
        // The level is entered at frames 1 and 7 with F1 in between, and the hints are counted one
        // frame after each entry. The flags are cleared once, before the first entry, so the
        // second finds them at 1 and gives {0, 0}.
        for (const Visit visit : {Visit{1, rm::FrontendF3Next}, Visit{4, rm::FrontendF1}, Visit{7, rm::FrontendF3Next}}) {
            if (frame == visit.frame)
                goToRoom(visit.room);
        }
        if (frame == 2 || frame == 8)
            counts.emplace_back(count(obj::TutorialHintProfessionals), count(obj::TutorialHintEnforcers));
        if (frame == 8) {
            EXPECT_EQ(global(glb::hint_professionals_shown).integer(), 1);
            EXPECT_EQ(global(glb::hint_enforcers_shown).integer(), 1);
        }
    }));
    EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{1, 1}, {0, 0}}));
}

TEST_F(TutorialHintRun, ThePoliceHintWaitsForTheGunHintAndEndsOnceTheNearestLaptopIsHacked)
{
    Self police, gun, laptop;
    steps.push_back([&] {
        police = onPlayer(obj::TutorialHintPolice);
        gun = farAway(obj::TutorialHintGun);
    });
    steps.push_back([&] {
        // The police hint stands at the Player's spot and would show, but the gun hint's mere
        // existence holds it back, however far off that one is.
        EXPECT_FALSE(police.truthy(builtin::visible));
        EXPECT_TRUE(drewText(kGunText));
        destroy(gun);
    });
    steps.push_back([&] {
        EXPECT_TRUE(police.truthy(builtin::visible));
        moveAway(police); // no laptop: nothing ends
    });
    idle(steps, 3);
    steps.push_back([&] {
        EXPECT_EQ(alarm0(police), -1);
        // In line with the hint, hence nearer than the hacked laptop at x = 0. If a hacked laptop
        // anywhere were enough, the next step would already read 30.
        laptop = create(obj::ObjectiveLaptop, police.real(builtin::x), 50);
        create(obj::ObjectiveLaptop, 0, 50)[builtin::sprite_index] = game::sprite(spr::Sprite373);
    });
    steps.push_back([&] {
        EXPECT_EQ(alarm0(police), -1); // the hacked one is not the nearest
        EXPECT_EQ(police[var::hint_laptop].instance(), laptop);
        laptop[builtin::sprite_index] = game::sprite(spr::Sprite373);
    });
    steps.push_back([&] { EXPECT_EQ(alarm0(police), 30); });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(TutorialHintRun, TheWatchedDevicesThatAreMissingEndNothing)
{
    Self detectors, scanners, lonely, door;
    steps.push_back([&] {
        scanners = onPlayer(obj::TutorialHintScanners);
        lonely = farAway(obj::TutorialHintSoundDetectors);
        EXPECT_EQ(scanners.text(var::hint_text), kScanners);
    });
    idle(steps, 3);
    steps.push_back([&] {
        EXPECT_TRUE(scanners.truthy(builtin::visible));
        EXPECT_EQ(alarm0(scanners), -1);
        EXPECT_EQ(alarm0(lonely), -1);
        EXPECT_EQ(lonely[var::hint_door].kind(), game::GMLVarKind::None);
        // Made before its hint, so that it already stands there when the hint is created; lonely
        // was created while there was no door at all.
        door = create(obj::LockedDoor, 20, 100);
        detectors = create(obj::TutorialHintSoundDetectors, 10, 100);
    });
    steps.push_back([&] {
        EXPECT_EQ(detectors[var::hint_door].instance(), door);
        EXPECT_EQ(alarm0(detectors), -1);
        // A terminal appears with the sprite the scanners hint waits for. Until now there was
        // none, and its absence alone did not end that hint.
        create(obj::ObjectiveTerminal, 500, 50)[builtin::sprite_index] = game::sprite(spr::Sprite62);
        destroy(door);
    });
    steps.push_back([&] {
        EXPECT_EQ(alarm0(scanners), 30);
        EXPECT_EQ(alarm0(detectors), 30);
        // The door's end reaches the hint that had taken it as its own. For lonely, whose
        // hint_door was none, a missing door still counts for nothing.
        EXPECT_EQ(alarm0(lonely), -1);
    });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(TutorialHintRun, TheElevatorCircuitAndUnlinkingHintsShowWhenReached)
{
    Self elevator, circuit, unlinking, dual, box;
    steps.push_back([&] {
        elevator = farAway(obj::TutorialHintElevator);
        circuit = onPlayer(obj::TutorialHint477);
        unlinking = onPlayer(obj::TutorialHintUnlinking);
        // The offsets are those of the door hints' test, 108 - 100 and 163 - 100, so the door made
        // next overlaps this hint's box.
        dual = create(obj::TutorialHint416, 900, first(obj::Player).real(builtin::y) - 63);
        create(obj::LockedDoor, 908, first(obj::Player).real(builtin::y));
        box = create(obj::CircuitBox110, 0, 0);
    });
    steps.push_back([&] {
        EXPECT_TRUE(circuit.truthy(builtin::visible));
        EXPECT_TRUE(unlinking.truthy(builtin::visible));
        EXPECT_TRUE(dual.truthy(builtin::visible));
        EXPECT_FALSE(elevator.truthy(builtin::visible));
        EXPECT_EQ(alarm0(dual), -1);
        // The elevator hint stands far from the Player, so it is the state given for this one call
        // that shows it, not the place.
        stepInState(u"Elevator", elevator);
        EXPECT_TRUE(elevator.truthy(builtin::visible));
        box[var::tapped] = 1;
    });
    steps.push_back([&] {
        EXPECT_EQ(alarm0(circuit), 30);
        // It shares its spot with the circuit hint, yet tapping the box ends only that one.
        EXPECT_EQ(alarm0(unlinking), -1);
        EXPECT_EQ(alarm0(elevator), 30); // the Player's own state is not "Elevator"
    });
    ASSERT_TRUE(runSteps(steps));
}

// Its own fade and the parent's: 2/30 a step. Outside the view it tells how to open it; inside,
// how to link; outside again after that, nothing. Linking the switch to a Door 55 ends it.
TEST_F(TutorialHintRun, TheDedaziravHintTeachesTheViewThenTheLinkAndEndsOnceTheSwitchOpensTheDoor)
{
    Self hint, lightSwitch;
    // Mode 2 puts the hint inside the Dedazirav view and 1 outside it. The variable is written
    // directly, without the wheel or key that the hint's text names.
    const auto viewMode = [](int mode) { game::setEach(obj::MenuController, var::view_mode, mode); };
    steps.push_back([&] {
        hint = farAway(obj::TutorialHint472);
        lightSwitch = create(obj::LightSwitch, 0, 0);
    });
    steps.push_back([&] { EXPECT_DOUBLE_EQ(hint.real(var::fade_alpha), 2 * kStep); });
    steps.push_back([&] {
        EXPECT_TRUE(drewText(kOpenView));
        EXPECT_TRUE(game::equal(hint[builtin::sprite_index].value(), game::sprite(spr::Sprite398)));
        viewMode(2);
    });
    steps.push_back([&] {
        EXPECT_TRUE(drewText(kLinking));
        EXPECT_NE(drewSprite(spr::Sprite405), nullptr);
        EXPECT_EQ(hint.integer(var::hint_view_seen), 1);
        viewMode(1);
    });
    steps.push_back([&] {
        EXPECT_FALSE(drewText(kLinking));
        EXPECT_FALSE(drewText(kOpenView));
        EXPECT_FALSE(hint.truthy(builtin::visible));
        // A link to a door of another kind ends nothing.
        lightSwitch[var::link_target] = create(obj::LockedDoor, 0, 0);
    });
    steps.push_back([&] {
        EXPECT_EQ(alarm0(hint), -1);
        // The hint is hidden by now, so the alarm in the next step shows that it goes on watching
        // the switch while nothing is drawn.
        lightSwitch[var::link_target] = create(obj::Door, 0, 0);
    });
    steps.push_back([&] { EXPECT_EQ(alarm0(hint), 30); });
    // The switch stays linked, but the alarm is not put back as 478 does with its own. It runs
    // from 30 to 0 and the hint is gone 30 steps after it was first seen at 30.
    idle(steps, 28);
    steps.push_back([&] { EXPECT_TRUE(alive(hint)); });
    steps.push_back([&] { EXPECT_FALSE(alive(hint)); });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(TutorialHintRun, TheDismissTriggerEndsEveryHint)
{
    Self jump, dezedavi, trigger;
    // Two hints with unlike conditions, both out of the Player's reach and with no laptop in the
    // room, so that the alarms can come from the trigger alone.
    steps.push_back([&] {
        jump = farAway(obj::TutorialHint91);
        dezedavi = farAway(obj::TutorialHintDezedavi);
        trigger = farAway(obj::HintDismissTrigger);
    });
    steps.push_back([&] {
        EXPECT_TRUE(alive(trigger));
        EXPECT_EQ(alarm0(jump), -1);
        // Moved onto the Player instead of being made there: the checks above have shown that a
        // trigger standing elsewhere leaves the hints alone.
        trigger[builtin::x] = first(obj::Player).real(builtin::x) - 16;
        trigger[builtin::y] = first(obj::Player).real(builtin::y) - 48;
    });
    steps.push_back([&] {
        EXPECT_FALSE(alive(trigger));
        EXPECT_EQ(alarm0(jump), 30);
        EXPECT_EQ(alarm0(dezedavi), 30);
    });
    ASSERT_TRUE(runSteps(steps));
}

} // namespace
} // namespace vtest

// The police sniper and the aiming arm on the Player, in room "patrol" of the guards area (the
// floor's top at y 400 over x 0-479, the Player at x 600 on a floor of its own).
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using GuardsRun = vtest::PlayerRun;

// One pixel above the floor's top at y 400, the y at which a guard stands on it.
constexpr double kStanding = 399;

// Creation sets the new instance up before this returns, so a test can read or override its fields
// at once. The default y suits anything that stands on the floor.
Self place(int32_t object, double x, double y = kStanding)
{
    return Self::of(gml::instance_create(x, y, gml::ObjectPointerTable[object]));
}

void clearAll(int32_t object)
{
    game::with(object, [](Self each) { gml::instance_destroy(each.instance(), each.instance()); });
}

} // namespace

class Sniper : public GuardsRun
{
protected:
    // The body after the given frame, from frame 2 on.
    bool frames(int last, const std::function<void(int frame)>& body)
    {
        // Frame 1 is passed over, so frames(2, ...) calls the body exactly once, while a larger
        // last frame lets a test set up in frame 2 and look at the results in the frames after it.
        return run(last, [&](int frame) {
            if (frame >= 2)
                body(frame);
        });
    }
};

TEST_F(Sniper, TheSniperIsMadeWalkingInWithoutAGun)
{
    // Kept outside the lambda because frame 2 makes the sniper and frame 3 looks at the same one.
    Self sniper;
    ASSERT_TRUE(frames(3, [&](int frame) {
        if (frame == 2) {
            clearAll(obj::Guard);
            // Placed five pixels above the standing height, so the y of 399 checked next shows
            // that creation puts him down on the floor.
            sniper = place(obj::PoliceSniper, 400, 394);
            EXPECT_EQ(sniper.real(builtin::y), kStanding);
            EXPECT_EQ(sniper.text(var::kind), u"Sniper");
            EXPECT_EQ(sniper.real(var::accuracy), 200);
            EXPECT_EQ(sniper.real(var::walk_frame_px), 30);
            EXPECT_EQ(sniper.real(var::max_speed), 2);
            EXPECT_EQ(sniper.text(var::state), u"Moving");
            EXPECT_EQ(sniper.text(var::target_kind), u"Position");
            // 30 pixels to the left of where he was made: 400 - 30 = 370.
            EXPECT_EQ(sniper.real(var::target_x), 370);
            EXPECT_EQ(sniper.real(builtin::hspeed), -2);
            EXPECT_EQ(sniper.real(builtin::image_xscale), -1);
            EXPECT_EQ(sniper.integer(builtin::sprite_index), spr::SniperWalk);
            // His aim and his stand are one sprite, so only image_index tells a shot from mere
            // standing; the two tests on his frames further down depend on this.
            EXPECT_EQ(sniper.integer(var::spr_aim), spr::SniperStand);
            EXPECT_EQ(sniper[var::hotspot].instance().text(var::description_text),
                      u"A Police Sniper. Kills instantly from any range. You may be boned.");
            return;
        }
        EXPECT_FALSE(gml::instance_exists(sniper[var::gun].value()));
        // One frame of walking at hspeed -2: 400 - 2 = 398.
        EXPECT_EQ(sniper.real(builtin::x), 398);
    }));
}

TEST_F(Sniper, LeftOfTheExitTheSniperStopsThereTheFirst215BeforeAny74)
{
    ASSERT_TRUE(frames(2, [](int) {
        clearAll(obj::Guard);
        struct Case
        {
            const char* name;
            double exit74, exit215; // 0: none
            double x;               // after its step
            const char16_t* state;
        };
        // He stands at 290 walking left, so an exit to his right has been passed. With a 215 at
        // 250 still ahead he walks on, although the 74 at 300 is already behind him; with only
        // that 74 he is put on it at 300 and guards.
        for (const Case& c : {Case{"a 74", 300, 0, 300, u"Guarding"}, Case{"a 215 first", 300, 250, 290, u"Moving"},
                              Case{"a 215 only", 0, 320, 320, u"Guarding"}, Case{"no exit", 0, 0, 290, u"Moving"}}) {
            // Exits left over from the case before would decide this one too.
            clearAll(obj::LevelExit);
            clearAll(obj::LevelExit215);
            if (c.exit74 > 0)
                place(obj::LevelExit, c.exit74);
            if (c.exit215 > 0)
                place(obj::LevelExit215, c.exit215);
            const Self sniper = place(obj::PoliceSniper, 290);
            sniper.alarm(game::guard_alarm::Reasoning) = -1;
            // Called directly, the step runs without the engine's own movement, so a sniper who
            // walks on is still at 290 and not at 288.
            game::police_sniper_step(sniper, sniper);
            EXPECT_EQ(sniper.real(builtin::x), c.x) << c.name;
            EXPECT_EQ(sniper.text(var::state), c.state) << c.name;
            // An x other than 290 marks the cases in which he was stopped, and only those must
            // have lost the walk's speed, sprite and animation.
            if (c.x != 290) {
                EXPECT_EQ(sniper.real(builtin::hspeed), 0) << c.name;
                EXPECT_EQ(sniper.integer(builtin::sprite_index), spr::SniperStand) << c.name;
                EXPECT_EQ(sniper.real(builtin::image_speed), 0) << c.name;
                EXPECT_EQ(sniper.real(builtin::image_index), 0) << c.name;
            }
            gml::instance_destroy(sniper.instance(), sniper.instance());
        }
        // In the editor it has neither gun nor hotspot: its text goes nowhere.
        game::global(glb::editor_mode) = 1;
        // The editor flag is up only while he is created, which is when the hotspot is or isn't
        // made; his kind is set either way.
        const Self edited = place(obj::PoliceSniper, 200, 300);
        game::global(glb::editor_mode) = 0;
        EXPECT_EQ(edited[var::hotspot].kind(), game::GMLVarKind::None);
        EXPECT_EQ(edited.text(var::kind), u"Sniper");
    }));
}

// A shot shows the shooter's aim from its firing frame (1) on in the steps after it, the police
// sniper's as a guard's: his aim is his stand, which had one frame, so his shot was never seen.
TEST_F(Sniper, HisShotShowsItsFiringFrameAsAGuardsDoes)
{
    std::vector<Self> shooters;
    ASSERT_TRUE(frames(6, [&](int frame) {
        if (frame == 2) {
            clearAll(obj::Guard);
            // Being stopped at an exit puts image_index back to 0, as the exit cases check, which
            // would wipe out the firing frame looked for here.
            clearAll(obj::LevelExit);
            clearAll(obj::LevelExit215);
            for (const int32_t object : {obj::Guard, obj::PoliceSniper}) {
                const Self shooter = place(object, 300);
                shooter.alarm(game::guard_alarm::Reasoning) = -1;
                // He is created walking at -2, so he is halted by hand before the shot.
                shooter[builtin::hspeed] = 0;
                shooter[var::state] = game::guard_state::EyesOnHostile;
                game::guard_shoot_player(shooter);
                shooters.push_back(shooter);
            }
            return;
        }
        for (const Self& shooter : shooters) {
            EXPECT_EQ(shooter.integer(builtin::sprite_index), shooter.integer(var::spr_aim)) << shooter.object();
            // At least 1 rather than exactly 1, because the animation may move on from the firing
            // frame in later steps; 0 would be the aim without a shot.
            EXPECT_GE(shooter.real(builtin::image_index), 1) << shooter.object() << " after frame " << frame;
        }
    }));
    // With no shooters the loop above would check nothing and the test would still pass.
    EXPECT_EQ(shooters.size(), 2u);
}

// Stopped on the way in (locked controls make him guard where he stands), he stands on his aim's
// first frame: the walk's animation speed would play the shot's flash over and over.
TEST_F(Sniper, StoppedOnTheWayInHeStandsOnHisAimsFirstFrame)
{
    Self sniper;
    ASSERT_TRUE(frames(8, [&](int frame) {
        if (frame == 2) {
            clearAll(obj::Guard);
            clearAll(obj::LevelExit);
            clearAll(obj::LevelExit215);
            sniper = place(obj::PoliceSniper, 300);
            sniper.alarm(game::guard_alarm::Reasoning) = -1;
            // Only the speed and the state are changed, so he still wears the walk sprite from his
            // creation and his own steps have to replace it.
            sniper[builtin::hspeed] = 0;
            sniper[var::state] = game::guard_state::Guarding;
            return;
        }
        // Checked after each of frames 3 to 8, since an animation left running shows only once
        // image_index has had time to leave 0.
        EXPECT_EQ(sniper.integer(builtin::sprite_index), spr::SniperStand) << "after frame " << frame;
        EXPECT_EQ(sniper.real(builtin::image_index), 0) << "after frame " << frame;
    }));
}

TEST_F(Sniper, TheAimingArmPointsAtTheMouseAndTurnsThePlayerToItsSide)
{
    ASSERT_TRUE(frames(2, [](int) {
        // The arm lasts only while the view mode is right for it: the end of this test sets 1 and
        // its step destroys it.
        game::setEach(obj::MenuController, var::view_mode, 3);
        const Self player = game::first(obj::Player);
        const Self arm = place(obj::PlayerFollower, 0, 0);
        EXPECT_EQ(arm.integer(var::spr_alt), spr::AimArmLeft);
        // Made at (0, 0), the arm is brought to the Player by its begin step, so this must run
        // before its position is read as the origin for the mouse offsets.
        GuardsRun::runEvent(arm, EventType::Step, EventSub::BeginStep);
        EXPECT_EQ(arm.real(builtin::x), player.real(builtin::x));
        EXPECT_EQ(arm.real(builtin::y), player.real(builtin::y));
        const double x = arm.real(builtin::x), y = arm.real(builtin::y);
        struct Case
        {
            double frame;  // the Player's, his facing
            double mouseX; // from the arm
            double frameAfter;
            int32_t sprite;
        };
        // Player frame 0 goes with the right side and 1 with the left. A mouse at -50 turns frame
        // 0 to 1, one at 50 turns 1 to 0, and one straight above (offset 0) leaves either frame as
        // it was.
        for (const Case& c : {Case{0, -50, 1, spr::AimArmLeft}, Case{0, 50, 0, spr::AimArm}, Case{1, 50, 0, spr::AimArm},
                              Case{1, -50, 1, spr::AimArmLeft}, Case{0, 0, 0, spr::AimArm},
                              Case{1, 0, 1, spr::AimArmLeft}}) {
            player[builtin::image_index] = c.frame;
            gml::BuiltinGlobals::mouse_x.assign(Value::from_real(x + c.mouseX));
            // Held 40 pixels above the arm so that the direction is defined even at offset 0,
            // where it is 90 degrees; at offset 50 it is about 38.7 and at -50 about 141.3.
            gml::BuiltinGlobals::mouse_y.assign(Value::from_real(y - 40));
            game::player_follower_step(arm, arm);
            EXPECT_EQ(player.real(builtin::image_index), c.frameAfter) << c.frame << " " << c.mouseX;
            EXPECT_EQ(arm.integer(builtin::sprite_index), c.sprite) << c.frame << " " << c.mouseX;
            EXPECT_DOUBLE_EQ(arm.real(builtin::image_angle), gml::point_direction(x, y, x + c.mouseX, y - 40));
        }
        game::setEach(obj::MenuController, var::view_mode, 1);
        game::player_follower_step(arm, arm);
        EXPECT_FALSE(gml::instance_exists(arm.handle()));
    }));
}

// Stairwells and the passage through one, made in room P1 (the floor's top at y 600, the Player
// standing on it at x 320): the floor kinds' links, the link check of alarm 2, the prompt, the
// arrival door, and the Player's exit alarm.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

// Key codes equal the capital letters' character codes, so bindings of 87 and 83 show up as W and
// S in the prompt text.
constexpr int32_t kKeyW = 87;
constexpr int32_t kKeyS = 83;

bool linked(Self from, int32_t link, Self to)
{
    return from[link].instance() == to;
}

// The body runs once per frame: frame 1 builds the room and checks links straight after each
// creation, frame 2 removes one linked stairwell, and frames 9 and 12 look at the links on either
// side of the alarm's ten steps.
TEST_F(PlayerRun, FloorKindsLinkTheNearestOfTheNextFloorsAndTheLinkCheckDropsFarOrLostOnes)
{
    // Declared outside the lambda and captured by reference, so the instances made in frame 1 can
    // still be reached in the later frames.
    Self lone, kind1, variant2, second2, kind3, top7, kind6, far2, near1, near2, lost1, lost2;
    ASSERT_TRUE(run(12, [&](int frame) {
        if (frame == 1) {
            game::global(glb::key_up) = kKeyW;
            game::global(glb::key_down) = kKeyS;
            // Alone on its floors: no links, and the full prompt all the same.
            lone = make(obj::StairwellFloor2, 100, 200);
            EXPECT_EQ(lone[var::stairwell_up].kind(), game::GMLVarKind::None);
            EXPECT_EQ(lone[var::stairwell_down].kind(), game::GMLVarKind::None);
            EXPECT_EQ(lone.real(var::door_effect_dy), 6);
            EXPECT_EQ(lone.real(var::floor_y), 0);
            EXPECT_EQ(lone.alarm(2).real(), 10);
            gml::destroyInstance(lone.handle());

            // The searches for kind 2 find its variant and its second look.
            variant2 = make(obj::StairwellFloor2Variant, 600, 400);
            // Made after variant2 because the link is read right after creation: the stairwell to
            // be found must already stand in the room.
            kind1 = make(obj::StairwellFloor1, 600, 500);
            EXPECT_TRUE(linked(kind1, var::stairwell_up, variant2));
            EXPECT_EQ(kind1[var::stairwell_down].kind(), game::GMLVarKind::None);
            second2 = make(obj::StairwellFloor2Alt, 900, 400);
            // Two stairwells now answer for the floor below: second2 is 100 pixels away and
            // variant2 about 316, so the link has to be the nearer one.
            kind3 = make(obj::StairwellFloor3, 900, 300);
            EXPECT_TRUE(linked(kind3, var::stairwell_down, second2));
            // Kind 7 never links above, whatever stands in the room.
            kind6 = make(obj::StairwellFloor6, 1100, 300);
            top7 = make(obj::StairwellFloor7, 1100, 200);
            EXPECT_TRUE(linked(top7, var::stairwell_down, kind6));
            EXPECT_EQ(top7[var::stairwell_up].kind(), game::GMLVarKind::None);

            // 151 pixels apart across: linked for ten steps, then dropped; 150 stays.
            near1 = make(obj::StairwellFloor1, 150, 880);
            // Only the distance across separates this pair. far2 is the closer to near1 in a
            // straight line, about 181 pixels against 234 for near2, yet it is the one that loses
            // its link.
            far2 = make(obj::StairwellFloor2, 301, 780);
            near2 = make(obj::StairwellFloor2, 300, 700);
            EXPECT_TRUE(linked(far2, var::stairwell_down, near1));
            EXPECT_TRUE(linked(near2, var::stairwell_down, near1));
            // A link to a stairwell that is gone by the check is dropped too.
            lost1 = make(obj::StairwellFloor1, 1200, 880);
            // Straight above lost1, so distance cannot be why this link goes.
            lost2 = make(obj::StairwellFloor2, 1200, 780);
            EXPECT_TRUE(linked(lost2, var::stairwell_down, lost1));
        }
        if (frame == 2)
            gml::destroyInstance(lost1.handle());
        // The alarm set to 10 in frame 1 has not run out yet, so even the link that is too wide
        // still stands.
        if (frame == 9) {
            EXPECT_TRUE(linked(far2, var::stairwell_down, near1));
        }
        if (frame == 12) {
            EXPECT_EQ(far2[var::stairwell_down].kind(), game::GMLVarKind::None);
            EXPECT_TRUE(linked(near2, var::stairwell_down, near1));
            EXPECT_EQ(lost2[var::stairwell_down].kind(), game::GMLVarKind::None);
        }
    }));
}

TEST_F(PlayerRun, AStairwellAtThePlayerClaimsItWithItsTwoLinePrompt)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        const Self me = player();
        if (frame == 1) {
            game::global(glb::key_up) = kKeyW;
            game::global(glb::key_down) = kKeyS;
            make(obj::StairwellFloor2, me.real(builtin::x) + 5, 599);
            // The same kind of stairwell out of reach: the object check alone could not tell the
            // two apart, so the x of the target is compared as well.
            make(obj::StairwellFloor2, me.real(builtin::x) + 400, 599);
        }
        if (frame == 2) {
            EXPECT_EQ(me[var::interaction_target].instance().object(), obj::StairwellFloor2);
            EXPECT_EQ(me[var::interaction_target].instance().real(builtin::x), me.real(builtin::x) + 5);
            // In GameMaker text each # is a line break, so the two prompts are drawn with an empty
            // line between them.
            EXPECT_EQ(me.text(var::interaction_prompt), u"W: Up##S: Down");
        }
    }));
}

TEST_F(PlayerRun, TheArrivalShowsItsCharacterAgainButLeavesALockedPlayerHidden)
{
    struct Case
    {
        const char* what;
        bool thePlayer;
        double locked;
        double visible;
    };
    ASSERT_TRUE(run(1, [&](int) {
        // The third case keeps the lock on with a Guard as the owner: the lock holds back only the
        // Player's return to view.
        for (const Case& c : {Case{"player", true, 0, 1}, Case{"locked player", true, 1, 0},
                              Case{"other character", false, 1, 1}}) {
            const Self character = c.thePlayer ? player() : make(obj::Guard, 500, 552);
            character[builtin::visible] = 0;
            game::global(glb::controls_locked) = c.locked;
            const Self arrival = make(obj::StairwellArrival, 320, 599);
            EXPECT_EQ(arrival[var::effect_owner].kind(), game::GMLVarKind::None) << c.what;
            arrival[var::effect_owner] = character.id();
            // The event is run directly instead of waiting for the animation. Visibility was set
            // to 0 beforehand, so a 1 afterwards comes from this event.
            runEvent(arrival, EventType::Other, EventSub::AnimationEnd);
            EXPECT_EQ(character.real(builtin::visible), c.visible) << c.what;
            EXPECT_FALSE(gml::instance_exists(arrival.handle())) << c.what;
        }
        // Carrying nobody: it only goes.
        const Self empty = make(obj::StairwellArrival, 320, 599);
        runEvent(empty, EventType::Other, EventSub::AnimationEnd);
        EXPECT_FALSE(gml::instance_exists(empty.handle()));
    }));
}

TEST_F(PlayerRun, TheStairwellExitPutsThePlayerAtTheOtherEndAndPlaysTheDoorUnlessLocked)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        // The locked pass must go first: it expects no arrival door in the room, and the unlocked
        // pass leaves one behind, which the checks after the loop then read.
        for (double locked : {1.0, 0.0}) {
            game::global(glb::controls_locked) = locked;
            // Cleared on each pass, so a 1 afterwards can only have been written by the exit
            // alarm.
            game::global(glb::player_present) = 0;
            me[var::stair_exit_x] = 700;
            me[var::stair_exit_y] = 399;
            runEvent(me, EventType::Alarm, game::player_alarm::StairwellExit);
            EXPECT_EQ(me.real(builtin::x), 700) << locked;
            EXPECT_EQ(me.real(builtin::y), 399) << locked;
            EXPECT_EQ(game::count(obj::StairwellArrival), locked ? 0 : 1) << locked;
            EXPECT_EQ(game::global(glb::player_present).real(), locked ? 0 : 1) << locked;
        }
        const Self door = me[var::stair_exit_effect].instance();
        EXPECT_EQ(door.object(), obj::StairwellArrival);
        EXPECT_EQ(door.real(builtin::x), 700);
        EXPECT_EQ(door.real(builtin::y), 399);
        EXPECT_EQ(door.integer(builtin::sprite_index), spr::StairExitDoor);
        // With the Player as its owner, the door's animation end is what shows the Player again,
        // as the arrival test above checks.
        EXPECT_EQ(door[var::effect_owner].instance(), me);
        EXPECT_EQ(door.real(builtin::image_speed), 0.3);
    }));
}

} // namespace

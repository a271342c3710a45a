// The seen-spot cursor and the hostile-sight marker in room "sight": which points under the mouse
// a guard at (300, 399) facing right could see, and when the marker goes.
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/globals.h"
#include "tests/game/guards/sight_room.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using SpotRun = vtest::SightRoom;

// Both tests stand their guard at this x; the first measures each case's mouse point from it.
constexpr double kGuardX = 300;

// Each case sets the mouse and a plain cursor, calls the check once on a fresh guard, and expects
// Sprite87 only where the point could be seen. The whole table runs inside one callback, so no
// game step comes between the cases, and what a case placed must be cleared before the next.
TEST_F(SpotRun, TheCursorShowsTheSpotsAGuardCouldSee)
{
    enum class Near
    {
        Nothing,
        OtherGuard, // another guard on the line, 50 pixels on
        Dark,       // the point in a dark zone
    };
    struct Case
    {
        const char* name;
        // Offsets from (300, 399). The guard faces right, so a positive dx is in front of him; a
        // negative dy is above, so (150, -20) puts the mouse at (450, 379).
        double dx;
        double dy;
        const char16_t* kind;
        Near near;
        bool seen;
    };
    const Case cases[] = {
        {"in front, in range, lit", 150, -20, u"Guard", Near::Nothing, true},
        {"behind", -150, -20, u"Guard", Near::Nothing, false},
        {"as far above as aside", 150, -150, u"Guard", Near::Nothing, false},
        {"at the guard's x", 0, -20, u"Guard", Near::Nothing, false},
        {"out of range", 512, 0, u"Guard", Near::Nothing, false},
        {"a Sniper, out of range", 600, -300, u"Sniper", Near::Nothing, true},
        {"a Sniper, behind", -150, 0, u"Sniper", Near::Nothing, false},
        {"another guard in the line", 150, 0, u"Guard", Near::OtherGuard, false},
        {"another guard, a Pro", 150, 0, u"Pro", Near::OtherGuard, true},
        {"another guard, a Sniper", 150, 0, u"Sniper", Near::OtherGuard, false},
        {"dark, beyond 50", 150, 0, u"Guard", Near::Dark, false},
        {"dark, within 50", 49, 0, u"Guard", Near::Dark, true},
        {"dark, a Pro", 150, 0, u"Pro", Near::Dark, true},
        {"dark, a Sniper", 150, 0, u"Sniper", Near::Dark, true},
    };
    ASSERT_TRUE(runInSight(1, [&](int) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const double mx = kGuardX + c.dx, my = kStanding + c.dy;
            gml::BuiltinGlobals::mouse_x.assign(game::Value::from_real(mx));
            gml::BuiltinGlobals::mouse_y.assign(game::Value::from_real(my));
            // Put back for every case, since an earlier one may have left Sprite87 showing.
            gml::BuiltinGlobals::cursor_sprite.assign(game::sprite(spr::Cursor));
            const Self guard = guardAt(kGuardX);
            guard[var::kind] = c.kind;
            if (c.near == Near::OtherGuard)
                guardAt(kGuardX + 50);
            // The zone's origin goes 32 pixels left of and above the point, so that the point lies
            // inside it and not on its corner: for dx 49 the point is (349, 399) and the zone
            // starts at (317, 367).
            if (c.near == Near::Dark)
                place(obj::LightingZone, mx - 32, my - 32);
            game::guard_seen_spot_cursor(guard);
            EXPECT_EQ(gml::BuiltinGlobals::cursor_sprite.to_int(), c.seen ? spr::Sprite87 : spr::Cursor);
            clearAll(obj::Guard);
            clearAll(obj::LightingZone);
        }
    }));
}

// A marker with no owner, or whose owner no longer has the Player in sight, goes at its first
// step; so does any marker once the controls are locked. One kept follows the Player.
TEST_F(SpotRun, AHostileSightMarkerStaysOnlyWhileItsOwnerHasThePlayer)
{
    // Made at n = 1 and looked at at n = 2, so each marker has had a step of its own in between.
    Self bare, guarding, onto;
    ASSERT_TRUE(runInSight(2, [&](int n) {
        if (n == 1) {
            playerAt(500);
            const auto marker = [](const char16_t* ownerState) {
                const Self made = place(obj::HostileSightMarker, 0, 0);
                // Shows that a new marker has no owner, which the ownerless case relies on.
                EXPECT_EQ(made[var::owner].kind(), game::GMLVarKind::None);
                if (ownerState) {
                    const Self owner = guardAt(kGuardX);
                    owner[var::state] = ownerState;
                    made[var::owner] = owner;
                }
                // With the Player at (500, 399) these offsets put a kept marker at (510, 359).
                made[var::follow_dx] = 10;
                made[var::follow_dy] = -40;
                return made;
            };
            bare = marker(nullptr);
            guarding = marker(u"Guarding");
            onto = marker(u"Eyes on hostile");
            return;
        }
        EXPECT_FALSE(gml::instance_exists(bare.handle()));
        EXPECT_FALSE(gml::instance_exists(guarding.handle()));
        ASSERT_TRUE(gml::instance_exists(onto.handle()));
        EXPECT_EQ(onto.real(builtin::x), 510);
        EXPECT_EQ(onto.real(builtin::y), kStanding - 40);
        // The owner's state is still the one that kept the marker, so the lock alone must remove
        // it. The step is run by hand to see the result in this same frame.
        game::global(glb::controls_locked) = 1;
        runEvent(onto, EventType::Step, EventSub::NormalStep);
        EXPECT_FALSE(gml::instance_exists(onto.handle()));
    }));
}

} // namespace

// Lights, switches and lighting zones made in room "wiring", above the floor and away from its
// devices: a light's state follows its zone, toggling swaps the zone, zones size themselves from
// a marker, switches are wired to the zone's light, and the lit scenery's frames.
#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using vtest::alive;
using vtest::DevicesRun;

// The zones' picture is 64 x 64 with its origin at the top left.
constexpr double kZoneX = 600;
constexpr double kZoneY = 40;
// Added to both coordinates, this gives a point well inside an unscaled zone: 630, 70 in a square
// from 600, 40 to 664, 104.
constexpr double kInside = 30;
// A double, so that dividing a marker's size by it gives the zone's scale without integer
// division: 512 / 64 = 8 and 128 / 64 = 2.
constexpr double kZoneSide = 64;

Self make(int32_t object, double x, double y)
{
    return Self::of(gml::instance_create(x, y, game::object(object).as_object()));
}

Self zone(int32_t object)
{
    return make(object, kZoneX, kZoneY);
}

// The zone of the kind at the zone's place, if there is one.
Self zoneAtPlace(int32_t object)
{
    // The point is one pixel in from the origin, at 601, 41, so it falls on the zone's picture and
    // not on its edge.
    return Self::of(gml::instance_position(kZoneX + 1, kZoneY + 1, game::object(object)));
}

TEST_F(DevicesRun, EveryLightKindStartsOffInADarkZoneAndShowsItsOwnOffPicture)
{
    struct Kind
    {
        int32_t object, off;
    };
    constexpr Kind kKinds[] = {{obj::Light, spr::Sprite221},
                               {obj::Light374, spr::Sprite434},
                               {obj::Light430, spr::Sprite514},
                               {obj::Light591, spr::Sprite692}};
    Self dark;
    std::vector<Self> lights;
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            dark = zone(obj::LightingZone);
            for (const Kind& kind : kKinds) {
                // The four stand 12 pixels apart from x 608 to 644, all within the zone's 600 to
                // 664.
                lights.push_back(make(kind.object, kZoneX + 8 + 12 * double(lights.size()), kZoneY + kInside));
                EXPECT_EQ(lights.back().real(var::light_on), 0) << kind.object;
                // On creation the four kinds show the same Sprite221; a kind's own off picture
                // comes with the first step, as frame 2 checks.
                EXPECT_EQ(lights.back()[builtin::sprite_index].integer(), spr::Sprite221) << kind.object;
            }
            // Outside every zone a light is on.
            lights.push_back(make(obj::Light, kZoneX - 100, kZoneY));
            EXPECT_EQ(lights.back().real(var::light_on), 1);
        }
        if (frame == 2) {
            // Goes by the table, not by lights, whose last entry is the light without a zone.
            for (size_t i = 0; i < std::size(kKinds); ++i) {
                EXPECT_EQ(lights[i][builtin::sprite_index].integer(), kKinds[i].off) << kKinds[i].object;
                EXPECT_EQ(lights[i].real(var::light_target), dark.id());
            }
            // The four lights all name the zone, but the zone keeps one light here: the last made.
            EXPECT_EQ(dark.real(var::zone_light), lights[std::size(kKinds) - 1].id());
            EXPECT_EQ(lights.back()[builtin::sprite_index].integer(), spr::Sprite58);
            EXPECT_EQ(lights.back()[var::light_target].kind(), game::GMLVarKind::None);
        }
    }));
}

TEST_F(DevicesRun, ActivatingALightSwapsItsZoneAtTheSamePlaceAndBackWhileAZonelessOneOnlyPassesOn)
{
    Self light, loose, target;
    Self lit;
    ASSERT_TRUE(run(5, [&](int frame) {
        if (frame == 1) {
            // LightingZone57 is the lit kind and LightingZone the dark one. Toggling destroys one
            // and makes the other, so the handle lit goes dead and the new zone has to be looked
            // up by its place.
            lit = zone(obj::LightingZone57);
            light = make(obj::Light, kZoneX + kInside, kZoneY + kInside);
            loose = make(obj::Light, kZoneX - 200, kZoneY);
            target = make(obj::TestDevice, kZoneX - 240, kZoneY);
            loose[var::link_target] = target.id();
        }
        if (frame == 2) {
            EXPECT_EQ(light.real(var::light_on), 1);
            EXPECT_EQ(light.real(var::light_target), lit.id());
            // Both are asked only in frame 2, once the light has found its zone; the loose light
            // has none to swap and so keeps its state.
            light[var::activate_request] = 1;
            loose[var::activate_request] = 1;
        }
        if (frame == 3) {
            EXPECT_FALSE(alive(lit));
            const Self dark = zoneAtPlace(obj::LightingZone);
            // A failed ASSERT leaves only the callback: the rest of this frame's checks are
            // skipped, but the run itself goes on.
            ASSERT_TRUE(alive(dark));
            EXPECT_EQ(dark.real(builtin::x), kZoneX);
            EXPECT_EQ(dark.real(builtin::y), kZoneY);
            // The light now names the new zone; without that, the second request would have no
            // live zone to swap back.
            EXPECT_EQ(light.real(var::light_target), dark.id());
            EXPECT_EQ(light.real(var::light_on), 0);
            EXPECT_EQ(light[builtin::sprite_index].integer(), spr::Sprite221);
            EXPECT_EQ(dark.real(var::zone_fresh), 1);
            // The zoneless light passed the request on and stayed as it was.
            EXPECT_EQ(loose.real(var::light_on), 1);
            EXPECT_EQ(game::global(glb::last_activator_x).real(), kZoneX - 200);
            light[var::activate_request] = 1;
        }
        if (frame == 4) {
            EXPECT_FALSE(alive(zoneAtPlace(obj::LightingZone)));
            const Self back = zoneAtPlace(obj::LightingZone57);
            ASSERT_TRUE(alive(back));
            EXPECT_EQ(light.real(var::light_on), 1);
            EXPECT_EQ(light[builtin::sprite_index].integer(), spr::Sprite58);
        }
    }));
}

TEST_F(DevicesRun, AZoneAtScaleOneTakesItsSizeFromTheNearestMarkerStrictlyInsideIt)
{
    struct Case
    {
        const char* what;
        int32_t object;
        double scale;
        double markerX, markerY; // relative to the zone's origin
        double otherX, otherY;   // a second marker, farther from the origin; none at 0, 0
        double xscale, yscale;
        bool shown; // the lit zone keeps the visibility it had
    };
    // The nearest marker alone decides, and it must lie strictly inside. In the fourth case the
    // nearest is 3 pixels off and outside, so the other one is not tried, though at 40, 40 it lies
    // inside, and the scale stays 1. A marker level with the left edge does not count either. A
    // zone already at scale 2 is left as placed, in spite of a marker within it.
    constexpr Case kCases[] = {
        {"dark, marker inside", obj::LightingZone, 1, 20, 20, 0, 0, 512 / kZoneSide, 128 / kZoneSide, true},
        {"lit, marker inside", obj::LightingZone57, 1, 20, 20, 0, 0, 512 / kZoneSide, 128 / kZoneSide, false},
        {"marker on the edge", obj::LightingZone, 1, 0, 20, 0, 0, 1, 1, true},
        {"nearest outside, other inside", obj::LightingZone, 1, -3, 0, 40, 40, 1, 1, true},
        {"placed at scale 2", obj::LightingZone, 2, 20, 20, 0, 0, 2, 2, true},
    };
    // One zone per case, each far from the others' markers.
    constexpr double kSpacing = 180;
    Self made[std::size(kCases)];
    ASSERT_TRUE(run(3, [&](int frame) {
        for (size_t i = 0; i < std::size(kCases); ++i) {
            const Case& c = kCases[i];
            const double x = kSpacing * double(i) + 20;
            if (frame == 1) {
                make(obj::SizedMarker, x + c.markerX, kZoneY + c.markerY);
                if (c.otherX != 0)
                    make(obj::SizedMarker, x + c.otherX, kZoneY + c.otherY);
                made[i] = make(c.object, x, kZoneY);
                // The scale must be in place before the zone's first step, which takes a size from
                // a marker only at scale 1.
                made[i][builtin::image_xscale] = c.scale;
                made[i][builtin::image_yscale] = c.scale;
                // Hidden first so that the difference shows: the dark zone turns itself visible in
                // its first step, while the lit one stays as it was.
                made[i][builtin::visible] = 0;
                // A dark zone starts at -4000, in front of a lit one, and comes to the same -1024
                // after a step.
                EXPECT_EQ(made[i].real(builtin::depth), c.object == obj::LightingZone ? -4000 : -1024) << c.what;
            }
            if (frame == 2) {
                EXPECT_DOUBLE_EQ(made[i].real(builtin::image_xscale), c.xscale) << c.what;
                EXPECT_DOUBLE_EQ(made[i].real(builtin::image_yscale), c.yscale) << c.what;
                EXPECT_EQ(made[i].truthy(builtin::visible), c.shown) << c.what;
                EXPECT_EQ(made[i].real(builtin::depth), -1024) << c.what;
            }
        }
    }));
}

TEST_F(DevicesRun, SwitchesAreWiredToTheZonesNearerLightOnlyWhileTheyHaveNoLink)
{
    Self lit, first, second, near, tie, linked, third;
    Self dark, darkLight, darkSwitch;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            lit = zone(obj::LightingZone57);
            // The lights stand at 610 and 650. The switch at 644 is 34 from the first and 6 from
            // the second, so it gets the second; the one at 630 is 20 from both, and the tie goes
            // to the first.
            first = make(obj::Light, kZoneX + 10, kZoneY + kInside);
            second = make(obj::Light, kZoneX + 50, kZoneY + kInside);
            near = make(obj::LightSwitch, kZoneX + 44, kZoneY + kInside);
            tie = make(obj::LightSwitch, kZoneX + 30, kZoneY + kInside);
            linked = make(obj::LightSwitch, kZoneX + 48, kZoneY + 10);
            // Linked by the player to the farther light: the zone would choose the nearer.
            linked[var::link_target] = first.id();
            // A second zone 200 pixels to the left holds one light and one switch, so its second
            // switch place must stay empty.
            dark = make(obj::LightingZone, kZoneX - 200, kZoneY);
            darkLight = make(obj::Light, kZoneX - 180, kZoneY + kInside);
            darkSwitch = make(obj::LightSwitch, kZoneX - 160, kZoneY + kInside);
        }
        if (frame == 3) {
            EXPECT_EQ(lit.real(var::zone_light_first), first.id());
            EXPECT_EQ(lit.real(var::zone_light_recent), second.id());
            EXPECT_EQ(near.real(var::link_target), second.id());
            EXPECT_EQ(tie.real(var::link_target), first.id());
            EXPECT_EQ(linked.real(var::link_target), first.id());
            EXPECT_EQ(darkSwitch.real(var::link_target), darkLight.id());
            EXPECT_EQ(dark.real(var::zone_switch_first), darkSwitch.id());
            EXPECT_EQ(dark[var::zone_switch_second].kind(), game::GMLVarKind::None);
            // Three switches in the lit zone: the later ones take turns in the second place.
            EXPECT_NE(lit[var::zone_switch_first].kind(), game::GMLVarKind::None);
            EXPECT_NE(lit.real(var::zone_switch_second), lit.real(var::zone_switch_first));
            // Made when both of the zone's switch places are taken, this one takes over the second
            // place a frame later.
            third = make(obj::LightSwitch, kZoneX + 20, kZoneY + 20);
        }
        if (frame == 4) {
            EXPECT_EQ(lit.real(var::zone_switch_second), third.id());
        }
    }));
}

TEST_F(DevicesRun, ADarkZoneWhoseClaimerIsGoneIsReplacedByAnEqualFreshOne)
{
    Self dark, guard;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            dark = zone(obj::LightingZone);
            // Unequal scales, neither of them 1, show that the replacement takes over both and
            // does not mix them up.
            dark[builtin::image_xscale] = 2;
            dark[builtin::image_yscale] = 3;
            guard = make(obj::TestDevice, kZoneX - 100, kZoneY);
            // While the claimer exists the zone is kept; frame 2 confirms that before destroying
            // the guard, and the next step replaces the zone.
            dark[var::zone_claimer] = guard.id();
        }
        if (frame == 2) {
            EXPECT_TRUE(alive(dark));
            gml::instance_destroy(guard.instance(), nullptr);
        }
        if (frame == 3) {
            EXPECT_FALSE(alive(dark));
            const Self fresh = zoneAtPlace(obj::LightingZone);
            ASSERT_TRUE(alive(fresh));
            EXPECT_EQ(fresh.real(builtin::image_xscale), 2);
            EXPECT_EQ(fresh.real(builtin::image_yscale), 3);
            EXPECT_TRUE(fresh.truthy(builtin::visible));
            // The replacement is its own claimer, so its claimer cannot be gone while it exists.
            EXPECT_EQ(fresh.real(var::zone_claimer), fresh.id());
        }
    }));
}

TEST_F(DevicesRun, LitSceneryShowsItsDarkFrameOnlyInsideADarkZone)
{
    struct Kind
    {
        int32_t object;
        int inDark, elsewhere;
    };
    constexpr Kind kKinds[] = {{obj::LitFrameObject, 1, 0},
                               {obj::LitFrameObject553, 1, 0},
                               {obj::LitFrameObject590, 1, 0},
                               {obj::InverseLitFrameObject, 0, 1}};
    // In each pair the first piece stands in the dark zone and the second to its left, at x 500 or
    // less, so both frames of a kind are seen in the same run.
    std::vector<std::pair<Self, Self>> pieces;
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            zone(obj::LightingZone);
            for (size_t i = 0; i < std::size(kKinds); ++i)
                pieces.push_back({make(kKinds[i].object, kZoneX + 8 + 12 * double(i), kZoneY + kInside),
                                  make(kKinds[i].object, kZoneX - 100 - 20 * double(i), kZoneY)});
        }
        if (frame == 2)
            for (size_t i = 0; i < std::size(kKinds); ++i) {
                EXPECT_EQ(pieces[i].first.integer(builtin::image_index), kKinds[i].inDark) << kKinds[i].object;
                EXPECT_EQ(pieces[i].second.integer(builtin::image_index), kKinds[i].elsewhere) << kKinds[i].object;
            }
    }));
}

} // namespace

namespace {

TEST_F(DevicesRun, ASwitchFlipsWithSound17AndPassesOnAndAGunIsADeviceOnItsCircuits)
{
    Self lightSwitch, target, gun;
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            lightSwitch = make(obj::LightSwitch, 300, 100);
            target = make(obj::TestDevice, 340, 100);
            lightSwitch[var::link_target] = target.id();
            EXPECT_EQ(lightSwitch.text(var::device_noun), u"a lightswitch");
            EXPECT_EQ(lightSwitch.text(var::device_sentence), u"This lightswitch will activate");
            // The remembered box reaches 2 pixels each way from the origin at 300, 100, and is
            // there from creation.
            EXPECT_EQ(lightSwitch.real(var::remembered_bbox_left), 298);
            EXPECT_EQ(lightSwitch.real(var::remembered_bbox_right), 302);
            EXPECT_EQ(lightSwitch.real(var::remembered_bbox_top), 98);
            EXPECT_EQ(lightSwitch.real(var::remembered_bbox_bottom), 102);
            EXPECT_EQ(lightSwitch[var::hotspot].instance().text(var::description_text), u"A lightswitch.");
            lightSwitch[var::activate_request] = 1;
            gun = make(obj::GuardGun, 500, 100);
            EXPECT_EQ(gun.text(var::device_noun), u"a gun");
            EXPECT_EQ(gun.text(var::device_sentence), u"When trigger is pulled, this gun will activate");
            EXPECT_EQ(gun.real(var::circuits_joined), 1);
            EXPECT_TRUE(gun[var::companion].instance().exists());
        }
        if (frame == 2) {
            // The count is exact, so a switch that sounded twice for one request would fail here.
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::LightSwitchFlip)), 1);
            EXPECT_EQ(lightSwitch.real(var::activate_request), 0);
            // The switch has a link and passes the request on, leaving its own x as the last
            // activator's.
            EXPECT_EQ(game::global(glb::last_activator_x).real(), 300);
        }
    }));
}

} // namespace

// The objective pickups beside the Player of a try-out room: their prompts, what a use plays and
// removes, the camera's markers and box, and which of two pickups gets the Player's interaction.
#include <string>
#include <vector>

#include "app/builtins.h"
#include "gml/globals.h"
#include "tests/game/story/hub/beside_player.h"

namespace vtest {
namespace {

using game::first;
using game::global;
using game::Self;
namespace builtin = gml::builtin;

class Pickups : public BesidePlayer
{
};

// Each take pickup: "W: Take" while beside the Player; a use destroys it with its sound.
TEST_F(Pickups, ATakePickupIsTakenWithItsSound)
{
    struct Case
    {
        int32_t object;
        int32_t sound;
    };
    const Case cases[] = {{obj::ObjectivePickup, snd::Landing},
                          {obj::ObjectivePickup669, snd::Sound38},
                          {obj::ObjectivePickup670, snd::Sound38}};
    Self pickup;
    ASSERT_TRUE(runHub(
        40,
        [&](int frame) {
            if (frame < 1)
                return;
            holdPlayer();
            const size_t n = size_t(frame - 1) / 10, at = size_t(frame - 1) % 10;
            if (n >= std::size(cases))
                return;
            const Case& c = cases[n];
            SCOPED_TRACE(c.object);
            if (at == 0) {
                pickup = make(c.object, 500, 290);
                EXPECT_EQ(pickup.real(var::remembered_bbox_left), pickup.real(builtin::bbox_left));
                EXPECT_EQ(pickup.real(var::remembered_bbox_bottom), pickup.real(builtin::bbox_bottom));
            }
            if (at == 2) {
                EXPECT_TRUE(claimedBy(pickup));
                EXPECT_EQ(prompt(), u"W: Take");
                EXPECT_EQ(timesPlayed(c.sound), 0);
                pickup[var::activate_request] = 1;
            }
            if (at == 3) {
                EXPECT_FALSE(gml::instance_exists(pickup.handle()));
                EXPECT_EQ(prompt(), u"");
                EXPECT_EQ(timesPlayed(c.sound), 1);
                sounds.clear();
            }
        },
        kRoomWithPlayer));
}

// The camera retrieves once ("W: Retrieve", then the empty prompt), and each use removes the
// nearest marker with sound 38; with none left a use is silent. Its box is the 25 px square at its
// top right.
TEST_F(Pickups, TheCameraRemovesTheNearestMarkerOnEachUse)
{
    Self camera, nearMarker, farMarker;
    ASSERT_TRUE(runHub(
        12,
        [&](int frame) {
            if (frame < 1)
                return;
            holdPlayer();
            if (frame == 1) {
                camera = make(obj::ObjectiveCamera, 490, 280);
                farMarker = make(obj::MainObjectiveMarker, 900, 280);
                nearMarker = make(obj::MainObjectiveMarker, 700, 280);
                EXPECT_EQ(camera.real(var::remembered_bbox_left), 490 + 63 - 25);
                EXPECT_EQ(camera.real(var::remembered_bbox_right), 490 + 63);
                EXPECT_EQ(camera.real(var::remembered_bbox_top), 280);
                EXPECT_EQ(camera.real(var::remembered_bbox_bottom), 280 + 25);
                EXPECT_EQ(camera.real(builtin::image_speed), 0);
            }
            if (frame == 3) {
                EXPECT_TRUE(claimedBy(camera));
                EXPECT_EQ(prompt(), u"W: Retrieve");
                camera[var::activate_request] = 1;
            }
            if (frame == 4) {
                EXPECT_FALSE(gml::instance_exists(nearMarker.handle()));
                EXPECT_TRUE(gml::instance_exists(farMarker.handle()));
                EXPECT_EQ(timesPlayed(snd::Sound38), 1);
                EXPECT_EQ(camera.real(var::offers_read), 1);
            }
            if (frame == 5) {
                EXPECT_EQ(prompt(), u"");
                camera[var::activate_request] = 1;
            }
            if (frame == 6) {
                EXPECT_FALSE(gml::instance_exists(farMarker.handle()));
                EXPECT_EQ(timesPlayed(snd::Sound38), 2);
                camera[var::activate_request] = 1;
            }
            if (frame == 7) {
                EXPECT_EQ(timesPlayed(snd::Sound38), 2);
                EXPECT_EQ(camera.real(var::offers_read), 1);
                EXPECT_EQ(camera.real(var::activate_request), 0);
            }
        },
        kRoomWithPlayer));
}

// Of two pickups beside the Player, the nearer holds the interaction, whichever steps first.
TEST_F(Pickups, TheNearerOfTwoPickupsClaims)
{
    Self nearer, farther;
    ASSERT_TRUE(runHub(
        8,
        [&](int frame) {
            if (frame < 1)
                return;
            holdPlayer();
            if (frame == 1) {
                nearer = make(obj::ObjectivePickup669, 500, 290);
                farther = make(obj::ObjectivePickup670, 490, 285);
            }
            if (frame == 4) {
                gml::instance_destroy(nearer.instance(), nearer.instance());
                gml::instance_destroy(farther.instance(), farther.instance());
                farther = make(obj::ObjectivePickup669, 490, 285);
                nearer = make(obj::ObjectivePickup670, 500, 290);
            }
            if (frame == 3 || frame == 6) {
                EXPECT_TRUE(claimedBy(nearer)) << frame;
                EXPECT_EQ(prompt(), u"W: Take");
            }
        },
        kRoomWithPlayer));
}

} // namespace
} // namespace vtest

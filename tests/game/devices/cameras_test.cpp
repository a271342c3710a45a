// Security cameras (their 200 x 120 pictures are their fields of view) and the shock effect, made
// in room "wiring" over its floor (its top at y 400), right of its devices; the Player is moved
// into a camera's field by hand.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"
#include "tools/data_kit/data_source.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

// The row just above the floor's top at y 400: the bottom row of anything standing on the floor.
constexpr double kFloorY = 399;
// With its origin at the picture's top-left corner, a camera here covers x 600 to 800 and y 300 to
// 420, so a Player standing on the floor is in its field or out of it by his x alone.
constexpr double kCameraX = 600;
constexpr double kCameraY = 300;
constexpr double kFieldHeight = 120;

// An alarm's offset from the camera's origin, so dx is signed and a negative one lies to the
// camera's left.
struct AlarmPlace
{
    double dx;
    double dy;
};

struct AlarmCase
{
    const char* name;
    std::vector<AlarmPlace> alarms; // made in this order
    // Counts from 0 into alarms, which the test fills in the same order.
    int linked;                     // the alarm's row, or -1 for none
};

// Distance is horizontal and unsigned: in the first row 40 beats 150, so the second alarm is
// linked. The height limits are strict on both sides: with the camera at y 300, alarms at y 300
// and 420 are passed over, while one at 419 is taken.
const AlarmCase kAlarmCases[] = {
    {"the nearer of two", {{150, 60}, {-40, 60}}, 1},
    {"equal distances: the first listed", {{50, 60}, {-50, 60}}, 0},
    {"at the camera's y", {{10, 0}}, -1},
    {"at its y + height", {{10, kFieldHeight}}, -1},
    {"just above its bottom", {{10, kFieldHeight - 1}}, 0},
    {"none", {}, -1},
};

class CameraAlarms : public DevicesRun, public ::testing::WithParamInterface<AlarmCase>
{
};

// The alarms are in the room before the camera is made, and the link is read two frames later,
// once the camera has had steps in which to look for them.
TEST_P(CameraAlarms, LinksToTheHorizontallyNearestAlarmOnItsFloor)
{
    const AlarmCase& c = GetParam();
    Self camera;
    std::vector<Self> alarms;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            for (const AlarmPlace& place : c.alarms)
                alarms.push_back(make(obj::Alarm, kCameraX + place.dx, kCameraY + place.dy));
            camera = make(obj::SecurityCamera, kCameraX, kCameraY);
            EXPECT_EQ(camera.real(builtin::depth), -128);
            EXPECT_EQ(camera.real(builtin::image_index), 1);
            EXPECT_EQ(camera[var::hotspot].instance().text(var::description_text),
                      u"A security camera. Activates anything it's linked to when it sees an intruder.");
        }
        if (frame == 3) {
            // This branch has to come first: -1 converted to size_t would index far past the end
            // of alarms. With no alarm in range the link keeps the None kind, which is checked as
            // a kind because there is no id to compare.
            if (c.linked < 0) {
                EXPECT_EQ(camera[var::link_target].kind(), game::GMLVarKind::None) << c.name;
            } else {
                EXPECT_EQ(camera.real(var::link_target), alarms[size_t(c.linked)].id()) << c.name;
            }
        }
    }));
}

INSTANTIATE_TEST_SUITE_P(Floors, CameraAlarms, ::testing::ValuesIn(kAlarmCases));

// The description box is the 25 x 25 body at the top-left corner, or the top-right mirrored.
TEST_F(DevicesRun, EachCameraDescribesItsBody)
{
    // The remembered box is there as soon as the camera is made, so one frame's work is enough.
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        const Self camera = make(obj::SecurityCamera, kCameraX, kCameraY);
        const Self mirrored = make(obj::SecurityCameraMirrored, kCameraX, kCameraY);
        EXPECT_EQ(camera.real(var::remembered_bbox_left), kCameraX);
        EXPECT_EQ(camera.real(var::remembered_bbox_right), kCameraX + 25);
        // The mirrored body is measured from the camera's own right edge, 25 columns back from it;
        // the top and bottom are the same as for the plain camera.
        EXPECT_EQ(mirrored.real(var::remembered_bbox_right), mirrored.real(builtin::bbox_right));
        EXPECT_EQ(mirrored.real(var::remembered_bbox_left), mirrored.real(builtin::bbox_right) - 25);
        EXPECT_EQ(mirrored.real(var::remembered_bbox_top), kCameraY);
        EXPECT_EQ(mirrored.real(var::remembered_bbox_bottom), kCameraY + 25);
    }));
}

// The door steps before the camera: a toggle shows the frame after the camera's step.
class CameraRun : public DevicesRun
{
protected:
    Self camera, door;
    int opened = 0; // the door's toggles: the camera's activations that arrived
    // The door's state at the last count; 0 matches the closed door that setUp makes.
    double doorOpen = 0;

    // Called by hand in frame 1 of a run, since instances are made from inside the run; GoogleTest
    // does not call it. The door at x 900 stands clear of the field, which ends at 800.
    void setUp()
    {
        camera = make(obj::SecurityCamera, kCameraX, kCameraY);
        door = closedDoor(900, kFloorY);
        camera[var::link_target] = door.handle();
    }

    // Counts a change in either direction, since an activation toggles the door: opened and closed
    // again makes 2. It has to be called once a frame after setUp, as two toggles between calls
    // would cancel out and go unseen.
    void countToggles()
    {
        if (door.real(var::door_open) != doorOpen) {
            doorOpen = door.real(var::door_open);
            ++opened;
        }
    }

    // Moves him sideways only, leaving him at his height: 700 is inside the field, 300 left of it.
    static void playerAt(double x)
    {
        game::first(obj::Player)[builtin::x] = x;
    }
};

// Seen: alert once, the link activated once however long it stays seen; out of sight: watching.
TEST_F(CameraRun, ASightingIsEdgeTriggered)
{
    ASSERT_TRUE(run(30, [&](int frame) {
        if (frame == 1)
            setUp();
        countToggles();
        if (frame == 5)
            playerAt(700);
        // The pictures tell the camera's state: 2 is alert, 1 watching and 0 switched off.
        if (frame == 6) {
            EXPECT_EQ(camera.real(builtin::image_index), 2);
            EXPECT_EQ(camera.real(var::camera_alert), 1);
        }
        // Ten frames in sight have activated the link once. The single step out of sight that
        // follows is enough to arm it again, so the return in frame 16 makes the second
        // activation.
        if (frame == 15) {
            EXPECT_EQ(opened, 1);
            playerAt(300);
        }
        if (frame == 16) {
            EXPECT_EQ(camera.real(builtin::image_index), 1);
            EXPECT_EQ(camera.real(var::camera_alert), 0);
            playerAt(700);
        }
    }));
    EXPECT_EQ(opened, 2);
    // The room "wiring" is neither of the story's two camera rooms, so both sightings leave the
    // flags alone.
    EXPECT_EQ(game::global(glb::story_camera_saw_player_53).real(), 0);
    EXPECT_EQ(game::global(glb::story_camera_saw_player_84).real(), 0);
}

// A sighting in two of the story's mission rooms is remembered for the story, each in its own
// global; anywhere else it is not.
TEST_F(DevicesRun, ASightingInTheStorysTwoCameraRoomsSetsThatRoomsFlag)
{
    struct Case
    {
        int32_t room;
        double sawIn53;
        double sawIn84;
    };
    const Case cases[] = {{rm::ActOne5, 1, 0}, {rm::ActPolice5, 0, 1}, {rm::ActOne4, 0, 0}};
    std::vector<Vellmark::DataKit::Room> rooms;
    for (const Case& c : cases) {
        Vellmark::DataKit::Room room{.m_index = c.room, .m_width = 1280, .m_height = 480, .m_speed = 60};
        // Gives each room its own block of a hundred ids, so instances of different rooms never
        // share one.
        const int32_t firstId = 100000 + c.room * 100;
        room.m_instances = {{.m_id = firstId, .m_object = obj::NormalFloor, .m_x = 640, .m_y = 400},
                            {.m_id = firstId + 1, .m_object = obj::Player, .m_x = 700, .m_y = 399}};
        rooms.push_back(room);
    }
    addRooms(rooms);
    constexpr int kFramesPerRoom = 5;
    ASSERT_TRUE(run(int(std::size(cases)) * kFramesPerRoom, [&](int frame) {
        // Frames count from 1: frames 1 to 5 belong to the first case, and frame 6 starts the
        // second with its room change.
        const Case& c = cases[size_t((frame - 1) / kFramesPerRoom)];
        switch ((frame - 1) % kFramesPerRoom) {
        case 0:
            goToRoom(c.room);
            break;
        case 2:
            ASSERT_EQ(gml::BuiltinGlobals::room.to_int(), c.room);
            // Cleared before the camera is made, or the flag set in the first room would still
            // read 1 in the second, where 0 is expected.
            game::global(glb::story_camera_saw_player_53) = 0;
            game::global(glb::story_camera_saw_player_84) = 0;
            make(obj::SecurityCamera, kCameraX, kCameraY);
            break;
        case 3:
            // The alert is expected in the third room too, which shows that its two zeros come
            // from the room and not from a Player the camera missed.
            EXPECT_EQ(game::first(obj::SecurityCamera).real(var::camera_alert), 1) << c.room;
            EXPECT_EQ(game::global(glb::story_camera_saw_player_53).real(), c.sawIn53) << c.room;
            EXPECT_EQ(game::global(glb::story_camera_saw_player_84).real(), c.sawIn84) << c.room;
            break;
        default:
            break;
        }
    }));
}

TEST_F(CameraRun, AnInvisiblePlayerIsNotSeen)
{
    ASSERT_TRUE(run(12, [&](int frame) {
        if (frame == 1)
            setUp();
        countToggles();
        if (frame >= 5) {
            // Hidden before he is moved into the field, and both are set again in each later
            // frame, so the camera steps with him in place but invisible.
            game::first(obj::Player)[builtin::visible] = 0;
            playerAt(700);
        }
    }));
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(camera.real(var::camera_alert), 0);
}

// Activated twice: off, then on, the link activated each time. Switched off while alert it stays
// alert, so it raises no new alert until it has lost sight of the Player.
TEST_F(CameraRun, ActivationsSwitchItOffAndOnAndPassOnWhileAnAlertOutlastsIt)
{
    ASSERT_TRUE(run(30, [&](int frame) {
        if (frame == 1)
            setUp();
        countToggles();
        // The expected count runs: off at 4 and on at 8 make 2, the sighting from frame 12 makes
        // 3, off at 14 makes 4, on at 16 makes 5, and the new sighting from frame 22 makes 6. Each
        // shows two frames after its cause: one step for the camera, one for the door.
        if (frame == 4 || frame == 8 || frame == 14 || frame == 16)
            camera[var::activate_request] = 1;
        if (frame == 5) {
            EXPECT_EQ(camera.real(var::camera_off), 1);
            EXPECT_EQ(camera.real(builtin::image_index), 0);
        }
        if (frame == 9) {
            EXPECT_EQ(camera.real(var::camera_off), 0);
            EXPECT_EQ(camera.real(builtin::image_index), 1);
        }
        if (frame == 12) {
            EXPECT_EQ(opened, 2);
            playerAt(700);
        }
        if (frame == 15) {
            EXPECT_EQ(camera.real(builtin::image_index), 0);
            EXPECT_EQ(camera.real(var::camera_alert), 1);
        }
        if (frame == 16) {
            EXPECT_EQ(opened, 4);
        }
        // Switched on again it shows the watching picture though still alert. The fifth toggle is
        // the activation passed on, not a new sighting.
        if (frame == 18) {
            EXPECT_EQ(camera.real(builtin::image_index), 1);
            EXPECT_EQ(camera.real(var::camera_alert), 1);
            EXPECT_EQ(opened, 5);
        }
        if (frame == 20)
            playerAt(300);
        if (frame == 22)
            playerAt(700);
    }));
    EXPECT_EQ(opened, 6);
}

// Two guards under one shock: one knocked out per step, each leaving its overlay and its violence.
TEST_F(DevicesRun, AShockKnocksOutOneGuardPerStepAndIsGoneOnItsSixthStep)
{
    Self shock, results;
    std::vector<int> knockedOut;
    int gone = 0;
    ASSERT_TRUE(run(10, [&](int frame) {
        if (frame == 1) {
            results = make(obj::MissionResults, 0, 0);
            // Each knockout adds knockout_violence to violence, so two guards bring it from 0 to
            // 10.
            results[var::violence] = 0;
            results[var::knockout_violence] = 5;
            for (double x : {590.0, 610.0}) {
                const Self guard = make(obj::Guard, x, kFloorY);
                guard[var::spr_electrocuted] = game::sprite(spr::Sprite491);
                // Facing left and given a sprite of its own, so the overlay can be seen to take
                // both from the guard.
                guard[builtin::image_xscale] = -1;
            }
            // Cleared just before the shock is made, so the count at the end covers the sounds
            // from its creation on.
            sounds.clear();
            shock = make(obj::ShockEffect, 600, kFloorY - 10);
        }
        if (frame > 1 && game::count(obj::GuardBody) > int(knockedOut.size()))
            knockedOut.push_back(frame);
        if (!gone && !vtest::alive(shock))
            gone = frame;
        if (frame == 3) {
            const Self overlay = game::first(obj::GuardBody);
            EXPECT_EQ(overlay.real(builtin::image_xscale), -1);
            EXPECT_EQ(overlay.integer(builtin::sprite_index), spr::Sprite491);
            EXPECT_EQ(overlay.real(builtin::image_speed), 0.3);
            EXPECT_EQ(results.real(var::violence), 10);
            EXPECT_EQ(game::count(obj::Guard), 0);
        }
    }));
    EXPECT_EQ(knockedOut, (std::vector<int>{2, 3}));
    // Made after frame 1's step, the shock has its first step in frame 2 and its sixth in frame 7.
    EXPECT_EQ(gone, 7);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::Sound32)), 1);
}

} // namespace

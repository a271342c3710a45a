// The motion and sound detectors and the noise maker made in room "wiring" on its floor (its top at
// y 400), right of its devices; test characters walk past, noise areas are set by hand.
#include <gtest/gtest.h>

#include <vector>

#include "app/objects/instance_builtins.h"
#include "gml/globals.h"
#include "tests/game/devices/devices_run.h"

namespace {

using game::Self;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr double kFloorY = 399;
// Where a piece drawn from its foot has its origin: the floor's top, under its picture.
constexpr double kGroundLine = kFloorY + 1;
constexpr double kDetectorX = 600;
constexpr int kStart = 1;

// A character's place after a frame: its x and y.
struct Place
{
    int fromFrame;
    double x;
    double y;
};

// A character's path: from each row's frame on (after that frame's step), its place.
using Path = std::vector<Place>;

struct MotionCase
{
    const char* name;
    std::vector<Path> characters;
    std::vector<int> toggles; // the frames after which the lamp was seen changed
};

const MotionCase kMotionCases[] = {
    // Crosses after frame 12: the detector sees it in frame 13's step and acts in frame 14's.
    {"crossing on its floor",
     {{{kStart, 560, kFloorY}, {10, 580, kFloorY}, {11, 590, kFloorY}, {12, 610, kFloorY}, {13, 630, kFloorY}}},
     {14}},
    {"back and forth", {{{kStart, 590, kFloorY}, {12, 610, kFloorY}, {20, 590, kFloorY}}}, {14, 22}},
    {"standing beside it", {{{kStart, 595, kFloorY}}}, {}},
    {"crossing on the floor above", {{{kStart, 560, 250}, {12, 640, 250}}}, {}},
    // Overlapping on the step before counts: it left the floor while crossing.
    {"crossing while leaving its floor", {{{kStart, 590, kFloorY}, {12, 610, 250}}}, {14}},
    // The nearest changes as it crosses: none then, and the new one stays on its side.
    {"the nearest changes sides",
     {{{kStart, 595, kFloorY}, {12, 300, kFloorY}}, {{kStart, 610, kFloorY}}},
     {}},
};

class MotionDetectorCases : public DevicesRun, public ::testing::WithParamInterface<MotionCase>
{
};

void placeAll(const std::vector<Path>& paths, const std::vector<Self>& characters, int frame)
{
    for (size_t n = 0; n < paths.size(); ++n)
        for (const Place& place : paths[n])
            if (place.fromFrame == frame) {
                characters[n][builtin::x] = place.x;
                characters[n][builtin::y] = place.y;
            }
}

TEST_P(MotionDetectorCases, FiresOnceTheStepAfterTheSameCharacterCrossesOnItsFloor)
{
    const MotionCase& c = GetParam();
    Self detector;
    std::vector<Self> characters;
    std::vector<int> toggles;
    double lamp = 0;
    ASSERT_TRUE(run(40, [&](int frame) {
        if (frame == kStart) {
            for (const Path& path : c.characters)
                characters.push_back(make(obj::TestCharacter, path.front().x, path.front().y));
            detector = make(obj::MotionDetector, kDetectorX, kGroundLine);
        }
        placeAll(c.characters, characters, frame);
        if (detector.real(builtin::image_index) != lamp) {
            lamp = detector.real(builtin::image_index);
            toggles.push_back(frame);
        }
    }));
    EXPECT_EQ(toggles, c.toggles) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Paths, MotionDetectorCases, ::testing::ValuesIn(kMotionCases));

struct DoorCase
{
    const char* name;
    std::vector<Place> doors; // made in this order
    int linked;               // the door's row, or -1 for none
    bool blocked = false;     // a MotionLinkBlocker on the detector
    bool otherCircuit = false;
};

const DoorCase kDoorCases[] = {
    {"the nearer of two", {{0, kDetectorX + 150, kGroundLine}, {0, kDetectorX + 120, kGroundLine}}, 1},
    {"equal distances: the first found", {{0, kDetectorX + 120, kGroundLine}, {0, kDetectorX - 120, kGroundLine}}, 0},
    {"185 pixels away", {{0, kDetectorX + 185, kGroundLine}}, -1},
    {"45 pixels lower", {{0, kDetectorX + 20, kGroundLine + 45}}, -1},
    {"44 pixels lower", {{0, kDetectorX + 20, kGroundLine + 44}}, 0},
    {"a blocker on it", {{0, kDetectorX + 120, kGroundLine}}, -1, true},
    {"on another circuit", {{0, kDetectorX + 120, kGroundLine}}, -1, false, true},
};

class MotionDetectorDoors : public DevicesRun, public ::testing::WithParamInterface<DoorCase>
{
};

TEST_P(MotionDetectorDoors, LinksItselfToTheNearestDoorOnItsCircuitsFiveStepsAfterItsCreation)
{
    const DoorCase& c = GetParam();
    Self detector;
    std::vector<Self> doors;
    ASSERT_TRUE(run(9, [&](int frame) {
        if (frame == kStart) {
            for (const Place& place : c.doors)
                doors.push_back(make(obj::Door, place.x, place.y));
            if (c.otherCircuit)
                doors.front()[var::circuits][0u] = 0;
            if (c.blocked)
                make(obj::MotionLinkBlocker, kDetectorX, kFloorY);
            detector = make(obj::MotionDetector, kDetectorX, kGroundLine);
            EXPECT_EQ(detector[var::hotspot].instance().text(var::description_text),
                      u"A motion detector. Triggers when anyone walks through.");
        }
        if (frame == 8) {
            if (c.linked < 0)
                EXPECT_EQ(detector[var::link_target].kind(), game::GMLVarKind::None) << c.name;
            else
                EXPECT_EQ(detector.real(var::link_target), doors[size_t(c.linked)].id()) << c.name;
        }
    }));
}

INSTANTIATE_TEST_SUITE_P(Doors, MotionDetectorDoors, ::testing::ValuesIn(kDoorCases));

// A sound detector standing in a noise area, with areas straight above and below it, linked to a
// door whose toggles count its activations.
struct SoundRoom
{
    Self detector, own, above, below, door;
};

class SoundDetectorRun : public DevicesRun
{
protected:
    // 64 x 64 from the top-left corner, stretched over the floor's width.
    static Self area(double y)
    {
        Self made = make(obj::NoiseArea, 560, y);
        made[builtin::image_xscale] = 2;
        made[builtin::image_yscale] = 2;
        return made;
    }

    static SoundRoom soundRoom()
    {
        SoundRoom room;
        room.own = area(kFloorY - 127);
        room.above = area(kFloorY - 255);
        room.below = area(kFloorY + 1);
        room.detector = make(obj::SoundDetector, kDetectorX, kFloorY);
        room.door = closedDoor(900, kFloorY);
        room.detector[var::link_target] = room.door.handle();
        return room;
    }
};

struct NoiseCase
{
    const char* name;
    int area;                 // 0 own, 1 above, 2 below
    const char16_t* level;
    std::vector<int> noisyFrames; // the level is written after these frames
    int fires;
};

const NoiseCase kNoiseCases[] = {
    {"five noisy steps here", 0, u"Suspicious", {10, 11, 12, 13, 14}, 1},
    {"a small noise here", 0, u"Small", {10}, 1},
    {"a tiny noise here", 0, u"Tiny", {10}, 1},
    {"tiny above", 1, u"Tiny", {10}, 0},
    {"small below", 2, u"Small", {10}, 0},
    {"suspicious above", 1, u"Suspicious", {10}, 1},
    {"suspicious below", 2, u"Suspicious", {10}, 1},
};

class SoundDetectorCases : public SoundDetectorRun, public ::testing::WithParamInterface<NoiseCase>
{
};

// A noise level lasts five steps (the area's own alarm), so one write is a stretch of noise.
TEST_P(SoundDetectorCases, FiresOncePerNoisyStretchOfItsFloorOrALoudOneBesideIt)
{
    const NoiseCase& c = GetParam();
    SoundRoom room;
    int fires = 0;
    double doorOpen = 0;
    ASSERT_TRUE(run(30, [&](int frame) {
        if (frame == kStart)
            room = soundRoom();
        if (frame == 5) {
            EXPECT_EQ(room.detector.real(var::own_noise_area), room.own.id());
            EXPECT_EQ(room.detector.real(var::area_above), room.above.id());
            EXPECT_EQ(room.detector.real(var::area_below), room.below.id());
        }
        const Self areas[] = {room.own, room.above, room.below};
        for (int noisy : c.noisyFrames)
            if (noisy == frame)
                areas[c.area][var::reaction] = c.level;
        if (room.door.real(var::door_open) != doorOpen) {
            doorOpen = room.door.real(var::door_open);
            ++fires;
        }
    }));
    EXPECT_EQ(fires, c.fires) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Noises, SoundDetectorCases, ::testing::ValuesIn(kNoiseCases));

// Lit from the first noisy step; dark 60 steps after the last; armed again only after a quiet step.
TEST_F(SoundDetectorRun, ASoundDetectorsLampGoesOut60StepsAfterTheNoiseAndItRearmsOnAQuietStep)
{
    SoundRoom room;
    std::vector<int> lit, requests;
    double lamp = 0;
    ASSERT_TRUE(run(110, [&](int frame) {
        if (frame == kStart)
            room = soundRoom();
        if (frame == 10 || frame == 40)
            room.own[var::reaction] = u"Suspicious";
        if (room.detector.real(builtin::image_index) != lamp) {
            lamp = room.detector.real(builtin::image_index);
            lit.push_back(frame);
        }
        if (room.door.real(var::door_open) != (requests.size() % 2))
            requests.push_back(frame);
    }));
    // Noisy in the steps of frames 11 to 15 (the area's alarm clears it before the 16th's steps)
    // and 41 to 45; the lamp's alarm runs out 60 steps after frame 45.
    EXPECT_EQ(lit, (std::vector<int>{11, 105}));
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(DevicesRun, ASoundDetectorOutsideEveryAreaReactsOnlyToRequests)
{
    Self detector, door;
    ASSERT_TRUE(run(12, [&](int frame) {
        if (frame == kStart) {
            detector = make(obj::SoundDetector, kDetectorX, kFloorY);
            door = closedDoor(900, kFloorY);
            detector[var::link_target] = door.handle();
            EXPECT_EQ(detector[var::hotspot].instance().text(var::description_text),
                      u"A sound detector. Triggered by sounds on this floor (elevators, etc), or loud noises on "
                      u"adjacent floors (glass, alarms).");
        }
        if (frame == 5) {
            EXPECT_FALSE(gml::instance_exists(detector[var::own_noise_area].value()));
            EXPECT_EQ(door.real(var::door_open), 0);
            detector[var::activate_request] = 1;
        }
        if (frame == 7) {
            EXPECT_EQ(door.real(var::door_open), 1);
            EXPECT_EQ(detector.real(builtin::image_index), 0);
        }
    }));
}

TEST_F(DevicesRun, ANoiseMakerActivatedThroughALinkGoesOffOnceAndPassesNothingOn)
{
    Self maker, door;
    size_t shards = 0;
    ASSERT_TRUE(run(8, [&](int frame) {
        if (frame == kStart) {
            maker = make(obj::NoiseMaker, kDetectorX, kFloorY);
            door = closedDoor(700, kFloorY);
            maker[var::link_target] = door.handle();
            maker[var::activate_request] = 1;
        }
        if (frame == kStart + 1) {
            shards = size_t(game::count(obj::GlassShard));
            EXPECT_EQ(game::count(obj::SoundEvent), 1);
            const Self noise = game::first(obj::SoundEvent);
            EXPECT_EQ(noise.real(builtin::y), kFloorY - 5);
            const Self remains = game::first(obj::NoiseMakerRemains);
            EXPECT_EQ(remains.real(builtin::x), kDetectorX);
            EXPECT_EQ(remains.real(builtin::y), kFloorY);
            for (int32_t n = 0; n < game::count(obj::GlassShard); ++n) {
                const Self shard = game::nth(obj::GlassShard, n);
                // One step of its fall since it was made.
                const double made = shard.real(builtin::vspeed) - shard.real(builtin::gravity);
                EXPECT_LE(made, -2);
                EXPECT_GT(made, -10);
                EXPECT_LE(std::abs(shard.real(builtin::hspeed)), 2);
            }
        }
        if (frame == 7) {
            EXPECT_FALSE(vtest::alive(maker));
            EXPECT_EQ(game::count(obj::NoiseMaker), 0);
            EXPECT_EQ(game::count(obj::NoiseMakerRemains), 1);
            EXPECT_EQ(game::count(obj::SoundEvent), 1);
            EXPECT_EQ(door.real(var::door_open), 0);
        }
    }));
    EXPECT_EQ(shards, 15u);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::GlassBreak)), 1);
}

} // namespace

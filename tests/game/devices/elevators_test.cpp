// Elevators made in room "wiring" at its right, the doors' origins at the floors' tops: the doors'
// set-up (floor numbers, serving car, a car made at the shaft, doors without either going), the
// car's travel, the rider's choice, a call from a linked device, clicks and the arrival's noise.
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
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
using game::count;

constexpr double kShaftX = 900;
// Floors 130 pixels apart, the lowest on the room's floor.
constexpr double kFloorYs[] = {399, 269, 139, 9};
constexpr int32_t kLeftReleasedOnInstance = 7;
// The keyboard's W and S, the up and down keys the probe binds.
constexpr uint32_t kKeyUp = 49, kKeyDown = 45;

// Runs the frames and checks what the last one left before the run's world goes.
class Elevators : public DevicesRun
{
protected:
    bool runThen(int frames, const std::function<void(int)>& scenario, const std::function<void()>& end)
    {
        return run(frames, [&](int frame) {
            scenario(frame);
            if (frame == frames)
                end();
        });
    }
};

size_t heard(const std::vector<std::string>& sounds, const std::string& verb, int32_t sound)
{
    return size_t(std::count(sounds.begin(), sounds.end(), verb + " " + std::to_string(sound)));
}

std::u16string carState(Self car)
{
    return car.text(var::car_state);
}

Self doorsOf(Self car, int floor)
{
    return car[var::floor_doors][uint32_t(floor)].instance();
}

// A shaft at the bottom floor and plain doors on the first `floors` floors, top first; after the
// next frame the car stands at floor 1.
std::vector<Self> column(int floors, double x = kShaftX)
{
    std::vector<Self> doors;
    gml::instance_create(x, kFloorYs[0], game::object(obj::ElevatorShaft).as_object());
    for (int floor = floors - 1; floor >= 0; --floor)
        doors.insert(doors.begin(), Self::of(gml::instance_create(x, kFloorYs[floor],
                                                                  game::object(obj::ElevatorDoors).as_object())));
    return doors;
}

TEST_F(Elevators, DoorsNumberTheirFloorsFromTheBottomAndRegisterWithACarMadeAtTheShaft)
{
    std::vector<Self> doors;
    ASSERT_TRUE(runThen(kReady + 1, [&](int frame) {
        if (frame == kReady)
            doors = column(3);
    }, [&] {
        ASSERT_EQ(count(obj::ElevatorCar), 1);
        const Self car = game::first(obj::ElevatorCar);
        EXPECT_EQ(car.real(builtin::x), kShaftX);
        EXPECT_EQ(car.real(builtin::y), kFloorYs[0]);
        for (int floor = 1; floor <= 3; ++floor) {
            SCOPED_TRACE(floor);
            EXPECT_EQ(doors[size_t(floor - 1)].integer(var::floor_number), floor);
            EXPECT_EQ(doorsOf(car, floor), doors[size_t(floor - 1)]);
            EXPECT_EQ(doors[size_t(floor - 1)].real(var::serving_car), car.id());
            EXPECT_EQ(doors[size_t(floor - 1)].real(builtin::image_index), floor == 1 ? 2 : 0);
        }
        EXPECT_EQ(car.integer(var::car_floor), 1);
        EXPECT_EQ(carState(car), u"Ready");
        EXPECT_EQ(doors[0][var::hotspot].instance().text(var::description_text),
                  u"Summons the elevator. Guards on this floor will hear it arrive.");
    }));
}

// Each doors instance takes the car nearest in x; on a tie the first car made.
TEST_F(Elevators, DoorsTakeTheCarNearestInXAndTheFirstOnATie)
{
    struct Case
    {
        double x;
        int car;
    };
    const Case cases[] = {{560, 0}, {600, 0}, {640, 1}, {900, 1}};
    Self fixed;
    Self cars[2];
    std::vector<Self> doors;
    ASSERT_TRUE(runThen(kReady + 1, [&](int frame) {
        if (frame != kReady)
            return;
        cars[0] = make(obj::ElevatorCar, 500, 100);
        cars[1] = make(obj::ElevatorCar, 700, 100);
        for (const Case& c : cases)
            doors.push_back(make(obj::ElevatorDoors, c.x, kFloorYs[0]));
        // Doors 47 keep floor 3 wherever they stand.
        fixed = make(obj::ElevatorDoors47, 900, kFloorYs[1]);
    }, [&] {
        EXPECT_EQ(fixed.integer(var::floor_number), 3);
        EXPECT_EQ(doorsOf(cars[1], 3), fixed);
        for (size_t n = 0; n < doors.size(); ++n)
            EXPECT_EQ(doors[n].real(var::serving_car), cars[cases[n].car].id()) << cases[n].x;
    }));
}

// Without car and shaft the doors go; while a level is edited they wait, then set up in play.
TEST_F(Elevators, DoorsWithoutCarOrShaftGoAndWhileEditingTheyWait)
{
    Self lone, waiting;
    ASSERT_TRUE(runThen(kReady + 6, [&](int frame) {
        if (frame == kReady) {
            lone = make(obj::ElevatorDoors, kShaftX, kFloorYs[0]);
        } else if (frame == kReady + 1) {
            EXPECT_FALSE(alive(lone));
            game::global(glb::editor_mode) = 1;
            make(obj::ElevatorShaft, kShaftX, kFloorYs[0]);
            waiting = make(obj::ElevatorDoors, kShaftX, kFloorYs[0]);
        } else if (frame == kReady + 4) {
            EXPECT_TRUE(alive(waiting));
            EXPECT_EQ(count(obj::ElevatorCar), 0);
            EXPECT_EQ(waiting.integer(var::floor_number), -1);
            game::global(glb::editor_mode) = 0;
        } else if (frame == kReady + 6) {
            EXPECT_EQ(count(obj::ElevatorCar), 1);
            EXPECT_EQ(waiting.integer(var::floor_number), 1);
        }
    }, [] {}));
}

// Three floors up (390 pixels, a trip that brakes to a stop a little short of the target): faster
// by 0.03 a step to about half-way, slower after it, snapped onto the target; the doors there open.
TEST_F(Elevators, ACarCalledThreeFloorsUpSpeedsUpToHalfWayBrakesAndSnapsToTheTarget)
{
    std::vector<double> ys, speeds;
    Self car;
    int arrived = -1;
    std::vector<Self> doors;
    const int call = kReady + 1;
    ASSERT_TRUE(runThen(call + 400, [&](int frame) {
        if (frame == kReady)
            doors = column(4);
        if (frame == call) {
            car = game::first(obj::ElevatorCar);
            doors[3][builtin::image_index] = 1;
        }
        if (frame <= call || arrived >= 0)
            return;
        if (carState(car) == u"False") {
            ys.push_back(car.real(builtin::y));
            speeds.push_back(car.real(builtin::vspeed));
        } else if (!ys.empty()) {
            arrived = frame;
        }
    }, [&] {
        ASSERT_GE(arrived, 0);
        // The departure: the doors close in 28 steps before the car moves.
        EXPECT_EQ(arrived - call - 1 - 28, int(speeds.size()));
        EXPECT_EQ(car.real(builtin::y), kFloorYs[3]);
        EXPECT_EQ(car.real(builtin::vspeed), 0);
        EXPECT_EQ(doors[3].real(builtin::image_index), 2);
        EXPECT_EQ(carState(car), u"Ready"); // opened 28 steps after the arrival
        EXPECT_EQ(car.integer(var::car_floor), 4);
        const double halfWay = (kFloorYs[0] + kFloorYs[3]) / 2;
        size_t braking = 0;
        for (size_t n = 1; n < speeds.size(); ++n) {
            const double change = speeds[n] - speeds[n - 1];
            EXPECT_NEAR(std::abs(change), 0.03, 1e-9) << n;
            if (change > 0 && braking == 0)
                braking = n;
            if (braking) {
                EXPECT_GT(change, 0) << n; // no second switch
            }
            EXPECT_GE(ys[n], kFloorYs[3]) << n;
        }
        ASSERT_GT(braking, 0u);
        // The lead shifts the switch a little past half-way, going up.
        EXPECT_LE(ys[braking - 1], halfWay);
        EXPECT_GT(ys[braking - 1], halfWay - 2);
    }));
}

// Over a long trip the upward push stops at a speed of 7; going down nothing holds the car back.
TEST_F(Elevators, ALongTripUpStaysUnder703AndOneDownKeepsSpeedingUpPast7)
{
    constexpr double kTop = -1501;
    double fastestUp = 0;
    double lastDownChange = 0, fastestDown = 0;
    Self car;
    std::vector<Self> doors;
    int phase = 0; // 0 up, 1 down, 2 done
    double previous = 0;
    ASSERT_TRUE(runThen(kReady + 1000, [&](int frame) {
        if (frame == kReady) {
            make(obj::ElevatorShaft, kShaftX, kFloorYs[0]);
            doors = {make(obj::ElevatorDoors, kShaftX, kFloorYs[0]), make(obj::ElevatorDoors, kShaftX, kTop)};
        }
        if (frame == kReady + 1) {
            car = game::first(obj::ElevatorCar);
            doors[1][builtin::image_index] = 1;
        }
        if (frame <= kReady + 1 || phase == 2)
            return;
        const double speed = car.real(builtin::vspeed);
        if (phase == 0) {
            fastestUp = std::max(fastestUp, -speed);
            if (carState(car) == u"Ready" && car.real(builtin::y) == kTop) {
                phase = 1;
                doors[0][builtin::image_index] = 1;
            }
        } else {
            if (carState(car) == u"False" && speed > 0) {
                if (previous > 0)
                    lastDownChange = speed - previous;
                fastestDown = std::max(fastestDown, speed);
            }
            if (carState(car) == u"Ready" && car.real(builtin::y) == kFloorYs[0])
                phase = 2;
        }
        previous = speed;
    }, [&] {
        EXPECT_EQ(phase, 2);
        EXPECT_GE(fastestUp, 7);
        EXPECT_LT(fastestUp, 7.03 + 1e-9);
        EXPECT_GT(fastestDown, 7.5);
        EXPECT_NEAR(lastDownChange, 0.03, 1e-9);
    }));
}

// The Player put into the car standing at floor 2, as boarding leaves it.
void board(Self car)
{
    car[var::passenger] = game::object(obj::Player);
    const Self me = game::first(obj::Player);
    me[builtin::x] = car.real(builtin::x) - 6;
    me[builtin::y] = car.real(builtin::y) + 4;
    me[builtin::gravity] = 0;
    game::global(glb::player_state) = u"Elevator";
    game::global(glb::player_can_move) = 0;
}

// Up and Down pressed in the same step by the rider call the floor below; the doors of every
// other floor are idle again.
TEST_F(Elevators, TheRidersUpAndDownTogetherCallTheFloorBelow)
{
    std::vector<Self> doors;
    Self car;
    ASSERT_TRUE(runThen(kReady + 8, [&](int frame) {
        if (frame == kReady)
            doors = column(3);
        if (frame == kReady + 1) {
            car = game::first(obj::ElevatorCar);
            car[builtin::y] = kFloorYs[1];
            car[var::car_floor] = 2;
            doors[0][builtin::image_index] = 0;
            doors[1][builtin::image_index] = 2;
            board(car);
        }
        if (frame == kReady + 3) {
            press(kKeyUp, true);
            press(kKeyDown, true);
        }
    }, [&] {
        EXPECT_EQ(car.integer(var::car_floor), 1);
        EXPECT_EQ(doors[0].real(builtin::image_index), 1);
        EXPECT_EQ(doors[2].real(builtin::image_index), 0);
        EXPECT_EQ(heard(sounds, "play", snd::ElevatorDoorsUse), 1u);
        EXPECT_EQ(heard(sounds, "play", snd::Sound7), 1u); // the departure began
    }));
}

// A linked device calling the floor the car stands at: the chime once, the doors' own link
// activated at once and again when the zero-length trip arrives, 56 steps of closing and
// opening.
TEST_F(Elevators, ALinkedDeviceCallingTheCarsOwnFloorRunsTheWholeCycle)
{
    std::vector<Self> doors;
    Self car, door;
    std::vector<int> toggles;
    double wasOpen = -1;
    int readyAgain = -1;
    const int call = kReady + 2;
    ASSERT_TRUE(runThen(call + 70, [&](int frame) {
        if (frame == kReady) {
            doors = column(2);
            door = closedDoor(600, 100);
            doors[0][var::link_target] = door;
        }
        if (frame == call) {
            car = game::first(obj::ElevatorCar);
            doors[0][var::activate_request] = 1;
        }
        if (frame < call)
            return;
        if (door.real(var::door_open) != wasOpen && wasOpen >= 0)
            toggles.push_back(frame - call);
        wasOpen = door.real(var::door_open);
        if (frame > call + 1 && readyAgain < 0 && carState(car) == u"Ready")
            readyAgain = frame - call;
    }, [&] {
        EXPECT_EQ(heard(sounds, "play", snd::ElevatorChime), 1u);
        ASSERT_EQ(toggles.size(), 2u);
        EXPECT_EQ(toggles[0], 1);
        EXPECT_EQ(readyAgain, 2 + 56);
        EXPECT_EQ(car.real(builtin::y), kFloorYs[0]);
        EXPECT_EQ(doors[0].real(builtin::image_index), 2);
    }));
}

// A click calls only doors at hand: the player riding, touching them, or at open doors (1242).
TEST_F(Elevators, AClickCallsOnlyDoorsAtHand)
{
    struct Case
    {
        const char16_t* state;
        bool touching;
        int near;
        double frame;
    };
    const Case cases[] = {
        {u"Down", false, 0, 0},
        {u"Down", true, 0, 1},
        {u"Down", false, 1, 1},
        {u"Elevator", false, 0, 1},
    };
    ASSERT_TRUE(runWhenReady([&] {
        const Self me = game::first(obj::Player);
        for (const Case& c : cases) {
            const Self doors = make(obj::ElevatorDoors, c.touching ? me.real(builtin::x) : 700, kFloorYs[0]);
            game::global(glb::player_state) = c.state;
            game::global(glb::elevator_door_open_near) = c.near;
            runEvent(doors, EventType::Mouse, kLeftReleasedOnInstance);
            EXPECT_EQ(doors.real(builtin::image_index), c.frame) << c.touching << c.near;
            gml::instance_destroy(doors.instance(), nullptr);
        }
        game::global(glb::player_state) = u"Down";
    }));
}

// The arrival is heard in the NoiseArea under the car (which calms down by itself later); over
// none the car notes -1.
TEST_F(Elevators, AnArrivalIsHeardInTheNoiseAreaUnderTheCar)
{
    std::vector<Self> doors;
    Self area;
    std::u16string heardThere;
    ASSERT_TRUE(runThen(kReady + 220, [&](int frame) {
        if (frame == kReady) {
            doors = column(2);
            area = make(obj::NoiseArea, kShaftX - 32, kFloorYs[1] - 32);
        }
        if (frame == kReady + 1)
            doors[1][builtin::image_index] = 1;
        const Self car = game::first(obj::ElevatorCar);
        if (frame > kReady + 1 && heardThere.empty() && carState(car) == u"True" &&
            car.real(builtin::y) == kFloorYs[1])
            heardThere = area.text(var::reaction);
    }, [&] {
        const Self car = game::first(obj::ElevatorCar);
        EXPECT_EQ(heardThere, u"Tiny");
        EXPECT_EQ(car.real(var::near_noise_area), area.id());
        EXPECT_EQ(area.real(var::area_noise_x), kShaftX);
        EXPECT_EQ(area.real(var::area_noise_y), kFloorYs[1]);
        EXPECT_EQ(heard(sounds, "stop", snd::Sound8), 1u);
        EXPECT_EQ(heard(sounds, "play", snd::Sound6), 1u);
    }));
}

TEST_F(Elevators, AnArrivalOverNoNoiseAreaNotesMinusOne)
{
    std::vector<Self> doors;
    ASSERT_TRUE(runThen(kReady + 220, [&](int frame) {
        if (frame == kReady)
            doors = column(2);
        if (frame == kReady + 1)
            doors[1][builtin::image_index] = 1;
    }, [&] {
        const Self car = game::first(obj::ElevatorCar);
        ASSERT_EQ(car.real(builtin::y), kFloorYs[1]);
        EXPECT_EQ(car.real(var::near_noise_area), -1);
    }));
}

// A car whose target doors went while it travelled stops where it is instead of leaving the
// shaft at its last speed.
TEST_F(Elevators, ACarWhoseTargetDoorsWentStopsWhereItIs)
{
    std::vector<Self> doors;
    Self car;
    double stoppedAt = 0;
    ASSERT_TRUE(runThen(kReady + 90, [&](int frame) {
        if (frame == kReady)
            doors = column(4);
        if (frame == kReady + 1) {
            car = game::first(obj::ElevatorCar);
            doors[3][builtin::image_index] = 1;
        }
        if (frame == kReady + 60) {
            ASSERT_EQ(carState(car), u"False");
            gml::instance_destroy(doors[3].instance(), nullptr);
        }
        if (frame == kReady + 62)
            stoppedAt = car.real(builtin::y);
    }, [&] {
        EXPECT_EQ(car.real(builtin::vspeed), 0);
        EXPECT_EQ(car.real(builtin::y), stoppedAt);
        EXPECT_LT(stoppedAt, kFloorYs[0]);
    }));
}

// A walker at doors the car is away from is offered the call; the up key let go calls the car,
// which sets off for those doors.
TEST_F(Elevators, AWalkersUpKeyAtIdleDoorsCallsTheCar)
{
    std::vector<Self> doors;
    Self car;
    std::u16string prompt;
    ASSERT_TRUE(runThen(kReady + 12, [&](int frame) {
        if (frame == kReady) {
            doors = column(2);
            game::first(obj::Player)[builtin::x] = kShaftX;
        }
        if (frame == kReady + 1) {
            car = game::first(obj::ElevatorCar);
            car[builtin::y] = kFloorYs[1];
            car[var::car_floor] = 2;
            doors[0][builtin::image_index] = 0;
            doors[1][builtin::image_index] = 2;
        }
        if (frame == kReady + 3) {
            prompt = game::first(obj::Player).text(var::interaction_prompt);
            press(kKeyUp, true);
        }
        if (frame == kReady + 5)
            press(kKeyUp, false);
    }, [&] {
        EXPECT_EQ(prompt, u"W: Call");
        EXPECT_EQ(heard(sounds, "play", snd::ElevatorDoorsUse), 1u);
        EXPECT_EQ(doors[0].real(builtin::image_index), 1);
        EXPECT_EQ(carState(car), u"True");
        EXPECT_EQ(car.integer(var::car_floor), 1);
    }));
}

// A column of the seven floors' own doors (36, 48, 47, 46, 97, 96, 95, 70 pixels apart from the
// room's floor, its first floor, up to above the room's top): numbered 1 to 7 and registered; the
// Player gets in with W and rides up a floor at a time to the top, then each floor's doors, called
// as a linked device calls them, bring the car and its rider back down.
TEST_F(Elevators, SevenFloorsOwnDoorsAreEachServedByTheRiderAndByCalls)
{
    constexpr int32_t kKinds[] = {obj::ElevatorDoors36, obj::ElevatorDoors48, obj::ElevatorDoors47,
                                  obj::ElevatorDoors46, obj::ElevatorDoors97, obj::ElevatorDoors96,
                                  obj::ElevatorDoors95};
    constexpr int kFloors = int(std::size(kKinds));
    // The doors 5 pixels above each floor, so that a rider stands on it, and far enough apart
    // that he touches only the doors of the floor the car stands at. Seven such floors stand
    // higher than the room's floor lies under its top: the room is made taller under them, its
    // floor and all on it moved down with it, so that the top floor's rider is inside the room.
    constexpr double kLowered = 120;
    changeData([&](Vellmark::DataKit::DataSet& data) {
        for (Vellmark::DataKit::Room& room : data.m_rooms.m_rooms)
            if (room.m_index == rm::DevicesWiring) {
                room.m_height += int32_t(kLowered);
                for (Vellmark::DataKit::PlacedInstance& placed : room.m_instances)
                    if (placed.m_object != obj::ScenarioProbe)
                        placed.m_y += int32_t(kLowered);
            }
    });
    constexpr double kSpacing = 70, kRiderFloor = 395 + kLowered;
    auto floorY = [&](int floor) { return kRiderFloor - kSpacing * (floor - 1); };
    std::vector<Self> doors;
    Self car;
    std::vector<int> reachedRiding, reachedCalled;
    int wanted = 1; // the floor the car was last sent to
    bool riding = true, finished = false;
    int pressedAt = -1;
    ASSERT_TRUE(runThen(kReady + 2000, [&](int frame) {
        if (frame == kReady) {
            make(obj::ElevatorShaft, kShaftX, floorY(1));
            for (int floor = kFloors; floor >= 1; --floor)
                doors.insert(doors.begin(), make(kKinds[floor - 1], kShaftX, floorY(floor)));
            game::first(obj::Player)[builtin::x] = kShaftX;
            return;
        }
        if (frame == kReady + 1) {
            car = game::first(obj::ElevatorCar);
            for (int floor = 1; floor <= kFloors; ++floor) {
                SCOPED_TRACE(floor);
                EXPECT_EQ(doors[size_t(floor - 1)].integer(var::floor_number), floor);
                EXPECT_EQ(doorsOf(car, floor), doors[size_t(floor - 1)]);
            }
        }
        if (!car || finished)
            return;
        if (pressedAt >= 0 && frame == pressedAt + 2)
            press(kKeyUp, false);
        if (pressedAt >= 0 && frame <= pressedAt + 8)
            return;
        const Self arrivedAt = doors[size_t(wanted - 1)];
        if (carState(car) != u"Ready" || car.integer(var::car_floor) != wanted ||
            car.real(builtin::y) != floorY(wanted) || arrivedAt.real(builtin::image_index) != 2)
            return;
        // The car stands open at the floor it was sent to; W gets in at the bottom, then goes up.
        if (riding) {
            const bool inside = game::global(glb::player_state).text() == u"Elevator";
            if (wanted > 1) {
                reachedRiding.push_back(wanted);
                EXPECT_TRUE(inside) << wanted;
            }
            if (wanted < kFloors || !inside) {
                press(kKeyUp, true);
                pressedAt = frame;
                if (inside)
                    ++wanted;
                return;
            }
            riding = false;
        } else {
            reachedCalled.push_back(wanted);
        }
        finished = wanted == 1;
        if (!finished) {
            --wanted;
            doors[size_t(wanted - 1)][var::activate_request] = 1;
        }
    }, [&] {
        EXPECT_EQ(reachedRiding, (std::vector<int>{2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(reachedCalled, (std::vector<int>{6, 5, 4, 3, 2, 1}));
        EXPECT_EQ(car.integer(var::passenger), obj::Player);
    }));
}

} // namespace

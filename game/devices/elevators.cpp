// Elevators: a car travelling one shaft between doors placed on its floors. The doors are
// devices: a call (the player's key or click, a linked device, the rider's choice) brings the car,
// and its arrival activates what is linked to the doors of that floor.
//   ElevatorDoors    create: a device with the call button's box and hotspot, set-up in 1 step;
//                    36, 48, 47 keep floors 1, 2, 3, the others (46, 97, 96, 95, those of
//                    floors 4 to 7, too) count the doors below them in their column. Alarm 1:
//                    waits while a level is edited; the car nearest in x
//                    (one made at the nearest shaft when there is none; no shaft: the doors go),
//                    registered in its floor table. Step: hotspot text, departure, chime, call
//                    prompt, answered request. Alarm 0: the car sets off. Rider's keys on contact
//                    with the Player; a click calls. 608 also shows where its shaft goes.
//   ElevatorCar      standing "Ready", doors moving "True" (28 steps), travelling "False":
//                    speeds up by 0.03 a step towards half-way and brakes after it, snaps to the
//                    target when it would reach or pass it, or turn back short of it; the arrival opens the doors, relays to their link, carries the rider
//                    and is heard in the NoiseArea there. Boarding and its prompt on contact.
//   ElevatorPart     33 one run of the doors' animation at the car, gone once off every car;
//                    35 the travelling car's picture, at the first car; 297 only draws.
//   ElevatorShaft    a device default; draws its symbol in the Dedazirav view.
#include <cmath>

#include "app/builtins.h"
#include "app/input/input_builtins.h"
#include "engine/core/log.h"
#include "game/devices/devices.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/resource_handles.h"

namespace game {
namespace {

constexpr char16_t kReady[] = u"Ready";
constexpr char16_t kDoorsMoving[] = u"True";
constexpr char16_t kTravelling[] = u"False";

constexpr char16_t kDoorsNoun[] = u"an elevator button";
constexpr char16_t kDoorsSentence[] = u"When the lift arrives, this button will activate";
constexpr char16_t kDoorsDescription[] = u"An elevator button. Summons the elevator when activated.";
constexpr char16_t kRiderHotspot[] = u"Click to summon the elevator here. Guards on this floor will hear it arrive.";
constexpr char16_t kWalkerHotspot[] = u"Summons the elevator. Guards on this floor will hear it arrive.";
constexpr char16_t kCallPrompt[] = u": Call";
constexpr char16_t kGetInPrompt[] = u": Get in";
constexpr char16_t kGoUpPrompt[] = u": Go up##";
constexpr char16_t kGoDownPrompt[] = u": Go down";
constexpr char16_t kButtonAchievement[] = u"ElevatorButton";
constexpr char16_t kTinyNoise[] = u"Tiny";

// The doors' states in image_index.
constexpr double kDoorsIdle = 0;
constexpr double kDoorsCalled = 1;
constexpr double kDoorsCarHere = 2;

// The call button inside the doors' box.
constexpr double kButtonLeft = 57;
constexpr double kButtonRight = 62;
constexpr double kButtonTop = 8;
constexpr double kButtonBottom = 23;

constexpr int32_t kSetUpAlarm = 1;
constexpr int32_t kDepartureAlarm = 0;
constexpr int32_t kOpeningAlarm = 0;
constexpr int32_t kPartCheckAlarm = 0;
constexpr int32_t kPartCheckSteps = 30;
// The mouse event of the left button released over the instance.
constexpr int kLeftReleasedOnInstance = 7;
// The doors close and open in this many steps.
constexpr int32_t kDoorsSteps = 28;
constexpr double kClosingFirstFrame = 7;
constexpr double kPartDepth = 256;
constexpr double kRiderDepth = 512;
constexpr double kSteppedOutDepth = -64;
constexpr double kRiderDx = -6;
constexpr double kRiderDy = 4;
constexpr double kStepOutDirection = 270;
constexpr double kStepOutReach = 10;
constexpr double kFloorSlots = 9;
constexpr double kSpeedStep = 0.03;
// Upward pushes stop at this speed; a car going down is never held back by it.
constexpr double kPushLimit = 7;
constexpr double kLeadFactor = 2;

// A shaft's picture and the looks it gives the car and the doors' animation; any other shaft
// picture leaves the car's own and the part's own.
struct ShaftLook
{
    int32_t shaft;
    int32_t car;
    int32_t part;
};

constexpr ShaftLook kShaftLooks[] = {
    {spr::Sprite528, spr::Sprite636, spr::Sprite635},
    {spr::Sprite639, spr::Sprite638, spr::Sprite637},
    {spr::Sprite702, -1, spr::Sprite700},
};

bool editing()
{
    return global(glb::editor_mode).real() == 1;
}

bool riding()
{
    return global(glb::player_state).text() == state::Elevator;
}

bool stateIs(Self car, const char16_t* state)
{
    return car.text(var::car_state) == state;
}

bool keyReleased(int32_t keyGlobal)
{
    return gml::keyboard_check_released(global(keyGlobal).integer()).is_true();
}

bool keyPressed(int32_t keyGlobal)
{
    return gml::keyboard_check_pressed(global(keyGlobal).integer());
}

std::u16string keyName(int32_t keyGlobal)
{
    return gml::keyboard_key_name(global(keyGlobal).integer());
}

void destroySelf(Self self)
{
    gml::instance_destroy(self.instance(), self.instance());
}

// The ElevatorDoors registered for a floor number; an empty view for a floor outside the table.
Self doorsOfFloor(Self car, double floor)
{
    if (floor < 0 || floor >= car[var::floor_doors].length())
        return Self();
    return car[var::floor_doors][uint32_t(floor)].instance();
}

bool carAt(Self doors, Self car)
{
    return car && gml::place_meeting(doors.handle(), doors.real(builtin::x), doors.real(builtin::y), car.handle());
}

// The passenger is the Player object while the player rides: writes reach every Player.
template <class Body> void withPassenger(Self car, Body&& body)
{
    with(car[var::passenger].value(), std::forward<Body>(body));
}

void setPassengerDepth(Self car, double depth)
{
    withPassenger(car, [depth](Self rider) { rider[builtin::depth] = depth; });
}

// The rider put into the car: still, facing right, in the elevator pose.
void seatRider(Self rider, Self car)
{
    rider[builtin::hspeed] = 0;
    rider[builtin::vspeed] = 0;
    rider[builtin::gravity] = 0;
    rider[builtin::x] = car.real(builtin::x) + kRiderDx;
    rider[builtin::y] = car.real(builtin::y) + kRiderDy;
    rider[var::facing] = 1;
    rider[builtin::sprite_index] = sprite(spr::ElevatorExit);
}

Value shaftPicture(Self holder)
{
    return holder[var::car_shaft].instance()[builtin::sprite_index].value();
}

// The doors tell their link that the car stands at their floor.
void relayArrival(Self doors, const Value& device)
{
    if (!is_linked_device(doors, device))
        return;
    achievement_award(doors, Value::from_cstring(kButtonAchievement));
    with(device, [](Self linked) { linked[var::activate_request] = 1; });
}

// The doors' animation at the car: closing (frames 7 down to 0) or opening (up to the last).
Self makePart(Self car, double firstFrame, double imageSpeed)
{
    const Self part = Self::of(
        gml::instance_create(car.real(builtin::x), car.real(builtin::y), object(obj::ElevatorPart).as_object()));
    part[builtin::image_index] = firstFrame;
    part[builtin::image_speed] = imageSpeed;
    part[builtin::depth] = kPartDepth;
    return part;
}

Value nearestShaft(Self self)
{
    return gml::instance_nearest(self.real(builtin::x), self.real(builtin::y), object(obj::ElevatorShaft).as_object());
}

void doors_create(Self self)
{
    self[var::serving_car] = Value::none();
    self[var::floor_number] = -1;
    DeviceInit(self);
    self[var::device_noun] = kDoorsNoun;
    self[var::device_sentence] = kDoorsSentence;
    self[builtin::image_speed] = 0;
    global(glb::elevator_chime_latch) = 0;
    self[var::remembered_bbox_left] = self.real(builtin::bbox_left) + kButtonLeft;
    self[var::remembered_bbox_right] = self.real(builtin::bbox_left) + kButtonRight;
    self[var::remembered_bbox_bottom] = self.real(builtin::bbox_top) + kButtonBottom;
    self[var::remembered_bbox_top] = self.real(builtin::bbox_top) + kButtonTop;
    description_hotspot_create(self, Value::from_cstring(kDoorsDescription));
    self.alarm(kSetUpAlarm) = 1;
    self[var::door_part] = Value::none();
}

template <int Floor> void numbered_doors_create(Self self)
{
    doors_create(self);
    self[var::floor_number] = Floor;
}

// The doors of floors 4 to 7 write their floor before the inherited create, which clears it: they
// are numbered by counting, which gives the same floor when a column has doors on every floor
// from the bottom.
template <int Floor> void upper_doors_create(Self self)
{
    self[var::floor_number] = Floor;
    doors_create(self);
}

// The doors count from the bottom of their column: those standing lower whose x lies strictly
// inside this one's box.
double floorByCounting(Self self)
{
    double below = 0;
    with(obj::ElevatorDoors, [&](Self other) {
        const double x = other.real(builtin::x);
        if (x > self.real(builtin::bbox_left) && x < self.real(builtin::bbox_right) &&
            other.real(builtin::y) > self.real(builtin::y))
            below += 1;
    });
    return 1 + below;
}

void doors_set_up_alarm(Self self)
{
    if (editing()) {
        self.alarm(kSetUpAlarm) = 1;
        return;
    }
    const double x = self.real(builtin::x);
    if (count(obj::ElevatorCar) == 0) {
        const Self shaft = Self::of(nearestShaft(self));
        if (!shaft) {
            Vudad::printMessage(Vudad::MessageWarning,
                                "ElevatorDoors %d (object %d) at (%g, %g): no elevator car and no shaft in the room, "
                                "removed\n",
                                self.id(), self.object(), x, self.real(builtin::y));
            destroySelf(self);
            return;
        }
        gml::instance_create(shaft.real(builtin::x), shaft.real(builtin::y), object(obj::ElevatorCar).as_object());
    }
    double best = gml::BuiltinGlobals::room_width.to_real();
    for (int32_t n = 0; n < count(obj::ElevatorCar); ++n) {
        const Self car = nth(obj::ElevatorCar, n);
        const double distance = std::abs(car.real(builtin::x) - x);
        if (distance < best) {
            best = distance;
            self[var::serving_car] = car;
        }
    }
    if (self.real(var::floor_number) == -1)
        self[var::floor_number] = floorByCounting(self);
    const Self car = self[var::serving_car].instance();
    car[var::floor_doors][uint32_t(self.integer(var::floor_number))] = self;
    if (carAt(self, car)) {
        self[builtin::image_index] = kDoorsCarHere;
        car[var::car_floor] = self[var::floor_number];
    }
}

void startDeparture(Self self, Self car)
{
    self[var::door_part] = makePart(car, kClosingFirstFrame, -kClosingFirstFrame / kDoorsSteps);
    setPassengerDepth(car, kRiderDepth);
    gml::sound_play(sound(snd::Sound7));
    self.alarm(kDepartureAlarm) = kDoorsSteps;
    car[var::car_floor] = self[var::floor_number];
    car[var::car_state] = kDoorsMoving;
}

void chime(Self self, Self car)
{
    const bool here = carAt(self, car);
    const bool ownFloor = self.real(var::floor_number) == car.real(var::car_floor);
    if (here && ownFloor && self.real(builtin::image_index) == kDoorsCalled &&
        global(glb::elevator_chime_latch).real() == 0) {
        gml::sound_play(sound(snd::ElevatorChime));
        global(glb::elevator_chime_latch) = 1;
    }
    if (!here && ownFloor)
        global(glb::elevator_chime_latch) = 0;
}

// The walker's call; at doors the car stands at, the car's own prompt takes over.
void callPrompt(Self self, Self car)
{
    const Self player = first(obj::Player);
    const bool targeted = equal(player[var::interaction_target].value(), self.handle());
    if (self.real(builtin::image_index) == kDoorsIdle && !riding() && global(glb::player_can_move).real() == 1 &&
        !carAt(self, car)) {
        interaction_target_claim(self, keyName(glb::key_up) + kCallPrompt);
        if (equal(player[var::interaction_target].value(), self.handle()) &&
            (keyReleased(glb::key_up) || keyReleased(glb::key_down))) {
            gml::sound_play(sound(snd::ElevatorDoorsUse));
            self[var::activate_request] = 1;
        }
    } else if (carAt(self, car) && targeted) {
        player[var::interaction_target] = Value::none();
    }
}

// A request is a call; at doors the car stands at it also reaches the doors' link at once.
void answerRequest(Self self)
{
    if (self.real(var::activate_request) != 1)
        return;
    if (self.real(builtin::image_index) == kDoorsCarHere)
        relayArrival(self, self[var::link_target].value());
    self[builtin::image_index] = kDoorsCalled;
    self[var::activate_request] = 0;
}

void doors_step(Self self)
{
    if (editing())
        return;
    const Self car = self[var::serving_car].instance();
    self[var::hotspot].instance()[var::description_text] = riding() ? kRiderHotspot : kWalkerHotspot;
    if (self.real(builtin::image_index) == kDoorsCalled && stateIs(car, kReady))
        startDeparture(self, car);
    else if (self.real(builtin::image_index) == kDoorsCarHere && !carAt(self, car))
        self[builtin::image_index] = kDoorsIdle;
    chime(self, car);
    callPrompt(self, car);
    answerRequest(self);
}

void doors_departure_alarm(Self self)
{
    const Self car = self[var::serving_car].instance();
    car[var::car_target_y] = self[builtin::y];
    car[var::car_switch_y] = (self.real(builtin::y) + car.real(builtin::y)) / 2;
    car[builtin::visible] = 0;
    setEach(obj::ElevatorPart35, builtin::visible, 1);
    withPassenger(car, [](Self rider) { rider[builtin::visible] = 0; });
    car[var::car_state] = kTravelling;
    if (const Self part = self[var::door_part].instance())
        gml::instance_destroy(part.instance(), self.instance());
    gml::sound_play(sound(snd::Sound3));
    gml::sound_loop(sound(snd::Sound8));
}

void stepOut(Self car)
{
    with(obj::Player, [](Self player) {
        gml::move_contact_solid(player.instance(), kStepOutDirection, kStepOutReach);
    });
    global(glb::player_state) = state::Down;
    global(glb::player_can_move) = 1;
    global(glb::player_can_act) = 1;
    global(glb::player_present) = 1;
    setPassengerDepth(car, kSteppedOutDepth);
    car[var::passenger] = Value::none();
}

// The rider's choice: Down wins over Up pressed in the same step. Only one floor is called at a
// time.
void chooseFloor(Self self, Self car)
{
    const double floor = self.real(var::floor_number);
    if (keyPressed(glb::key_up) && doorsOfFloor(car, floor + 1))
        car[var::car_floor] = floor + 1;
    if (keyPressed(glb::key_down) && doorsOfFloor(car, floor - 1))
        car[var::car_floor] = floor - 1;
    const Self called = doorsOfFloor(car, car.real(var::car_floor));
    if (car.real(var::car_floor) == floor || !called)
        return;
    setEach(obj::ElevatorDoors, builtin::image_index, kDoorsIdle);
    called[builtin::image_index] = kDoorsCalled;
    gml::sound_play(sound(snd::ElevatorDoorsUse));
}

void doors_meet_player(Self self)
{
    const Self car = self[var::serving_car].instance();
    if (!riding() || !stateIs(car, kReady))
        return;
    if (gml::keyboard_check(global(glb::key_left).integer()) || gml::keyboard_check(global(glb::key_right).integer()) ||
        gml::mouse_check_button_pressed(mouse::Right))
        stepOut(car);
    else
        chooseFloor(self, car);
}

void doors_left_released(Self self)
{
    if (global(glb::controls_locked).real() == 1)
        return;
    const bool atHand = riding() ||
                        gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y),
                                           object(obj::Player)) ||
                        global(glb::elevator_door_open_near).real() == 1;
    if (self.real(builtin::image_index) != kDoorsIdle || dedazirav_view_on() || !atHand)
        return;
    setEach(obj::ElevatorDoors, builtin::image_index, kDoorsIdle);
    self[builtin::image_index] = kDoorsCalled;
    gml::sound_play(sound(snd::ElevatorDoorsUse));
}

void doors_draw(Self self)
{
    device_draw_dedazirav(self, sprite(spr::Sprite232));
}

// Where the level reader puts the editor doors' shaft.
constexpr double kEditorShaftDx = -32;

void editor_doors_draw(Self self)
{
    doors_draw(self);
    if (editing())
        draw_sprite(gml::GetSpriteHandle(spr::Sprite39), 0, self.real(builtin::x) + kEditorShaftDx,
                    self.real(builtin::y));
}

const ShaftLook* lookOf(const Value& shaftSprite)
{
    for (const ShaftLook& look : kShaftLooks)
        if (shaftSprite.as_sprite() && shaftSprite.to_int() == look.shaft)
            return &look;
    return nullptr;
}

void car_create(Self self)
{
    self[var::passenger] = Value::none();
    self[var::car_shaft] = nearestShaft(self);
    if (const ShaftLook* look = lookOf(shaftPicture(self)); look && look->car >= 0)
        self[builtin::sprite_index] = sprite(look->car);
    self[builtin::visible] = 1;
    self[var::car_target_y] = self[builtin::y];
    self[var::car_switch_y] = self[builtin::y];
    self[var::car_state] = kReady;
    self[var::car_floor] = 1;
    for (uint32_t slot = 0; slot < uint32_t(kFloorSlots); ++slot)
        self[var::floor_doors][slot] = Value::none();
    self[var::door_part] = Value::none();
}

// The NoiseArea under the arrival point hears a "Tiny" noise there.
void elevator_arrival_noise(Self self, double x, double y)
{
    gml::GMLObjectInstance* area =
        gml::collision_point(self.instance(), x, y, object(obj::NoiseArea).as_object(), true, false);
    self[var::near_noise_area] = area ? area->id() : -1;
    if (!area)
        return;
    const Self heard(area);
    heard[var::reaction] = kTinyNoise;
    heard[var::area_noise_x] = self[builtin::x];
    heard[var::area_noise_y] = self[builtin::y];
}

void arrive(Self self)
{
    self[builtin::y] = self[var::car_target_y];
    self[var::car_switch_y] = self[builtin::y];
    const Self doors = doorsOfFloor(self, self.real(var::car_floor));
    doors[builtin::image_index] = kDoorsCarHere;
    self[var::arrival_device] = doors[var::link_target];
    relayArrival(doors, self[var::arrival_device].value());
    self[builtin::vspeed] = 0;
    const Self part = makePart(self, 0, 0);
    self[var::door_part] = part;
    self[var::part_last_frame] = first(obj::ElevatorPart).real(builtin::image_number) - 1;
    part[builtin::image_speed] = self.real(var::part_last_frame) / kDoorsSteps;
    setPassengerDepth(self, kRiderDepth);
    gml::sound_play(sound(snd::Sound7));
    gml::sound_stop(sound(snd::Sound8));
    self.alarm(kOpeningAlarm) = kDoorsSteps;
    self[builtin::visible] = 1;
    setEach(obj::ElevatorPart35, builtin::visible, 0);
    gml::sound_play(sound(snd::Sound6));
    elevator_arrival_noise(self, self.real(builtin::x), self.real(builtin::y));
    withPassenger(self, [self](Self rider) {
        seatRider(rider, self);
        rider[builtin::visible] = 1;
    });
    self[var::car_state] = kDoorsMoving;
}

// A car whose target doors are gone stops where it is: the runtime would keep moving it by its
// vspeed out of the shaft.
void car_step(Self self)
{
    if (!stateIs(self, kTravelling))
        return;
    if (!doorsOfFloor(self, self.real(var::car_floor))) {
        self[builtin::vspeed] = 0;
        return;
    }
    const double y = self.real(builtin::y);
    const double target = self.real(var::car_target_y);
    const double speed = self.real(builtin::vspeed);
    const bool arrived = y == target || (y > target && y + speed <= target) || (y < target && y + speed >= target);
    if (arrived) {
        arrive(self);
        return;
    }
    const double lead = kLeadFactor * speed / (std::abs(speed) + 1);
    const double next = y > self.real(var::car_switch_y) + lead && std::abs(speed) < kPushLimit ? speed - kSpeedStep
                                                                                               : speed + kSpeedStep;
    // The look-ahead above uses the speed before this step's change, so two trips would never end:
    // one braked to a stop short of the target turns back and swings about half-way for ever
    // (most trips longer than 350 pixels), and one whose changed speed carries it past the target
    // flies on. Either has arrived.
    const bool wasClosing = (target - y) * speed > 0;
    const bool turnsBack = wasClosing && (target - y) * next <= 0;
    const bool passes = (target - y) * (target - (y + next)) < 0;
    if (turnsBack || passes) {
        arrive(self);
        return;
    }
    self[builtin::vspeed] = next;
}

void car_opened_alarm(Self self)
{
    self[var::car_state] = kReady;
    if (const Self part = self[var::door_part].instance())
        part[builtin::image_speed] = 0;
    withPassenger(self, [](Self rider) { rider[builtin::depth] = 0; });
    if (self[var::passenger].kind() != GMLVarKind::None) {
        global(glb::player_can_act) = 1;
        global(glb::player_can_move) = 1;
    }
}

void car_meet_player(Self self)
{
    const bool ready = stateIs(self, kReady);
    const bool view = dedazirav_view_on();
    if (ready && global(glb::player_can_move).real() == 1 && !view &&
        (keyReleased(glb::key_up) || keyReleased(glb::key_down))) {
        self[var::passenger] = object(obj::Player);
        with(obj::Player, [self](Self player) {
            seatRider(player, self);
            player[builtin::depth] = kRiderDepth;
        });
        global(glb::player_state) = state::Elevator;
        global(glb::player_can_move) = 0;
        global(glb::player_present) = 0;
        global(glb::player_can_act) = 0;
    }
    if (!ready || view)
        return;
    if (self[var::passenger].kind() != GMLVarKind::None)
        interaction_target_claim(self, keyName(glb::key_up) + kGoUpPrompt + keyName(glb::key_down) + kGoDownPrompt);
    else
        interaction_target_claim(self, keyName(glb::key_up) + kGetInPrompt);
}

void elevator_symbol_draw(Self self)
{
    draw_self_dedazirav_sprite(self, sprite(spr::Sprite231));
}

void shaft_create(Self self)
{
    self[var::mover_flag] = 0;
}

void part_create(Self self)
{
    self.alarm(kPartCheckAlarm) = kPartCheckSteps;
    self[var::car_shaft] = nearestShaft(self);
    if (const ShaftLook* look = lookOf(shaftPicture(self)))
        self[builtin::sprite_index] = sprite(look->part);
    self[builtin::visible] = 1;
}

void part_check_alarm(Self self)
{
    if (!gml::place_meeting(self.handle(), self.real(builtin::x), self.real(builtin::y), object(obj::ElevatorCar)))
        destroySelf(self);
    self.alarm(kPartCheckAlarm) = kPartCheckSteps;
}

void part_step(Self self)
{
    self[builtin::visible] = dedazirav_view_on() ? 0 : 1;
}

void car_picture_step(Self self)
{
    const Self car = first(obj::ElevatorCar);
    self[builtin::x] = car[builtin::x];
    self[builtin::y] = car[builtin::y];
}

constexpr ObjectEvent kElevatorEvents[] = {
    {obj::ElevatorDoors, EventType::Create, 0, event<doors_create>},
    {obj::ElevatorDoors36, EventType::Create, 0, event<numbered_doors_create<1>>},
    {obj::ElevatorDoors48, EventType::Create, 0, event<numbered_doors_create<2>>},
    {obj::ElevatorDoors47, EventType::Create, 0, event<numbered_doors_create<3>>},
    {obj::ElevatorDoors46, EventType::Create, 0, event<upper_doors_create<4>>},
    {obj::ElevatorDoors97, EventType::Create, 0, event<upper_doors_create<5>>},
    {obj::ElevatorDoors96, EventType::Create, 0, event<upper_doors_create<6>>},
    {obj::ElevatorDoors95, EventType::Create, 0, event<upper_doors_create<7>>},
    {obj::ElevatorDoors, EventType::Alarm, kSetUpAlarm, event<doors_set_up_alarm>},
    {obj::ElevatorDoors, EventType::Alarm, kDepartureAlarm, event<doors_departure_alarm>},
    {obj::ElevatorDoors, EventType::Step, EventSub::NormalStep, event<doors_step>},
    {obj::ElevatorDoors, EventType::Collision, obj::Player, event<doors_meet_player>},
    {obj::ElevatorDoors, EventType::Mouse, kLeftReleasedOnInstance, event<doors_left_released>},
    {obj::ElevatorDoors, EventType::Draw, 0, event<doors_draw>},
    {obj::ElevatorDoors608, EventType::Draw, 0, event<editor_doors_draw>},
    {obj::ElevatorCar, EventType::Create, 0, event<car_create>},
    {obj::ElevatorCar, EventType::Alarm, kOpeningAlarm, event<car_opened_alarm>},
    {obj::ElevatorCar, EventType::Step, EventSub::NormalStep, event<car_step>},
    {obj::ElevatorCar, EventType::Collision, obj::Player, event<car_meet_player>},
    {obj::ElevatorCar, EventType::Draw, 0, event<elevator_symbol_draw>},
    {obj::ElevatorShaft, EventType::Create, 0, event<shaft_create>},
    {obj::ElevatorShaft, EventType::Draw, 0, event<elevator_symbol_draw>},
    {obj::ElevatorPart297, EventType::Draw, 0, event<elevator_symbol_draw>},
    {obj::ElevatorPart, EventType::Create, 0, event<part_create>},
    {obj::ElevatorPart, EventType::Alarm, kPartCheckAlarm, event<part_check_alarm>},
    {obj::ElevatorPart, EventType::Step, EventSub::NormalStep, event<part_step>},
    {obj::ElevatorPart35, EventType::Step, EventSub::NormalStep, event<car_picture_step>},
};

} // namespace

ObjectEventList elevatorEvents()
{
    return kElevatorEvents;
}

} // namespace game

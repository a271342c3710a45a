// PlayerBody: the physics body that takes the player's place once it is knocked down. The Player
// stays, hidden, and is carried to the body every step, so what follows the player follows the
// body. The body predicts its collisions one step ahead and logs each correction it makes.
//   knock-down     controls locked, the body made where the Player is with its vspeed and half
//                  its hspeed (one body only: a second knock-down finds the first), the Player
//                  hidden, movement, actions and presence off
//   create         no stairwell animation outlives the knock-down; spr_fall 204, empty logs,
//                  active
//   step           whole pixels, the Player carried along; frozen: nothing more. A window in
//                  the way breaks; a body inside a solid is searched out (up or down, then
//                  sideways, then far vertically, lying down on a floor found below); else a
//                  coming floor stops it (lying, 463, a thud when it fell in spr_fall) and a
//                  ceiling stops its rise; a wall stops its run; resting, it slides off a ledge
//                  it overhangs or settles; friction while still vertically; the step's log
//                  joins the history when it changed
//   animation end  the last frame held
//   lying down     for a shot on the Player's feet (a floor within his height) or the vault
//                  slab's catch (however far down): the body, in its caller's pose, moved so its
//                  box's bottom lies on the floor under his box
#include <cmath>
#include <string>

#include "app/objects/instance_builtins.h"
#include "app/sound/sound_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/string_builtins.h"

namespace game {
namespace {

using namespace movement;

constexpr double kHalf = 0.5;
constexpr double kDown = 270;
constexpr double kAnyDistance = -1;
constexpr double kLyingFriction = 0.2;
// The history keeps its newest 64 Ki characters, dropping whole lines from its oldest end.
constexpr size_t kHistoryCap = 64 * 1024;
constexpr char16_t kLineEnd = u'#';

// The stairwell animations a knock-down ends.
constexpr int32_t kStairwellEffects[] = {obj::StairwellArrival, obj::OneShotEffect};

std::u16string number(const Var& value)
{
    return gml::string(value.value()).as_string();
}

void log(Self self, const std::u16string& line)
{
    debug_text_append(self, line);
}

std::u16string movedFrom(Self self, int32_t fromX, int32_t fromY)
{
    return u" moved from " + number(self[fromX]) + u"," + number(self[fromY]) + u" to " + number(self[builtin::x]) +
           u"," + number(self[builtin::y]);
}

int32_t fallSprite(Self self)
{
    return self.integer(var::spr_fall);
}

bool showingFall(Self self)
{
    return self.integer(builtin::sprite_index) == fallSprite(self);
}

// Down to lying on the floor, the bottom edge kept.
void lieDown(Self self, uint32_t keep)
{
    anchoredChange(self, spr::Sprite463, keep);
}

// A step begun inside a solid: the nearest free spot up or down, then sideways; when neither
// moved the body, the far vertical search, lying down on a floor found under it or falling.
void searchOut(Self self)
{
    self[var::preview_saved_x] = self[builtin::x];
    self[var::preview_saved_y] = self[builtin::y];
    unstick_vertically(self);
    log(self, u"Nearest free spot vertical," + movedFrom(self, var::preview_saved_x, var::preview_saved_y));
    self[var::unstick_from_x] = self[builtin::x];
    self[var::unstick_from_y] = self[builtin::y];
    unstick_horizontally(self);
    log(self, u"Nearest free spot Horizontal," + movedFrom(self, var::unstick_from_x, var::unstick_from_y));
    if (self.real(builtin::x) != self.real(var::preview_saved_x) ||
        self.real(builtin::y) != self.real(var::preview_saved_y))
        return;
    unstick_vertically_far(self);
    if (solidAt(self, self.real(builtin::x), self.real(builtin::y) + 1)) {
        lieDown(self, KeepBottom);
        self[builtin::vspeed] = 0;
        self[builtin::gravity] = 0;
    } else {
        self[builtin::gravity] = global(glb::gravity_step);
    }
}

void verticalCollision(Self self)
{
    log(self, u"Vertical collision predicted");
    const double speed = self.real(builtin::vspeed);
    if (speed < 0) {
        log(self, u"Traveling up, vspeed stopped");
        self[builtin::vspeed] = 0;
    } else if (speed > 0) {
        log(self, u"Travelling down, presumably hitting floor. Gravity and speed zeroed.");
        self[builtin::vspeed] = 0;
        self[builtin::gravity] = 0;
        gml::move_contact_solid(self.instance(), kDown, kAnyDistance);
        // Only a body that fell in its falling sprite lies down with a thud; a pose its caller
        // gave stays, silent.
        if (showingFall(self)) {
            lieDown(self, KeepBottom | (self.real(builtin::image_xscale) == -1 ? KeepRight : KeepLeft));
            gml::sound_play(sound(snd::Punch4));
            unstick_horizontally(self);
        }
    }
}

// One side of a resting body with nothing under it: sunk a pixel, the body is searched sideways
// past that edge (a box width on if still inside) and falls. A run left to it back over the ledge
// ends: falling, it carried the body into the ledge's end, the next step's search lifted it onto
// the ledge again, and the body slid off and back for good, its fall speed growing every step.
void slideOff(Self self, double side)
{
    self[builtin::y] = self.real(builtin::y) + 1;
    unstick_horizontally(self);
    if (solidAt(self, self.real(builtin::x), self.real(builtin::y)))
        self[builtin::x] = self.real(builtin::x) + side * boxW(self);
    anchoredChange(self, fallSprite(self), KeepBottom | (side > 0 ? KeepLeft : KeepRight));
    self[builtin::gravity] = global(glb::gravity_step);
    if (self.real(builtin::hspeed) * side < 0)
        self[builtin::hspeed] = 0;
}

void overhang(Self self)
{
    log(self, u"We've stopped, check we're not overhanging");
    const double below = self.real(builtin::y) + 1;
    if (!solidAt(self, self.real(builtin::bbox_right), below)) {
        log(self, u"But not under right side - move to there to fall off");
        slideOff(self, 1);
    } else if (!solidAt(self, self.real(builtin::bbox_left), below)) {
        log(self, u"But not under left side - move to there to fall off");
        slideOff(self, -1);
    } else {
        self[builtin::vspeed] = 0;
        self[builtin::gravity] = 0;
        if (showingFall(self))
            lieDown(self, KeepBottom);
    }
}

// The history drops whole lines from its oldest end once it outgrows its cap.
void addToHistory(Self self)
{
    std::u16string history = self.text(var::debug_text_history) + kLineEnd + self.text(var::debug_text);
    if (history.size() > kHistoryCap) {
        const size_t excess = history.size() - kHistoryCap;
        const size_t cut = history.find(kLineEnd, excess == 0 ? 0 : excess - 1);
        history.erase(0, cut == std::u16string::npos ? history.size() : cut + 1);
    }
    self[var::debug_text_history] = history;
}

void player_body_create(Self self)
{
    for (int32_t effect : kStairwellEffects)
        with(effect, [](Self instance) { gml::instance_destroy(instance.instance(), nullptr); });
    self[var::spr_fall] = sprite(spr::Sprite204);
    self[var::debug_text] = u"";
    self[var::debug_text_prev] = u"";
    self[var::debug_text_history] = u"";
    self[var::body_active] = 1;
}

void player_body_step(Self self)
{
    self[builtin::x] = gml::round(self.real(builtin::x));
    self[builtin::y] = gml::round(self.real(builtin::y));
    with(obj::Player, [self](Self player) {
        player[builtin::speed] = 0;
        player[builtin::x] = self[builtin::x];
        player[builtin::y] = self[builtin::y];
    });
    self[var::debug_text] = u"";
    if (self.real(var::body_active) == 0)
        return;
    self[var::window_hit] = gml::instance_place(self.handle(), self.real(builtin::x) + self.real(builtin::hspeed),
                                                self.real(builtin::y) + self.real(builtin::vspeed),
                                                object(obj::WindowParent));
    if (gml::instance_exists(self[var::window_hit].value()))
        with(self[var::window_hit].value(),
             [self](Self window) { window_shatter(window, self, object(obj::PlayerBody)); });
    if (solidAt(self, self.real(builtin::x), self.real(builtin::y)))
        searchOut(self);
    else if (solidAt(self, self.real(builtin::x), self.real(builtin::y) + self.real(builtin::vspeed)))
        verticalCollision(self);
    if (solidAt(self, self.real(builtin::x) + self.real(builtin::hspeed), self.real(builtin::y))) {
        log(self, u"Horizontal collision predicted, stopping hspeed");
        self[builtin::hspeed] = 0;
    }
    if (solidAt(self, self.real(builtin::x), self.real(builtin::y) + 1))
        overhang(self);
    self[builtin::friction] = self.real(builtin::vspeed) == 0 ? kLyingFriction : 0;
    if (self.text(var::debug_text) != self.text(var::debug_text_prev))
        addToHistory(self);
    self[var::debug_text_prev] = self[var::debug_text];
}

void player_body_animation_end(Self self)
{
    self[builtin::image_index] = self.real(builtin::image_number) - 1;
    self[builtin::image_speed] = 0;
}

constexpr ObjectEvent kPlayerBodyEvents[] = {
    {obj::PlayerBody, EventType::Create, 0, event<player_body_create>},
    {obj::PlayerBody, EventType::Step, EventSub::NormalStep, event<player_body_step>},
    {obj::PlayerBody, EventType::Other, EventSub::AnimationEnd, event<player_body_animation_end>},
};

} // namespace

void player_knock_down(Self)
{
    global(glb::controls_locked) = 1;
    const Self player = first(obj::Player);
    // A guard's remote shot can hit the hidden player again: the body there already stays the
    // one body, as it was.
    if (count(obj::PlayerBody) == 0) {
        const Self body = Self::of(gml::instance_create(player.real(builtin::x), player.real(builtin::y),
                                                        gml::ObjectPointerTable[obj::PlayerBody]));
        body[builtin::vspeed] = player[builtin::vspeed];
        body[builtin::hspeed] = player.real(builtin::hspeed) * kHalf;
    }
    with(obj::Player, [](Self hidden) { hidden[builtin::visible] = 0; });
    global(glb::player_can_move) = 0;
    global(glb::player_can_act) = 0;
    global(glb::player_present) = 0;
}

// The body is made at the Player's origin, which is no guide to his feet: on his box's bottom row
// standing, at its middle in the slide that follows a landing. The floor is the first row under
// his box with a solid (or the room's bottom) under either of its corners or its middle: points,
// not his box, for a box the vault door's slab has caught is inside the slab's leaf at its head.
bool player_body_lie_on_floor(Self player, double reach)
{
    const double left = player.real(builtin::bbox_left), right = player.real(builtin::bbox_right);
    const double columns[] = {left, std::floor((left + right) * kHalf), right};
    const double bottom = player.real(builtin::bbox_bottom);
    const auto floorAt = [&columns](double row) {
        for (double column : columns)
            if (row >= gml::BuiltinGlobals::room_height.to_real() ||
                gml::instance_exists(gml::instance_position(column, row, object(obj::SolidParent))))
                return true;
        return false;
    };
    double drop = 0;
    while (drop < reach && !floorAt(bottom + drop + 1))
        drop += 1;
    if (drop >= reach)
        return false;
    const double floorTop = bottom + 1 + drop;
    with(obj::PlayerBody, [floorTop](Self body) {
        body[builtin::y] = body.real(builtin::y) + floorTop - 1 - body.real(builtin::bbox_bottom);
    });
    return true;
}

ObjectEventList playerBodyEvents()
{
    return kPlayerBodyEvents;
}

} // namespace game

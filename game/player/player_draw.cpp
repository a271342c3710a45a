// The Player's draw: everything the player shows (the runtime does not draw its sprite).
//   aiming      shown in the aiming view once the gun is out (198 on its last frame, 199, 452):
//               the pose holds still; without a cooldown the aim line in red at alpha 0.25 from
//               (x, y - 2), and the first character on it aimed at ("Vellmark"); colour and alpha
//               stay set for what draws next. The player turns to the mouse and the arm follows
//               it, upright either way, the recoil (113, 0.4 a frame up to frame 3) after a shot
//   body        facing's x scale (one pixel further right facing left), black in the Dedazirav
//               view, 5-pixel steps lower down the subway stairs past a LevelExit's stair start
//   speech box  above the player while speech_text says something
//   marker      376 in the view's top-right corner while replay snapshots are recorded
#include <cmath>

#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "game/player/movement_parts.h"
#include "gml/globals.h"
#include "gml/maths.h"
#include "gml/resource_handles.h"

namespace game {
namespace {

namespace colours = gml::GMLColourConstants;
using movement::mouseX;
using movement::mouseY;

constexpr double kAimLineAlpha = 0.25;
constexpr double kAimLineAboveY = 2;
constexpr double kArmAboveYFacingLeft = 3;
constexpr double kArmAboveYFacingRight = 2;
constexpr double kRecoilSpeed = 0.4;
constexpr double kRecoilFrames = 3;
constexpr double kHoldSpeed = 0;
constexpr double kHoldFrames = 1;
constexpr double kStairStartPastExit = 34;
constexpr double kStairStep = 5;
constexpr double kLevelWithExit = 64;
constexpr double kMarkerInset = 32;
constexpr char16_t kAimedAchievement[] = u"Vellmark";

bool gunOut(Self self)
{
    const int32_t pose = self.integer(builtin::sprite_index);
    const bool drawn = pose == spr::PlayerDrawGun &&
                       std::floor(self.real(builtin::image_index)) == self.real(builtin::image_number) - 1;
    return drawn || pose == spr::PlayerAimWalk || pose == spr::PlayerAimWalkBack;
}

const gml::GMLColor& colour(const Value& constant)
{
    return *constant.as_color();
}

void aimLine(Self self)
{
    player_aim_line(self);
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    self[var::aim_target] = Self(gml::collision_line(self.instance(), x, y, self.real(var::aim_end_x),
                                                     self.real(var::aim_end_y),
                                                     gml::ObjectPointerTable[obj::CharacterParent], true, true));
    if (const Self target = self[var::aim_target].instance()) {
        target[var::aimed_at] = 1;
        achievement_award(self, Value::from_string(kAimedAchievement));
    }
    self[var::aim_arm_dy] = mouseX() < x ? kArmAboveYFacingLeft : kArmAboveYFacingRight;
    draw_set_color(colour(colours::c_red));
    draw_set_alpha(kAimLineAlpha);
    draw_line(x, y - kAimLineAboveY, self.real(var::aim_end_x), self.real(var::aim_end_y));
}

void arm(Self self)
{
    if (self.alarm(player_alarm::ShotCooldown).real() >= self.real(var::shot_cooldown) - 1) {
        self[var::aim_arm_sprite] = sprite(spr::AimArmRecoil);
        self[var::aim_arm_speed] = kRecoilSpeed;
        self[var::aim_arm_frame] = 0;
        self[var::aim_arm_frames] = kRecoilFrames;
    }
    self[var::aim_arm_yscale] = self[var::facing];
    const double x = self.real(builtin::x);
    const double y = self.real(builtin::y);
    draw_sprite_ext(gml::GetSpriteHandle(self.integer(var::aim_arm_sprite)),
                    int32_t(std::floor(self.real(var::aim_arm_frame))), x, y - self.real(var::aim_arm_dy), 1,
                    self.real(var::aim_arm_yscale), gml::point_direction(x, y, mouseX(), mouseY()),
                    colour(colours::c_white), 1);
    self[var::aim_arm_frame] += self[var::aim_arm_speed];
    if (self.integer(var::aim_arm_sprite) == spr::AimArmRecoil &&
        self.real(var::aim_arm_frame) >= self.real(var::aim_arm_frames)) {
        self[var::aim_arm_sprite] = sprite(spr::AimArm);
        self[var::aim_arm_speed] = kHoldSpeed;
        self[var::aim_arm_frame] = 0;
        self[var::aim_arm_frames] = kHoldFrames;
    }
}

void aiming(Self self)
{
    self[builtin::image_speed] = 0;
    if (self.alarm(player_alarm::ShotCooldown).real() == -1)
        aimLine(self);
    movement::faceTheMouse(self);
    arm(self);
}

// Past the stair start of a subway exit level with it, the player walks down in 5-pixel steps.
double stairDrop(Self self)
{
    const Self exit = first(obj::LevelExit);
    if (!exit)
        return 0;
    self[var::exit_step_x] = exit.real(builtin::bbox_left) + kStairStartPastExit;
    const double past = self.real(builtin::x) - self.real(var::exit_step_x);
    const bool walking = movement::stateIs(state::Down) || movement::stateIs(state::PickingSelfUp);
    if (past > 0 && walking && std::abs(self.real(builtin::y) - exit.real(builtin::y)) < kLevelWithExit)
        return std::floor(past / kStairStep) * kStairStep;
    return 0;
}

void body(Self self)
{
    self[var::draw_dx] = (self.real(var::facing) - 1) / -2;
    const Value& blend = viewMode() == view_look::Dedazirav ? colours::c_black : colours::c_white;
    self[var::draw_color] = blend;
    self[var::draw_dy] = stairDrop(self);
    draw_sprite_ext(gml::GetSpriteHandle(self.integer(builtin::sprite_index)),
                    int32_t(std::floor(self.real(builtin::image_index))), self.real(builtin::x) + self.real(var::draw_dx),
                    self.real(builtin::y) + self.real(var::draw_dy), self.real(var::facing),
                    self.real(builtin::image_yscale), 0, colour(blend), 1);
}

void player_draw(Self self)
{
    if (viewMode() == view_look::Aiming && gunOut(self))
        aiming(self);
    body(self);
    if (!self.text(var::speech_text).empty())
        entries().text_box_above_instance(self, self.handle(), self[var::speech_text].value());
    if (global(glb::replay_recording).real() == 1)
        draw_sprite(gml::GetSpriteHandle(spr::ReplayMarker), 0,
                    Var(gml::BuiltinGlobals::view_xview)[0].real() + Var(gml::BuiltinGlobals::view_wview)[0].real() -
                        kMarkerInset,
                    Var(gml::BuiltinGlobals::view_yview)[0].real() + kMarkerInset);
}

constexpr ObjectEvent kDrawEvents[] = {
    {obj::Player, EventType::Draw, 0, event<player_draw>},
};

} // namespace

ObjectEventList playerDrawEvents()
{
    return kDrawEvents;
}

} // namespace game

// Two actions of the guard step that serve the Player's pin.
//   punch remarks   the hotspot follows the guard; while the Player pins this guard, every
//                   threshold the punch count exceeds writes its remark to the MessageBox for 60
//                   steps, in ascending order, so the highest one stays ("PunchCount" tried
//                   before the sixth)
//   pinned prompt   "Pinned": held at the Player's x with the punch prompt while he pins, else he
//                   is called off, and called off again when he pins another guard; "Stunned": up
//                   and panicking once stun_timer has counted down; "Unconscious" under the
//                   Player: the get-off prompt with the current keys
// The remarks are refreshed only during the pin: written every step for the guard's whole life,
// they would hide every later message once a much-punched guard outlived its pin.
#include <string>

#include "app/builtins.h"
#include "game/devices/devices.h"
#include "game/guards/guards.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace game {
namespace {

struct Remark
{
    double above;
    const char16_t* text;
};

constexpr double kAwardAbove = 65;
constexpr double kCountedAbove = 100;
constexpr Remark kRemarks[] = {
    {10, u"It, er, only takes one punch to knock them out."},
    {20, u"But what you're doing is fine too. That's probably OK."},
    {30, u"OK, you can stop now."},
    {40, u"There's no achievement for this."},
    {kAwardAbove, u"Oh dear. Oh dear, oh dear."},
    {80, u"Wait, are you just doing this to see if there are any more messages?"},
    {kCountedAbove, u"Because that is among the worst reasons to punch someone in the face "},
};
constexpr char16_t kCountedEnd[] = u" times.";
constexpr char16_t kAward[] = u"PunchCount";
constexpr int32_t kRemarkAlarm = 0;
constexpr int32_t kRemarkSteps = 60;

constexpr char16_t kPinnedPrompt[] = u"Click: Punch##Hold: Jump off";
constexpr char16_t kGetOffStart[] = u"Click: Punch##";
constexpr char16_t kGetOffOr[] = u" or ";
constexpr char16_t kGetOffEnd[] = u": Get off";

bool playerPinning()
{
    return global(glb::player_state).text() == state::Pinned;
}

bool pinnedIs(Self self)
{
    return Self::of(global(glb::pinned_guard).value()).id() == self.id();
}

void callPlayerOff()
{
    with(obj::Player, [](Self player) { player_leave_pinned_guard(player, Value::from_string(state::Right)); });
}

std::u16string keyName(int32_t key)
{
    return gml::keyboard_key_name(global(key).integer());
}

void showRemark(Self self, const Remark& remark)
{
    std::u16string text = remark.text;
    if (remark.above == kCountedAbove)
        text += gml::string(self[var::punch_count].value()).as_string() + kCountedEnd;
    with(obj::MessageBox, [&](Self box) {
        box[var::message_text] = text;
        box.alarm(kRemarkAlarm) = kRemarkSteps;
    });
}

} // namespace

void guard_punch_remarks(Self self)
{
    description_hotspot_follow(self);
    if (!playerPinning() || !pinnedIs(self))
        return;
    const double punches = self.real(var::punch_count);
    for (const Remark& remark : kRemarks) {
        if (punches <= remark.above)
            continue;
        if (remark.above == kAwardAbove)
            achievement_award(self, Value::from_cstring(kAward));
        showRemark(self, remark);
    }
}

void guard_pinned_prompt(Self self)
{
    if (stateIs(self, guard_state::Pinned)) {
        if (playerPinning()) {
            self[builtin::x] = first(obj::Player)[builtin::x];
            interaction_target_claim(self, kPinnedPrompt);
        } else {
            callPlayerOff();
        }
        if (!pinnedIs(self))
            callPlayerOff();
    } else if (stateIs(self, guard_state::Stunned)) {
        if (self.real(var::stun_timer) > 0) {
            self[var::stun_timer] -= 1;
        } else {
            self[var::on_feet] = 1;
            self[builtin::sprite_index] = self[var::spr_after_stun];
            guard_panic(self);
        }
    } else if (stateIs(self, guard_state::Unconscious) && playerPinning() && pinnedIs(self)) {
        interaction_target_claim(self, kGetOffStart + keyName(glb::key_left) + kGetOffOr + keyName(glb::key_right) +
                                           kGetOffEnd);
    }
}

} // namespace game

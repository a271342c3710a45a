// The pin's two guard step actions, the punch remarks and the pinned prompt, on guards placed in
// room "patrol" of the guards area beside the Player (x 600 on a floor of its own, top at y 400).
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "game/guards/guards.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "tests/game/player/player_run.h"

namespace {

using game::Self;
using game::Value;
namespace builtin = gml::builtin;
using GuardsRun = vtest::PlayerRun;

constexpr double kStanding = 399;
constexpr double kOff = -1;

Self guardAt(double x)
{
    const Self guard = Self::of(gml::instance_create(x, kStanding, gml::ObjectPointerTable[obj::Guard]));
    guard.alarm(game::guard_alarm::Reasoning) = kOff;
    return guard;
}

// The Player pinning the guard (or, with pinning false, standing with the guard still named).
void pin(Self guard, bool pinning = true)
{
    game::global(glb::player_state) = pinning ? u"Pinned" : u"Down";
    game::global(glb::pinned_guard) = guard;
}

Value text(const char16_t* value)
{
    return Value::from_cstring(value);
}

bool punchAwarded()
{
    return gml::steam_get_achievement(text(u"PunchCount")).to_int() == 1;
}

} // namespace

class PinPrompt : public GuardsRun
{
protected:
    bool once(const std::function<void()>& body)
    {
        return run(2, [&](int frame) {
            if (frame < 2)
                return;
            game::with(obj::Guard, [](Self each) { gml::instance_destroy(each.instance(), each.instance()); });
            body();
        });
    }
};

TEST_F(PinPrompt, PunchRemarksFollowTheCountWhileThePlayerPinsTheGuard)
{
    ASSERT_TRUE(once([] {
        const Self box = game::first(obj::MessageBox);
        ASSERT_TRUE(box);
        gml::steam_clear_achievement(text(u"PunchCount"));
        const std::u16string first = u"It, er, only takes one punch to knock them out.";
        const std::u16string second = u"But what you're doing is fine too. That's probably OK.";
        struct Case
        {
            double punches;
            std::u16string shown; // empty: nothing written
            bool awarded;
        };
        const Case cases[] = {
            {10, u"", false},
            {11, first, false},
            {20, first, false},
            {21, second, false},
            {31, u"OK, you can stop now.", false},
            {65, u"There's no achievement for this.", false},
            {66, u"Oh dear. Oh dear, oh dear.", true},
            {81, u"Wait, are you just doing this to see if there are any more messages?", true},
            {100, u"Wait, are you just doing this to see if there are any more messages?", true},
            {101, u"Because that is among the worst reasons to punch someone in the face 101 times.", true},
        };
        const Self guard = guardAt(300);
        pin(guard);
        for (const Case& c : cases) {
            box[var::message_text] = u"";
            box.alarm(0) = kOff;
            guard[var::punch_count] = c.punches;
            game::guard_punch_remarks(guard);
            EXPECT_EQ(box.text(var::message_text), c.shown) << c.punches;
            EXPECT_EQ(box.alarm(0).real(), c.shown.empty() ? kOff : 60) << c.punches;
            EXPECT_EQ(punchAwarded(), c.awarded) << c.punches;
        }
        // Once the pin has ended (the Player shot, or on another guard) nothing is refreshed, and a
        // later message stays.
        for (bool pinning : {false, true}) {
            pin(pinning ? guardAt(320) : guard, pinning);
            box[var::message_text] = u"No bullets.";
            game::guard_punch_remarks(guard);
            EXPECT_EQ(box.text(var::message_text), u"No bullets.") << pinning;
        }
        // The hotspot follows the guard all the same.
        guard[builtin::x] = 350;
        game::guard_punch_remarks(guard);
        EXPECT_EQ(guard[var::hotspot].instance().real(builtin::x), 350);
    }));
}

TEST_F(PinPrompt, APinnedGuardStaysUnderThePlayerWhoIsCalledOffOnceThePinBreaks)
{
    ASSERT_TRUE(once([] {
        const Self player = game::first(obj::Player);
        const Self guard = guardAt(590);
        guard[var::state] = u"Pinned";
        pin(guard);
        player[var::interaction_target] = Value::none();
        game::guard_pinned_prompt(guard);
        EXPECT_EQ(guard.real(builtin::x), player.real(builtin::x));
        EXPECT_EQ(Self::of(player[var::interaction_target].value()).id(), guard.id());
        EXPECT_EQ(player.text(var::interaction_prompt), u"Click: Punch##Hold: Jump off");

        // On an unconscious guard, with the default keys.
        guard[var::state] = u"Unconscious";
        player[var::interaction_target] = Value::none();
        game::guard_pinned_prompt(guard);
        EXPECT_EQ(player.text(var::interaction_prompt), u"Click: Punch##A or D: Get off");

        // The Player has left the pin: called off once ("Right"), which stuns the guard.
        guard[var::state] = u"Pinned";
        pin(guard, false);
        player[var::leave_direction] = u"";
        game::guard_pinned_prompt(guard);
        EXPECT_EQ(player.text(var::leave_direction), u"Right");
        EXPECT_EQ(guard.text(var::state), u"Stunned");

        // He pins another guard meanwhile: called off twice in the step, so the other guard is first
        // stunned, then knocked out (gone, a body left).
        const Self other = guardAt(560);
        other[var::state] = u"Pinned";
        guard[var::state] = u"Pinned";
        pin(other, false);
        const int32_t bodies = game::count(obj::GuardBody);
        game::guard_pinned_prompt(guard);
        EXPECT_FALSE(gml::instance_exists(other.handle()));
        EXPECT_EQ(game::count(obj::GuardBody), bodies + 1);
        // Still pinning, but another guard: called off once, which only stuns that guard.
        const Self third = guardAt(540);
        third[var::state] = u"Pinned";
        guard[var::state] = u"Pinned";
        pin(third);
        game::guard_pinned_prompt(guard);
        EXPECT_EQ(third.text(var::state), u"Stunned");
    }));
}

TEST_F(PinPrompt, AStunnedGuardGetsUpAfterItsTimerAndPanics)
{
    ASSERT_TRUE(once([] {
        const Self guard = guardAt(300);
        guard[var::state] = u"Stunned";
        guard[var::stun_timer] = 60;
        guard[var::on_feet] = 0;
        guard[builtin::sprite_index] = game::sprite(spr::GuardPinned);
        for (int step = 1; step <= 60; ++step)
            game::guard_pinned_prompt(guard);
        EXPECT_EQ(guard.text(var::state), u"Stunned");
        EXPECT_EQ(guard.real(var::stun_timer), 0);
        game::guard_pinned_prompt(guard);
        // Up (spr_after_stun), then panicking, which aims.
        EXPECT_EQ(guard.real(var::on_feet), 1);
        EXPECT_EQ(guard.text(var::state), u"Panic");
        EXPECT_EQ(guard.integer(builtin::sprite_index), guard.integer(var::spr_aim));
    }));
}

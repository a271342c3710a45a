// The device model and circuits on instances of room "wiring": a device's first values and its
// companion, joining circuits, the circuit scripts and the circuit boxes.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "app/objects/instance_builtins.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/value_builtins.h"
#include "tests/game/devices/devices_run.h"

namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

using game::Self;
using game::Value;
using game::Var;
namespace builtin = gml::builtin;
using vtest::DevicesRun;

constexpr double kAbove = 100; // a row above the floor, clear of the room's devices

// Copies the first kCircuitCount entries of the device's circuits array into a vector, so that a
// test can compare the whole set with one literal such as {1, 0, 0, 0, 0}, where position c stands
// for circuit c.
std::vector<int> flags(Self device)
{
    std::vector<int> out;
    for (uint32_t c = 0; c < game::kCircuitCount; ++c)
        out.push_back(device[var::circuits][c].integer());
    return out;
}

// The value may hold a colour object or a plain number. Both are reduced to one integer, which can
// be compared with GMLColor::toInteger() whichever form the instance stores.
int colourOf(const Var& value)
{
    const gml::GMLColor* colour = value.value().as_color();
    return colour ? colour->toInteger() : value.integer();
}

TEST_F(DevicesRun, ADeviceStartsWithTheSharedValuesAndACompanionThatOutlivesIt)
{
    // Both are declared outside the body because the body is called anew for each frame: what
    // frame 1 makes must still be reachable in frames 2 and 4.
    Self device;
    Self companion;
    ASSERT_TRUE(run(4, [&](int frame) {
        if (frame == 1) {
            device = make(obj::TestDevice, 300, kAbove);
            EXPECT_EQ(device.real(var::saved_depth), device.real(builtin::depth));
            for (int32_t empty : {var::link_target, var::link_source, var::circuit_box})
                EXPECT_EQ(device[empty].kind(), game::GMLVarKind::None) << empty;
            for (int32_t zero : {var::activate_request, var::camera_skip, var::draw_angle, var::mover_flag,
                                 var::link_phase, var::circuits_joined})
                EXPECT_EQ(device.real(zero), 0) << zero;
            EXPECT_EQ(device.real(var::loop_guard), 5);
            EXPECT_EQ(device.text(var::device_noun), u"Device");
            EXPECT_EQ(device.text(var::device_sentence), u"This device will activate");
            EXPECT_EQ(flags(device), (std::vector<int>{1, 0, 0, 0, 0}));
            // The create event has already made the companion, so it can be read straight after
            // make. The two point at each other: the device through companion, the companion
            // through companion_device.
            companion = device[var::companion].instance();
            // ASSERT_TRUE in a lambda leaves only that call of the lambda. The run goes on, and
            // later frames would then work with an empty companion.
            ASSERT_TRUE(companion);
            EXPECT_EQ(companion.object(), obj::DeviceCompanion);
            EXPECT_EQ(companion[var::companion_device].instance(), device);
            EXPECT_EQ(companion.real(builtin::image_speed), 0);
            EXPECT_EQ(companion.real(builtin::x), 300);

            // The create event reads this global, so it must be set before make. It goes back to 0
            // within the same frame so that the following steps run as in play.
            game::global(glb::editor_mode) = 1;
            const Self edited = make(obj::TestDevice, 340, kAbove);
            EXPECT_EQ(edited[var::companion].kind(), game::GMLVarKind::None);
            game::global(glb::editor_mode) = 0;
        }
        if (frame == 2) {
            EXPECT_EQ(companion.real(builtin::visible), 0); // outside the Dedazirav view
            gml::instance_destroy(device.instance(), nullptr);
        }
        // Looked at two frames after the device's destroy instead of at once, so a companion that
        // went with it, even with a delay, would have had time to disappear.
        if (frame == 4) {
            EXPECT_TRUE(gml::instance_exists(companion.handle()));
        }
    }));
}

// The devices whose create writes no texts of its own are named in the link view by the shared
// ones, each beside the others' own.
TEST_F(DevicesRun, DevicesWithoutTextsOfTheirOwnKeepTheSharedNounAndSentence)
{
    struct Case
    {
        int32_t object;
        const char16_t* noun;
        const char16_t* sentence;
    };
    // HandScanner is the counterpart to the other rows: its own texts must win over the shared
    // ones, which shows that the shared values are defaults and do not overwrite what a create
    // event writes.
    const Case cases[] = {
        {obj::LinkTransmitter, u"Device", u"This device will activate"},
        {obj::LinkReceiver, u"Device", u"This device will activate"},
        {obj::NoiseMaker, u"Device", u"This device will activate"},
        {obj::ZevizovoreChargePrompt, u"Device", u"This device will activate"},
        {obj::HandScanner, u"a hand scanner", u"This hand scanner will activate"},
    };
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 1)
            return;
        double x = 100;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.object);
            const Self device = make(c.object, x, kAbove);
            // The devices stand 60 apart, at x 100, 160, 220, 280 and 340, so they do not share an
            // origin.
            x += 60;
            EXPECT_EQ(device.text(var::device_noun), c.noun);
            EXPECT_EQ(device.text(var::device_sentence), c.sentence);
        }
    }));
}

TEST_F(DevicesRun, AlarmElevenKeepsRunningWhileTheDedaziravViewIsOnAndAlarmNineRestoresTheGuard)
{
    Self device;
    ASSERT_TRUE(run(6, [&](int frame) {
        const Self controller = game::first(obj::MenuController);
        if (frame == 1) {
            device = make(obj::TestDevice, 300, kAbove);
            // The view must be on before alarm 11 fires, as the alarm decides by it whether to arm
            // itself again.
            controller[var::view_mode] = 2;
            device.alarm(11) = 1;
            // Any value other than the starting 5 would do: without the change, the check in frame
            // 2 would pass even if alarm 9 did nothing.
            device[var::loop_guard] = 2;
            device.alarm(9) = 1;
        }
        if (frame == 2) {
            // Set to 1 in frame 1, the alarm fires in the next frame's alarm pass and arms itself
            // with 30 steps.
            EXPECT_EQ(device.alarm(11).real(), 30);
            EXPECT_EQ(device.real(var::loop_guard), 5);
            controller[var::view_mode] = 1;
            // Cuts the 30 steps short so that the alarm fires again within this six-frame run,
            // this time with the view off. Had it armed itself again, frame 4 would find it close
            // to 30.
            device.alarm(11) = 1;
        }
        if (frame == 4) {
            EXPECT_LT(device.alarm(11).real(), 1); // ran out, not re-armed
        }
    }));
}

TEST_F(DevicesRun, ADeviceJoinsTheCircuitsOfThePlacersUnderItsOriginOnceAndOnlyInPlay)
{
    // One row of the table: the placers to make and their horizontal distance from the device,
    // then the expected circuit flags, the object stored as the device's box and the companion's
    // image_index.
    struct Case
    {
        std::vector<int32_t> placers;
        double placerDx;
        std::vector<int> circuits;
        int32_t box;
        int frame;
    };
    // Box and frame belong to the highest circuit joined: the third row joins circuits 2 and 4 and
    // expects frame 4. That row also shows that joining replaces the starting circuit 0, which
    // stays set only where no placer is found or a placer gives it.
    const Case cases[] = {
        {{}, 0, {1, 0, 0, 0, 0}, obj::CircuitBox, 0},
        {{obj::CircuitPlacer113, obj::CircuitPlacer384}, 0, {1, 1, 0, 0, 0}, obj::CircuitBox110, 1},
        {{obj::CircuitPlacer112, obj::CircuitPlacer104}, 0, {0, 0, 1, 0, 1}, obj::CircuitBox107, 4},
        {{obj::CircuitPlacer284}, 0, {0, 0, 0, 1, 0}, obj::CircuitBox283, 3},
        {{obj::CircuitPlacer113}, 10, {1, 0, 0, 0, 0}, obj::CircuitBox, 0}, // off the origin
    };
    ASSERT_TRUE(run(1, [&](int) {
        double x = 40;
        for (const Case& c : cases) {
            x += 60;
            // The placers have to stand before JoinCircuits runs, because a device joins once and
            // does not look again.
            for (int32_t placer : c.placers)
                make(placer, x + c.placerDx, kAbove);
            const Self device = make(obj::TestDevice, x, kAbove);
            game::JoinCircuits(device);
            EXPECT_EQ(flags(device), c.circuits) << x;
            EXPECT_EQ(device[var::circuit_box].integer(), c.box) << x;
            // The box is kept as an object reference, not as an instance or a bare number, so
            // integer() above gives the object's index.
            EXPECT_EQ(device[var::circuit_box].kind(), game::GMLVarKind::Object) << x;
            EXPECT_EQ(device[var::companion].instance().real(builtin::image_index), c.frame) << x;
            EXPECT_EQ(device.real(var::circuits_joined), 1) << x;
        }
        // Joined once: a placer put under it later changes nothing.
        const Self joined = make(obj::TestDevice, 700, kAbove);
        game::JoinCircuits(joined);
        make(obj::CircuitPlacer112, 700, kAbove);
        game::JoinCircuits(joined);
        EXPECT_EQ(flags(joined), (std::vector<int>{1, 0, 0, 0, 0}));
        // In the editor a device joins nothing.
        game::global(glb::editor_mode) = 1;
        // It stands on the placer made just above at x 700, so an empty result comes from the
        // editor mode and not from a lack of placers.
        const Self edited = make(obj::TestDevice, 700, kAbove);
        game::JoinCircuits(edited);
        game::global(glb::editor_mode) = 0;
        EXPECT_EQ(edited.real(var::circuits_joined), 0);
        EXPECT_EQ(edited[var::circuit_box].kind(), game::GMLVarKind::None);
    }));
}

TEST_F(DevicesRun, TheCircuitScriptsAnswerFromTheBoxTableAndDamagedFlagsMeanNoCircuit)
{
    ASSERT_TRUE(run(3, [&](int frame) {
        if (frame == 1) {
            make(obj::CircuitBox111, 300, kAbove); // circuit 2, secure
            return;
        }
        // The box made in frame 1 gets its steps first, so that it has entered itself in the
        // global box table before the scripts read it.
        if (frame != 3)
            return;
        // Makes a device on exactly the circuits given. The list must name all five, since an
        // entry left out would keep its starting value, which for circuit 0 is 1.
        auto device = [&](std::vector<int> on) {
            const Self made = make(obj::TestDevice, 500, kAbove);
            for (uint32_t c = 0; c < on.size(); ++c)
                made[var::circuits][c] = on[c];
            return made;
        };
        const Var boxes = game::global(glb::circuit_boxes);
        const Self both = device({1, 0, 1, 0, 0});
        const Self alsoBoth = device({1, 0, 1, 0, 0});
        const Self one = device({0, 1, 0, 0, 0});
        // With flags {1, 0, 1, 0, 0} the device's own box is that of its highest circuit, entry 2,
        // while the shared box of two such devices is that of the lowest circuit they have in
        // common, entry 0.
        EXPECT_EQ(Var(game::circuit_box_of(both, both.handle())).instance(), boxes[2].instance());
        EXPECT_EQ(Var(game::shared_circuit_box(both, alsoBoth.handle())).instance(), boxes[0].instance());
        EXPECT_EQ(game::shared_circuit_box(both, one.handle()).type(), game::GMLVarKind::None);
        EXPECT_EQ(game::devices_share_circuit(both, one.handle()), 0);
        EXPECT_EQ(game::devices_share_circuit(both, alsoBoth.handle()), 1);
        // Box 1 (hidden in the wall) is secure: the lowest circuit decides.
        EXPECT_EQ(game::first_circuit_tapped(both, device({0, 1, 1, 0, 0}).handle()), 0);
        EXPECT_EQ(game::first_circuit_tapped(both, both.handle()), 1);
        // Circuits 1 and 2 are both secure, so this device is on no tapped circuit. The next one
        // is on circuits 0 and 2, and the tapped box of circuit 0 is enough.
        EXPECT_EQ(game::device_on_tapped_circuit(both, device({0, 1, 1, 0, 0}).handle()), 0);
        EXPECT_EQ(game::device_on_tapped_circuit(both, both.handle()), 1);
        // Circuit 3 has no box yet: its empty entry reads as not tapped.
        EXPECT_EQ(boxes[3].kind(), game::GMLVarKind::None);
        EXPECT_EQ(game::first_circuit_tapped(both, device({0, 0, 0, 1, 0}).handle()), 0);
        // Flags that are no array (a damaged save; written into fresh variables, since writing a
        // number over an array sets its first element): on no circuit, circuit 0's box for its
        // colour.
        for (const Value& flags : {Value::from_int(5), Value::from_cstring(u"1,0,0,0,0")}) {
            const Self damaged = make(obj::DrawHelper223, 500, kAbove);
            damaged[var::circuits] = flags;
            EXPECT_EQ(game::devices_share_circuit(both, damaged.handle()), 0);
            EXPECT_EQ(game::devices_share_circuit(damaged, both.handle()), 0);
            EXPECT_EQ(Var(game::circuit_box_of(both, damaged.handle())).instance(), boxes[0].instance());
            EXPECT_EQ(game::first_circuit_tapped(both, damaged.handle()), 0);
        }
    }));
}

TEST_F(DevicesRun, CircuitBoxesCarryTheirCircuitAndAreTappedWithTheDarodire)
{
    struct Box
    {
        int32_t object;
        int r, g, b;
        int tapped;
    };
    // Only circuit 0's box starts out tapped, which is what the script answers in the test above
    // rest on.
    const Box kinds[] = {{obj::CircuitBox, 240, 70, 70, 1},     {obj::CircuitBox110, 45, 255, 70, 0},
                         {obj::CircuitBox111, 255, 220, 40, 0}, {obj::CircuitBox283, 236, 40, 255, 0},
                         {obj::CircuitBox107, 123, 213, 255, 0}};
    Self nearPlayer;
    Self hidden;
    Self open;
    ASSERT_TRUE(run(130, [&](int frame) {
        const Var boxes = game::global(glb::circuit_boxes);
        if (frame == 1) {
            double x = 200;
            for (const Box& kind : kinds) {
                const Self box = make(kind.object, x += 40, kAbove);
                EXPECT_EQ(colourOf(box[var::circuit_colour]), gml::GMLColor::fromBytes(kind.r, kind.g, kind.b).toInteger())
                    << kind.object;
                EXPECT_EQ(box.real(var::tapped), kind.tapped) << kind.object;
                EXPECT_EQ(box.real(builtin::visible), 1) << kind.object;
            }
            // The room's own box comes first in the search, ahead of the one made in the loop.
            // That explains why it is invisible here while the loop's box of the same object
            // passed as visible.
            hidden = game::first(obj::CircuitBox110);
            EXPECT_EQ(hidden.real(builtin::visible), 0); // inside the wall piece
            open = game::first(obj::CircuitBox);
            EXPECT_EQ(open.real(var::hold_steps), 30);
            EXPECT_EQ(open.real(var::fade_steps), 1);
            // A placer whose circuit has no box in the level makes one out of reach.
            game::with(obj::CircuitBox283, [](Self box) { gml::instance_destroy(box.instance(), nullptr); });
        }
        if (frame == 2) {
            // By now each CircuitBox283 has been destroyed, so the placer finds none for its
            // circuit and has to make one, at (-50, -50).
            make(obj::CircuitPlacer284, 600, kAbove);
            const Self made = game::nth(obj::CircuitBox283, 0);
            ASSERT_TRUE(made);
            EXPECT_EQ(made.real(builtin::x), -50);
            EXPECT_EQ(made.real(builtin::y), -50);
            // Two boxes of circuit 2 now: the later stepper holds the entry.
            nearPlayer = make(obj::CircuitBox111, 112, 399);
            // Must be 0 before frame 3 asks for activation, or the box would be tapped at once and
            // the waiting could not be seen.
            game::global(glb::darodire_owned) = 0;
        }
        if (frame == 3) {
            EXPECT_EQ(boxes[2].instance(), nearPlayer);
            EXPECT_EQ(game::first(obj::Player)[var::interaction_target].instance(), nearPlayer);
            EXPECT_EQ(game::first(obj::Player).text(var::interaction_prompt), u"");
            nearPlayer[var::activate_request] = 1; // waits for the Darodire
            EXPECT_EQ(hidden.real(var::mouse_over), 0);
        }
        // Two frames after the request the box is still secure and the request still stands: it is
        // held, not dropped, until the Darodire is owned.
        if (frame == 5) {
            EXPECT_EQ(nearPlayer.real(var::tapped), 0);
            EXPECT_EQ(nearPlayer.real(var::activate_request), 1);
            game::global(glb::darodire_owned) = 1;
        }
        if (frame == 6) {
            EXPECT_EQ(nearPlayer.real(var::tapped), 1);
            EXPECT_EQ(nearPlayer.real(builtin::image_index), 1);
            EXPECT_EQ(nearPlayer.real(var::activate_request), 0);
            // The count covers the whole run so far, so the frames spent waiting must have been
            // silent and the tap must have sounded once.
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::CircuitBoxTap)), 1);
            // The Player stands at x 100, so this box is 8 away and the one at 112 is 12 away.
            make(obj::CircuitBox107, 92, 399);
        }
        if (frame == 7) {
            // The secure box nearer the Player claims it with the Darodire's prompt.
            EXPECT_EQ(game::first(obj::Player).text(var::interaction_prompt), u"W: Darodire");
            // Starts the count from a known point: frames 8 to 67 are 60 steps of a third, which
            // makes 20, and the step of frame 68 wraps to 0.
            open[var::link_phase] = 0;
        }
        // The link phase: a third a step, back to 0 on the 61st step.
        if (frame == 67) {
            EXPECT_NEAR(open.real(var::link_phase), 20, 1e-9);
        }
        if (frame == 68) {
            EXPECT_EQ(open.real(var::link_phase), 0);
        }
        if (frame == 69) {
            EXPECT_GE(open.alarm(0).real(), 0); // re-armed, never off
            // The view change is given two frames to show. The box then draws at depth -3000 and
            // keeps its former depth, 0, in saved_depth, from which it returns once the view is
            // off again.
            game::first(obj::MenuController)[var::view_mode] = 2;
        }
        if (frame == 71) {
            EXPECT_EQ(open.real(builtin::depth), -3000);
            EXPECT_EQ(open.real(var::saved_depth), 0);
            game::first(obj::MenuController)[var::view_mode] = 1;
        }
        if (frame == 73) {
            EXPECT_EQ(open.real(builtin::depth), 0);
        }
    }));
}

} // namespace

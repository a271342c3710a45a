// The option and key rows in room F1, drawn by the first MenuController on the "Options" and
// "Controls" pages' rows, with real key and button releases; the key schemes and the mission skip.
#include "app/input/input_builtins.h"
#include "app/sound/sound_manager.h"
#include "engine/framework/input_injection.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/menu_steps.h"
#include "tests/game/frontend/run/upper_stand_ins.h"

#include <algorithm>

namespace vtest {
namespace {

using game::global;
using game::Self;
using game::Value;

// Draws single option and key rows through the controller and checks the text and boxes drawn, the
// value stored and the sounds made. Each row is laid out by rowLayout() with the mouse placed on
// or off it, then drawn by calling its function directly, which also handles the input of that
// frame. Injected keys and buttons are only seen on a later frame, so the tests that use them run
// as steps or phases spread over several frames. The last two tests call the key schemes and the
// mission skip without drawing a row.
constexpr uint32_t kEngineKeyA = 27;
constexpr uint32_t kEngineKeyD = 30;
// The engine and the game number keys differently, and the numbers overlap: Escape is 63 to the
// engine and 27 to the game, while 27 is the engine's A. The first argument of afterKey is the
// engine's code and the second the game's.
constexpr uint32_t kEngineKeyEscape = 63;
// The game's codes for the arrow keys, as the bindings store them.
constexpr int32_t kRight = 39, kLeft = 37, kUp = 38, kDown = 40;

// One row at the top of the sub-pages' layout around (512, 300): x 282..652, y 25..60.
void rowLayout(Self self)
{
    self[var::list_cursor] = 25;
    self[var::list_left] = 282;
    self[var::list_right] = 652;
    self[var::row_height] = 35;
    self[var::test_margin] = 6;
}

// A key row drawn now by the controller with the mouse over it (or not): its binding takes what
// the row returns, as the "Controls" page does.
void keyRow(const char16_t* label, int32_t binding, bool hovered = true)
{
    // A mouse at y 40 lies within the row's 25 to 60, and y 200 lies below it.
    putMouse(400, hovered ? 40 : 200);
    const Self menu = controller();
    rowLayout(menu);
    // The row returns the key to keep, be it the old or the new one, and the caller stores it. An
    // action that loses its key is changed inside the call, so storing the result is all that is
    // left to do here.
    global(binding) = frontend::key_binding_line(menu, text(label), global(binding).value());
}

void defaultKeys()
{
    frontend::keys_set_defaults();
}

class OptionRowsRun : public FrontendRun
{
};

// By default Right is D, Left is A and Pan left is the left arrow. Pressing A over Right swaps it
// with Left; pressing D over Pan left hands the left arrow to Right. The defaults are set again
// between such steps, since each one leaves the keys changed.
TEST_F(OptionRowsRun, AKeyReleasedOverARowRebindsItAndTheActionThatHeldTheKeyTakesTheOldOne)
{
    MenuSteps steps;
    steps.then(now(defaultKeys))
        .then(afterKey(kEngineKeyA, 'A', [] {
            keyRow(u"Right", glb::key_right);
            EXPECT_EQ(global(glb::key_right).real(), 'A');
            EXPECT_EQ(global(glb::key_left).real(), 'D');
        }))
        .then(now(defaultKeys))
        .then(afterKey(kEngineKeyD, 'D', [] {
            keyRow(u"Pan left", glb::key_pan_left);
            EXPECT_EQ(global(glb::key_right).real(), kLeft);
            EXPECT_EQ(global(glb::key_pan_left).real(), 'D');
            EXPECT_EQ(global(glb::key_left).real(), 'A');
        }))
        .then(now(defaultKeys))
        // Not hovered: the release is no one's.
        .then(afterKey(kEngineKeyA, 'A', [] {
            keyRow(u"Right", glb::key_right, false);
            EXPECT_EQ(global(glb::key_right).real(), 'D');
            EXPECT_EQ(global(glb::key_left).real(), 'A');
        }))
        // Escape is never bound (the controller's own draw pauses the game on it meanwhile).
        .then(afterKey(kEngineKeyEscape, 27, [] {
            keyRow(u"Right", glb::key_right);
            EXPECT_EQ(global(glb::key_right).real(), 'D');
            // Undoes the pause that the Escape brought on, so the next step runs in an unpaused
            // game.
            frontend::game_resume(controller());
        }))
        .then(now([] {
            // This step has no key injected: a code that was not released reads as false, and a
            // hovered row without a release keeps its binding.
            EXPECT_FALSE(gml::keyboard_check_released(999).is_true());
            keyRow(u"Right", glb::key_right);
            EXPECT_EQ(global(glb::key_right).real(), 'D');
        }));
    ASSERT_TRUE(run(60, [&](int frame) {
        if (frame == 1)
            installUpperStandIns();
        steps();
    }));
    // The steps run only as their input arrives, so without this check a script stuck halfway
    // would still pass.
    EXPECT_TRUE(steps.finished());
}

TEST_F(OptionRowsRun, AKeyRowShowsItsKeysNameAndAnUnnamedCodeByNumber)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        // The row isn't hovered, so no release can change the code under test. 145 has no name and
        // falls back to its number, while 16 shows as Left Shift.
        for (auto [code, shown] : {std::pair{145, u"Left: Key 145"}, {'A', u"Left: A"}, {16, u"Left: Left Shift"}}) {
            global(glb::key_left) = code;
            recordAllDraws(true);
            // Forgets the rows drawn before, so that exactly one text is left to compare.
            forgetDrawn();
            keyRow(u"Left", glb::key_left, false);
            const std::vector<std::u16string> texts = textsOf(everythingDrawn());
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0], shown);
            EXPECT_EQ(controller().text(var::key_row_label), u"Left");
            EXPECT_EQ(controller().real(var::key_row_key), code);
        }
        recordAllDraws(false);
    }));
}

// The music slider's row as drawn: the grey part up to the value, the black rest, the text.
struct SliderDrawn
{
    Drawn grey;
    Drawn black;
    std::u16string text;
};

// Draws the slider for real, so a press or a drag under way changes the volume here as well. The
// boxes are told apart by their order, the grey one first. With any other number of boxes the
// result keeps its default values and the test fails on those instead of reading past the end.
SliderDrawn musicSlider(double mouseX)
{
    recordAllDraws(true);
    forgetDrawn();
    putMouse(mouseX, 40);
    rowLayout(controller());
    frontend::music_volume_slider(controller());
    const std::vector<Drawn> drawn = everythingDrawn();
    recordAllDraws(false);
    SliderDrawn row;
    std::vector<Drawn> boxes;
    std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(boxes),
                 [](const Drawn& d) { return d.kind == Drawn::Kind::Rectangle; });
    EXPECT_EQ(boxes.size(), 2u);
    if (boxes.size() == 2) {
        row.grey = boxes[0];
        row.black = boxes[1];
    }
    const std::vector<std::u16string> texts = textsOf(drawn);
    if (!texts.empty())
        row.text = texts[0];
    return row;
}

// The percentage is rounded, so 0.456 shows 46%. A volume of 0.004 rounds to 0, shows Off and is
// stored as 0, yet the boxes of that frame still split at the value before, 282 + 370 * 0.004. The
// mouse at x 100 is left of the row, so it takes no part.
TEST_F(OptionRowsRun, TheMusicSliderShowsItsValueAndStoresOffAsNothing)
{
    ASSERT_TRUE(run(2, [&](int frame) {
        if (frame != 2)
            return;
        struct Case
        {
            double volume;
            const char16_t* text;
            double stored;
            double split;
        };
        for (const Case& c : {Case{0.456, u"Music volume: 46%", 0.456, 282 + 370 * 0.456},
                              Case{0.004, u"Music volume: Off", 0, 282 + 370 * 0.004}, Case{1, u"Music volume: 100%", 1, 652},
                              Case{0.01, u"Music volume: 1%", 0.01, 282 + 3.7}}) {
            SCOPED_TRACE(c.volume);
            global(glb::music_volume) = c.volume;
            const SliderDrawn row = musicSlider(100);
            EXPECT_EQ(row.text, c.text);
            EXPECT_EQ(global(glb::music_volume).real(), c.stored);
            EXPECT_EQ(row.grey.color, 0x808080);
            EXPECT_EQ(row.grey.alpha, 0.5);
            EXPECT_EQ(row.grey.x1, 282);
            EXPECT_EQ(row.grey.y1, 25);
            EXPECT_DOUBLE_EQ(row.grey.x2, c.split);
            EXPECT_EQ(row.grey.y2, 60);
            EXPECT_EQ(row.black.color, 0);
            EXPECT_DOUBLE_EQ(row.black.x1, c.split);
            EXPECT_EQ(row.black.x2, 652);
            EXPECT_EQ(controller().real(var::list_cursor), 25 + 35 + 6);
        }
    }));
}

// A press at x 467 gives 0.5 at once; the drag follows the mouse past either edge while held, even
// off the row; the release plays the click at the new volume. The sound slider hands its value to
// the sound manager.
TEST_F(OptionRowsRun, ASliderDragsFromThePressToTheReleaseAndAppliesEveryChange)
{
    constexpr uint32_t kLeftButton = 11;
    enum class Phase
    {
        Pressing,
        Dragging,
        Releasing,
        SoundPressing,
        Done
    };
    // Each phase acts once its input has reached the game and then sets up the next; until then it
    // returns and tries again on the next frame.
    Phase phase = Phase::Pressing;
    ASSERT_TRUE(run(40, [&](int frame) {
        if (frame == 1)
            Vudad::PFramework::injectMouseMove(100, 100);
        if (frame == 2) {
            global(glb::music_volume) = 0.3;
            global(glb::music_volume_changed) = 0;
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
        }
        if (frame < 2)
            return;
        switch (phase) {
        case Phase::Pressing:
            // Cleared on every waiting frame, so that only the sounds of the press itself are
            // compared below.
            sounds.clear();
            if (!gml::mouse_check_button_pressed(0)) {
                // The mouse is already over the middle of the row, but without a press the volume
                // stays at 30% and no drag begins.
                EXPECT_EQ(musicSlider(467).text, u"Music volume: 30%");
                EXPECT_EQ(controller().real(var::music_slider_drag), 0);
                return;
            }
            // (467 - 282) / 370 is 0.5. The press sets the value in the same call, marks the
            // volume as changed and passes it on to the sound groups.
            musicSlider(467);
            EXPECT_EQ(global(glb::music_volume).real(), 0.5);
            EXPECT_EQ(controller().real(var::music_slider_drag), 1);
            EXPECT_EQ(global(glb::music_volume_changed).real(), 1);
            EXPECT_EQ(sounds, (std::vector<std::string>{"group 1 0.5", "group 3 0"}));
            phase = Phase::Dragging;
            return;
        case Phase::Dragging:
            // 900 and -50 lie beyond the row's ends at 652 and 282, so the value is held at 1 and
            // at 0.
            musicSlider(900);
            EXPECT_EQ(global(glb::music_volume).real(), 1);
            musicSlider(-50);
            EXPECT_EQ(global(glb::music_volume).real(), 0);
            // Cleared before the release is injected, so that the list holds only what follows it.
            sounds.clear();
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
            phase = Phase::Releasing;
            return;
        case Phase::Releasing:
            if (gml::mouse_check_button(0))
                return;
            // The release ends the drag. The slider was left at nothing, so the click is played
            // with volume 0.
            EXPECT_EQ(musicSlider(-50).text, u"Music volume: Off");
            EXPECT_EQ(controller().real(var::music_slider_drag), 0);
            // The Player's own sounds of the release come first.
            ASSERT_GE(sounds.size(), 2u);
            EXPECT_EQ(std::vector<std::string>(sounds.end() - 2, sounds.end()),
                      (std::vector<std::string>{"play 67", "volume 67 0"}));
            global(glb::sound_volume) = 1;
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
            phase = Phase::SoundPressing;
            return;
        case Phase::SoundPressing:
            if (!gml::mouse_check_button_pressed(0))
                return;
            // A press at two fifths of the row.
            putMouse(430, 40);
            rowLayout(controller());
            frontend::sound_volume_slider(controller());
            // (430 - 282) / 370 is 148 / 370, which is 0.4. The manager holds a float, so its copy
            // is compared as one.
            EXPECT_EQ(global(glb::sound_volume).real(), 0.4);
            EXPECT_EQ(controller().real(var::sound_slider_drag), 1);
            EXPECT_FLOAT_EQ(shell::SoundManager::GetInstance()->GetEffectsVolume(), 0.4f);
            phase = Phase::Done;
            return;
        case Phase::Done:
            return;
        }
    }));
    // Reaching the last frame is not enough: a press or release that never arrived would leave the
    // phase short of Done.
    EXPECT_EQ(phase, Phase::Done);
}

TEST_F(OptionRowsRun, AToggleShowsOnOrOffAndTellsOfItsClickLeavingTheValue)
{
    // Starts at a value the toggle doesn't return here, so the final check also fails if the step
    // never ran.
    int clicked = -1;
    MenuSteps steps;
    steps.then(afterClick([&] {
        global(glb::option_swearing) = 1;
        recordAllDraws(true);
        forgetDrawn();
        putMouse(400, 40);
        rowLayout(controller());
        // The row only reports the click, and the new value is left to the caller: the option is
        // still 1 afterwards and the text still says On.
        clicked = frontend::option_toggle(controller(), text(u"Swearing:"), global(glb::option_swearing).value());
        EXPECT_EQ(textsOf(everythingDrawn()), std::vector<std::u16string>{u"Swearing: On"});
        EXPECT_EQ(controller().text(var::toggle_text), u"On");
        // The latch: a second row under the same release takes nothing.
        EXPECT_EQ(frontend::option_toggle(controller(), text(u"Swearing:"), Value::from_int(0)), 0);
        EXPECT_EQ(textsOf(everythingDrawn()).back(), u"Swearing: Off");
        EXPECT_EQ(global(glb::option_swearing).real(), 1);
        recordAllDraws(false);
    }));
    ASSERT_TRUE(run(20, [&](int) { steps(); }));
    EXPECT_TRUE(steps.finished());
    EXPECT_EQ(clicked, 1);
}

TEST_F(OptionRowsRun, TheSchemesSwapTheMovementAndPanKeysAndTheDefaultsKeepTheSchemesName)
{
    ASSERT_TRUE(run(1, [&](int) {
        // The four movement keys come first and the four pan keys after them in the same
        // directions, so the number in a failure message tells which binding differs.
        const int32_t keys[] = {glb::key_right, glb::key_left, glb::key_up, glb::key_down,
                                glb::key_pan_right, glb::key_pan_left, glb::key_pan_up, glb::key_pan_down};
        const auto expectKeys = [&](std::vector<int> codes) {
            for (size_t n = 0; n < codes.size(); ++n)
                EXPECT_EQ(global(keys[n]).real(), codes[n]) << n;
        };
        const std::vector<int> letters = {'D', 'A', 'W', 'S', kRight, kLeft, kUp, kDown};
        const std::vector<int> arrows = {kRight, kLeft, kUp, kDown, 'D', 'A', 'W', 'S'};
        defaultKeys();
        global(glb::key_dedazirav) = 90;
        global(glb::key_aim) = 91;
        // The swap writes fixed codes instead of exchanging the present ones: after it, up is the
        // up arrow and not I.
        global(glb::key_pan_up) = 'I';
        frontend::controls_swap_scheme();
        expectKeys(arrows);
        EXPECT_EQ(global(glb::movement_scheme).real(), 1);
        EXPECT_EQ(global(glb::movement_scheme_name).text(), u"Cursor keys");
        frontend::controls_swap_scheme();
        expectKeys(letters);
        EXPECT_EQ(global(glb::movement_scheme).real(), 0);
        EXPECT_EQ(global(glb::movement_scheme_name).text(), u"W, A, S, D");
        frontend::controls_swap_scheme();
        frontend::controls_swap_scheme();
        expectKeys(letters);
        EXPECT_EQ(global(glb::key_dedazirav).real(), 90);
        EXPECT_EQ(global(glb::key_aim).real(), 91);
        // Any right key but the arrow gives the arrows.
        global(glb::key_right) = 'L';
        frontend::controls_swap_scheme();
        expectKeys(arrows);

        frontend::keys_set_defaults();
        // The defaults bring back the letters and the other keys but leave the scheme's number and
        // name from the last swap, so the two may differ from the keys in use.
        expectKeys(letters);
        EXPECT_EQ(global(glb::key_dedazirav).real(), 18);
        EXPECT_EQ(global(glb::key_aim).real(), 16);
        EXPECT_EQ(global(glb::movement_scheme).real(), 1);
        EXPECT_EQ(global(glb::movement_scheme_name).text(), u"Cursor keys");
    }));
}

int g_leaves = 0;
// Takes the place of the call that leaves the mission. It is given nothing but the Self, so the
// count is kept in a global.
void leaveRecorder(Self)
{
    ++g_leaves;
}

TEST_F(OptionRowsRun, ASkipTakesOneOfTheSkipsLeftAndLeavesTheMissionNoneLeftNothing)
{
    ASSERT_TRUE(run(1, [&](int) {
        // The table is copied, one entry is replaced and the whole is installed, so the other
        // entries go on working as before.
        game::Entries table = game::entries();
        table.mission_complete_leave = leaveRecorder;
        game::installEntries(table);
        global(glb::skip_mission_room) = game::room(rm::Hub);
        controller()[var::skip_mission_flag] = 0;
        global(glb::mission_skips_left) = 0;
        // With no skips left the call must do nothing at all: the number doesn't fall below 0, the
        // flag stays clear and the mission isn't left.
        frontend::mission_skip(controller());
        EXPECT_EQ(global(glb::mission_skips_left).real(), 0);
        EXPECT_EQ(controller().real(var::skip_mission_flag), 0);
        EXPECT_EQ(g_leaves, 0);

        global(glb::mission_skips_left) = 2;
        // One of the 2 skips is used, the flag is set and the exit leads to the room named by
        // skip_mission_room. The flag is the one that keeps the results screen from showing an
        // achievement.
        frontend::mission_skip(controller());
        EXPECT_EQ(global(glb::mission_skips_left).real(), 1);
        EXPECT_EQ(controller().real(var::skip_mission_flag), 1);
        EXPECT_TRUE(game::equal(controller()[var::exit_room].value(), game::room(rm::Hub)));
        EXPECT_EQ(g_leaves, 1);
    }));
}

} // namespace
} // namespace vtest

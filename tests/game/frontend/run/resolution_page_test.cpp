// The display rows and the "Resolution" page drawn by a helper in room F1: the suggestion and
// native remarks by the display's size, the chosen row's alpha, the page's rows in each state,
// one release choosing one mode (never the chosen one), F2 trying safe mode from anywhere, and a
// full-screen try on a display that refuses the mode.
#include "app/application.h"
#include "engine/framework/input_injection.h"
#include "engine/framework/window.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/refusing_display.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vtest {
namespace {

using game::global;
using game::Self;
using game::Value;
using Kind = Drawn::Kind;

// Code for the left mouse button, passed to injectMouseButton; the F2 code below goes to press
// instead.
constexpr uint32_t kLeftButton = 11;
constexpr uint32_t kEngineKeyF2 = 65;
// All three channels are equal, so the value compares the same whichever end red is stored at.
constexpr int32_t kGray = 0x808080;

struct Mode
{
    int width, height;
};
// The order matters: the tests take entries by index, such as 0 for 1024x600, 1 for 1024x768 and 3
// for 1280x720, and the suggested column of the display table points into it. A mode inserted in
// the middle shifts those indices and the row positions expected on the page.
constexpr Mode kModes[] = {{1024, 600},  {1024, 768}, {1152, 864}, {1280, 720},  {1280, 800},
                           {1280, 960},  {1280, 1024}, {1360, 768}, {1366, 768}, {1440, 900},
                           {1600, 900},  {1680, 1050}, {1920, 1080}, {1920, 1200}};

// Gives a row the list geometry it draws from. A row moves list_cursor down when drawn, so this
// has to run again before each frame's rows, or they would continue below the last frame's.
void layOut(Self helper)
{
    helper[var::list_left] = 100;
    helper[var::list_right] = 400;
    helper[var::list_cursor] = 50;
    // With the margin of 3 the rows stand 28 apart: the first covers 50 to 75, the second starts
    // at 78.
    helper[var::row_height] = 25;
    helper[var::test_margin] = 3;
}

// Sets the globals the rows judge the display by, so a case can claim any display size whatever
// the machine running the test has.
void setDisplay(int width, int height)
{
    global(glb::display_width) = width;
    global(glb::display_height) = height;
}

void setChosen(int width, int height)
{
    global(glb::chosen_width) = width;
    global(glb::chosen_height) = height;
}

// Draws the fourteen modes and then the native row, fifteen in all. The mouse at 0, 0 lies left of
// and above the list, so no row is drawn as hovered.
void drawAllRows(Self helper)
{
    layOut(helper);
    putMouse(0, 0);
    for (const Mode& mode : kModes)
        frontend::resolution_row_draw(helper, Value::from_int(mode.width), Value::from_int(mode.height));
    frontend::resolution_native_row_draw(helper);
}

// Keeps the labels in drawing order and drops the panels, so that an index into the result is the
// row's number.
std::vector<Drawn> texts(const std::vector<Drawn>& drawn)
{
    std::vector<Drawn> only;
    std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(only), [](const Drawn& d) { return d.kind == Kind::Text; });
    return only;
}

// Builds the text a mode's row is expected to show, without any suggestion. Widening char by char
// is enough because the text holds digits and an x.
std::u16string label(const Mode& mode)
{
    const std::string text = std::to_string(mode.width) + "x" + std::to_string(mode.height);
    return std::u16string(text.begin(), text.end());
}

class ResolutionPage : public FrontendRun
{
};

// Each display becomes one draw case, which draws the whole list and then checks every label's
// text and alpha, followed by one case for the panels of a hovered and a chosen row.
TEST_F(ResolutionPage, TheRowsSuggestByTheDisplayAndShowTheChoice)
{
    struct Display
    {
        int width, height;
        size_t suggested; // index into kModes; the count for none
        const char16_t* native;
    };
    // The suggestion is half the size for 2048x1200 (1024x600) and 2560x1440 (1280x720), and two
    // thirds for 1920x1080. For 1600x900 the index is the table's size, 14, which no row equals,
    // so no label expects the suffix. The native remark differs between the 1600, the 1920 and the
    // wider displays.
    const Display displays[] = {
        {2048, 1200, 0, u"Native (may not look right)"},
        {1920, 1080, 3, u"Native (things might look small)"},
        {1920, 1200, 3, u"Native (things might look small)"},
        {2560, 1440, 3, u"Native (may not look right)"},
        {1600, 900, std::size(kModes), u"Native"},
    };
    std::vector<DrawCase> cases;
    for (const Display& display : displays) {
        // Both lambdas hold their own copy of the display, since they run inside runDrawCases
        // after this loop has ended.
        cases.push_back({"display " + std::to_string(display.width) + "x" + std::to_string(display.height),
                         [display](Self helper) {
                             setDisplay(display.width, display.height);
                             setChosen(1280, 720);
                             drawAllRows(helper);
                         },
                         [display](Self helper, const std::vector<Drawn>& drawn, const DrawState&,
                                   const DrawState& after) {
                             const std::vector<Drawn> labels = texts(drawn);
                             // The extra label is the native row's. The assertion stops the case
                             // here on a wrong count, before the loop indexes the labels.
                             ASSERT_EQ(labels.size(), std::size(kModes) + 1);
                             for (size_t row = 0; row < std::size(kModes); ++row) {
                                 const Mode mode = kModes[row];
                                 const std::u16string expected =
                                     label(mode) + (row == display.suggested ? u" - Suggested" : u"");
                                 EXPECT_EQ(labels[row].text, expected) << row;
                                 // One side too large is enough to dim a row: on the 1600x900
                                 // display 1280x960 is dimmed for its height, while 1600x900
                                 // itself is not, as an equal size still fits.
                                 const bool larger = mode.width > display.width || mode.height > display.height;
                                 EXPECT_EQ(labels[row].alpha, larger ? 0.3 : 1.0) << row;
                             }
                             EXPECT_EQ(labels.back().text, display.native);
                             EXPECT_EQ(labels.back().alpha, 1.0);
                             // Fifteen rows of 28 take the cursor from 50 to 470, so the native
                             // row advances it like the others.
                             EXPECT_EQ(helper.real(var::list_cursor), 50 + 15 * 28);
                             // The labels are drawn with halign 1, as the next case shows; the
                             // alignment must be back at 0 for whatever draws afterwards.
                             EXPECT_EQ(after.halign, 0);
                         }});
    }
    cases.push_back({"the chosen row and the others",
                     [](Self helper) {
                         setDisplay(1920, 1080);
                         setChosen(1280, 720);
                         layOut(helper);
                         // One pixel below the top of the first row, which covers 50 to 75. The
                         // second row starts at 78 and is the chosen mode, so the two states are
                         // seen apart.
                         putMouse(200, 51);
                         for (const Mode& mode : {kModes[0], kModes[3]})
                             frontend::resolution_row_draw(helper, Value::from_int(mode.width),
                                                           Value::from_int(mode.height));
                     },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         // A panel and a label for each of the two rows, in that order.
                         ASSERT_EQ(drawn.size(), 4u);
                         const Drawn& hovered = drawn[0];
                         EXPECT_EQ(hovered.kind, Kind::Rectangle);
                         EXPECT_EQ(hovered.x1, 100);
                         EXPECT_EQ(hovered.y1, 50);
                         EXPECT_EQ(hovered.x2, 400);
                         EXPECT_EQ(hovered.y2, 75);
                         EXPECT_FALSE(hovered.outline);
                         EXPECT_EQ(hovered.color, kGray);
                         EXPECT_EQ(hovered.alpha, 0.5);
                         // The label is centred between the list's edges, (100 + 400) / 2, and
                         // sits 4 below the row's top.
                         EXPECT_EQ(drawn[1].x1, 250);
                         EXPECT_EQ(drawn[1].y1, 54);
                         EXPECT_EQ(drawn[1].halign, 1);
                         EXPECT_EQ(drawn[1].color, 0xFFFFFF);
                         // The second row's top is 50 + 25 + 3.
                         EXPECT_EQ(drawn[2].y1, 78);
                         EXPECT_EQ(drawn[2].color, 0);
                         EXPECT_EQ(drawn[2].alpha, 1.0) << "the chosen mode";
                         EXPECT_EQ(drawn[3].text, u"1280x720 - Suggested");
                     }});
    ASSERT_TRUE(runDrawCases(cases));
}

// The page around the centre (512, 300): each row's panel by its label.
struct PageRow
{
    std::u16string label;
    double top, bottom;
};

// Takes a rectangle directly followed by a text as one row; a rectangle followed by anything else
// is passed over. The bound is written as i + 1 < size because size - 1 would wrap round on an
// empty list.
std::vector<PageRow> pageRows(const std::vector<Drawn>& drawn)
{
    std::vector<PageRow> rows;
    for (size_t i = 0; i + 1 < drawn.size(); ++i) {
        if (drawn[i].kind == Kind::Rectangle && drawn[i + 1].kind == Kind::Text)
            rows.push_back({drawn[i + 1].text, drawn[i].y1, drawn[i].y2});
    }
    return rows;
}

// Returns null when no row has the label, which the cases use to check that a row is absent. The
// pointer leads into the caller's vector and is valid only as long as that is unchanged.
const PageRow* rowOf(const std::vector<PageRow>& rows, const std::u16string& label)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const PageRow& row) { return row.label == label; });
    return found == rows.end() ? nullptr : &*found;
}

// A missing row ends this function before the null pointer is read, but the calling case goes on
// to its next check. The height of 25 comes from the page, as pageCase sets no row height.
void expectRow(const std::vector<PageRow>& rows, const std::u16string& label, double top)
{
    const PageRow* row = rowOf(rows, label);
    ASSERT_NE(row, nullptr) << std::string(label.begin(), label.end());
    EXPECT_EQ(row->top, top) << std::string(label.begin(), label.end());
    EXPECT_EQ(row->bottom, top + 25) << std::string(label.begin(), label.end());
}

// Draws the page in one state, given by whether a change is pending and whether it is being tried.
// The centre is half of 1024x600, the chosen size, and the mouse is kept at the corner, away from
// the rows.
void pageCase(Self helper, int changed, int trying)
{
    setDisplay(1920, 1080);
    setChosen(1024, 600);
    global(glb::full_screen) = 0;
    helper[var::view_centre_x] = 512;
    helper[var::view_centre_y] = 300;
    helper[var::plain_label] = u"Choose a resolution!";
    helper[var::highlight_label] = u"Try it! (Esc cancels)";
    helper[var::display_changed] = changed;
    helper[var::display_trying] = trying;
    // Cleared so that no Escape left over from earlier counts as a cancel in this case.
    helper[var::escape_released] = 0;
    putMouse(0, 0);
    frontend::resolution_page_draw(helper);
}

// Three states are compared: a pending change outside the chooser has Cancel at the top and the
// try row at the bottom, an unchanged chooser has a heading and neither of those, and a running
// try is reduced to the heading, Accept and Cancel.
TEST_F(ResolutionPage, ThePageLaysItsRowsOutByRoomAndState)
{
    std::vector<DrawCase> cases;
    cases.push_back({"outside the chooser, changed",
                     [](Self helper) { pageCase(helper, 1, 0); },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         const std::vector<PageRow> rows = pageRows(drawn);
                         // Cancel and the try row are each set off by 35 instead of the usual 28:
                         // 25 to 60 at the top and 508 to 543 at the bottom.
                         expectRow(rows, u"Cancel (Escape)", 25);
                         expectRow(rows, u"Windowed mode (Click for Fullscreen)", 60);
                         expectRow(rows, u"1024x600", 88);
                         // Last of the fourteen modes: 88 + 13 * 28.
                         expectRow(rows, u"1920x1200", 452);
                         expectRow(rows, u"Native (things might look small)", 480);
                         expectRow(rows, u"Safe Mode (F2)", 508);
                         expectRow(rows, u"Try it! (Esc cancels)", 543);
                         // Cancel, the window mode, fourteen modes, native, safe mode and the try
                         // row.
                         EXPECT_EQ(rows.size(), 19u);
                         // The first thing drawn reaches 230 to the left of the centre at 512 but
                         // only 140 to the right.
                         EXPECT_EQ(drawn.front().x1, 282);
                         EXPECT_EQ(drawn.front().x2, 652);
                     }});
    cases.push_back({"in the chooser, unchanged",
                     [](Self helper) { asIfInRoom(rm::ResolutionChooser, [&] { pageCase(helper, 0, 0); }); },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         const std::vector<PageRow> rows = pageRows(drawn);
                         expectRow(rows, u"Choose a resolution!", 25);
                         // The heading takes more room than Cancel does in the first case, so the
                         // rows below it start at 67 instead of 60.
                         expectRow(rows, u"Windowed mode (Click for Fullscreen)", 67);
                         EXPECT_EQ(rowOf(rows, u"Cancel (Escape)"), nullptr);
                         EXPECT_EQ(rowOf(rows, u"Try it! (Esc cancels)"), nullptr);
                         // One fewer than in the first case: the heading stands in for Cancel and
                         // there is no try row.
                         EXPECT_EQ(rows.size(), 18u);
                     }});
    cases.push_back({"in the chooser, trying",
                     [](Self helper) { asIfInRoom(rm::ResolutionChooser, [&] { pageCase(helper, 1, 1); }); },
                     [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
                         const std::vector<PageRow> rows = pageRows(drawn);
                         ASSERT_EQ(rows.size(), 3u);
                         expectRow(rows, u"Choose a resolution!", 25);
                         expectRow(rows, u"Accept", 60);
                         expectRow(rows, u"Cancel (Escape)", 88);
                     }});
    ASSERT_TRUE(runDrawCases(cases));
}

// The mouse on the chosen row for the first release, then on the next row for the second: only
// the second chooses, with one click sound and the latch taken.
TEST_F(ResolutionPage, OneReleaseChoosesAnotherModeNeverTheChosenOne)
{
    std::vector<int> changed;
    std::vector<DrawCase> cases;
    for (int frame = 0; frame < 12; ++frame)
        cases.push_back({"frame " + std::to_string(frame),
                         [&changed, frame](Self helper) {
                             // Set once: doing it in each frame would overwrite the choice that
                             // the second release makes.
                             if (frame == 0) {
                                 setDisplay(1920, 1080);
                                 setChosen(1024, 600);
                             }
                             layOut(helper);
                             // The first row covers 50 to 75 and the second 78 to 103, so the
                             // mouse goes from the chosen 1024x600 to 1024x768 at frame 7, between
                             // the two clicks.
                             putMouse(200, frame < 7 ? 60 : 90);
                             for (const Mode& mode : {kModes[0], kModes[1]})
                                 frontend::resolution_row_draw(helper, Value::from_int(mode.width),
                                                               Value::from_int(mode.height));
                             // Sampled after the rows are drawn, so the index is the frame number.
                             changed.push_back(helper.integer(var::display_changed));
                         },
                         [](Self, const std::vector<Drawn>&, const DrawState&, const DrawState&) {}});
    // Draws nothing; it checks the outcome once all twelve frames have run.
    cases.push_back({"after the releases", [](Self) {},
                     [&changed](Self, const std::vector<Drawn>&, const DrawState&, const DrawState&) {
                         EXPECT_EQ(global(glb::chosen_width).integer(), 1024);
                         EXPECT_EQ(global(glb::chosen_height).integer(), 768);
                         ASSERT_EQ(changed.size(), 12u);
                         // The last sample before the mouse moves to the other row, and after the
                         // release injected at frame 5.
                         EXPECT_EQ(changed[6], 0) << "the first release was on the chosen row";
                         EXPECT_EQ(changed.back(), 1);
                     }});
    // Two full clicks, pressed at 3 and 8 and released at 5 and 10, each lying wholly on one side
    // of the mouse's move at frame 7.
    ASSERT_TRUE(runDrawCases(cases, [](int frame) {
        if (frame == 1)
            Vudad::PFramework::injectMouseMove(100, 100);
        if (frame == 3 || frame == 8)
            Vudad::PFramework::injectMouseButton(kLeftButton, true);
        if (frame == 5 || frame == 10)
            Vudad::PFramework::injectMouseButton(kLeftButton, false);
    }));
    // A single click sound for two releases: the one on the chosen row must be silent too.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::MenuClick)), 1);
}

TEST_F(ResolutionPage, F2AnywhereTriesSafeModeWindowed)
{
    // Filled in the first frame and read in the last case, so the capture spans the run's frames
    // without starting before them.
    std::optional<LogCapture> log;
    std::vector<DrawCase> cases;
    for (int frame = 0; frame < 7; ++frame)
        cases.push_back({"frame " + std::to_string(frame),
                         [&log, frame](Self) {
                             if (frame == 0) {
                                 log.emplace();
                                 setDisplay(1920, 1080);
                                 // Starts from a different size and from full screen, so that each
                                 // of the three values checked at the end has to be changed by the
                                 // key.
                                 setChosen(1920, 1080);
                                 global(glb::full_screen) = 1;
                             }
                             // The controller draws the row itself here instead of the helper,
                             // because the flags checked afterwards are read from it.
                             layOut(controller());
                             // Far outside the row, which spans 100 to 400 across and 50 to 75
                             // down, so only the key can set it off.
                             putMouse(900, 590);
                             frontend::resolution_safe_mode_row_draw(controller());
                         },
                         [](Self, const std::vector<Drawn>&, const DrawState&, const DrawState&) {}});
    cases.push_back({"after the release", [](Self) {},
                     [&log](Self, const std::vector<Drawn>&, const DrawState&, const DrawState&) {
                         EXPECT_EQ(global(glb::chosen_width).integer(), 1024);
                         EXPECT_EQ(global(glb::chosen_height).integer(), 600);
                         EXPECT_EQ(global(glb::full_screen).integer(), 0);
                         EXPECT_EQ(controller().integer(var::display_changed), 1);
                         EXPECT_EQ(controller().integer(var::display_trying), 1);
                         // Asks room_goto_scaled to apply the display mode; without this flag it
                         // changes the room and leaves the window's mode alone.
                         EXPECT_EQ(controller().integer(var::display_reapply), 1);
                         // The row is drawn in seven frames, yet one press and release may request
                         // the room change only once.
                         EXPECT_EQ(std::count_if(log->lines.begin(), log->lines.end(),
                                                 [](const auto& line) { return line.second == "room_goto_scaled 39\n"; }),
                                   1);
                     }});
    ASSERT_TRUE(runDrawCases(cases, [](int frame) {
        if (frame == 2)
            press(kEngineKeyF2, true);
        if (frame == 4)
            press(kEngineKeyF2, false);
    }));
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "play " + std::to_string(snd::MenuClick)), 1);
}

// "Try it!" in full screen on a display that refuses the mode: one line says so, the window stays
// windowed at the chosen size, and the chooser room entered again shows the page whole, with its
// "Accept" and "Cancel".
TEST_F(ResolutionPage, ARefusedFullScreenTryStaysWindowedWithThePageWhole)
{
    // The frames between the try and the last one let the room change happen and the page be drawn
    // in the new room.
    constexpr int kTryFrame = 2, kFrames = 8;
    std::optional<LogCapture> log;
    ASSERT_TRUE(run(kFrames, [&log](int frame) {
        if (frame == kTryFrame) {
            log.emplace();
            setDisplay(1920, 1080);
            setChosen(1280, 720);
            global(glb::full_screen) = 1;
            // With the page named and the menu open the game draws the page by itself; no helper
            // draws it in this test.
            global(glb::menu_page) = u"Resolution";
            controller()[var::menu_open] = 1;
            controller()[var::display_changed] = 1;
            // Lives until the end of this block, so it is in place while the try below asks for
            // full screen.
            RefusingDisplay refusing;
            asIfInRoom(rm::ResolutionChooser, [] { frontend::display_choice_try(controller()); });
            // Recording begins after the try and the earlier draws are forgotten, so the texts
            // found in the last frame were drawn after it.
            recordAllDraws(true);
            forgetDrawn();
        }
        if (frame != kFrames)
            return;
        recordAllDraws(false);
        // The run starts in room F1, so this also shows that the requested room change was carried
        // out.
        EXPECT_EQ(gml::BuiltinGlobals::room.to_int(), rm::ResolutionChooser);
        EXPECT_TRUE(drewText(u"Accept"));
        EXPECT_TRUE(drewText(u"Cancel (Escape)"));
        // Counted by its beginning, so a second line naming another size would fail the test as
        // well; the exact text and level are checked next.
        EXPECT_EQ(std::count_if(log->lines.begin(), log->lines.end(),
                                [](const auto& line) { return line.second.starts_with("Full screen at"); }),
                  1);
        EXPECT_TRUE(log->contains(
            Vudad::MessageWarning, "Full screen at 1280 x 720 is not available on this display: staying windowed\n"));
        const Vudad::PFramework::PApplicationOptions& options =
            shell::Application::GetInstance()->getOptions();
        // The flag is 0 although the global asked for full screen, while the size remains the
        // chosen 1280x720 and does not fall back to another.
        EXPECT_EQ(options.m_fullscreen, 0);
        EXPECT_EQ(options.m_width, 1280);
        EXPECT_EQ(options.m_height, 720);
        const WindowState window = stateOf(Vudad::PFramework::getMainWindow());
        // The position is compared with itself, as the window may stand anywhere; the state flags
        // and the size are what count.
        EXPECT_EQ(window, (WindowState{true, true, false, window.x, window.y, 1280, 720}));
    }));
}

} // namespace
} // namespace vtest

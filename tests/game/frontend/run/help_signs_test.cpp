// The HelpScreen signs, the prototype notice and the ScreenTimer in room F1 (view 1024 x 600 at the
// room's corner), in the test font (8 px a character, 13 px a line), one step a frame: the panel's
// measures and draws, the stub line of every roundrect, sign 301 in the Dedazirav view, a text
// wider than the measuring wrap, the notice's release, and the timer's fade by where it lies.
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_builtins.h"
#include "app/text/text_builtins.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_module.h"
#include "gml/globals.h"
#include "gml/resource_handles.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <memory>

namespace vtest {
namespace {

using game::first;
using game::global;
using game::Self;
namespace builtin = gml::builtin;

constexpr int32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

std::vector<Drawn> drawnOf(Drawn::Kind kind)
{
    std::vector<Drawn> found;
    std::copy_if(everythingDrawn().begin(), everythingDrawn().end(), std::back_inserter(found),
                 [&](const Drawn& d) { return d.kind == kind; });
    return found;
}

int roundrectStubs(const LogCapture& log)
{
    return int(std::count_if(log.lines.begin(), log.lines.end(),
                             [](const auto& line) { return line.second == "GML_STUB_ASSERT: draw_roundrect\n"; }));
}

class HelpSignRun : public FrontendRun
{
protected:
    std::vector<std::function<void()>> steps = std::vector<std::function<void()>>(kLandingFrames, [] {});
};

TEST_F(HelpSignRun, ASignDrawsItsPanelMeasuredAtTheFixedWrapAroundItsPosition)
{
    // The run's own log sink is set at its start: the capture begins once it runs.
    std::unique_ptr<LogCapture> log;
    Self sign;
    steps.push_back([&] {
        sign = create(obj::HelpScreenKeys, 400, 300);
        log = std::make_unique<LogCapture>();
    });
    steps.push_back([&] {
        EXPECT_EQ(sign.real(var::marker_width), 252);
        EXPECT_EQ(sign.real(var::marker_height), 65);
        EXPECT_EQ(sign.real(var::box_left), 274);
        EXPECT_EQ(sign.real(var::box_right), 526);
        EXPECT_EQ(sign.real(var::box_top), 267);
        EXPECT_EQ(sign.real(var::box_bottom), 332);
        EXPECT_EQ(sign.text(var::box_text), u"Movement: W, A, S, D##Return to screen options: DEL##Save and quit game: Esc");
        const std::vector<Drawn> panels = drawnOf(Drawn::Kind::Rectangle);
        const auto panel = std::find_if(panels.begin(), panels.end(), [](const Drawn& d) { return d.x1 == 274; });
        ASSERT_NE(panel, panels.end());
        EXPECT_EQ(panel->y1, 261);
        EXPECT_EQ(panel->x2, 526);
        EXPECT_EQ(panel->y2, 338);
        EXPECT_FALSE(panel->outline);
        EXPECT_EQ(panel->color, kBlack);
        EXPECT_EQ(panel->alpha, 1);
        const std::vector<Drawn> texts = drawnOf(Drawn::Kind::Text);
        const auto text = std::find_if(texts.begin(), texts.end(),
                                       [&](const Drawn& d) { return d.text == sign.text(var::box_text); });
        ASSERT_NE(text, texts.end());
        EXPECT_EQ(text->x1, 284);
        EXPECT_EQ(text->y1, 267);
        EXPECT_EQ(text->color, kWhite);
        EXPECT_EQ(text->wrapWidth, global(glb::text_wrap_width).real());
        EXPECT_EQ(roundrectStubs(*log), 1);
    });
    steps.push_back([&] {
        EXPECT_EQ(roundrectStubs(*log), 2);
        log.reset();
    });
    ASSERT_TRUE(runSteps(steps));
}

// 301's icon 75 px left of its panel, 353's and 357's 65 px, at the sign's own y; 301 draws nothing
// while the Dedazirav view is open.
TEST_F(HelpSignRun, SignsDrawTheirIconsLeftOfThePanelAndTheDedaziravSignHidesInTheView)
{
    struct Case
    {
        int32_t object;
        int32_t icon;
        double distance;
    };
    const Case cases[] = {{obj::HelpScreenDedazirav, spr::Sprite398, 75},
                          {obj::HelpScreenShooting, spr::Sprite407, 65},
                          {obj::HelpScreenCircuits, spr::Sprite411, 65}};
    for (const Case& c : cases) {
        const auto sign = std::make_shared<Self>();
        steps.push_back([sign, c] { *sign = create(c.object, 500, 200); });
        steps.push_back([sign, c] {
            const Drawn* icon = drewSprite(c.icon);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->x1, sign->real(var::box_left) - c.distance);
            EXPECT_EQ(icon->y1, 200);
            gml::instance_destroy(sign->instance(), nullptr);
        });
    }
    Self dedazirav;
    constexpr int32_t kLeftAlt = 18; // the view's default key
    const auto viewMode = [](int mode) { game::setEach(obj::MenuController, var::view_mode, mode); };
    steps.push_back([&] {
        dedazirav = create(obj::HelpScreenDedazirav, 500, 200);
        global(glb::key_dedazirav) = kLeftAlt;
        viewMode(2);
    });
    steps.push_back([&] {
        EXPECT_EQ(drewSprite(spr::Sprite398), nullptr);
        EXPECT_FALSE(drewText(u"Mouse wheel or Left Alt: Switch to Dedazirav mode#"));
        viewMode(1);
    });
    // The sign names the key bound to the view (Space toggles nothing), rebound as well.
    steps.push_back([&] {
        EXPECT_TRUE(drewText(u"Mouse wheel or Left Alt: Switch to Dedazirav mode#"));
        global(glb::key_dedazirav) = int32_t('K');
    });
    steps.push_back([&] { EXPECT_TRUE(drewText(u"Mouse wheel or K: Switch to Dedazirav mode#")); });
    ASSERT_TRUE(runSteps(steps));
}

// Its widest line is wider than 600 px: the panel is measured narrower than the text it holds.
TEST_F(HelpSignRun, TheNoticeSitsAtTheViewsCentreWithAPanelNarrowerThanItsText)
{
    Self notice;
    steps.push_back([&] { notice = create(obj::PrototypeNotice, 10, 10); });
    steps.push_back([&] {
        EXPECT_EQ(notice.real(var::box_anchor_x), 512);
        EXPECT_EQ(notice.real(var::box_anchor_y), 300);
        const std::u16string text = notice.text(var::box_text);
        EXPECT_TRUE(text.ends_with(u"##Click to start."));
        EXPECT_EQ(std::count(text.begin(), text.end(), u'#'), 12); // seven paragraphs
        EXPECT_NE(text.find(u"example."), std::u16string::npos);
        const double drawnWidth = gml::string_width_ext(text, 13, global(glb::text_wrap_width).real()).to_real();
        EXPECT_GT(drawnWidth, 600);
        EXPECT_LT(notice.real(var::box_right) - notice.real(var::box_left), drawnWidth);
        EXPECT_TRUE(drewText(text));
    });
    ASSERT_TRUE(runSteps(steps));
}

TEST_F(HelpSignRun, ALeftReleaseOnTheNoticeMovesToTheNextRoom)
{
    int32_t next = -1;
    int entered = -1;
    ASSERT_TRUE(run(6, [&](int frame) {
        if (frame == 1)
            next = gml::room_next(gml::GetRoomRef(rm::FrontendF1)).to_int();
        if (frame == 2)
            runEvent(create(obj::PrototypeNotice, 0, 0), EventType::Mouse, frontend::kGlobalLeftReleased);
        if (entered < 0 && gml::BuiltinGlobals::room.to_int() == next)
            entered = frame;
    }));
    EXPECT_NE(next, rm::FrontendF1);
    EXPECT_EQ(entered, 3);
}

// The timer's box is 64 x 32 from its top-left corner; the view is the room's 1024 x 600 corner.
TEST_F(HelpSignRun, TheScreenTimerFadesOnlyOnceWhollyInsideTheView)
{
    Self onEdge, inside, larger;
    steps.push_back([&] {
        onEdge = create(obj::ScreenTimer, 0, 100);
        inside = create(obj::ScreenTimer, 100, 100);
        larger = create(obj::ScreenTimer, 1, 1);
        larger[builtin::image_xscale] = 20;
        larger[builtin::image_yscale] = 20;
    });
    steps.push_back([&] {
        EXPECT_EQ(onEdge.alarm(0).integer(), -1);
        EXPECT_EQ(larger.alarm(0).integer(), -1);
        EXPECT_EQ(inside.alarm(0).integer(), 180);
    });
    steps.push_back([&] {
        // Drawn at alarm / 180 before this frame's step counted it down.
        EXPECT_DOUBLE_EQ(inside.real(var::hover_alpha), 180.0 / 180);
        EXPECT_DOUBLE_EQ(onEdge.real(var::hover_alpha), 1);
    });
    steps.push_back([&] { EXPECT_DOUBLE_EQ(inside.real(var::hover_alpha), 179.0 / 180); });
    for (int wait = 0; wait < 176; ++wait)
        steps.push_back([] {});
    steps.push_back([&] { EXPECT_TRUE(alive(inside)); });
    steps.push_back([&] {
        EXPECT_FALSE(alive(inside));
        EXPECT_TRUE(alive(onEdge));
        EXPECT_TRUE(alive(larger));
        EXPECT_EQ(larger.alarm(0).integer(), -1);
    });
    ASSERT_TRUE(runSteps(steps));
}

} // namespace
} // namespace vtest

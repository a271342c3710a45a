// The end of the MenuController's draw and its HUD in room F1: the tackle overlay and the
// struggle tips drawn by the controller itself frame after frame, the music cover and the cursor,
// and the charge bar and bullets drawn for a case with the view at (0, 0).
#include "app/builtins.h"
#include "game/frontend/frontend.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/value_builtins.h"
#include "tests/game/frontend/run/frontend_run.h"
#include "tests/game/frontend/run/upper_stand_ins.h"

#include <algorithm>

namespace vtest {
namespace {

using game::first;
using game::global;
using game::Self;
using game::Value;
namespace BuiltinGlobals = gml::BuiltinGlobals;
using Kind = Drawn::Kind;

constexpr int32_t kWhite = 0xFFFFFF;

const Drawn* find(const std::vector<Drawn>& drawn, Kind kind, int32_t sprite, const std::u16string& text = u"")
{
    const auto found = std::find_if(drawn.begin(), drawn.end(), [&](const Drawn& d) {
        return d.kind == kind && (kind != Kind::Sprite || d.sprite == sprite) && (kind != Kind::Text || d.text == text);
    });
    return found == drawn.end() ? nullptr : &*found;
}

class HudRun : public FrontendRun
{
};

// The tackler past 3 of 13 hits sets the overlay to (8 - 3) / (13 - 3); once it lets go the
// overlay fades by 0.5 a second; the tips follow the handgun and the option.
TEST_F(HudRun, TheTackleOverlayFollowsTheHitsThenFadesAndTheTipsFollowTheGun)
{
    struct Frame
    {
        int hits;
        int gun;
        int tips;
        double alpha; // 460 after the frame's draw
        const char16_t* tip; // nullptr: none
    };
    constexpr double kFade = 0.5 / 60;
    const Frame frames[] = {{8, 0, 1, 0.5, u"Click: Punch"},
                            {8, 1, 1, 0.5, u"Click: Punch#Right-click: Shoot"},
                            {2, 1, 1, 0.5 - kFade, u"Click: Punch#Right-click: Shoot"},
                            {2, 1, 0, 0.5 - 2 * kFade, nullptr},
                            {2, 0, 0, 0.5 - 3 * kFade, nullptr}};
    recordAllDraws(true);
    constexpr int kFirst = 3;
    ASSERT_TRUE(run(kFirst + int(std::size(frames)), [&](int frame) {
        const int index = frame - kFirst - 1;
        if (index >= 0) {
            const Frame& f = frames[size_t(index)];
            SCOPED_TRACE(index);
            EXPECT_NEAR(controller().real(var::tackle_overlay_alpha), f.alpha, 1e-12);
            const Drawn* cover = find(everythingDrawn(), Kind::Sprite, spr::Sprite746);
            ASSERT_NE(cover, nullptr);
            EXPECT_EQ(cover->x1, 0);
            EXPECT_EQ(cover->y1, 0);
            EXPECT_NEAR(cover->alpha, f.alpha, 1e-12);
            const bool tip = std::any_of(everythingDrawn().begin(), everythingDrawn().end(), [&](const Drawn& d) {
                return d.kind == Kind::Text && d.text.starts_with(u"Click: Punch");
            });
            EXPECT_EQ(tip, f.tip != nullptr);
            if (f.tip) {
                EXPECT_NE(find(everythingDrawn(), Kind::Text, 0, f.tip), nullptr);
            }
        }
        forgetDrawn();
        if (frame == kFirst - 1)
            make(obj::Tackler, 600, 500);
        const int next = index + 1;
        if (next < 0 || next >= int(std::size(frames)))
            return;
        const Self tackler = first(obj::Tackler);
        const Frame& upcoming = frames[size_t(next)];
        tackler[var::tackle_hits] = upcoming.hits;
        tackler[var::tackle_hits_limit] = 13;
        global(glb::player_state) = u"Struggling";
        global(glb::controls_locked) = 0;
        global(glb::handgun_owned) = upcoming.gun;
        global(glb::option_control_tips) = upcoming.tips;
    }));
    recordAllDraws(false);
}

// While the music changes the view is covered and the cursor is busy; afterwards the normal
// cursor comes back, as it does from the aiming cursor once no Guard is left. The cover spans the
// whole view of a 1920 x 1080 window, its bottom-right corner included, not the rooms' 1024 x 600.
TEST_F(HudRun, TheMusicCoverShowsTheBusyCursorUntilTheTrackStarts)
{
    // The view as a 1920 x 1080 window makes it; the draw of the next frame precedes its step,
    // which would centre the room in it again.
    constexpr double kViewX = 0, kViewY = 0, kViewWidth = 1920, kViewHeight = 1080;
    recordAllDraws(true);
    ASSERT_TRUE(run(6, [&](int frame) {
        const game::Var cursor(BuiltinGlobals::cursor_sprite);
        if (frame == 3) {
            const Drawn* cover = find(everythingDrawn(), Kind::Sprite, spr::Sprite746);
            ASSERT_NE(cover, nullptr);
            EXPECT_EQ(cover->alpha, 1);
            gml::ResourceHandle* const picture = game::sprite(spr::Sprite746).as_sprite();
            EXPECT_EQ(cover->x1, kViewX);
            EXPECT_EQ(cover->y1, kViewY);
            EXPECT_EQ(cover->x1 + sprite_get_width(picture) * cover->xscale, kViewX + kViewWidth);
            EXPECT_EQ(cover->y1 + sprite_get_height(picture) * cover->yscale, kViewY + kViewHeight);
            EXPECT_TRUE(game::equal(cursor.value(), game::sprite(spr::Empty)));
        }
        if (frame == 4) {
            EXPECT_EQ(find(everythingDrawn(), Kind::Sprite, spr::Sprite746), nullptr);
            EXPECT_TRUE(game::equal(cursor.value(), game::sprite(spr::Cursor)));
        }
        if (frame == 5) {
            EXPECT_TRUE(game::equal(cursor.value(), game::sprite(spr::Cursor)));
        }
        forgetDrawn();
        if (frame == 2) {
            game::Var(BuiltinGlobals::view_xview)[0] = kViewX;
            game::Var(BuiltinGlobals::view_yview)[0] = kViewY;
            game::Var(BuiltinGlobals::view_wview)[0] = kViewWidth;
            game::Var(BuiltinGlobals::view_hview)[0] = kViewHeight;
        }
        controller()[var::menu_track_changed] = frame == 2 ? 1 : 0;
        if (frame == 4)
            game::Var(BuiltinGlobals::cursor_sprite) = game::sprite(spr::Sprite87);
    }));
    recordAllDraws(false);
}

// The charge bar of capacity 1 at charge 0.5 with the Dezedavi owned: the battery, four quarter
// segments (two full, two dim), then the gadget's icon; in view mode 3 the bullets, in the
// drawing state the overlays leave; nothing without a capacity or a charge gadget, and no bullets
// in the Dedazirav view.
TEST_F(HudRun, TheChargeBarAndTheBulletsFollowTheViewMode)
{
    const int32_t barColour = gml::make_color_rgb(187, 213, 225).as_color()->toInteger();
    auto setUp = [](int mode, int capacity, int dezedavi) {
        controller()[var::view_mode] = mode;
        global(glb::charge_capacity) = capacity;
        global(glb::gadget_charge) = 0.5;
        global(glb::dezedavi_owned) = dezedavi;
        global(glb::zevizovore_owned) = 0;
        global(glb::zozezazedez_owned) = 0;
        global(glb::dezedavi_cost) = 0.25;
        global(glb::bullets) = 2;
    };
    auto hud = [](Self) {
        frontend::menu_overlays_draw(controller());
        frontend::hud_gadgets_draw(controller());
        controller()[var::view_mode] = 1;
    };
    struct Segment
    {
        double top, bottom, alpha;
    };
    const Segment segments[] = {{197, 162, 1}, {159, 125, 1}, {122, 87, 0.2}, {84, 50, 0.2}};
    std::vector<DrawCase> cases = {
        {"the bar",
         [&](Self helper) {
             setUp(2, 1, 1);
             hud(helper);
         },
         [&](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
             const Drawn* battery = find(drawn, Kind::Sprite, spr::Sprite448);
             ASSERT_NE(battery, nullptr);
             EXPECT_EQ(battery->x1, 55);
             EXPECT_EQ(battery->y1, 214);
             std::vector<const Drawn*> rectangles;
             for (const Drawn& d : drawn)
                 if (d.kind == Kind::Rectangle)
                     rectangles.push_back(&d);
             ASSERT_EQ(rectangles.size(), std::size(segments));
             for (size_t i = 0; i < std::size(segments); ++i) {
                 SCOPED_TRACE(i);
                 EXPECT_EQ(rectangles[i]->x1, 50);
                 EXPECT_EQ(rectangles[i]->x2, 60);
                 EXPECT_EQ(rectangles[i]->y1, segments[i].top);
                 EXPECT_EQ(rectangles[i]->y2, segments[i].bottom);
                 EXPECT_EQ(rectangles[i]->alpha, segments[i].alpha);
                 EXPECT_EQ(rectangles[i]->color, barColour);
                 EXPECT_FALSE(rectangles[i]->outline);
             }
             const Drawn* icon = find(drawn, Kind::Sprite, spr::Sprite660);
             ASSERT_NE(icon, nullptr);
             EXPECT_EQ(icon->x1, 55);
             EXPECT_EQ(icon->y1, 247);
             EXPECT_EQ(icon->alpha, 0.7);
             EXPECT_EQ(find(drawn, Kind::Text, 0, u"Bullets: "), nullptr);
         }},
        {"no capacity",
         [&](Self helper) {
             setUp(2, -1, 1);
             hud(helper);
         },
         [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
             EXPECT_EQ(find(drawn, Kind::Sprite, spr::Sprite448), nullptr);
         }},
        {"no charge gadget",
         [&](Self helper) {
             setUp(2, 1, 0);
             hud(helper);
         },
         [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState&) {
             EXPECT_EQ(find(drawn, Kind::Sprite, spr::Sprite448), nullptr);
         }},
        {"bullets",
         [&](Self helper) {
             setUp(3, 1, 1);
             hud(helper);
         },
         [](Self, const std::vector<Drawn>& drawn, const DrawState&, const DrawState& after) {
             const Drawn* label = find(drawn, Kind::Text, 0, u"Bullets: ");
             ASSERT_NE(label, nullptr);
             EXPECT_EQ(label->x1, 20);
             EXPECT_EQ(label->y1, 20);
             EXPECT_EQ(label->font, fnt::Font5);
             EXPECT_EQ(label->alpha, 0.4);
             EXPECT_EQ(label->halign, 0);
             EXPECT_EQ(label->color, kWhite);
             std::vector<std::pair<double, double>> bullets;
             for (const Drawn& d : drawn)
                 if (d.kind == Kind::Sprite && d.sprite == spr::Sprite385)
                     bullets.emplace_back(d.x1, d.y1);
             EXPECT_EQ(bullets, (std::vector<std::pair<double, double>>{{113, 27}, {133, 27}}));
             EXPECT_EQ(find(drawn, Kind::Sprite, spr::Sprite448), nullptr);
             EXPECT_EQ(after.font, fnt::Font5);
         }},
    };
    bool installed = false;
    ASSERT_TRUE(runDrawCases(cases, [&](int) {
        if (!installed)
            installUpperStandIns();
        installed = true;
    }));
}

} // namespace
} // namespace vtest

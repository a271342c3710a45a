// The player module's scripts called on instances of room P1 (1280 x 960, the floor's top at
// y 600, the Player standing on it at x 640): the shared gameplay scripts, the anchored sprite
// changes and searches, the camera and parallax.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/sound/sound_builtins.h"
#include "game/player/player.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/steam_statistics.h"
#include "tests/game/player/player_run.h"

namespace {

namespace BuiltinGlobals = gml::BuiltinGlobals;

using game::Self;
using game::Value;
using game::Var;
namespace builtin = gml::builtin;
using vtest::PlayerRun;

Var viewElement(const Value& array, uint32_t index = 0)
{
    return Var(array)[index];
}

Value text(const char16_t* value)
{
    return Value::from_cstring(value);
}

TEST_F(PlayerRun, TheStepTimeGivesPerStepValuesAndGravityOnlyWhereItWasNotZero)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        struct Case
        {
            double gravityBefore;
            double gravityAfter;
        };
        for (const Case& c : {Case{0, 0}, Case{1.5, 0.3}}) {
            me[builtin::gravity] = c.gravityBefore;
            game::global(glb::leap_speed_per_second) = 540;
            game::game_set_step_time(me, 1.0 / 60.0);
            EXPECT_DOUBLE_EQ(me.real(builtin::gravity), c.gravityAfter) << c.gravityBefore;
        }
        struct Expected
        {
            bool global;
            int32_t variable;
            double value;
        };
        for (const Expected& e : {Expected{false, var::walk_speed, 4},         {false, var::accel, 0.5},
                                  {false, var::air_decel, 0.5},                {false, var::pin_decel, 0.5},
                                  {false, var::shot_cooldown, 15},             {false, var::soft_landing_speed, 8},
                                  {false, var::get_up_image_speed, 0.4},       {false, var::steps_per_second, 60},
                                  {false, var::min_jump_speed, 5},             {false, var::punch_click_steps, 19.98},
                                  {false, var::leap_speed_max, 9},             {true, glb::gravity_step, 0.3},
                                  {true, glb::view_follow_speed, 12},          {true, glb::leap_lift_ceiling, 1},
                                  {true, glb::leap_lift_max, 4},               {true, glb::window_break_speed, 6},
                                  {true, glb::glass_break_vspeed, 6},          {true, glb::step_time, 1.0 / 60.0}})
            EXPECT_DOUBLE_EQ((e.global ? game::global(e.variable) : me[e.variable]).real(), e.value) << e.variable;
        EXPECT_EQ(gml::BuiltinGlobals::room_speed.to_int(), 60);
    }));
}

TEST_F(PlayerRun, AMotionStepStopsBeforeTheFirstSolidAndWithoutSpeedStaysPut)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        // Free ahead: unit steps (1, -1/3) up to half the room's width.
        me[builtin::gravity] = 0.3;
        me[builtin::hspeed] = 3;
        me[builtin::vspeed] = -1;
        game::motion_step_until_solid(me);
        EXPECT_EQ(me.real(var::step_unit_x), 1);
        EXPECT_DOUBLE_EQ(me.real(var::step_unit_y), -1.0 / 3.0);
        EXPECT_EQ(me.real(var::step_dir_x), 1);
        EXPECT_EQ(me.real(var::step_dir_y), -1);
        EXPECT_EQ(me.real(var::loop_i), 640);
        EXPECT_EQ(me.real(builtin::gravity), 0);
        EXPECT_EQ(me.real(builtin::hspeed), 3);

        struct Case
        {
            const char* what;
            double hspeed;
            double vspeed;
            double dirX;
            double dirY;
        };
        // Against a wall at the box's right: no step; and no motion at all: no step either.
        for (const Case& c : {Case{"wall", 3, 0, 1, 0}, Case{"still", 0, 0, 0, 0}}) {
            me[builtin::x] = 300.5;
            me[builtin::y] = 200.25;
            const Self wall = make(obj::Wall, me.real(builtin::bbox_right) + 1, me.real(builtin::bbox_top));
            me[builtin::gravity] = 0.3;
            me[builtin::hspeed] = c.hspeed;
            me[builtin::vspeed] = c.vspeed;
            game::motion_step_until_solid(me);
            EXPECT_EQ(me.real(var::loop_i), 0) << c.what;
            EXPECT_EQ(me.real(builtin::x), 300) << c.what;
            EXPECT_EQ(me.real(builtin::y), 200) << c.what;
            EXPECT_EQ(me.real(var::step_dir_x), c.dirX) << c.what;
            EXPECT_EQ(me.real(var::step_dir_y), c.dirY) << c.what;
            EXPECT_EQ(me.real(builtin::gravity), 0) << c.what;
            gml::destroyInstance(wall.handle());
        }
    }));
}

TEST_F(PlayerRun, AnAchievementUnlocksOnceSoundingOnlyForANewNameOutsideThePopUp)
{
    struct Case
    {
        const char* what;
        std::vector<const char16_t*> names;
        bool lent;
        bool steam;
        bool controller;
        bool player;
        std::vector<bool> unlocked;
        int sounds;
        const char16_t* last;
    };
    const Case cases[] = {
        {"one", {u"DropShot"}, false, true, true, true, {true}, 1, u"DropShot"},
        {"again", {u"DropShot"}, false, true, true, true, {true}, 0, u"before"},
        {"two in a step", {u"Payback", u"Enforcer"}, false, true, true, true, {true, true}, 1, u"Enforcer"},
        {"lent", {u"Dezedavi"}, true, true, true, true, {false}, 0, u"before"},
        {"no Steam", {u"Dezedavi"}, false, false, true, true, {false}, 0, u"before"},
        {"no MenuController", {u"Zozezazedez"}, false, true, false, true, {true}, 0, u"Zozezazedez"},
        // Read through an object without instances, the Player's flag is the empty value, read as 0.
        {"no Player either", {u"Doorbash"}, false, true, false, false, {true}, 0, u"Doorbash"},
    };
    // The Steam stand-in answers the statistics request of the start within the first frames.
    constexpr int kStatsReady = 5;
    ASSERT_TRUE(run(kStatsReady, [&](int frame) {
        if (frame < kStatsReady)
            return;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            gml::sound_stop(game::sound(snd::AchievementPopup));
            sounds.clear();
            game::with(obj::MenuController, [](Self controller) { controller.alarm(2) = -1; });
            if (!c.controller)
                game::with(obj::MenuController, [](Self controller) { gml::destroyInstance(controller.handle()); });
            player()[var::trial_run] = c.lent ? 1 : 0;
            if (!c.player)
                gml::destroyInstance(player().handle());
            game::global(glb::steam_available) = c.steam ? 1 : 0;
            game::global(glb::last_achievement_shown) = u"before";
            for (const char16_t* name : c.names)
                game::achievement_award(Self(), text(name));
            for (size_t i = 0; i < c.names.size(); ++i)
                EXPECT_EQ(gml::steam_get_achievement(text(c.names[i])).to_int(), int(c.unlocked[i])) << i;
            EXPECT_EQ(int(sounds.size()), c.sounds);
            if (c.sounds) {
                EXPECT_EQ(sounds.front(), "play " + std::to_string(snd::AchievementPopup));
                EXPECT_EQ(game::first(obj::MenuController).alarm(2).integer(), 30);
            }
            EXPECT_EQ(game::global(glb::last_achievement_shown).text(), c.last);
        }
    }));
}

TEST_F(PlayerRun, BoxOverlapsAreStrictAtTheMarginAndNeedLiveInstances)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        // Two walls side by side, 10 free columns apart: 16 x 64 boxes at x 100 and 126.
        const Self a = make(obj::Wall, 100, 100);
        const Self b = make(obj::Wall, 126, 100);
        struct Case
        {
            double margin;
            int32_t overlap;
        };
        for (const Case& c : {Case{10, 0}, Case{11, 0}, Case{11.5, 1}, Case{12, 1}})
            EXPECT_EQ(game::bbox_overlap(me, a.handle(), b.handle(), c.margin), c.overlap) << c.margin;
        EXPECT_EQ(me.real(var::test_margin), 12);
        const int32_t before = me.integer(var::test_result);
        gml::destroyInstance(b.handle());
        EXPECT_EQ(game::bbox_overlap(me, a.handle(), b.handle(), 100), 0);
        EXPECT_EQ(me.integer(var::test_result), before);
        EXPECT_EQ(game::mouse_in_bbox(me, b.handle()), 0);
        EXPECT_EQ(game::mouse_in_bbox(me, Value::none()), 0);
        // Through the object: its first instance.
        EXPECT_EQ(game::bbox_overlap(me, game::object(obj::Player), me.handle(), 0), 1);
    }));
}

TEST_F(PlayerRun, AnchoredChangesKeepTheirEdgesAndSearchesFindTheNearestFreeSpotWithinTheirLimit)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        // High above the floor, overlapping nothing.
        me[builtin::y] = 300;
        // A taller sprite: the bottom stays to the pixel, the top moves by the height difference.
        me[builtin::sprite_index] = game::sprite(spr::PlayerCeiling);
        game::save_bbox_bottom(me);
        const double shortTop = me.real(builtin::bbox_top);
        me[builtin::sprite_index] = game::sprite(spr::PlayerStand);
        game::restore_bbox_bottom(me);
        EXPECT_EQ(me.real(builtin::bbox_bottom), me.real(var::saved_bbox_bottom));
        const auto& tall = spriteRecord(spr::PlayerStand);
        const auto& flat = spriteRecord(spr::PlayerCeiling);
        EXPECT_EQ(shortTop - me.real(builtin::bbox_top),
                  (tall.m_boxBottom - tall.m_boxTop) - (flat.m_boxBottom - flat.m_boxTop));

        // Any horizontal value but "Left" keeps the right edge, any vertical but "Top" the bottom.
        for (const Value& horizontal : {text(u"Right"), text(u"Middle"), Value::from_int(0)}) {
            const double right = me.real(builtin::bbox_right);
            const double low = me.real(builtin::bbox_bottom);
            game::set_sprite_anchored(me, game::sprite(spr::PlayerWall), horizontal, text(u"Bottom"));
            EXPECT_EQ(me.real(builtin::bbox_right), right);
            EXPECT_EQ(me.real(builtin::bbox_bottom), low);
            game::set_sprite_anchored(me, game::sprite(spr::PlayerStand), text(u"Right"), Value::from_int(1));
            EXPECT_EQ(me.real(builtin::bbox_right), right);
            EXPECT_EQ(me.real(builtin::bbox_bottom), low);
        }
        game::set_sprite_anchored(me, game::sprite(spr::PlayerWall), text(u"Left"), text(u"Top"));
        game::set_sprite_anchored(me, game::sprite(spr::PlayerStand), text(u"Left"), text(u"Top"));

        // Standing free on the floor: no search moves it.
        const double x = me.real(builtin::x), y = me.real(builtin::y);
        game::unstick_horizontally(me);
        game::unstick_vertically(me);
        EXPECT_EQ(me.real(builtin::x), x);
        EXPECT_EQ(me.real(builtin::y), y);
        EXPECT_EQ(me.real(var::loop_i), 0);

        // A wall (16 wide) high above the floor, and the Player's box (W wide) overlapping it from
        // the left by `into` columns: the way out is `into` to the left, W + 17 - into to the right.
        const double width = me.real(builtin::bbox_right) - me.real(builtin::bbox_left);
        const Self wall = make(obj::Wall, 400, 200);
        auto placeInto = [&](double into) {
            me[builtin::y] = 240;
            me[builtin::x] = me.real(builtin::x) + (400 + into - 1 - me.real(builtin::bbox_right));
            return me.real(builtin::x);
        };
        struct Case
        {
            const char* what;
            void (*search)(Self);
            double into;
            double moved;
        };
        const Case cases[] = {
            {"inside the limit", game::unstick_horizontally, width - 1, -(width - 1)},
            {"at the limit", game::unstick_horizontally, width, 0},
            {"one column in: left first", game::unstick_horizontally, 1, -1},
            {"push left", game::push_out_left, 3, -3},
            {"push left, never right", game::push_out_left, 15 + width, -(15 + width)},
            {"push right", game::push_out_right, 3, 17 + width - 3},
        };
        for (const Case& c : cases) {
            const double start = placeInto(c.into);
            c.search(me);
            EXPECT_EQ(me.real(builtin::x) - start, c.moved) << c.what;
        }
        gml::destroyInstance(wall.handle());
    }));
}

// The searches every character's un-sticking uses take no spot on the far side of a solid: the
// box's middle is carried along the shift, and once out of the solids it starts in it meets no
// other. A box whose nearest free shift lies past a thin wall or floor it is caught in, its near
// side taken, stays where it is.
TEST_F(PlayerRun, AnUnstickSearchLeavesABoxCaughtInAThinSolidRatherThanTakeItsFarSide)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        struct Piece
        {
            int32_t object;
            double x, y;
        };
        struct Case
        {
            const char* what;
            void (*search)(Self);
            int32_t sprite;
            double x, y;
            std::vector<Piece> pieces;
            double movedX, movedY;
        };
        // The hanging pose's box runs from x - 22 to x + 21, y to y + 19; the standing one's from
        // x - 7 to x + 6, y - 47 to y. The ground's top is row 600; walls are 16 x 64, floor
        // pieces 64 x 16, from their corner.
        const Case cases[] = {
            // A wall through the right half of the box, another at its left edge: the nearest
            // free shift is 42 to the right, past the first wall.
            {"a wall through the box, the near side walled", game::unstick_horizontally, spr::PlayerCeiling, 640,
             300, {{obj::Wall, 640 - 22 + 26, 280}, {obj::Wall, 640 - 22 - 15, 280}}, 0, 0},
            // A floor through the box's upper half, the ground under its feet: the nearest free
            // shift is 43 up, onto that floor.
            {"a floor through the box, the ground under it", game::unstick_vertically, spr::PlayerStand, 640, 599,
             {{obj::NormalFloor, 608, 557}}, 0, 0},
            // Without the ground's part (the box high above it), the way down is nearest.
            {"a floor through the box, nothing under it", game::unstick_vertically, spr::PlayerStand, 640, 399,
             {{obj::NormalFloor, 608, 357}}, 0, 21},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<Self> made;
            for (const Piece& piece : c.pieces)
                made.push_back(make(piece.object, piece.x, piece.y));
            me[builtin::sprite_index] = game::sprite(c.sprite);
            me[builtin::x] = c.x;
            me[builtin::y] = c.y;
            c.search(me);
            EXPECT_EQ(me.real(builtin::x) - c.x, c.movedX);
            EXPECT_EQ(me.real(builtin::y) - c.y, c.movedY);
            for (Self piece : made)
                gml::destroyInstance(piece.handle());
        }
    }));
}

// A wall whose precise mask is only its outline, and a floor piece whose mask is the one pixel at
// its origin, pinned inside the outline's left column (or top row): a shift of one either way
// frees the wall, and the near side wins.
TEST_F(PlayerRun, ASearchWithBothNeighboursFreeTakesTheNearSide)
{
    const auto wall = std::find_if(area().m_objects.begin(), area().m_objects.end(),
                                   [](const auto& object) { return object.m_index == obj::Wall; });
    ASSERT_NE(wall, area().m_objects.end());
    const auto& sprite = spriteRecord(wall->m_sprite);
    const auto floor = std::find_if(area().m_objects.begin(), area().m_objects.end(),
                                    [](const auto& object) { return object.m_index == obj::NormalFloor; });
    const auto& floorSprite = spriteRecord(floor->m_sprite);
    changeData([&](Vellmark::DataKit::DataSet& data) {
        Vellmark::DataKit::CollisionMask outline{.m_sprite = sprite.m_index, .m_width = sprite.m_width,
                                                 .m_height = sprite.m_height};
        std::vector<uint8_t> pixels;
        for (int32_t y = 0; y < sprite.m_height; ++y)
            for (int32_t x = 0; x < sprite.m_width; ++x)
                pixels.push_back(x == 0 || y == 0 || x == sprite.m_width - 1 || y == sprite.m_height - 1);
        outline.m_frames = {pixels};
        Vellmark::DataKit::CollisionMask pin{.m_sprite = floorSprite.m_index, .m_width = floorSprite.m_width,
                                             .m_height = floorSprite.m_height};
        std::vector<uint8_t> origin(size_t(floorSprite.m_width * floorSprite.m_height));
        origin[size_t(floorSprite.m_yOrigin * floorSprite.m_width + floorSprite.m_xOrigin)] = 1;
        pin.m_frames = {origin};
        data.m_collisionMasks = std::vector<Vellmark::DataKit::CollisionMask>{outline, pin};
    });
    ASSERT_TRUE(run(1, [&](int) {
        struct Case
        {
            const char* what;
            void (*search)(Self);
            double pinX;
            double pinY;
            double movedX;
            double movedY;
        };
        const Case cases[] = {
            {"left before right", game::unstick_horizontally, 400, 230, -1, 0},
            {"up before down", game::unstick_vertically, 407, 200, 0, -1},
        };
        for (const Case& c : cases) {
            const Self mover = make(obj::Wall, 400, 200);
            const Self pin = make(obj::NormalFloor, c.pinX, c.pinY);
            c.search(mover);
            EXPECT_EQ(mover.real(builtin::x) - 400, c.movedX) << c.what;
            EXPECT_EQ(mover.real(builtin::y) - 200, c.movedY) << c.what;
            gml::destroyInstance(mover.handle());
            gml::destroyInstance(pin.handle());
        }
    }));
}

TEST_F(PlayerRun, TheCameraCentresOnAHeightAndTheLayersFollowIt)
{
    ASSERT_TRUE(run(1, [&](int) {
        const Self me = player();
        // Room P1 is 960 high, the view 480.
        struct Case
        {
            double y;
            double top;
        };
        for (const Case& c : {Case{100, 0}, Case{900, 480}, Case{500, 260}}) {
            game::view_set_center_y(me, c.y);
            EXPECT_EQ(me.real(var::view_top), c.top) << c.y;
            EXPECT_EQ(viewElement(BuiltinGlobals::view_yview).real(), c.top) << c.y;
            for (uint32_t layer = 0; layer < 4; ++layer) {
                EXPECT_EQ(viewElement(BuiltinGlobals::background_y, layer).real(), c.y - 1021) << c.y;
                EXPECT_EQ(viewElement(BuiltinGlobals::background_visible, layer).integer(), 1);
                EXPECT_EQ(viewElement(BuiltinGlobals::background_visible, layer + 4).integer(), 0);
            }
        }
        // A room lower than the view: the bottom test goes first, the top is negative.
        BuiltinGlobals::room_height.assign_int(300);
        game::view_set_center_y(me, 100);
        EXPECT_EQ(me.real(var::view_top), 300 - 480);
        BuiltinGlobals::room_height.assign_int(960);

        game::view_set_center_y(me, 300);
        viewElement(BuiltinGlobals::view_xview) = 200;
        viewElement(BuiltinGlobals::view_yview) = 100;
        game::update_parallax_backgrounds(me);
        const double wantX[] = {180, 120, 60, 0};
        const double wantY[] = {-703, -709, -715, -721};
        for (uint32_t layer = 0; layer < 4; ++layer) {
            for (uint32_t copy : {layer, layer + 4}) {
                EXPECT_DOUBLE_EQ(viewElement(BuiltinGlobals::background_x, copy).real(), wantX[layer]) << copy;
                EXPECT_DOUBLE_EQ(viewElement(BuiltinGlobals::background_y, copy).real(), wantY[layer]) << copy;
            }
        }
        EXPECT_EQ(viewElement(BuiltinGlobals::background_x, 3).kind(), game::GMLVarKind::Int);

        game::view_center_on_instance(me, game::object(obj::MenuController));
        EXPECT_EQ(viewElement(BuiltinGlobals::view_hborder).real(), 320);
        EXPECT_EQ(viewElement(BuiltinGlobals::view_vborder).real(), 240);
        game::view_follow_instance(me, game::object(obj::Player));
        EXPECT_DOUBLE_EQ(viewElement(BuiltinGlobals::view_hborder).real(), 640 / 2.2);
        EXPECT_EQ(viewElement(BuiltinGlobals::view_vspeed).real(), 300);
    }));
}

} // namespace

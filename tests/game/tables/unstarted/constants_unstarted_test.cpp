#include "game/tables/backgrounds.h"
#include "game/tables/fonts.h"
#include "game/tables/objects.h"
#include "game/tables/rooms.h"
#include "game/tables/sounds.h"
#include "game/tables/sprites.h"
#include "gml/value.h"

#include <gtest/gtest.h>
#include <span>

namespace {

std::span<const GameConstant> kinds[] = {spr::kConstants, bg::kConstants,  obj::kConstants,
                                         rm::kConstants,  snd::kConstants, fnt::kConstants};

// A program of its own, in which nothing is ever bound.
TEST(UnstartedConstants, AHolderReadBeforeTheStartIsNone)
{
    size_t holders = 0;
    for (std::span<const GameConstant> kind : kinds) {
        int32_t previous = -1;
        for (const GameConstant& constant : kind) {
            ASSERT_GT(constant.index, previous);
            ASSERT_EQ(constant.holder->type(), gml::GMLVarKind::None) << constant.index;
            ASSERT_EQ(constant.holder->use_count(), 1) << constant.index;
            previous = constant.index;
            ++holders;
        }
    }
    EXPECT_EQ(holders, 988u);
    EXPECT_EQ(spr::constant::Sprite13.as_sprite(), nullptr);
    EXPECT_EQ(rm::constant::Boot.as_room(), nullptr);
    EXPECT_EQ(obj::kConstants[1].holder, &obj::constant::Player);
}

} // namespace

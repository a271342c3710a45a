#include "game/tables/constants.h"
#include "names/backgrounds.h"
#include "game/tables/constant_registration.h"
#include "names/fonts.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "names/sounds.h"
#include "names/sprites.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "tests/game/support/game_data.h"

#include <gtest/gtest.h>
#include <span>

namespace {

// A program of its own: the holders are static, and released holders stay empty.
TEST(ConstantLifecycle, ReleasingAfterBindingEmptiesEveryHolderAndTable)
{
    vtest::GameData data;
    SpriteConstantsInit();
    BackgroundConstantsInit();
    InitRoomRefs();
    SoundConstantsInit();
    FontConstantsInit();
    gml::GMLVarHandle shared = gml::GMLVarHandle::from_type(gml::GMLVarKind::None);
    shared.assign(spr::constant::Cursor);
    ASSERT_EQ(gml::SpriteHandleTable.at(spr::Cursor)->refCount, 3);

    SpriteConstantsFree(true);
    BackgroundConstantsFree(true);
    FreeRoomRefs(true);
    SoundConstantsFree();
    FontConstantsFree();

    for (std::span<const GameConstant> kind :
         {std::span<const GameConstant>(spr::kConstants), std::span<const GameConstant>(bg::kConstants),
          std::span<const GameConstant>(rm::kConstants), std::span<const GameConstant>(snd::kConstants),
          std::span<const GameConstant>(fnt::kConstants)})
        for (const GameConstant& constant : kind) {
            ASSERT_FALSE(constant.holder->holds_value()) << constant.index;
            ASSERT_EQ(constant.holder->use_count(), 0) << constant.index;
        }
    for (int32_t index : {13, 14, 86})
        EXPECT_EQ(gml::SpriteHandleTable.at(index), nullptr) << index;
    EXPECT_EQ(gml::IndexHandleTable.at(0), nullptr);
    EXPECT_EQ(gml::IndexHandleTable.at(1), nullptr);
    EXPECT_EQ(gml::RoomRefTable.at(16), nullptr);

    // A copy taken while bound keeps its handle alive on its own.
    ASSERT_NE(shared.as_sprite(), nullptr);
    EXPECT_EQ(shared.as_sprite()->refCount, 1);
    EXPECT_EQ(shared.as_sprite()->index, spr::Cursor);
    shared.release();

    // The object constants are bound by the object registry; released here as the stop does.
    for (const GameConstant& constant : obj::kConstants)
        constant.holder->release();
    // As the stop does last: with the pools gone, whatever a record's pointer still sits in a
    // freed pool block no longer hides it from the leak check, and the holders' destructors at
    // exit find nothing to release.
    gml::GMLPools::ReleaseValuePools();
}

} // namespace

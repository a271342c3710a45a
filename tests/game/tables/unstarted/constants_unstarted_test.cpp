/*
 * Runs in a process where the simulation is never started, and checks what the constant tables and
 * handle tables look like then. One test walks the six constant tables and reads their holders
 * before anything is bound. The other makes four handles by hand, calls the stop on its own, and
 * expects the handles to stay in their tables while the holders are empty. In the default order
 * the holders are read before the stop has touched them.
 */
#include "game/tables/constants.h"
#include "gml/services.h"
#include "names/backgrounds.h"
#include "game/tables/constant_registration.h"
#include "names/fonts.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "names/sounds.h"
#include "names/sprites.h"
#include "gml/globals.h"
#include "gml/object.h"
#include "gml/pools.h"
#include "gml/simulation.h"
#include "gml/resource_handles.h"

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
        // Starting at -1 admits index 0, and the strict comparison then refuses a duplicate or
        // out-of-order index. It resets for each kind because each table numbers its own
        // resources.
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
    EXPECT_EQ(spr::constant::GuardStand.as_sprite(), nullptr);
    EXPECT_EQ(rm::constant::Boot.as_room(), nullptr);
    // The table points at the named constant itself, not at a copy, so a value bound through the
    // table is seen by code that uses the name.
    EXPECT_EQ(obj::kConstants[1].holder, &obj::constant::Player);
}

TEST(UnstartedConstants, AStopWithoutAStartLeavesTheTablesAndEmptiesEveryHolder)
{
    gml::ResourceHandle* sprite = gml::GetSpriteHandle(20);
    gml::ResourceHandle* background = gml::GetBackgroundHandle(1);
    gml::IndexRecord* room = gml::GetRoomRef(16);
    gml::GMLObject* object = gml::getOrCreateGMLObject(3);

    // No start has set the registrations, so they are put in place by hand before the stop.
    gml::gameExports().registrations = &GameConstantRegistrations();
    gml::stopGMLSimulation();

    EXPECT_EQ(gml::SpriteHandleTable.at(20), sprite);
    EXPECT_EQ(sprite->refCount, 1);
    EXPECT_EQ(gml::IndexHandleTable.at(1), background);
    EXPECT_EQ(gml::RoomRefTable.at(16), room);
    EXPECT_EQ(gml::ObjectPointerTable[3], object);
    for (std::span<const GameConstant> kind : kinds)
        for (const GameConstant& constant : kind)
            ASSERT_FALSE(constant.holder->holds_value()) << constant.index;
    EXPECT_EQ(gml::globalVariableTable(), nullptr);
    EXPECT_EQ(gml::GMLPools::pool(gml::GMLPools::Values), nullptr);
}

} // namespace

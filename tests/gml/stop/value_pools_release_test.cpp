#include <gtest/gtest.h>

#include "gml/globals.h"
#include "gml/pools.h"

using namespace gml;

// The simulation stop's order: the global table and the built-in handles first, then the
// pools of counts, values and variable slots, which nothing may use afterwards. The static
// handles find themselves empty at exit.
TEST(GMLPoolsStop, TheValuePoolsGoLastAndTheInstancePoolsStay)
{
    ASSERT_NE(GMLPools::pool(GMLPools::Values), nullptr); // made by the static handles
    FixedBlockPool* instances = GMLPools::pool(GMLPools::Instances);
    releaseGlobalVariableTable();
    releaseBuiltinGlobals();
    EXPECT_EQ(GMLPools::pool(GMLPools::Values)->inUse(), 0u);
    EXPECT_EQ(GMLPools::pool(GMLPools::RefCounts)->inUse(), 0u);

    GMLPools::ReleaseValuePools();
    EXPECT_EQ(GMLPools::pool(GMLPools::RefCounts), nullptr);
    EXPECT_EQ(GMLPools::pool(GMLPools::Values), nullptr);
    EXPECT_EQ(GMLPools::pool(GMLPools::VariableSlots), nullptr);
    EXPECT_EQ(GMLPools::allocRefCount(), nullptr);
    EXPECT_FALSE(GMLVarHandle::from_int(1).holds_value());
    EXPECT_EQ(GMLPools::pool(GMLPools::Instances), instances);

    GMLPools::Initialize();
    EXPECT_NE(GMLPools::pool(GMLPools::Values), nullptr);
    EXPECT_EQ(GMLPools::pool(GMLPools::Instances), instances);
    EXPECT_TRUE(GMLVarHandle::from_int(1).holds_value());
}

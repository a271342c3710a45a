/*
 * Compares getRenderDataTypeSize with expected byte sizes for a sample of codes; 51, the next
 * after the last sampled code with a size, and 0xFFFFFFFF must both give 0.
 */
#include <gtest/gtest.h>

#include "engine/serialization/data_type_sizes.h"

namespace {

TEST(RenderDataTypeSize, GroupsOfFourAndTheThreeSpecialCodes)
{
    const struct
    {
        uint32_t code;
        uint32_t size;
    } cases[] = {{0, 4},  {3, 16},  {4, 2},  {7, 8},  {11, 16}, {12, 2},  {18, 3},  {26, 3},  {31, 16},
                 {38, 3}, {43, 8},  {46, 3}, {47, 4}, {48, 48}, {49, 64}, {50, 4},  {51, 0},  {0xFFFFFFFF, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Vudad::getRenderDataTypeSize(c.code), c.size) << "code " << c.code;
}

} // namespace

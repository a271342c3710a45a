/*
 * Bounds the processor count; the standard library may report 0 for unknown, which skips the upper
 * bound.
 */
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/processors.h"

TEST(ProcessorCount, IsAtLeastOneAndNoMoreThanTheMachineHas)
{
    const uint32_t count = Vudad::Platform::processorCount();
    EXPECT_GE(count, 1u);
    if (std::thread::hardware_concurrency() > 0) {
        EXPECT_LE(count, std::thread::hardware_concurrency());
    }
}

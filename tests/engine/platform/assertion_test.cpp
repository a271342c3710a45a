/*
 * Checks that a failed contract prints its condition, optional message and place before the
 * process dies, and that a compiled-out one leaves its condition unevaluated.
 */
#include <gtest/gtest.h>

#include "engine/platform/assertion.h"

TEST(AssertionDeathTest, AFailedContractNamesItsConditionMessageAndPlaceThenAborts)
{
    if (!VUDAD_ASSERTS_ENABLED)
        GTEST_SKIP() << "asserts are compiled out of this build";
    int count = 3;
    // The expected text is a regular expression, so the message's parentheses are escaped.
    EXPECT_DEATH(VUDAD_ASSERT_MSG(count < 2, "at most one"),
                 "Assertion failed: count < 2 \\(at most one\\) at .*assertion_test.cpp:[0-9]+");
    EXPECT_DEATH(VUDAD_ASSERT(count == 0), "Assertion failed: count == 0 at ");
}

TEST(Assertion, AHeldContractGoesOnAndACompiledOutOneEvaluatesNothing)
{
    int evaluations = 0;
    VUDAD_ASSERT(++evaluations == 1);
    EXPECT_EQ(evaluations, VUDAD_ASSERTS_ENABLED ? 1 : 0);
}

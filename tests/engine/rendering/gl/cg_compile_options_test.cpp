/*
 * Checks that compile options are kept as one list per Cg profile, linked through the option
 * objects themselves in the order added.
 */
#include "engine/rendering/gl/cg_compile_options.h"

#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::PRendering;

TEST(CgCompileOptions, OptionsAppendOncePerProfileAndUnknownProfilesAreRefused)
{
    // Static because the list stores these very objects' addresses, which must outlive the test
    // body.
    static PCgCompileOption first("-O3", 0);
    static PCgCompileOption second("NumTemps=32", 1);
    // Holds only while nothing earlier in the process has added an option for 6149.
    EXPECT_EQ(getCgCompileOptions(6149), nullptr);
    EXPECT_EQ(addCgCompileOption(6149, &first), Result::Ok);
    EXPECT_EQ(addCgCompileOption(6149, &second), Result::Ok);
    EXPECT_EQ(addCgCompileOption(6149, &first), Result::Ok); // already listed: unchanged
    ASSERT_EQ(getCgCompileOptions(6149), &first);
    EXPECT_EQ(first.m_next, &second);
    // Appending first a second time would have linked second back to it, closing a loop.
    EXPECT_EQ(second.m_next, nullptr);
    EXPECT_EQ(first.m_enabled, 1);

    static PCgCompileOption stray("x", 0);
    EXPECT_EQ(addCgCompileOption(6145, &stray), Result::NotFound); // CG_PROFILE_UNKNOWN has no list
    EXPECT_EQ(getCgCompileOptions(6145), nullptr);
}

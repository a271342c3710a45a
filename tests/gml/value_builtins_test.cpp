/*
 * Covers the built-ins for colours, global variables, logged stubs, and ending or restarting the
 * game. Several of them act on process-wide state, the global table and the request flags, so each
 * test has to leave that state cleared for the next. Ending and restarting merely raise a flag,
 * which is why a test can call them and go on.
 */
#include <gtest/gtest.h>

#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/value_builtins.h"
#include "tests/support/log_capture.h"

using namespace gml;

namespace {

class ValueBuiltins : public ::testing::Test
{
protected:
    void SetUp() override { GMLPools::Initialize(); }
    void TearDown() override
    {
        // Creating the table again drops the globals a test has set.
        createGlobalVariableTable();
        BuiltinGlobals::game_end_request.assign_int(0);
    }
};

TEST_F(ValueBuiltins, ColoursAreMadeFromComponentsOf255)
{
    const GMLVarHandle colour = make_color_rgb(255, 51, 0);
    ASSERT_EQ(colour.type(), GMLVarKind::Color);
    EXPECT_EQ(colour.use_count(), 1);
    EXPECT_EQ(*colour.as_color(), (GMLColor{1.0, 0.2, 0.0}));
    // Red sits in the lowest byte: 255 gives FF, 51 gives 33 in the next byte and 0 the highest,
    // hence 0x0033FF.
    EXPECT_EQ(colour.as_color()->toInteger(), 0x0033FF);
    // The colour constants are made the same way.
    EXPECT_EQ(*GMLColourConstants::c_orange.as_color(), *make_color_rgb(255, 160, 64).as_color());

    GMLColor out;
    // Fills the caller's colour and returns a reference to it. Components may be fractional: 127.5
    // / 255 is 0.5.
    GMLColor& filled = make_color_rgb_triple(out, 0, 255, 127.5);
    EXPECT_EQ(&filled, &out);
    EXPECT_EQ(out, (GMLColor{0.0, 1.0, 0.5}));
}

TEST_F(ValueBuiltins, AGlobalExistsOnceItHoldsAnyKindButNone)
{
    EXPECT_FALSE(variable_global_exists(12));
    globalVar(12)->assign_int(0);
    EXPECT_TRUE(variable_global_exists(12));
    // Existence depends on the kind and not the content, so an empty string counts.
    globalVar(1448)->assign_string(u"");
    EXPECT_TRUE(variable_global_exists(1448));
    createGlobalVariableTable();
    EXPECT_FALSE(variable_global_exists(12));
}

TEST_F(ValueBuiltins, StubsLogTheirNameAndTheExtensionDefinitionsGiveNone)
{
    vtest::LogCapture log;
    EXPECT_EQ(external_define(u"fmod.dll", 1, 2.5).type(), GMLVarKind::None);
    EXPECT_TRUE(log.lines.empty());
    external_free(u"fmod.dll");
    show_message(GMLVarHandle::from_cstring(u"Hello"));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.contains(Vudad::MessageTrace, "GML_STUB_ASSERT: external_free\n"));
    EXPECT_TRUE(log.contains(Vudad::MessageTrace, "GML_STUB_ASSERT: show_message\n"));
}

TEST_F(ValueBuiltins, GameEndAsksTheFrameAndTheBuildNumberIs182)
{
    game_end();
    EXPECT_EQ(BuiltinGlobals::game_end_request.to_int(), 1);
    EXPECT_EQ(game_build_number(GMLVarHandle::none(), GMLVarHandle::none()), 182);
}

TEST_F(ValueBuiltins, GameRestartAsksTheFrame)
{
    game_restart();
    EXPECT_EQ(BuiltinGlobals::game_restart_request.to_int(), 1);
    // Reset here because TearDown clears the end request but not this one.
    BuiltinGlobals::game_restart_request.assign_int(0);
}

} // namespace

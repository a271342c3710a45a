/*
 * Checks the numbered global variables and the named built-in ones as two separate stores. The
 * numbered ones live in a table that can be released and created again, which resets them to None,
 * while the built-ins keep their values across that. Both stores last for the whole process, so a
 * change made by one test is visible to the tests after it, and a test that releases a store has
 * to build it again before it ends. The colour constants are emptied by the same release call as
 * the built-ins.
 */
#include <gtest/gtest.h>

#include "engine/platform/assertion.h"
#include "gml/globals.h"
#include "gml/payloads.h"

using namespace gml;

TEST(GlobalVariableTable, NeverAssignedGlobalsReadAsNothing)
{
    ASSERT_NE(globalVariableTable(), nullptr);
    GMLVarHandle* global = globalVar(700);
    EXPECT_EQ(global->type(), GMLVarKind::None);
    EXPECT_EQ(global->to_int(), 0);
    EXPECT_EQ(global->as_string(), u"");
    EXPECT_EQ(globalVar(1448), &globalVariableTable()->entries[1448]);
    // Code may step from one global to another by pointer arithmetic only while the entries lie
    // side by side; 1448 is the last number accepted.
    EXPECT_EQ(globalVar(1448) - globalVar(0), 1448);
}

TEST(GlobalVariableTableDeathTest, ANumberOutsideTheTableIsAProgrammingError)
{
    if (!VUDAD_ASSERTS_ENABLED)
        GTEST_SKIP() << "asserts are compiled out of this build";
    EXPECT_DEATH(globalVar(1449), "global numbers come from generated code");
}

TEST(GlobalVariableTable, ARecreatedTableHoldsNoneWhileTheBuiltInsKeepTheirValues)
{
    // One low number and the last one are filled first, so a table that was only partly reset
    // would show up below.
    globalVar(3)->assign_int(9);
    globalVar(1448)->assign_string(u"kept?");
    BuiltinGlobals::room_speed.assign_int(60);
    createGlobalVariableTable();
    for (int32_t n : {3, 1448})
        EXPECT_EQ(globalVar(n)->type(), GMLVarKind::None) << n;
    EXPECT_EQ(BuiltinGlobals::room_speed.to_int(), 60);
    releaseGlobalVariableTable();
    EXPECT_EQ(globalVariableTable(), nullptr);
    // The release left the table pointer null, and later tests in this process read globals again.
    createGlobalVariableTable();
    EXPECT_EQ(globalVar(3)->type(), GMLVarKind::None);
}

TEST(BuiltinGlobals, AreMadeWithTheirKinds)
{
    using namespace BuiltinGlobals;
    struct Case
    {
        const char* name;
        GMLVarHandle& handle;
        GMLVarKind kind;
    };
    const Case cases[] = {
        {"room", room, GMLVarKind::Room},
        {"room_width", room_width, GMLVarKind::Int},
        {"background_color", background_color, GMLVarKind::Color},
        {"background_x", background_x, GMLVarKind::Array},
        {"view_xview", view_xview, GMLVarKind::Array},
        {"view_angle", view_angle, GMLVarKind::Array},
        {"mouse_y", mouse_y, GMLVarKind::Int},
        {"keyboard_string", keyboard_string, GMLVarKind::String},
        {"cursor_sprite", cursor_sprite, GMLVarKind::Sprite},
        {"working_directory", working_directory, GMLVarKind::String},
        {"all", all, GMLVarKind::Object},
        {"game_load_request", game_load_request, GMLVarKind::None},
        {"game_end_request", game_end_request, GMLVarKind::Int},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.handle.type(), c.kind) << c.name;
        // A count of 1 means no two built-ins share a value; if they did, assigning one would
        // change the other.
        EXPECT_EQ(c.handle.use_count(), 1) << c.name;
    }
    EXPECT_EQ(room.as_room(), nullptr);
    EXPECT_EQ(cursor_sprite.as_sprite(), nullptr);
    EXPECT_EQ(cursor_sprite.to_int(), -1);
    EXPECT_EQ(all.as_object(), nullptr);
    EXPECT_EQ(*background_color.as_color(), GMLColor{});
    view_xview.element(7).assign_int(320);
    EXPECT_EQ(view_xview.element(7).to_int(), 320);

    transition_kind.assign_string(u"fade");
    EXPECT_EQ(transition_kind.type(), GMLVarKind::String);
    EXPECT_EQ(transition_kind.to_int(), 0);
    // Puts a number back in place of the text, because the handle outlives this test.
    transition_kind.assign_int(0);
}

TEST(GMLColourConstants, AreTheColoursOfTheirIntegers)
{
    using namespace GMLColourConstants;
    GMLColor* orange = c_orange.as_color();
    ASSERT_NE(orange, nullptr);
    EXPECT_EQ(orange->red, 1.0);
    // 4235519 is 0x40A0FF with red in the lowest byte: red 0xFF = 255, green 0xA0 = 160, blue 0x40
    // = 64, each divided by 255.
    EXPECT_EQ(orange->green, 160 / 255.0);
    EXPECT_EQ(orange->blue, 64 / 255.0);
    EXPECT_EQ(c_orange.to_uint(), 4235519u);
    EXPECT_EQ(*c_ltgray.as_color(), *c_silver.as_color());
    // Equal colours, but each constant has its own colour object.
    EXPECT_NE(c_ltgray.as_color(), c_silver.as_color());
    EXPECT_EQ(c_red.to_uint(), 255u);
    EXPECT_EQ(c_blue.as_color()->blue, 1.0);
    EXPECT_EQ(c_white.to_uint(), 0xFFFFFFu);
    EXPECT_EQ(c_black.to_uint(), 0u);
}

TEST(BuiltinGlobals, ReleasingThemEmptiesEveryHandle)
{
    releaseBuiltinGlobals();
    EXPECT_FALSE(BuiltinGlobals::room.holds_value());
    EXPECT_FALSE(BuiltinGlobals::game_end_request.holds_value());
    EXPECT_FALSE(GMLColourConstants::c_yellow.holds_value());
    EXPECT_EQ(GMLColourConstants::c_yellow.type(), GMLVarKind::None);

    // Made again for the tests that follow in this process.
#define GML_REMAKE_BUILTIN(name, kind) BuiltinGlobals::name = GMLVarHandle::from_type(GMLVarKind::kind);
// The local colour dies at the closing brace of the block, so this relies on assign_color not
// keeping the pointer it is given.
#define GML_REMAKE_COLOUR(name, colour)                                                                         \
    {                                                                                                           \
        GMLColor value = GMLColor::fromInteger(colour);                                                        \
        GMLColourConstants::name = GMLVarHandle::from_type(GMLVarKind::None);                                   \
        GMLColourConstants::name.assign_color(&value);                                                         \
    }
    // The lists expand once per entry, so a name added to them is remade here without further
    // edits.
    GML_BUILTIN_GLOBALS(GML_REMAKE_BUILTIN)
    GML_COLOUR_CONSTANTS(GML_REMAKE_COLOUR)
#undef GML_REMAKE_BUILTIN
#undef GML_REMAKE_COLOUR
    EXPECT_EQ(GMLColourConstants::c_orange.to_uint(), 4235519u);
}

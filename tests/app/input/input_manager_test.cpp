/*
 * Tables of cases drive the key translation, the text editing and the key naming as plain calls,
 * with no window or running application. The manager's two lookups turn a key value into a code
 * and an event key; TypeKey and keyboard_key_name start from codes such as 65, which key value 27
 * leads to. The last test calls the built-ins with no input manager present.
 */
#include <gtest/gtest.h>

#include "app/input/input_builtins.h"
#include "app/input/input_manager.h"

namespace {

TEST(InputManager, KeyValuesLeadToTheHighestCodeAndEventsCarryTheGenericOrNumpadCode)
{
    // Left and right keys keep separate codes but share an event key: 117 and 120 give 160 and
    // 161, yet both give 16.
    const shell::InputManager input;
    const struct
    {
        uint32_t keyValue;
        int32_t code;
        int32_t eventKey;
    } cases[] = {
        {117, 160, 16}, {120, 161, 16}, {116, 162, 17}, {119, 163, 17}, {118, 164, 18}, {121, 165, 18},
        {76, 13, 13},   {114, 126, 13}, {80, 125, 109}, {81, 124, 107}, {113, 107, 107}, {89, 191, 111},
        {110, 111, 111}, {88, 190, 110}, {115, 108, 110}, {27, 65, 65},  {62, 48, 48},   {122, 192, 192},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(input.CodeOfKey(c.keyValue), c.code) << c.keyValue;
        EXPECT_EQ(input.EventKeyOfKey(c.keyValue), c.eventKey) << c.keyValue;
    }
    // 26 and 123 lie just outside the lowest and highest key values tabled above, 27 and 122.
    // 4000000000 does not fit in an int32_t, so a bounds check made after narrowing would see a
    // negative number.
    for (uint32_t outside : {0u, 26u, 123u, 4000000000u}) {
        EXPECT_EQ(input.CodeOfKey(outside), -1) << outside;
        EXPECT_EQ(input.EventKeyOfKey(outside), -1) << outside;
    }
    EXPECT_EQ(input.GetRepeatKey(), -1);
    EXPECT_EQ(input.GetRepeatTimer(), 0.0f);
}

TEST(InputManager, TypingEditsTheTextByTheKeyTable)
{
    // Shift with 51 types two characters, a backslash and #, and code 7 takes that pair away in
    // one step, while a # without the backslash goes alone. Codes that type nothing, -1 and 999
    // among them, leave the text as it was.
    const struct
    {
        std::u16string before;
        int32_t code;
        bool shift;
        std::u16string after;
    } cases[] = {
        {u"ab", 65, false, u"aba"},     {u"", 65, true, u"A"},         {u"", 51, false, u"3"},
        {u"x", 51, true, u"x\\#"},      {u"x\\#", 7, false, u"x"},     {u"x#", 7, false, u"x"},
        {u"\\", 7, true, u""},          {u"", 7, false, u""},          {u"", 125, true, u"_"},
        {u"", 109, true, u"-"},         {u"", 222, true, u"\""},       {u"", 32, false, u" "},
        {u"k", 16, false, u"k"},        {u"k", 112, false, u"k"},      {u"k", 224, false, u"k"},
        {u"k", -1, false, u"k"},        {u"k", 999, true, u"k"},
    };
    for (const auto& c : cases) {
        std::u16string text = c.before;
        shell::InputManager::TypeKey(text, c.code, c.shift);
        EXPECT_EQ(text, c.after) << c.code << (c.shift ? " with shift" : "");
    }
    // At 1024 characters the text stops growing: the typed letter replaces the last one, leaving
    // 1023 a's and a b.
    std::u16string full(1024, u'a');
    shell::InputManager::TypeKey(full, 66, false);
    EXPECT_EQ(full, std::u16string(1023, u'a') + u"b");
}

TEST(KeyboardKeyName, NamedCodesGiveTheirNameAndOthersTheirNumber)
{
    const struct
    {
        int32_t code;
        std::u16string name;
    } cases[] = {
        {65, u"A"},           {160, u"Left Shift"}, {220, u"\\"},       {20, u"Key 20"},      {300, u"Key 300"},
        {-1, u"Key -1"},      {48, u"0"},           {57, u"9"},         {96, u"Numpad 0"},    {105, u"Numpad 9"},
        {112, u"F1"},         {123, u"F12"},        {126, u"Numpad Enter"}, {192, u"~"},      {223, u"Key 223"},
        {224, u"Key 224"},    {16, u"Left Shift"},  {165, u"Right Alt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gml::keyboard_key_name(c.code), c.name) << c.code;
}

TEST(InputBuiltins, WithoutAnInputManagerEveryAnswerIsFalseOrZero)
{
    EXPECT_FALSE(gml::keyboard_check(65));
    EXPECT_FALSE(gml::keyboard_check_pressed(999));
    EXPECT_EQ(gml::keyboard_check_released(999).to_int(), 0);
    EXPECT_FALSE(gml::mouse_check_button(0));
    EXPECT_EQ(gml::mouse_wheel_up().to_int(), 0);
    // The kind is checked too, since to_int() giving 0 would not show that the value is an Int.
    EXPECT_EQ(gml::mouse_wheel_down().type(), gml::GMLVarKind::Int);
}

} // namespace

/*
 * Answers GML's keyboard and mouse queries from the states the input manager stored at its last
 * update, and gives key codes their display names. The queries hand a small lambda to ask, which
 * finds the manager through the application and answers false when either is absent. Nothing here
 * changes input state, so asking twice between two updates gives the same answer.
 */
#include "app/input/input_builtins.h"

#include <array>

#include "app/application.h"
#include "app/input/input_manager.h"
#include "gml/string_builtins.h"

using namespace shell;

namespace gml {

namespace {

const InputManager* input()
{
    const Application* application = Application::GetInstance();
    return application ? application->GetInputManager() : nullptr;
}

// The query runs only when there is a manager, so the lambdas can take it by reference without a
// null test.
template <class Query> bool ask(Query query)
{
    const InputManager* manager = input();
    return manager && query(*manager);
}

GMLVarHandle asInteger(bool state)
{
    return GMLVarHandle::from_int(state ? 1 : 0);
}

// The key-name table: names by key code, empty where a code has none.
using KeyNames = std::array<std::u16string, InputManager::kKeyCodeCount>;

// Codes that none of the steps below fill keep an empty string, which keyboard_key_name reads as
// having no name.
KeyNames makeKeyNames()
{
    KeyNames names;
    static constexpr struct
    {
        int32_t m_code;
        const char16_t* m_name;
    } kNamed[] = {
        {7, u"Backspace"},       {8, u"Tab"},            {13, u"Enter"},          {16, u"Left Shift"},
        {17, u"Left Control"},   {18, u"Left Alt"},      {27, u"Escape"},         {32, u"Space"},
        {33, u"PageUp"},         {34, u"PageDown"},      {35, u"End"},            {36, u"Home"},
        {37, u"Left"},           {38, u"Up"},            {39, u"Right"},          {40, u"Down"},
        {45, u"Insert"},         {46, u"Delete"},        {106, u"Numpad *"},      {107, u"Numpad +"},
        {108, u"Numpad ."},      {109, u"Numpad -"},     {111, u"Numpad /"},      {124, u"="},
        {125, u"-"},             {126, u"Numpad Enter"}, {160, u"Left Shift"},    {161, u"Right Shift"},
        {162, u"Left Control"},  {163, u"Right Control"}, {164, u"Left Alt"},     {165, u"Right Alt"},
        {186, u";"},             {188, u","},            {190, u"."},             {191, u"/"},
        {192, u"~"},             {219, u"["},            {220, u"\\"},            {221, u"]"},
        {222, u"'"},
    };
    for (const auto& entry : kNamed)
        names[size_t(entry.m_code)] = entry.m_name;
    for (int32_t digit = 0; digit < 10; ++digit) {
        // The numpad name is built from the digit name stored just before it, so the order of
        // these two lines matters: digit 7 sets code 55 to "7", then code 103 to "Numpad 7".
        names[size_t(48 + digit)] = std::u16string(1, char16_t(u'0' + digit));
        names[size_t(96 + digit)] = u"Numpad " + names[size_t(48 + digit)];
    }
    for (int32_t letter = 0; letter < 26; ++letter)
        names[size_t(65 + letter)] = std::u16string(1, char16_t(u'A' + letter));
    for (int32_t key = 1; key <= 12; ++key) {
        // The number holds only ASCII digits, so copying it character by character into UTF-16 is
        // exact; key 12 sets code 123 to "F12".
        const std::string number = std::to_string(key);
        names[size_t(111 + key)] = u"F" + std::u16string(number.begin(), number.end());
    }
    return names;
}

} // namespace

bool keyboard_check(int32_t key)
{
    return ask([key](const InputManager& manager) { return manager.KeyHeld(key); });
}

bool keyboard_check_pressed(int32_t key)
{
    return ask([key](const InputManager& manager) { return manager.KeyPressed(key); });
}

GMLVarHandle keyboard_check_released(int32_t key)
{
    return asInteger(ask([key](const InputManager& manager) { return manager.KeyReleased(key); }));
}

bool mouse_check_button(int32_t button)
{
    // The button is passed on unchanged as an index in device order. Mouse events use another
    // numbering, in which middle and right change places.
    return ask([button](const InputManager& manager) { return manager.MouseHeld(button); });
}

bool mouse_check_button_pressed(int32_t button)
{
    return ask([button](const InputManager& manager) { return manager.MousePressed(button); });
}

GMLVarHandle mouse_check_button_released(int32_t button)
{
    return asInteger(ask([button](const InputManager& manager) { return manager.MouseReleased(button); }));
}

GMLVarHandle mouse_wheel_up()
{
    return asInteger(ask([](const InputManager& manager) { return manager.WheelUp(); }));
}

GMLVarHandle mouse_wheel_down()
{
    return asInteger(ask([](const InputManager& manager) { return manager.WheelDown(); }));
}

std::u16string keyboard_key_name(int32_t code)
{
    // Built once, on the first call, and kept for the rest of the run.
    static const KeyNames kNames = makeKeyNames();
    // The range tests must come before the lookup, since the code comes from the caller unchecked.
    if (code >= 0 && code < InputManager::kKeyCodeCount && !kNames[size_t(code)].empty())
        return kNames[size_t(code)];
    // Reached both by codes outside the table and by unnamed ones inside it, such as 0, which
    // gives "Key 0".
    return u"Key " + string(GMLVarHandle::from_int(code)).as_string();
}

} // namespace gml

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/framework/application.h"
#include "engine/framework/application_script.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_pad.h"
#include "engine/framework/input_playback.h"
#include "engine/framework/input_semantics.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace Vudad::PFramework {

namespace {

// Keys of the characters that are neither letters nor digits, by the names of their key
// records.
struct PCharacterKey
{
    char character;
    const char* keyName;
};

constexpr PCharacterKey kCharacterKeys[] = {
    {8, "Key_Backspace"},  {9, "Key_Tab"},          {13, "Key_Enter"},         {27, "Key_Escape"},
    {28, "Key_Right"},     {29, "Key_Left"},        {30, "Key_Up"},            {31, "Key_Down"},
    {' ', "Key_Space"},    {',', "Key_Comma"},      {'-', "Key_Minus"},        {'.', "Key_Period"},
    {'/', "Key_Slash"},    {';', "Key_Semicolon"},  {'=', "Key_Equals"},       {'[', "Key_LeftBracket"},
    {'\\', "Key_Backslash"}, {']', "Key_RightBracket"},
};

// The key a character presses (only its low 7 bits count); 0 for none.
uint32_t keyOfCharacter(char character)
{
    const char c = static_cast<char>(character & 0x7F);
    // Letters and digits are named after themselves: "Key_A", "Key_7".
    char ownName[] = "Key_?";
    const char* name = nullptr;
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        ownName[4] = c;
    else if (c >= 'a' && c <= 'z')
        ownName[4] = static_cast<char>(c - 'a' + 'A');
    if (ownName[4] != '?')
        name = ownName;
    for (const PCharacterKey& entry : kCharacterKeys) {
        if (!name && entry.character == c)
            name = entry.keyName;
    }
    const PInputKeySemantic* key = name ? findInputSemantic<PInputKeySemantic>(name) : nullptr;
    return key ? key->m_value : 0;
}

struct PPadButtonName
{
    const char* name;
    int button;
};

constexpr PPadButtonName kPadButtonNames[] = {
    {"Square", 0}, {"Cross", 1}, {"Circle", 2}, {"Triangle", 3}, {"Select", 8},
    {"Start", 9},  {"Up", 12},   {"Right", 13}, {"Down", 14},    {"Left", 15},
};

int padButtonOfName(const char* name)
{
    for (const PPadButtonName& entry : kPadButtonNames) {
        if (equalsIgnoringCase(name, entry.name))
            return entry.button;
    }
    return -1;
}

// The length of a parameter cut at its first comma; a comma in the first place does not cut.
int lengthBeforeComma(const char* text)
{
    const char* comma = text[0] ? std::strchr(text + 1, ',') : nullptr;
    return static_cast<int>(comma ? comma - text : std::strlen(text));
}

// How a key or button command changes the state: a press is down for one preAnimate.
enum class PPress
{
    Press,
    Down,
    Up
};

// A key a script sets is recorded in the run's input log as a played-back key is, so that the log
// replays the keys too (the mouse commands are recorded with the frame's mouse state).
void recordKey(PApplication* application, uint32_t key, uint8_t level)
{
    PInputPlaybackEvent event{};
    event.m_type = PInputPlaybackEvent::Keyboard;
    event.m_keyboard.m_slot = 0;
    event.m_keyboard.m_keyIndex = static_cast<uint8_t>(key - InputValue::FirstKey);
    event.m_keyboard.m_state = level;
    application->writePlayedInput(event);
}

// recordedKey: the key whose state is set, to be recorded; 0 for a pad button, which a log has no
// line for.
PResult pressState(PApplication* application, uint8_t* state, PPress press, uint32_t recordedKey = 0)
{
    const auto set = [&](uint8_t level) {
        if (!state)
            return;
        *state = level;
        if (recordedKey)
            recordKey(application, recordedKey, level);
    };
    if (press != PPress::Press) {
        set(press == PPress::Down ? 1 : 0);
        return Result::Ok;
    }
    set(1);
    if (PResult result = application->preAnimate())
        return result;
    set(0);
    return Result::Ok;
}

template <PPress press> PResult keyCommand(PApplication* application, const char* parameters)
{
    if (!application || !parameters)
        return Result::Ok;
    PInputDeviceKeyboard* keyboard = application->getInputMapper()->m_keyboards[0];
    const uint32_t key = keyOfCharacter(parameters[0]);
    uint8_t* state = keyboard && key ? &keyboard->m_queryState[key - InputValue::FirstKey] : nullptr;
    return pressState(application, state, press, key);
}

template <PPress press> PResult buttonCommand(PApplication* application, const char* parameters)
{
    if (!application || !parameters)
        return Result::Ok;
    PInputDevicePad* pad = application->getInputMapper()->m_pads[0];
    uint8_t* state = nullptr;
    if (pad) {
        const int button = padButtonOfName(parameters);
        if (button < 0) {
            printMessage(MessageInfo, "Unrecognised argument '%s' passed to Buttonpress()\n", parameters);
            return Result::InvalidArgument;
        }
        state = &pad->m_queryState[button];
    }
    return pressState(application, state, press);
}

PResult timestepCommand(PApplication* application, const char* parameters)
{
    float seconds = 0.0f;
    std::sscanf(parameters, "%f", &seconds);
    application->setFixedTimeStep(seconds);
    return Result::Ok;
}

PResult framerateCommand(PApplication* application, const char* parameters)
{
    printMessage(MessageInfo, "Framerate:%.*s: %f %d\n", lengthBeforeComma(parameters), parameters,
                 application->getFrameRate(), application->getFrameCount());
    return Result::Ok;
}

PResult nothingCommand(PApplication*, const char*)
{
    return Result::Ok;
}

PResult renderFrameCommand(PApplication* application, const char* parameters)
{
    application->setFrameRead(true);
    const PResult rendered = application->render();
    application->setFrameRead(false);
    if (rendered)
        return rendered;
    return parameters ? application->screenshot(parameters) : Result::Ok;
}

PResult mousepressCommand(PApplication* application, const char* parameters)
{
    int x = 0, y = 0;
    std::sscanf(parameters, "%d,%d", &x, &y);
    PInputMapper& mapper = *application->getInputMapper();
    mapper.m_mouseLeft = 1;
    mapper.m_mouseX = x;
    mapper.m_mouseY = y;
    mapper.m_mouseMoveX = 0;
    mapper.m_mouseMoveY = 0;
    const PResult result = application->preAnimate();
    mapper.m_mouseLeft = 0;
    return result;
}

struct PMouseCommand
{
    const char* name;
    PInputPlaybackEvent::MouseChange change;
    uint32_t numberCount; // read from the parameters
    int32_t state;        // a button's level; -1 when none goes with the change
};

constexpr PMouseCommand kMouseCommands[] = {
    {"MouseMove", PInputPlaybackEvent::MouseMove, 2, -1},
    {"MouseDown", PInputPlaybackEvent::MouseButton, 1, 1},
    {"MouseUp", PInputPlaybackEvent::MouseButton, 1, 0},
    {"MouseWheel", PInputPlaybackEvent::MouseWheel, 1, -1},
};

// The mouse's query state changed as a played-back line would change it; bad parameters are
// ignored with a line in the log.
template <size_t index> PResult mouseCommand(PApplication* application, const char* parameters)
{
    const PMouseCommand& command = kMouseCommands[index];
    if (!application || !parameters)
        return Result::Ok;
    int32_t values[2] = {};
    PInputPlaybackEvent event{};
    const bool read = readWholeNumbers(parameters, ',', values, command.numberCount);
    if (command.state >= 0)
        values[1] = command.state;
    if (!read || !makeMouseEvent(command.change, values, event)) {
        printMessage(MessageInfo, "Unrecognised argument '%s' passed to %s()\n", parameters, command.name);
        return Result::Ok;
    }
    applyMouseEvent(*application->getInputMapper(), event);
    return Result::Ok;
}

PResult inputSourceCommand(PApplication* application, const char* parameters)
{
    const size_t length = static_cast<size_t>(lengthBeforeComma(parameters));
    const PApplicationScriptBuffer* script = application->getApplicationScript();
    char* fileName = script ? script->resolveFileName(parameters, length) : joinFileName(nullptr, 0, parameters, length);
    if (!fileName)
        return Result::OutOfMemory;
    const PResult result = loadInputLog(application, fileName);
    engineFree(fileName);
    return result;
}

PResult echoCommand(PApplication*, const char* parameters)
{
    printMessage(MessageInfo, "%s\n", parameters);
    return Result::Ok;
}

PResult quitCommand(PApplication* application, const char*)
{
    application->setQuit(1);
    return Result::Ok;
}

struct PStandardCommand
{
    PApplicationScriptHandler handler;
    const char* name;
};

// In table order: "Frames" comes first, and the first of a name wins.
constexpr PStandardCommand kStandardCommands[] = {
    {playbackFrame, "Frames"},
    {timestepCommand, "Timestep"},
    {framerateCommand, "Framerate"},
    {nothingCommand, "MinFramerate"},
    {renderFrameCommand, "RenderFrame"},
    {keyCommand<PPress::Press>, "Keypress"},
    {keyCommand<PPress::Down>, "KeyDown"},
    {keyCommand<PPress::Up>, "KeyUp"},
    {buttonCommand<PPress::Press>, "Buttonpress"},
    {buttonCommand<PPress::Down>, "ButtonDown"},
    {buttonCommand<PPress::Up>, "ButtonUp"},
    {mousepressCommand, "Mousepress"},
    {inputSourceCommand, "InputSource"},
    {nothingCommand, "Expect"},
    {echoCommand, "Echo"},
    {quitCommand, "Quit"},
    {mouseCommand<0>, kMouseCommands[0].name},
    {mouseCommand<1>, kMouseCommands[1].name},
    {mouseCommand<2>, kMouseCommands[2].name},
    {mouseCommand<3>, kMouseCommands[3].name},
};
static_assert(std::size(kStandardCommands) == 20);

} // namespace

PApplicationScriptProxy::PApplicationScriptProxy(PApplication* application, const char* source,
                                                 PScriptSource kind)
    : PApplicationScript(application, source, kind)
{
    for (const PStandardCommand& command : kStandardCommands)
        addCommand(command.handler, command.name);
}

} // namespace Vudad::PFramework

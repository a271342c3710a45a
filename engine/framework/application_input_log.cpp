#include "engine/framework/application.h"
#include "engine/core/text_compare.h"
#include "engine/framework/application_script.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_key_sources.h"
#include "engine/framework/input_playback.h"
#include "engine/serialization/stream_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace Vudad::PFramework {

namespace {

// Room for the longest line: an action name cut to what playback keeps, every character of
// it escaped.
constexpr size_t kLineSize = kEncodedActionNameSize + 64;

// A log is numbered as its playback runs: loading the log and setting the frame count take the
// playback's first two script steps, the third runs the first pass, and every pass after it
// runs one frame step.
constexpr int kPlaybackFirstPass = 3;

void writeLine(PSerialization::PStreamWriterFile& log, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

void writeLine(PSerialization::PStreamWriterFile& log, const char* format, ...)
{
    char line[kLineSize];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (length > 0)
        log.write(line, static_cast<uint32_t>(length < int(kLineSize) ? length : int(kLineSize) - 1));
}

// Writes an "IK" line for every key source whose positive or negative key is the key; whether
// any was written.
bool writeActionLines(PSerialization::PStreamWriterFile& log, const PInputMapper& mapper, int frame,
                      uint32_t key, uint8_t state)
{
    bool wrote = false;
    forEachKeySource(mapper, [&](const PInputAction& action, const PInputSourceKey& source) {
        char name[kEncodedActionNameSize];
        encodeActionName(action.m_name.c_str() ? action.m_name.c_str() : "", name);
        if (source.m_positiveKey == key) {
            writeLine(log, "%d:%s:%s:+:%d\n", frame, "IK", name, state);
            wrote = true;
        }
        if (source.m_negativeKey == key) {
            writeLine(log, "%d:%s:%s:-:%d\n", frame, "IK", name, state);
            wrote = true;
        }
    });
    return wrote;
}

// The frame's mouse lines: the cursor and each button that differ from the state last written,
// and the wheel's steps when it turned.
void writeMouseLines(PSerialization::PStreamWriterFile& log, int frame, const PMouseState& next,
                     PMouseState& written)
{
    const auto inLine = [](int32_t value) { return std::clamp(value, -kMouseNumberLimit, kMouseNumberLimit); };
    if (next.m_x != written.m_x || next.m_y != written.m_y)
        writeLine(log, "%d:%s:%d:%d\n", frame, "MouseMove", inLine(next.m_x), inLine(next.m_y));
    for (uint32_t button = 0; button < PMouseState::kButtonCount; ++button) {
        if (next.m_buttons[button] != written.m_buttons[button])
            writeLine(log, "%d:%s:%u:%d\n", frame, "MouseButton", button, next.m_buttons[button]);
    }
    if (next.m_wheel)
        writeLine(log, "%d:%s:%d\n", frame, "MouseWheel", inLine(next.m_wheel));
    written = next;
}

} // namespace

int PApplication::logFrame() const
{
    return kPlaybackFirstPass + m_frameSteps;
}

PResult PApplication::writeInputLog()
{
    if (!m_inputLog)
        return Result::NotFound;
    // Called inside the frame step: playback applies a change in the pass before the step that
    // saw it.
    const int frame = logFrame() - 1;
    for (uint32_t slot = 0; slot < PInputMapper::kKeyboardSlotCount; ++slot) {
        const PInputDeviceKeyboard* keyboard = m_inputMapper->m_keyboards[slot];
        if (!keyboard)
            continue;
        for (uint32_t key = InputValue::FirstKey; key <= InputValue::LastKey; ++key) {
            const uint8_t state = keyboard->getButtonState(key);
            if (state == keyboard->m_latchedState[key - InputValue::FirstKey])
                continue;
            if (!writeActionLines(*m_inputLog, *m_inputMapper, frame, key, state))
                writeLine(*m_inputLog, "%d:%s:%d:%d:%d\n", frame, "KB", slot,
                          key - InputValue::FirstKey, state);
        }
    }
    // The mouse as the latch is about to leave it, so that what scripts and playback set is
    // written as well as what the device did.
    writeMouseLines(*m_inputLog, frame, m_inputMapper->nextMouseQuery(), m_mouseWritten);
    return Result::Ok;
}

void PApplication::writeFrameLine()
{
    if (!m_inputLogExtension)
        return;
    // Making a line can cost more than the step (the game's state hash): only a line that is
    // recorded or compared is made.
    if (!m_inputLog && !inputPlaybackHoldsApplicationLines()) {
        m_inputLogExtension->skipFrameLine();
        return;
    }
    char parameters[PInputLogExtension::kParametersSize];
    // The line of the step just run, compared by the pass after it.
    const int frame = logFrame();
    if (m_inputLogExtension->getFrameLine(frame, parameters, sizeof(parameters)) && m_inputLog)
        writeLine(*m_inputLog, "%d:%s:%s\n", frame, m_inputLogExtension->getLineName(), parameters);
}

PResult PApplication::writePlayedInput(const PInputPlaybackEvent& event)
{
    if (!m_inputLog)
        return Result::NotFound;
    // Played, or set by a script, before the next frame step.
    const int frame = logFrame();
    switch (event.m_type) {
    case PInputPlaybackEvent::Keyboard:
        writeLine(*m_inputLog, "%d:%s:%d:%d:%d\n", frame, "KB", event.m_keyboard.m_slot,
                  event.m_keyboard.m_keyIndex, event.m_keyboard.m_state);
        break;
    case PInputPlaybackEvent::Action: {
        char name[kEncodedActionNameSize];
        encodeActionName(event.m_action.m_name, name);
        writeLine(*m_inputLog, "%d:%s:%s:%s:%d\n", frame, "IK", name, event.m_action.m_edge == 1 ? "+" : "-",
                  event.m_action.m_value);
        break;
    }
    case PInputPlaybackEvent::ScriptCommand: {
        // A log loaded by a line is recorded through the events it plays, not as the line that
        // loaded it: that line would replace the recorded log's own events when played.
        const PApplicationScriptCommand* command =
            m_applicationScript ? m_applicationScript->getCommand(event.m_script.m_command) : nullptr;
        if (command && !equalsIgnoringCase(command->m_name, "InputSource"))
            writeLine(*m_inputLog, "%d:%s:%s\n", frame, command->m_name, event.m_script.m_parameters);
        break;
    }
    case PInputPlaybackEvent::Display:
        // The run sees the played display from here on, and so must the log's playback.
        writeLine(*m_inputLog, "%d:%s:%d:%d\n", frame, kDisplayLineName, event.m_display.m_width,
                  event.m_display.m_height);
        break;
    default:
        // The application's own lines are its to write, once per frame; the mouse's are written
        // with the frame's state.
        break;
    }
    return Result::Ok;
}

} // namespace Vudad::PFramework

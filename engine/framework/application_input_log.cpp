#include "engine/framework/application.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_key_sources.h"
#include "engine/framework/input_playback.h"
#include "engine/serialization/stream_file.h"

#include <cstdarg>
#include <cstdio>

namespace Vudad::PFramework {

namespace {

// Room for the longest line: an action name cut to what playback keeps, every character of
// it escaped.
constexpr size_t kLineSize = kEncodedActionNameSize + 64;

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

} // namespace

PResult PApplication::writeInputLog()
{
    if (!m_inputLog)
        return Result::NotFound;
    for (uint32_t slot = 0; slot < PInputMapper::kKeyboardSlotCount; ++slot) {
        const PInputDeviceKeyboard* keyboard = m_inputMapper->m_keyboards[slot];
        if (!keyboard)
            continue;
        for (uint32_t key = InputValue::FirstKey; key <= InputValue::LastKey; ++key) {
            const uint8_t state = keyboard->getButtonState(key);
            if (state == keyboard->m_latchedState[key - InputValue::FirstKey])
                continue;
            if (!writeActionLines(*m_inputLog, *m_inputMapper, m_frameCounter, key, state))
                writeLine(*m_inputLog, "%d:%s:%d:%d:%d\n", m_frameCounter, "KB", slot,
                          key - InputValue::FirstKey, state);
        }
    }
    return Result::Ok;
}

} // namespace Vudad::PFramework

/*
 * Loads a text input log into an array of events and plays them back frame by frame. loadInputLog
 * parses the lines into g_events, and playbackFrame applies the events whose frame has come, moves
 * g_cursor past them and steps the application once. The events, the cursor and the warning flags
 * are shared by the whole process. An applied event can run a script command that loads another
 * log or asks for another frame, so the code must stay correct when it is entered again in the
 * middle of a pass. Once all events are applied, the pass releases them and the cursor returns to
 * 0.
 */
#include "engine/framework/input_playback.h"

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/framework/application.h"
#include "engine/framework/application_script.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_key_sources.h"
#include "engine/serialization/stream_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Vudad::PFramework {

namespace {

// Main thread only, like everything that plays input back.
PArray<PInputPlaybackEvent> g_events;
// Index of the next event to apply. It survives a load and may then lie beyond the end of a
// shorter log, so it is compared with the count by < or >=, not for equality.
uint32_t g_cursor = 0;
// One past the last event that is a line of the application's extension; 0 for none.
uint32_t g_applicationLinesEnd = 0;
// The warning flags are set once and not cleared again, so each of these warnings appears at most
// once per process.
bool g_warnedNoKeyboard = false;
bool g_warnedUnknownEvent = false;
bool g_warnedNestedPass = false;
// True while runPlaybackPass is on the stack; playbackFrame uses it to refuse a nested pass.
bool g_passRunning = false;

// What a number that is not there reads as; as a frame it lies in the past.
constexpr int32_t kNoNumber = static_cast<int32_t>(0xDEADBEEF);

// The three are reset together: a cursor left behind would make the next log start in its middle,
// and a mark left behind would announce extension lines that are gone.
void releaseEvents()
{
    g_events.reset();
    g_cursor = 0;
    g_applicationLinesEnd = 0;
}

// The whole file as [begin, end), a NUL after it; Result::NotFound (with the message) when it
// cannot be opened.
PResult readLog(const char* fileName, PArray<unsigned char, 1>& text, char*& begin, char*& end)
{
    PSerialization::PStreamReaderFile reader(fileName);
    if (!reader.isOpen()) {
        printMessage(MessageError, "Error opening : %s\n", fileName);
        return Result::NotFound;
    }
    const PResult result = reader.readAllInto(text, true);
    reader.close();
    // An empty array may have no storage to point at, so callers get an empty range over this NUL,
    // which they can scan like any other text.
    static char noText[1] = {'\0'};
    begin = text.getCount() ? reinterpret_cast<char*>(text.m_els) : noText;
    // The count includes the NUL at the end: 10 characters of text give a count of 11 and an end
    // of begin + 10.
    end = begin + (text.getCount() ? text.getCount() - 1 : 0);
    return result;
}

// The next line that ends with a line feed, and its length without the feed; false when no
// feed is left (text after the last feed is not a line).
bool nextLine(char*& at, char* end, char*& line, size_t& length)
{
    // memchr works by length, so a NUL byte inside the text does not hide the lines after it.
    char* feed = static_cast<char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    if (!feed)
        return false;
    line = at;
    length = static_cast<size_t>(feed - at);
    at = feed + 1;
    return true;
}

bool isEventLine(const char* line, size_t length)
{
    // Blank lines, lines that start with '#' and lines without a colon are no events. Both walks
    // in loadInputLog use this test, and the second must not find more lines than the first
    // counted.
    return length && line[0] != '#' && std::memchr(line, ':', length);
}

// Copies at most size - 1 characters of text, terminated.
void copyCut(char* to, uint32_t size, const char* text, size_t length)
{
    // The size must be at least 1, as size - 1 would wrap around for 0. A buffer of 132 keeps up
    // to 131 characters.
    const size_t kept = length < size - 1 ? length : size - 1;
    std::memcpy(to, text, kept);
    to[kept] = '\0';
}

PInputDeviceKeyboard* keyboardInSlot(PApplication* application, int slot)
{
    // A slot number missing from a log line arrives as kNoNumber, which is negative and so fails
    // this test.
    if (!application || slot < 0 || slot >= static_cast<int>(PInputMapper::kKeyboardSlotCount))
        return nullptr;
    return application->getInputMapper()->m_keyboards[slot];
}

void readKeyboardEvent(PApplication* application, const char* rest, PInputPlaybackEvent& event)
{
    int slot = kNoNumber, key = kNoNumber, state = kNoNumber;
    // sscanf stops at the first part that does not match, so the numbers after it keep kNoNumber.
    std::sscanf(rest, "%d:%d:%d", &slot, &key, &state);
    event.m_keyboard.m_slot = static_cast<uint8_t>(slot);
    event.m_keyboard.m_keyIndex = static_cast<uint8_t>(key);
    event.m_keyboard.m_state = static_cast<uint8_t>(state);
    // The test takes the number as written, not the stored byte: slot 256 would be stored as 0 but
    // is refused here. A refused event keeps type None, still takes its place in the array, and
    // ends in the default case of applyInputEvent.
    if (keyboardInSlot(application, slot)) {
        event.m_type = PInputPlaybackEvent::Keyboard;
    } else if (!g_warnedNoKeyboard) {
        g_warnedNoKeyboard = true;
        printMessage(MessageWarning, "No Keyboard found for input stream (no more warnings).\n");
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The written form of a name back to the name, cut to the record; a '%' that starts no
// escape stays as it is.
void decodeActionName(char* to, const char* text, size_t length)
{
    size_t kept = 0;
    for (size_t i = 0; i < length && kept < PInputPlaybackEvent::kActionNameSize - 1; ++i) {
        // An escape needs both digits inside the length. "A%3AB" becomes "A:B", while the percent
        // sign that ends "50%" is copied as it is.
        const int high = text[i] == '%' && i + 2 < length ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        if (low >= 0) {
            to[kept++] = static_cast<char>(high * 16 + low);
            // Together with the loop's own step this passes all three characters of the escape.
            i += 2;
        } else {
            to[kept++] = text[i];
        }
    }
    to[kept] = '\0';
}

// "name:+:value" or "name:-:value"; a rest that starts with ':' has no name, edge or value.
void readActionEvent(const char* rest, PInputPlaybackEvent& event)
{
    // Set before the early return, so a line without a name is still an action event. Its edge
    // stays 0 from the clearing in readEvent, and applyActionEvent then finds no key for it.
    event.m_type = PInputPlaybackEvent::Action;
    if (rest[0] == ':')
        return;
    const char* nameEnd = std::strchr(rest, ':');
    const size_t nameLength = nameEnd ? static_cast<size_t>(nameEnd - rest) : std::strlen(rest);
    decodeActionName(event.m_action.m_name, rest, nameLength);
    // Anything but '+' after the name counts as the negative edge, and so does a name with no
    // colon after it.
    event.m_action.m_edge = nameEnd && nameEnd[1] == '+' ? 1 : 2;
    // The edge character must exist before the text behind it is read, or nameEnd + 2 would lie
    // past the terminator. "Jump:+:1" leaves ":1" for sscanf and gives the value 1.
    if (nameEnd && nameEnd[1]) {
        int value = 0;
        std::sscanf(nameEnd + 2, ":%d", &value);
        event.m_action.m_value = static_cast<uint8_t>(value);
    }
}

// Parameters are cut to the event's size at load and handed to the extension at playback, so both
// constants must agree.
static_assert(PInputPlaybackEvent::kParametersSize == PInputLogExtension::kParametersSize);

// The application's own line type: its parameters are kept for the extension.
bool readApplicationLine(PApplication* application, const char* field, const char* rest,
                         PInputPlaybackEvent& event)
{
    const PInputLogExtension* extension = application ? application->getInputLogExtension() : nullptr;
    // A false result sends the line on to the script commands, so the extension's line name takes
    // precedence over a command of the same name.
    if (!extension || std::strcmp(field, extension->getLineName()) != 0)
        return false;
    event.m_type = PInputPlaybackEvent::ApplicationLine;
    copyCut(event.m_line.m_parameters, PInputPlaybackEvent::kParametersSize, rest, std::strlen(rest));
    return true;
}

void readScriptEvent(PApplication* application, const char* field, const char* rest,
                     PInputPlaybackEvent& event)
{
    const PApplicationScript* script = application ? application->getApplicationScript() : nullptr;
    // The name is resolved once, at load, and the event keeps only the index. That index is valid
    // only while the script's command table keeps its order.
    const int command = script ? script->findCommandIndex(field) : -1;
    // An unknown command leaves the event at type None, but readEvent still keeps it in the array.
    if (command < 0) {
        printMessage(MessageWarning, "Unknown input identifier: <%s> (no more warnings).\n", field);
        return;
    }
    event.m_type = PInputPlaybackEvent::ScriptCommand;
    event.m_script.m_command = static_cast<uint32_t>(command);
    copyCut(event.m_script.m_parameters, PInputPlaybackEvent::kParametersSize, rest, std::strlen(rest));
    printMessage(MessageInfo, "Found embedded script command: <%s> params: <%s> @ frame %d\n", field,
                 event.m_script.m_parameters, event.m_frame);
}

// Ties the name of a mouse line to its change and to how many numbers must follow it.
struct PMouseLine
{
    const char* name;
    PInputPlaybackEvent::MouseChange change;
    uint32_t numberCount;
};

// The entries must stand in the order of MouseChange, because applyMouseLine looks up the name
// with m_change as the index.
constexpr PMouseLine kMouseLines[] = {
    {"MouseMove", PInputPlaybackEvent::MouseMove, 2},
    {"MouseButton", PInputPlaybackEvent::MouseButton, 2},
    {"MouseWheel", PInputPlaybackEvent::MouseWheel, 1},
};

// Bad is kept apart from NotMouse so that a mouse line with wrong numbers is dropped instead of
// being tried as a script command of the same name.
enum class PLineRead
{
    NotMouse,
    Mouse,
    Bad
};

PLineRead readMouseLine(const char* field, const char* rest, PInputPlaybackEvent& event)
{
    for (const PMouseLine& line : kMouseLines) {
        if (std::strcmp(field, line.name) != 0)
            continue;
        int32_t values[2] = {};
        // The numbers are checked first, so makeMouseEvent sees only values that were really read.
        // "MouseButton:3:1" passes the first test and fails the second, as there is no button 3.
        if (readWholeNumbers(rest, ':', values, line.numberCount) && makeMouseEvent(line.change, values, event))
            return PLineRead::Mouse;
        printMessage(MessageWarning, "Unrecognised argument '%s' passed to %s @ frame %d: line ignored\n", rest,
                     line.name, event.m_frame);
        return PLineRead::Bad;
    }
    return PLineRead::NotMouse;
}

// "width:height" of a display line; false, with a line in the log, for anything else.
bool readDisplayLine(const char* rest, PInputPlaybackEvent& event)
{
    int32_t values[2] = {};
    // readWholeNumbers already limits the upper end, so each side lies within 1..32767.
    if (!readWholeNumbers(rest, ':', values, 2) || values[0] <= 0 || values[1] <= 0) {
        printMessage(MessageWarning, "Unrecognised argument '%s' passed to %s @ frame %d: line ignored\n", rest,
                     kDisplayLineName, event.m_frame);
        return false;
    }
    event.m_type = PInputPlaybackEvent::Display;
    event.m_display.m_width = values[0];
    event.m_display.m_height = values[1];
    return true;
}

// frame:type:rest, where the type field decides how the rest reads; false for a line left out.
bool readEvent(PApplication* application, char* line, PInputPlaybackEvent& event)
{
    // A line of a CR LF file loses its carriage return; a line without one keeps every character.
    const size_t length = std::strlen(line);
    if (length && line[length - 1] == '\r')
        line[length - 1] = '\0';
    // Zero is type None and edge 0, which is what remains where a line gives nothing to fill in.
    std::memset(&event, 0, sizeof(event));
    event.m_frame = kNoNumber;
    // Without a leading number the frame stays kNoNumber, so the event is overdue and is applied
    // as soon as the cursor reaches it.
    std::sscanf(line, "%d:", &event.m_frame);
    char* colon = std::strchr(line, ':'); // none when a NUL byte comes first
    char* field = colon ? colon + 1 : line + std::strlen(line);
    // For "120:KB:0:5:1" the frame is 120, the field is "KB" and the rest is "0:5:1"; later colons
    // stay in the rest.
    char* fieldEnd = std::strchr(field, ':');
    const char* rest = "";
    if (fieldEnd) {
        *fieldEnd = '\0';
        rest = fieldEnd + 1;
    }
    // Only the first two characters count here and for "IK", so a script command or extension line
    // whose name starts with either is not reached. The names below must match whole.
    if (std::strncmp(field, "KB", 2) == 0) {
        readKeyboardEvent(application, rest, event);
        return true;
    }
    if (std::strncmp(field, "IK", 2) == 0) {
        readActionEvent(rest, event);
        return true;
    }
    if (std::strcmp(field, kDisplayLineName) == 0)
        return readDisplayLine(rest, event);
    switch (readMouseLine(field, rest, event)) {
    case PLineRead::Mouse:
        return true;
    case PLineRead::Bad:
        return false;
    case PLineRead::NotMouse:
        break;
    }
    if (!readApplicationLine(application, field, rest, event))
        readScriptEvent(application, field, rest, event);
    return true;
}

bool applyMouseLine(PApplication* application, const PInputPlaybackEvent& event, int frame)
{
    const auto& mouse = event.m_mouse;
    // The line is traced before the application is looked at, so it shows in the log even when
    // nothing is applied.
    printMessage(MessageTrace, "INPUT:%d:%s:%d:%d @ frame=%d\n", event.m_frame, kMouseLines[mouse.m_change].name,
                 mouse.m_first, mouse.m_second, frame);
    if (!application)
        return false;
    applyMouseEvent(*application->getInputMapper(), event);
    return true;
}

void applyDisplayLine(PApplication* application, const PInputPlaybackEvent& event, int frame)
{
    const auto& display = event.m_display;
    printMessage(MessageTrace, "INPUT:%d:%s:%d:%d @ frame=%d\n", event.m_frame, kDisplayLineName, display.m_width,
                 display.m_height, frame);
    if (application)
        application->setPlayedDisplaySize(display.m_width, display.m_height);
}

bool applyKeyboardEvent(PApplication* application, const PInputPlaybackEvent& event, int frame)
{
    const auto& keyboardEvent = event.m_keyboard;
    printMessage(MessageTrace, "INPUT:%d:%s:%d:%d:%d @ frame=%d\n", event.m_frame, "KB", keyboardEvent.m_slot,
                 keyboardEvent.m_keyIndex, keyboardEvent.m_state, frame);
    // The slot is looked up again, since the keyboard found at load may no longer be there.
    PInputDeviceKeyboard* keyboard = keyboardInSlot(application, keyboardEvent.m_slot);
    if (!keyboard)
        return false;
    keyboard->m_queryState[keyboardEvent.m_keyIndex] = keyboardEvent.m_state;
    return true;
}

// Sets the keys of every key source of the actions of that name on the first keyboard.
bool applyActionEvent(PApplication* application, const PInputPlaybackEvent& event, int frame)
{
    const auto& actionEvent = event.m_action;
    printMessage(MessageTrace, "INPUT:%d:%s:%s:%s:%d @ frame=%d\n", event.m_frame, "IK", actionEvent.m_name,
                 actionEvent.m_edge == 1 ? "+" : "-", actionEvent.m_value, frame);
    PInputDeviceKeyboard* keyboard = keyboardInSlot(application, 0);
    bool changed = false;
    auto setKeys = [&](const PInputAction& action, const PInputSourceKey& source) {
        if (!(action.m_name == actionEvent.m_name))
            return;
        // An edge of 0 comes from a line without a name and selects no key.
        const uint32_t key = actionEvent.m_edge == 1   ? source.m_positiveKey
                             : actionEvent.m_edge == 2 ? source.m_negativeKey
                                                       : InputValue::None;
        // An empty key has no state to set.
        if (key < InputValue::FirstKey || key > InputValue::LastKey)
            return;
        keyboard->m_queryState[key - InputValue::FirstKey] = actionEvent.m_value;
        changed = true;
    };
    // setKeys writes through the keyboard pointer, so it may run only under this test.
    if (keyboard)
        forEachKeySource(*application->getInputMapper(), setKeys);
    // This also covers an action that was found but has no key for the edge, since changed is set
    // only when a key is written.
    if (!changed)
        printMessage(MessageWarning, "Couldn't map input action (%s) to input device.\n", actionEvent.m_name);
    return changed;
}

void applyScriptEvent(PApplication* application, const PInputPlaybackEvent& event, int frame)
{
    const PApplicationScript* script = application ? application->getApplicationScript() : nullptr;
    const PApplicationScriptCommand* command =
        script ? script->getCommand(event.m_script.m_command) : nullptr;
    printMessage(MessageTrace, "INPUT:%d:%s:%s @ frame=%d\n", event.m_frame, command ? command->m_name : "",
                 event.m_script.m_parameters, frame);
    if (command)
        command->m_handler(application, event.m_script.m_parameters);
}

void applyApplicationLine(PApplication* application, const PInputPlaybackEvent& event, int frame)
{
    PInputLogExtension* extension = application ? application->getInputLogExtension() : nullptr;
    printMessage(MessageTrace, "INPUT:%d:%s:%s @ frame=%d\n", event.m_frame, extension ? extension->getLineName() : "",
                 event.m_line.m_parameters, frame);
    if (extension)
        extension->playLine(event.m_frame, event.m_line.m_parameters);
}

// Applies the events from the cursor on while their frame passes the test; whether input changed.
template <typename Due> bool applyDueEvents(PApplication* application, Due due)
{
    bool changed = false;
    // The walk stops at the first event that is not due, so events should stand in frame order.
    // With frames 5, 9 and 7, the 7 waits behind the 9 and is applied in the pass for frame 10.
    // Count and cursor are read afresh each time because an event may load another log.
    while (g_cursor < g_events.getCount() && due(g_events.m_els[g_cursor].m_frame)) {
        // A copy: an applied command may load another log over the array.
        const PInputPlaybackEvent event = g_events.m_els[g_cursor++];
        // With |= the call runs for every event; a short-circuiting || would skip the events after
        // the first change.
        changed |= applyInputEvent(application, event, event.m_frame);
        application->writePlayedInput(event);
    }
    return changed;
}

} // namespace

void encodeActionName(const char* name, char* out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (uint32_t i = 0; name[i] && i < PInputPlaybackEvent::kActionNameSize - 1; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative, count as control characters
        // and index kDigits below its start.
        const auto c = static_cast<unsigned char>(name[i]);
        // The percent sign is escaped as well, so that decodeActionName can tell a written '%'
        // from the start of an escape. A colon becomes "%3A".
        if (c < 0x20 || c == 0x7F || c == ':' || c == '%') {
            *out++ = '%';
            *out++ = kDigits[c >> 4];
            *out++ = kDigits[c & 15];
        } else {
            *out++ = static_cast<char>(c);
        }
    }
    *out = '\0';
}

PResult loadInputLog(PApplication* application, const char* fileName)
{
    PArray<unsigned char, 1> text;
    char* begin = nullptr;
    char* end = nullptr;
    // A nonzero result is an error. The events loaded before are still untouched at this point.
    if (PResult result = readLog(fileName, text, begin, end))
        return result;

    char* line = nullptr;
    size_t length = 0;
    uint32_t count = 0;
    // The first walk only counts, so the array gets its size once; the second starts again at
    // begin and fills it.
    for (char* at = begin; nextLine(at, end, line, length);)
        count += isEventLine(line, length);
    // A cursor left by an earlier playback stays: a log that loads itself (or another log)
    // goes on after the event that loaded it, so no chain of logs can play forever.
    if (PResult result = g_events.resize(count))
        return result;

    uint32_t next = 0;
    g_applicationLinesEnd = 0;
    for (char* at = begin; nextLine(at, end, line, length);) {
        if (isEventLine(line, length)) {
            // The terminator replaces the line feed, which nextLine has already stepped past, so
            // the walk is not disturbed.
            line[length] = '\0';
            // A refused line adds 0, so the next line overwrites its slot.
            next += readEvent(application, line, g_events.m_els[next]);
            // After a refused line this looks at the previous event again, which only sets the
            // same mark a second time.
            if (next > 0 && g_events.m_els[next - 1].m_type == PInputPlaybackEvent::ApplicationLine)
                g_applicationLinesEnd = next;
        }
    }
    // Cuts off the slots that refused lines left at the end: 10 event lines with 2 refused leave 8
    // events.
    return next < count ? g_events.resize(next) : Result::Ok;
}

bool readWholeNumbers(const char* text, char separator, int32_t* values, uint32_t count)
{
    // With ':' and a count of 2, "12 : -7" gives 12 and -7, while "12:7x" fails on the text left
    // over. On failure the numbers read so far may already stand in values.
    const char* at = text;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0) {
            while (*at == ' ')
                ++at;
            if (*at++ != separator)
                return false;
        }
        while (*at == ' ')
            ++at;
        // A sign or a digit must start the number: strtol would skip other white space.
        if (!(*at == '-' || *at == '+' || (*at >= '0' && *at <= '9')))
            return false;
        char* numberEnd = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // refuse a good number.
        errno = 0;
        const long value = std::strtol(at, &numberEnd, 10);
        // A sign with no digit after it passes the test above and is caught here by numberEnd ==
        // at.
        if (numberEnd == at || errno == ERANGE || value < -kMouseNumberLimit || value > kMouseNumberLimit)
            return false;
        values[i] = static_cast<int32_t>(value);
        at = numberEnd;
    }
    while (*at == ' ')
        ++at;
    return *at == '\0';
}

bool makeMouseEvent(PInputPlaybackEvent::MouseChange change, const int32_t* values, PInputPlaybackEvent& event)
{
    if (change == PInputPlaybackEvent::MouseButton &&
        (values[0] < 0 || values[0] >= int32_t(PMouseState::kButtonCount) || values[1] < 0 || values[1] > 1))
        return false;
    event.m_type = PInputPlaybackEvent::Mouse;
    event.m_mouse.m_change = change;
    event.m_mouse.m_first = values[0];
    // The wheel brings only one number, so values[1] must not be read for it.
    event.m_mouse.m_second = change == PInputPlaybackEvent::MouseWheel ? 0 : values[1];
    return true;
}

void applyMouseEvent(PInputMapper& mapper, const PInputPlaybackEvent& event)
{
    const auto& mouse = event.m_mouse;
    PMouseWrites& writes = mapper.m_mouseWrites;
    switch (mouse.m_change) {
    case PInputPlaybackEvent::MouseMove:
        // The flag is needed beside the numbers because 0:0 is a valid position. A second move
        // before the latch replaces the first.
        writes.m_moved = 1;
        writes.m_x = mouse.m_first;
        writes.m_y = mouse.m_second;
        break;
    case PInputPlaybackEvent::MouseButton:
        // The button indexes the array unchecked here; makeMouseEvent has limited it to the button
        // count, and an event built in another way must keep to the same range.
        writes.m_buttons[mouse.m_first] = static_cast<int8_t>(mouse.m_second);
        break;
    case PInputPlaybackEvent::MouseWheel:
        // Two turns before one latch add up; the sum stays within what a log line can hold.
        writes.m_wheel = std::clamp(writes.m_wheel + mouse.m_first, -kMouseNumberLimit, kMouseNumberLimit);
        break;
    }
}

int countInputLogFrames(const char* fileName)
{
    PArray<unsigned char, 1> text;
    char* at = nullptr;
    char* end = nullptr;
    if (PResult result = readLog(fileName, text, at, end))
        return static_cast<int>(result);
    // A line that does not start with a number leaves this as it was, so the result is the last
    // number found, not the largest.
    int frames = 0;
    char* line = nullptr;
    size_t length = 0;
    // When the loop ends, at points to the text after the last feed, which the NUL added by
    // readLog terminates.
    while (nextLine(at, end, line, length)) {
        // Without the terminator an empty line would take the number of the next one, since %d
        // skips line feeds.
        line[length] = '\0';
        std::sscanf(line, "%d:", &frames);
    }
    // The last line counts even without its line feed.
    std::sscanf(at, "%d:", &frames);
    return frames;
}

// The result tells runPlaybackPass whether preAnimate must run before the step. Script commands,
// extension lines and display lines report false whatever they do.
bool applyInputEvent(PApplication* application, const PInputPlaybackEvent& event, int frame)
{
    switch (event.m_type) {
    case PInputPlaybackEvent::Keyboard:
        return applyKeyboardEvent(application, event, frame);
    case PInputPlaybackEvent::Action:
        return applyActionEvent(application, event, frame);
    case PInputPlaybackEvent::ScriptCommand:
        applyScriptEvent(application, event, frame);
        return false;
    case PInputPlaybackEvent::ApplicationLine:
        applyApplicationLine(application, event, frame);
        return false;
    case PInputPlaybackEvent::Mouse:
        return applyMouseLine(application, event, frame);
    case PInputPlaybackEvent::Display:
        applyDisplayLine(application, event, frame);
        return false;
    // Events left at type None at load arrive here, such as a line for a missing keyboard or an
    // unknown command.
    default:
        if (!g_warnedUnknownEvent) {
            g_warnedUnknownEvent = true;
            printMessage(MessageWarning, "Unknown input identifier found (no more warnings).\n");
        }
        return false;
    }
}

namespace {

PResult runPlaybackPass(PApplication* application)
{
    // Window resizes are dropped while playback frames run.
    application->clearResizePending();
    if (g_cursor < g_events.getCount()) {
        // Read once, so a command that changes the frame count does not change which events are
        // due in this pass.
        const int frame = application->getFrameCount();
        bool changed =
            applyDueEvents(application, [frame](int32_t eventFrame) { return eventFrame < frame; });
        changed |= applyDueEvents(application, [frame](int32_t eventFrame) { return eventFrame == frame; });
        // One preAnimate call serves all the events of the pass, and it comes before the step. If
        // it fails, the frame is not stepped.
        if (changed) {
            if (PResult result = application->preAnimate())
                return result;
        }
        // Because a load keeps the cursor, it must go back to 0 here for the next log to start at
        // its first event.
        if (g_cursor >= g_events.getCount())
            releaseEvents();
    }
    // An event just applied may have asked to quit; the remaining events are then dropped and no
    // step is made.
    if (application->getQuit()) {
        releaseEvents();
        return Result::Ok;
    }
    if (PResult result = application->step())
        return result;
    // The script step has counted this frame already.
    application->setFrameCount(application->getFrameCount() - 1);
    return Result::Ok;
}

} // namespace

PResult playbackFrame(PApplication* application, const char*)
{
    // A "Frames" line of a log runs while a pass applies it: a second pass inside the first
    // would nest once per such line, and enough of them overflow the stack.
    if (g_passRunning) {
        if (!g_warnedNestedPass) {
            g_warnedNestedPass = true;
            printMessage(MessageWarning, "Frames ignored while a playback frame runs (no more warnings).\n");
        }
        // Ok rather than an error: the running pass simply goes on with its own events.
        return Result::Ok;
    }
    g_passRunning = true;
    // The result is held until the flag is cleared, so a failed pass does not block later ones.
    const PResult result = runPlaybackPass(application);
    g_passRunning = false;
    return result;
}

bool inputPlaybackHoldsApplicationLines()
{
    // Extension lines at indices 2 and 5 make the mark 6. The cursor moves before an event is
    // applied, so this is already false while the last such line plays.
    return g_cursor < g_applicationLinesEnd;
}

bool inputPlaybackMayReadWithin(const PApplication& application, int frames)
{
    const PApplicationScript* script = application.getApplicationScript();
    const uint32_t count = g_events.getCount();
    // The frames argument should not be negative: the cast would make it huge, and the answer
    // would be true.
    if (!script || script->getPendingFrames() <= static_cast<uint32_t>(frames) || g_cursor >= count)
        return true;
    const int last = application.getFrameCount() + frames;
    // The last event stands for the end of the log, which holds when the events are in frame
    // order.
    if (g_events.m_els[count - 1].m_frame <= last)
        return true;
    // This is -1 when the script has no such command, and no stored index equals that.
    const int renderFrame = script->findCommandIndex("RenderFrame");
    // At frame 100 with 5 frames asked for, last is 105: a RenderFrame at 103 gives true, one at
    // 106 does not. The loop relies on frame order, as it ends at the first later event.
    for (uint32_t i = g_cursor; i < count && g_events.m_els[i].m_frame <= last; ++i) {
        const PInputPlaybackEvent& event = g_events.m_els[i];
        if (event.m_type == PInputPlaybackEvent::ScriptCommand &&
            static_cast<int>(event.m_script.m_command) == renderFrame)
            return true;
    }
    return false;
}

uint32_t getInputPlaybackEventCount()
{
    return g_events.getCount();
}

const PInputPlaybackEvent* getInputPlaybackEvents()
{
    // Points into the live array, so a later load or the release at the end of playback can leave
    // the pointer stale.
    return g_events.m_els;
}

uint32_t getInputPlaybackCursor()
{
    return g_cursor;
}

} // namespace Vudad::PFramework

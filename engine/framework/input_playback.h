#pragma once

#include "engine/platform/result.h"

#include <cstdint>

namespace Vudad::PFramework {

class PApplication;
class PInputMapper;

// One line of an input log, loaded for playback.
struct PInputPlaybackEvent
{
    enum Type : int32_t
    {
        None = 0,
        Keyboard = 1,
        Action = 2,
        ScriptCommand = 3,
        ApplicationLine = 4, // a line of the application's input-log extension
        Mouse = 5,
        Display = 6 // the display's size as the recorded run saw it
    };

    // What a mouse event changes: the cursor to (first, second), button first's level to
    // second, or the wheel by first steps.
    enum MouseChange : int32_t
    {
        MouseMove,
        MouseButton,
        MouseWheel
    };

    static constexpr uint32_t kActionNameSize = 128;
    static constexpr uint32_t kParametersSize = 132;

    int32_t m_type;
    int32_t m_frame;
    union {
        struct
        {
            uint8_t m_slot;
            uint8_t m_keyIndex; // key value minus 27
            uint8_t m_state;
        } m_keyboard;
        struct
        {
            char m_name[kActionNameSize];
            int32_t m_edge; // 1 the positive key, 2 the negative one
            uint8_t m_value;
        } m_action;
        struct
        {
            uint32_t m_command; // its index in the application script's command table
            char m_parameters[kParametersSize];
        } m_script;
        struct
        {
            char m_parameters[kParametersSize];
        } m_line;
        struct
        {
            int32_t m_change; // a MouseChange
            int32_t m_first;
            int32_t m_second;
        } m_mouse;
        struct
        {
            int32_t m_width;
            int32_t m_height;
        } m_display;
    };
};

// The mouse lines of a log: "MouseMove" (window x, y), "MouseButton" (button 0 left, 1 middle,
// 2 right; state 0 or 1) and "MouseWheel" (steps, up positive); the script commands MouseMove,
// MouseDown, MouseUp and MouseWheel make the same changes. Numbers lie within -32767..32767.
constexpr int32_t kMouseNumberLimit = 32767;
// Reads exactly count whole numbers separated by the separator (spaces around each allowed);
// false for any other text, or a number out of range.
bool readWholeNumbers(const char* text, char separator, int32_t* values, uint32_t count);
// The event of a mouse change made from its numbers (two for a move or a button, one for the
// wheel); false, with the event unchanged, for a button outside 0..2 or a state not 0 or 1.
bool makeMouseEvent(PInputPlaybackEvent::MouseChange change, const int32_t* values, PInputPlaybackEvent& event);
// Writes the event's change for the next latch to take: a cursor or button the game then reads
// until the device changes, wheel steps for that latch's frame.
void applyMouseEvent(PInputMapper& mapper, const PInputPlaybackEvent& event);

// The display line of a log, "Display" (width, height, both above 0): the size of the display
// the recorded run saw, which the run played back then sees in its place.
constexpr const char* kDisplayLineName = "Display";

// Replaces the loaded events (process-wide) with the lines of an input log; the playback cursor
// stays where an earlier playback left it. A mouse or display line with bad parameters is left
// out, with a line in the log. Result::Ok; Result::NotFound when the file cannot be
// opened; Result::OutOfMemory when memory runs out.
PResult loadInputLog(PApplication* application, const char* fileName);
// The frame number of the log's last line that starts with one; 0 for none; Result::NotFound when the file
// cannot be opened.
int countInputLogFrames(const char* fileName);
// Applies one event as of the given frame; whether keyboard or action input changed. A line of
// the application's extension goes to the extension with the event's own frame.
bool applyInputEvent(PApplication* application, const PInputPlaybackEvent& event, int frame);
// An action name as a log line holds it: '%', ':' and control characters as "%XX", so that
// every name reads back whole and none ends its line. At most the characters a playback
// event keeps are written; out holds kEncodedActionNameSize bytes.
constexpr uint32_t kEncodedActionNameSize = 3 * (PInputPlaybackEvent::kActionNameSize - 1) + 1;
void encodeActionName(const char* name, char* out);
// The "Frames" command: this frame's due events, then one frame step. A pass asked for while
// one runs (a "Frames" line of a log) is ignored with a warning.
PResult playbackFrame(PApplication* application, const char* parameters);

// Whether a line of the application's extension lies among the events not yet applied.
bool inputPlaybackHoldsApplicationLines();
// Whether the played run may read a frame's picture within the next `frames` frames: a RenderFrame
// line of the log lies there, or the log's end, or the end of the script's running "Frames" (the
// script's next command may read the picture). True when nothing is played: the run is not known.
bool inputPlaybackMayReadWithin(const PApplication& application, int frames);
// The loaded events and the index of the next one to apply (tests look at them).
uint32_t getInputPlaybackEventCount();
const PInputPlaybackEvent* getInputPlaybackEvents();
uint32_t getInputPlaybackCursor();

} // namespace Vudad::PFramework

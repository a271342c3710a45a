// The conversation interpreter, on the PhoneCallScreen's variables. It looks only at the line it
// is sent to and the lines after it:
//   "Them:"      223 := n + 1 (the caller hook may move it), alarm 0 := 50 + 65 * length of line
//                n + 1 / 150: the caller text is said when the alarm runs out
//   "Me:"        the options of slots n + 1, + 3, + 5 (numbers on the lines after them) into 765,
//                their count into 285; none left and line n + 7 "After:": on at n + 8
//   "END SCENE"  553 := 1; alarm 1 := 1 in the epilogue, else alarm 0 := 65 (the disconnect)
//   else         the conversation stops there
// Saying a line appends it to the log (416 texts, 299 speakers, 301 tops, 300 the next index),
// plays the message sound and goes on at the number on the line after it. A jump outside lines
// 1..1000 stops with "ParseConversation: no line <n>"; line 0 (a number line that is no number)
// stops silently, as it always did.
#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "game/frontend/frontend_module.h"
#include "game/story/conversation.h"
#include "gml/crt.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"

#include "app/sound/sound_builtins.h"

namespace story {
namespace {

constexpr char16_t kAfter[] = u"After:";
constexpr char16_t kEndScene[] = u"END SCENE";
constexpr int32_t kOptionSlots = 3;
// A reply choice: option k's text on line n + 2k - 1, its number below it, "After:" on n + 7.
constexpr int32_t kAfterOffset = 7;
constexpr double kCharactersPerPause = 150.0;
constexpr int32_t kTypingAlarm = 0;
constexpr int32_t kPublishAlarm = 1;
constexpr int32_t kNoLine = 0;
constexpr char16_t kTraceEnd[] = u"#";

using frontend::shown;

std::u16string lineText(Self self, int32_t line)
{
    return shown(scriptLine(self, line));
}

std::u16string numberText(double n)
{
    return shown(Value::from_real(n));
}

bool inEpilogue()
{
    return gml::BuiltinGlobals::room.to_int() == rm::Epilogue;
}

// The text joins the log under the speaker, one pitch below the message before it.
void sayText(Self self, const Value& said, const std::u16string& speaker)
{
    gml::sound_play(game::sound(snd::MessageClick));
    const uint32_t at = uint32_t(self.integer(var::chat_next));
    self[var::chat_texts][at] = said;
    self[var::chat_tops][at] = self[var::chat_tops][at - 1].real() + self.real(var::line_gap);
    self[var::chat_speakers][at] = speaker;
    self[var::chat_scrolled] = 0;
    self[var::chat_next] += 1;
    self[var::chat_texts][at + 1] = u"";
}

void continueAt(Self self, const Value& numberLine)
{
    const double target = gml::real(numberLine);
    conversation_trace(u"Line said, heading to " + numberText(target));
    ParseConversation(self, Value::from_real(target));
}

void sayCallerLine(Self self, double n)
{
    conversation_trace(u"Found a Them: at " + numberText(n) + u", setting alarm");
    self[var::pending_line] = n + 1;
    story_caller_line_hook(self);
    // Measured on the line the block names, even when the hook has sent the caller elsewhere.
    const double length = gml::string_length(lineText(self, int32_t(n) + 1));
    self.alarm(kTypingAlarm) =
        int32_t(self.real(var::typing_pause) + self.real(var::typing_pause_per_150) * length / kCharactersPerPause);
}

void offerReplies(Self self, double n)
{
    conversation_trace(u"Found a Me: at " + numberText(n) + u", reading in options");
    conversation_options_read(self, Value::from_real(n));
    if (equals(self[var::option_count], 0) && lineText(self, int32_t(n) + kAfterOffset) == kAfter)
        ParseConversation(self, Value::from_real(n + kAfterOffset + 1));
}

void endScene(Self self, double n)
{
    conversation_trace(u"End scene reached at " + numberText(n));
    self[var::scene_ended] = 1;
    if (inEpilogue())
        self.alarm(kPublishAlarm) = 1;
    else
        self.alarm(kTypingAlarm) = self.integer(var::typing_pause_per_150);
}

} // namespace

Value scriptLine(Self self, int32_t line)
{
    if (line < 1 || line > kMostScriptLines)
        return Value::none();
    return self[var::script_lines][uint32_t(line)].value();
}

void scriptLineSet(Self self, int32_t line, const std::u16string& text)
{
    if (line >= 1 && line <= kMostScriptLines)
        self[var::script_lines][uint32_t(line)] = text;
}

void ParseConversation(Self self, const Value& line)
{
    const double n = line.to_real();
    if (n == kNoLine)
        return;
    if (n < 1 || n >= kMostScriptLines + 1) {
        Vudad::printMessage(Vudad::MessageError, "ParseConversation: no line %s\n",
                            gml::narrowLowByte(numberText(n)).c_str());
        return;
    }
    const std::u16string block = lineText(self, int32_t(n));
    if (block == kThem)
        sayCallerLine(self, n);
    else if (block == kMe)
        offerReplies(self, n);
    else if (block == kEndScene)
        endScene(self, n);
}

void conversation_options_read(Self self, const Value& line)
{
    const double n = line.to_real();
    self[var::option_count] = 0;
    for (self[var::loop_i] = 0; self.integer(var::loop_i) < kOptionSlots; self[var::loop_i] += 1) {
        self[var::option_slot] = n + 1 + 2 * self.integer(var::loop_i);
        story_option_filter(self);
        if (!lineText(self, self.integer(var::option_slot)).empty()) {
            self[var::option_count] += 1;
            self[var::option_lines][uint32_t(self.integer(var::option_count))] = self[var::option_slot];
        }
    }
    conversation_trace(numberText(self.real(var::option_count)) + u" options found.");
}

void conversation_line_say(Self self, const Value& line, const Value& speaker)
{
    const int32_t n = int32_t(line.to_real());
    sayText(self, text(lineText(self, n)), shown(speaker));
    continueAt(self, text(lineText(self, n + 1)));
}

// The option's text and number are taken and its slot emptied before the jump: a reply choice
// reached at once no longer lists it (with an empty text that would stall the call).
void conversation_option_choose(Self self, const Value& option)
{
    const int32_t k = option.to_int();
    VUDAD_ASSERT(k >= 1 && k <= self.integer(var::option_count));
    phone_chat_autoscroll(self);
    self[var::chosen_line] = self[var::option_lines][uint32_t(k)];
    const int32_t chosen = self.integer(var::chosen_line);
    const Value said = text(lineText(self, chosen));
    const Value numberLine = text(lineText(self, chosen + 1));
    scriptLineSet(self, chosen, u"");
    scriptLineSet(self, chosen + 1, u"");
    sayText(self, said, kMe);
    continueAt(self, numberLine);
    story_choice_record(self);
}

void conversation_trace(const std::u16string& text)
{
    const std::u16string traced = first(obj::DebugOverlay).text(var::debug_text) + text + kTraceEnd;
    setEach(obj::DebugOverlay, var::debug_text, traced);
}

} // namespace story

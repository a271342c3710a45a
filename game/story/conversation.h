#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/story/story_access.h"

// The phone calls' conversation scripts: the reader of a script file and the interpreter that
// walks it on the PhoneCallScreen's variables (self is always the screen).

namespace story {

// A script holds lines 1 to 1000; no array element outside them is ever read or written.
constexpr int32_t kMostScriptLines = 1000;

// What the reader made of a script file's bytes: its lines as they are stored (CR dropped, each
// cut to its first 1023 bytes, up to and with "END SCENE", at most 1000), or why it is refused
// (a 0 byte, a line 1 other than "Them:"), with no lines then.
struct ConversationRead
{
    std::vector<std::string> lines;
    const char* refusal = nullptr;
};
ConversationRead readConversation(std::string_view bytes);

// Why a script name is refused (null for a plain "<name>.vmc"): only such a name opens under
// "Scripts\"; the Player's script name comes back from snapshots unchecked.
const char* conversationNameRefusal(std::u16string_view name);

// conversation_file.cpp: the reader.
void LoadConversationScript(Self self);

// conversation.cpp: the interpreter.
void ParseConversation(Self self, const Value& line);
void conversation_options_read(Self self, const Value& line);
void conversation_line_say(Self self, const Value& line, const Value& speaker);
void conversation_option_choose(Self self, const Value& option);
void conversation_trace(const std::u16string& text);

// story_hooks.cpp: the story's rules at a caller line, a chosen option and an offered option.
void story_caller_line_hook(Self self);
void story_choice_record(Self self);
void story_option_filter(Self self);

// phone_pages.cpp: the call screen's drawing.
void phone_chat_draw(Self self);
void phone_message_draw(Self self, const Value& text, const Value& speaker, const Value& top);
void phone_chat_autoscroll(Self self);
void phone_options_draw(Self self);
void phone_button(Self self, const Value& x, const Value& y, const Value& label);
void phone_status_label(Self self, const Value& x, const Value& y, const Value& text);
void BlogPostComposer(Self self);

// The line's text in the loaded script; the empty text for a line never stored or outside 1..1000.
Value scriptLine(Self self, int32_t line);
// The line written, when it lies in 1..1000.
void scriptLineSet(Self self, int32_t line, const std::u16string& text);

// The speakers as the log holds them.
inline constexpr char16_t kThem[] = u"Them:";
inline constexpr char16_t kMe[] = u"Me:";
// The labels the call screen's buttons act on.
inline constexpr char16_t kCaseNotes[] = u"Case Notes";
inline constexpr char16_t kStartMission[] = u"Start mission";

} // namespace story

// The conversation script reader: "Scripts\" + the Player's script name (552) into the screen's
// lines (103), each through the swear filter, the count in 1043.
//   a missing file        one line "LoadConversationScript: Scripts\<name> is missing ...";
//                         the caller says that the conversation is missing, and nothing more
//   a refused name/file   one line "LoadConversationScript: <name> refused: <reason>", 1043 0;
//                         a file over 1 MiB is refused before it is read
// A refused script leaves line 1 "END SCENE": the chat stays empty. Either way the call button
// still leaves.
#include "engine/core/log.h"
#include "game/frontend/frontend.h"
#include "game/story/conversation.h"
#include "gml/crt.h"
#include "gml/file_builtins.h"

namespace story {
namespace {

// file_text_read_string hands this many bytes of a line; the rest of it is skipped.
constexpr size_t kLineBytesLimit = 1023;
// A thousand lines of what the reader keeps of each: larger files are refused before they are read.
constexpr uint64_t kMostBytes = Vudad::Platform::mostBytesOf(Vudad::Platform::FileKind::Conversation);
constexpr char kOpening[] = "Them:";
constexpr char kEndScene[] = "END SCENE";
constexpr char16_t kScriptFolder[] = u"Scripts\\";
constexpr char16_t kExtension[] = u".vmc";
constexpr char16_t kUnseenDebrief[] = u"ActPolice5DebriefUnseen.vmc";
constexpr char16_t kSeenDebrief[] = u"ActPolice5DebriefSeen.vmc";
constexpr char16_t kFirstControl = 0x20;
constexpr char16_t kDelete = 0x7f;

constexpr char16_t kMissingLine[] = u"(The conversation is missing: ";
constexpr int32_t kMissingLines = 2;

// A call whose script cannot be read still shows its caller, saying so; its number line is
// empty, so nothing follows and the scene never ends (the call button leaves as ever).
void sayMissing(Self self, const std::u16string& path)
{
    Vudad::printMessage(Vudad::MessageError,
                        "LoadConversationScript: %s is missing or cannot be read: the call has no conversation\n",
                        gml::fileNameBytes(path).c_str());
    scriptLineSet(self, 1, u"Them:");
    scriptLineSet(self, 2, kMissingLine + path + u")");
    self[var::script_line_count] = kMissingLines;
}

} // namespace

ConversationRead readConversation(std::string_view bytes)
{
    ConversationRead read;
    if (bytes.find('\0') != std::string_view::npos) {
        read.refusal = "it holds a 0 byte";
        return read;
    }
    std::string line;
    size_t at = 0;
    while (at < bytes.size() && read.lines.size() < size_t(kMostScriptLines)) {
        const size_t end = std::min(bytes.find('\n', at), bytes.size());
        line.clear();
        for (const char byte : bytes.substr(at, end - at)) {
            if (byte != '\r' && line.size() < kLineBytesLimit)
                line += byte;
        }
        read.lines.push_back(line);
        at = end + 1;
        if (line == kEndScene)
            break;
    }
    if (read.lines.empty() || read.lines.front() != kOpening) {
        read.lines.clear();
        read.refusal = "its line 1 is not \"Them:\"";
    }
    return read;
}

const char* conversationNameRefusal(std::u16string_view name)
{
    const std::u16string_view extension = kExtension;
    if (name.size() <= extension.size() || name.substr(name.size() - extension.size()) != extension)
        return "the name does not end in \".vmc\"";
    for (const char16_t unit : name) {
        if (unit < kFirstControl || unit == kDelete)
            return "the name holds a control character";
        if (unit == u'\\' || unit == u'/')
            return "the name holds a folder separator";
    }
    if (name.find(u"..") != std::u16string_view::npos)
        return "the name holds \"..\"";
    return nullptr;
}

void LoadConversationScript(Self self)
{
    scriptLineSet(self, 1, u"END SCENE");
    self[var::loop_i] = 0;
    self[var::script_line_count] = 0;
    const Self player = first(obj::Player);
    if (player.text(var::call_script) == kUnseenDebrief && equals(global(glb::story_camera_saw_player_84), 1) &&
        equals(global(glb::story_police_debrief_line), 1))
        setEach(obj::Player, var::call_script, kSeenDebrief);
    const std::u16string name = first(obj::Player).text(var::call_script);
    const auto refuse = [&](const char* reason) {
        Vudad::printMessage(Vudad::MessageError, "LoadConversationScript: %s refused: %s\n",
                            gml::fileNameBytes(name).c_str(), reason);
    };
    if (const char* refusal = conversationNameRefusal(name))
        return refuse(refusal);
    const std::u16string path = kScriptFolder + name;
    std::string bytes;
    if (!gml::file_exists(path))
        return sayMissing(self, path);
    const Vudad::PResult result = gml::readRecordFile(path, kMostBytes, bytes);
    if (result == Vudad::Result::OutOfRange)
        return refuse("the file is larger than 1048576 bytes");
    if (result)
        return sayMissing(self, path);
    const ConversationRead read = readConversation(bytes);
    if (read.refusal)
        return refuse(read.refusal);
    // Past the file's end the reader hands empty lines up to line 1000, as the text reader does.
    for (int32_t line = 1; line <= kMostScriptLines; ++line) {
        self[var::loop_i] = line;
        const size_t index = size_t(line - 1);
        const std::string raw = index < read.lines.size() ? read.lines[index] : std::string();
        scriptLineSet(self, line, frontend::swear_filter(self, text(gml::widenLatin1(raw))).as_string());
        if (raw == kEndScene)
            break;
    }
    self[var::script_line_count] = self[var::loop_i];
}

} // namespace story

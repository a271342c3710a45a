// libFuzzer over the conversation script reader: every input is read as a script file and, as
// UTF-16 units, checked as a script name; what the reader accepts must be what the interpreter
// counts on. The corpus lives in tests/fuzz/conversation_script.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/story/conversation.h"

namespace {

constexpr size_t kLineBytesLimit = 1023;
constexpr char kOpening[] = "Them:";
constexpr char kEndScene[] = "END SCENE";

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const story::ConversationRead read = story::readConversation(bytes);
    if (read.refusal) {
        require(read.lines.empty());
    } else {
        require(!read.lines.empty() && read.lines.size() <= size_t(story::kMostScriptLines));
        require(read.lines.front() == kOpening);
        for (size_t i = 0; i < read.lines.size(); ++i) {
            const std::string& line = read.lines[i];
            require(line.size() <= kLineBytesLimit);
            require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
            // Nothing is kept past "END SCENE".
            require(line != kEndScene || i + 1 == read.lines.size());
        }
    }
    const std::u16string name(bytes.begin(), bytes.end());
    if (!story::conversationNameRefusal(name)) {
        require(name.find(u'\\') == std::u16string::npos && name.find(u'/') == std::u16string::npos);
        require(name.find(u"..") == std::u16string::npos);
    }
    return 0;
}

// The story as the game's data set carries it: the conversation scripts of its "Scripts" folder
// and the text table the game's code is built with (data/story/content/texts.txt). No text the
// game shows is a stand-in, no call is a greeting, a reply and a farewell alone, every path
// through every call reaches its end, and every text fits the box the game draws it in, measured
// with the game's own font. The boxes do not change with the screen size: the call screen, the
// offers and the e-mail page lay themselves out from the view's centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_dir.h"
#include "tests/tools/data_kit/images/game_font.h"

namespace {

namespace fs = std::filesystem;

// A script as the game reads it: line i at index i (0 unused), up to "END SCENE".
struct Script
{
    std::string name;
    std::vector<std::string> lines;

    const std::string& at(size_t line) const
    {
        static const std::string kEmpty;
        return line < lines.size() ? lines[line] : kEmpty;
    }
    size_t number(size_t line) const { return size_t(std::max(0L, std::atol(at(line).c_str()))); }
};

std::vector<Script> gameScripts()
{
    std::vector<Script> scripts;
    for (const auto& entry : fs::directory_iterator(vtest::fromProgram(VELLMARK_GAME_SET "/Scripts"))) {
        if (entry.path().extension() != ".vmc")
            continue;
        Script script{entry.path().filename().string(), {""}};
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            script.lines.push_back(line);
            if (line == "END SCENE")
                break;
        }
        scripts.push_back(script);
    }
    std::sort(scripts.begin(), scripts.end(), [](const Script& a, const Script& b) { return a.name < b.name; });
    return scripts;
}

// The text table: key and text of each entry.
std::map<std::string, std::string> storyTexts()
{
    std::map<std::string, std::string> texts;
    std::ifstream in(vtest::fromProgram(VELLMARK_STORY_TEXTS));
    for (std::string line; std::getline(in, line);) {
        // "<key> <text>": a key starts with a letter; "#" starts a comment.
        if (line.empty() || !std::isalpha(static_cast<unsigned char>(line[0])))
            continue;
        const size_t keyEnd = line.find_first_of(" \t");
        const size_t textStart = line.find_first_not_of(" \t", keyEnd);
        if (keyEnd != std::string::npos && textStart != std::string::npos)
            texts[line.substr(0, keyEnd)] = line.substr(textStart);
    }
    return texts;
}

bool holdsPlaceholder(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text.find("placeholder") != std::string::npos;
}

// The slots of a reply choice at line p: the text lines of its options.
std::vector<size_t> optionSlots(const Script& script, size_t p)
{
    std::vector<size_t> slots;
    for (size_t slot = p + 1; slot <= p + 5; slot += 2) {
        if (!script.at(slot).empty())
            slots.push_back(slot);
    }
    return slots;
}

TEST(GameStory, TheSetHoldsTheCampaignsCalls)
{
    EXPECT_EQ(gameScripts().size(), 42u);
}

TEST(GameStory, NoShownTextIsAPlaceholder)
{
    for (const Script& script : gameScripts()) {
        for (size_t line = 1; line < script.lines.size(); ++line)
            EXPECT_FALSE(holdsPlaceholder(script.lines[line])) << script.name << ":" << line << ": " << script.lines[line];
    }
    const auto texts = storyTexts();
    EXPECT_GT(texts.size(), 100u);
    for (const auto& [key, text] : texts)
        EXPECT_FALSE(holdsPlaceholder(text)) << key << ": " << text;
}

// A stand-in call is a greeting, one reply and a farewell: every call of the campaign offers at
// least two replies and has its caller say at least three things.
TEST(GameStory, NoCallIsAGreetingAReplyAndAFarewell)
{
    for (const Script& script : gameScripts()) {
        size_t callerLines = 0, replies = 0;
        for (size_t line = 1; line < script.lines.size(); ++line) {
            if (script.lines[line] == "Them:")
                callerLines += !script.at(line + 1).empty();
            else if (script.lines[line] == "Me:")
                replies += optionSlots(script, line).size();
        }
        EXPECT_GE(callerLines, 3u) << script.name;
        EXPECT_GE(replies, 2u) << script.name;
    }
}

// Every way through a call ends at "END SCENE": from its first line, and from every caller line
// (a story hook may send the call to one that no number names), with each chosen option gone from
// the choice it was taken at, and a choice with none left going on at its "After:" line.
TEST(GameStory, EveryPathOfEveryCallReachesItsEnd)
{
    for (const Script& script : gameScripts()) {
        SCOPED_TRACE(script.name);
        ASSERT_EQ(script.at(1), "Them:");
        ASSERT_EQ(script.lines.back(), "END SCENE");
        size_t paths = 0;
        std::function<void(size_t, std::set<size_t>, std::set<std::pair<size_t, std::set<size_t>>>)> walk;
        walk = [&](size_t p, std::set<size_t> chosen, std::set<std::pair<size_t, std::set<size_t>>> seen) {
            if (!seen.insert({p, chosen}).second) {
                ADD_FAILURE() << "line " << p << " is reached again with nothing changed: the call never ends";
                return;
            }
            const std::string& kind = script.at(p);
            if (kind == "END SCENE") {
                ++paths;
            } else if (kind == "Them:") {
                walk(script.number(p + 2), chosen, seen);
            } else if (kind == "Me:") {
                std::vector<size_t> open;
                for (size_t slot : optionSlots(script, p)) {
                    if (!chosen.count(slot))
                        open.push_back(slot);
                }
                if (open.empty()) {
                    if (script.at(p + 7) == "After:")
                        walk(p + 8, chosen, seen);
                    else
                        ADD_FAILURE() << "the reply choice at line " << p << " has nothing left and no \"After:\"";
                }
                for (size_t slot : open) {
                    std::set<size_t> then = chosen;
                    then.insert(slot);
                    walk(script.number(slot + 1), then, seen);
                }
            } else {
                ADD_FAILURE() << "line " << p << " holds no block: \"" << kind << "\"";
            }
        };
        for (size_t line = 1; line < script.lines.size(); ++line) {
            if (line == 1 || script.lines[line] == "Them:")
                walk(line, {}, {});
        }
        EXPECT_GT(paths, 0u);
    }
}

// The boxes, in the game's font (lines 13 pixels apart where the game keeps the font's own
// spacing):
//   chat line      wrapped at 325 pixels, lines 18 apart; the chat area is 410 pixels high and a
//                  message whose box (5 pixels above and below) does not fit is never drawn
//   reply option   "3. " and its text on one row 35 pixels high: it ends inside the phone's bottom
//                  strip, 671 pixels right of the row's left edge (its box reaches 13 past the text)
//   case notes     wrapped at 170 pixels, from 40 above the phone's centre to its left column's
//                  bottom, 163 below it
//   caption        each line inside the right column, 190 pixels wide
//   e-mail         wrapped at 728 pixels, from 12 below the box's top to the button row, 388 lower
//   offer          header and message wrapped at 606 pixels, lines 20 apart, from 15 below the
//                  panel's top; the last line ends above the pay and the button (95 below it)
//   final message  as an offer, with no pay and no button: inside the panel, 128 pixels high
constexpr int32_t kChatWidth = 325, kChatPitch = 18, kChatHeight = 410 - 10;
constexpr int32_t kOptionWidth = 671 - 13;
constexpr int32_t kNotesWidth = 170, kNotesHeight = 163 + 40, kFontPitch = 13, kFontHeight = 11;
constexpr int32_t kCaptionWidth = 190 - 2;
constexpr int32_t kEmailWidth = 728, kEmailHeight = 388;
constexpr int32_t kOfferWidth = 606, kOfferPitch = 20, kOfferTop = 15, kOfferBottom = 95, kPanelHeight = 128;

int32_t height(const vtest::GameFont& font, const std::string& text, int32_t width, int32_t pitch)
{
    return int32_t(font.wrap(text, width).size() - 1) * pitch + kFontHeight;
}

TEST(GameStory, EveryLineOfEveryCallFitsTheCallScreen)
{
    vtest::GameFont font;
    ASSERT_TRUE(font.load());
    for (const Script& script : gameScripts()) {
        for (size_t p = 1; p < script.lines.size(); ++p) {
            if (script.lines[p] == "Them:") {
                const std::string& text = script.at(p + 1);
                EXPECT_LE(font.widest(text, kChatWidth), kChatWidth) << script.name << ":" << p + 1;
                EXPECT_LE(height(font, text, kChatWidth, kChatPitch), kChatHeight) << script.name << ":" << p + 1;
            } else if (script.lines[p] == "Me:") {
                for (size_t slot : optionSlots(script, p)) {
                    const std::string& text = script.at(slot);
                    EXPECT_EQ(text.find('#'), std::string::npos) << script.name << ":" << slot;
                    EXPECT_LE(font.measure("3. " + text), kOptionWidth) << script.name << ":" << slot << ": " << text;
                    EXPECT_LE(height(font, text, kChatWidth, kChatPitch), kChatHeight) << script.name << ":" << slot;
                }
            }
        }
    }
}

TEST(GameStory, EveryStoryTextFitsItsBox)
{
    vtest::GameFont font;
    ASSERT_TRUE(font.load());
    const auto texts = storyTexts();
    size_t emails = 0, notes = 0, captions = 0, offers = 0;
    auto ends = [](const std::string& key, const std::string& tail) {
        return key.size() > tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (const auto& [key, text] : texts) {
        SCOPED_TRACE(key);
        if (ends(key, "Email")) {
            ++emails;
            EXPECT_LE(font.widest(text, kEmailWidth), kEmailWidth);
            EXPECT_LE(height(font, text, kEmailWidth, kFontPitch), kEmailHeight);
        } else if (ends(key, "Notes") || ends(key, "NotesCorpLine")) {
            ++notes;
            EXPECT_LE(font.widest(text, kNotesWidth), kNotesWidth);
            EXPECT_LE(height(font, text, kNotesWidth, kFontPitch), kNotesHeight);
        } else if (ends(key, "Caption")) {
            ++captions;
            for (const std::string& line : font.wrap(text, 1 << 20))
                EXPECT_LE(font.measure(line), kCaptionWidth) << line;
        } else if (ends(key, "Header")) {
            ++offers;
            const std::string offer = key.substr(0, key.size() - 6);
            ASSERT_TRUE(texts.count(offer + "Message"));
            const size_t lines = font.wrap(text, kOfferWidth).size() +
                                 font.wrap(texts.at(offer + "Message"), kOfferWidth).size() - 1;
            EXPECT_LE(kOfferTop + int32_t(lines - 1) * kOfferPitch + kFontHeight, kOfferBottom);
        } else if (key == "FinalMessageText") {
            EXPECT_LE(kOfferTop + height(font, "#" + text, kOfferWidth, kOfferPitch), kPanelHeight);
        }
    }
    EXPECT_EQ(emails, 24u);
    EXPECT_EQ(notes, 9u);
    EXPECT_EQ(captions, 5u);
    EXPECT_EQ(offers, 24u);
}

} // namespace

// vellmark-random-input: a seeded random input log for `vellmark -input=`, to soak the game.
//
//   vellmark-random-input [--seed=N] [--frames=N] [--after=LOG [--cut=FRAME]] [--keys=NAME,...]
//                         [--window=WIDTHxHEIGHT] FILE
//
// The log holds N frames of keys held and let go, mouse moves, button presses and wheel turns, as
// a player mashing the controls would make them, then lets everything go and quits. The same seed
// gives the same bytes. With --after, the lines of a recorded log come first (its quit left out,
// and with --cut its frames from that one on) and the random frames follow its last frame, or
// start at the cut: the recording takes the game where the soak should start. Keys are named as the engine names them ("Key_A", "Key_Left_Shift"); the default set is
// the game's own controls, without Escape, so the pause menu does not take the run out of play.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/framework/input_semantics.h"

namespace {

using Vudad::PFramework::InputValue::FirstKey;

constexpr char kGameKeys[] = "Key_A,Key_D,Key_W,Key_S,Key_Left_Shift,Key_Left_Alt,Key_Left,Key_Right,Key_Up,"
                             "Key_Down,Key_Space,Key_Enter,Key_Q,Key_M,Key_E,Key_Tab";
// The first game frame of a run: the splash takes the frames before it.
constexpr int kFirstGameFrame = 363;
// As a recorded run writes it: one game frame at 60 frames a second.
constexpr char kTimestepLine[] = "0:Timestep:0.016660";

// How often each kind of input changes, as one chance in so many frames, and how long a key or
// button stays held, in frames.
constexpr uint32_t kKeyChance = 6;
constexpr uint32_t kMoveChance = 4;
constexpr uint32_t kJumpChance = 10; // of the moves: to anywhere, the others near the last point
constexpr uint32_t kButtonChance = 25;
constexpr uint32_t kWheelChance = 200;
constexpr uint32_t kLongestHold = 90;
constexpr int kStepNear = 40;
constexpr size_t kMostKeysHeld = 3;
// The mouse buttons a log names: left, middle, right; the middle one seldom.
constexpr int kButtons[] = {0, 0, 0, 2, 2, 1};

struct Options
{
    uint32_t seed = 1;
    int frames = 10000;
    std::string after;
    int cut = std::numeric_limits<int>::max();
    std::string keys = kGameKeys;
    int width = 1280;
    int height = 720;
    std::string file;
};

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
        if (name == "--seed")
            options.seed = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
        else if (name == "--frames")
            options.frames = std::atoi(value.c_str());
        else if (name == "--after")
            options.after = value;
        else if (name == "--cut")
            options.cut = std::atoi(value.c_str());
        else if (name == "--keys")
            options.keys = value;
        else if (name == "--window") {
            if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2)
                return false;
        } else if (argument.rfind("--", 0) == 0 || !options.file.empty())
            return false;
        else
            options.file = argument;
    }
    return options.frames > 0 && options.width > 0 && options.height > 0 && !options.file.empty();
}

// The log's key indices of the named keys; false, with the name, for one the engine does not know.
bool keyIndices(const std::string& names, std::vector<int>& indices)
{
    std::stringstream list(names);
    for (std::string name; std::getline(list, name, ',');) {
        const auto* key = Vudad::PFramework::findInputSemantic<Vudad::PFramework::PInputKeySemantic>(name.c_str());
        if (!key || key->m_value < FirstKey) {
            std::fprintf(stderr, "vellmark-random-input: no key is named \"%s\"\n", name.c_str());
            return false;
        }
        indices.push_back(int(key->m_value - FirstKey));
    }
    return !indices.empty();
}

// The recorded log's lines before the cut without its quit, and the frame after the last of them.
bool readPrefix(const std::string& file, int cut, std::string& text, int& nextFrame)
{
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "vellmark-random-input: %s cannot be read\n", file.c_str());
        return false;
    }
    for (std::string line; std::getline(in, line);) {
        int frame = 0;
        char kind[16] = "";
        if (std::sscanf(line.c_str(), "%d:%15[^:]", &frame, kind) == 2) {
            if (std::strcmp(kind, "Quit") == 0 || frame >= cut)
                continue;
            nextFrame = std::max(nextFrame, frame + 1);
        }
        text += line + "\n";
    }
    return true;
}

// What is held: each key or button with the frame it is let go in.
struct Held
{
    int index;
    int until;
};

class Generator
{
public:
    Generator(const Options& options, std::vector<int> keys)
        : m_options(options), m_keys(std::move(keys)), m_random(options.seed), m_x(options.width / 2),
          m_y(options.height / 2)
    {
    }

    // The lines of the frames [first, first + count), then the releases and the quit.
    std::string lines(int first, int count)
    {
        const int end = first + count;
        for (int frame = first; frame < end; ++frame) {
            releaseDue(frame);
            if (chance(kKeyChance) && m_heldKeys.size() < kMostKeysHeld)
                pressKey(frame);
            if (chance(kMoveChance))
                move(frame);
            if (chance(kButtonChance))
                pressButton(frame);
            if (chance(kWheelChance))
                add(frame, "MouseWheel:" + std::to_string(chance(2) ? 1 : -1));
        }
        releaseDue(end);
        for (const Held& key : m_heldKeys)
            add(end, keyLine(key.index, 0));
        for (const Held& button : m_heldButtons)
            add(end, buttonLine(button.index, 0));
        add(end + 1, "Quit:");
        return m_text;
    }

private:
    uint32_t below(uint32_t count) { return uint32_t(m_random() % count); }
    bool chance(uint32_t oneIn) { return below(oneIn) == 0; }
    int holdEnd(int frame) { return frame + 1 + int(below(kLongestHold)); }

    void add(int frame, const std::string& event) { m_text += std::to_string(frame) + ":" + event + "\n"; }
    static std::string keyLine(int index, int state)
    {
        return "KB:0:" + std::to_string(index) + ":" + std::to_string(state);
    }
    static std::string buttonLine(int button, int state)
    {
        return "MouseButton:" + std::to_string(button) + ":" + std::to_string(state);
    }

    static bool holds(const std::vector<Held>& held, int index)
    {
        return std::any_of(held.begin(), held.end(), [index](const Held& h) { return h.index == index; });
    }

    void releaseDue(int frame)
    {
        const auto release = [&](std::vector<Held>& held, auto line) {
            for (auto it = held.begin(); it != held.end();) {
                if (it->until > frame) {
                    ++it;
                    continue;
                }
                add(frame, line(it->index, 0));
                it = held.erase(it);
            }
        };
        release(m_heldKeys, keyLine);
        release(m_heldButtons, buttonLine);
    }

    void pressKey(int frame)
    {
        const int key = m_keys[below(uint32_t(m_keys.size()))];
        if (holds(m_heldKeys, key))
            return;
        add(frame, keyLine(key, 1));
        m_heldKeys.push_back({key, holdEnd(frame)});
    }

    void pressButton(int frame)
    {
        const int button = kButtons[below(uint32_t(std::size(kButtons)))];
        if (holds(m_heldButtons, button))
            return;
        add(frame, buttonLine(button, 1));
        m_heldButtons.push_back({button, holdEnd(frame)});
    }

    void move(int frame)
    {
        if (chance(kJumpChance)) {
            m_x = int(below(uint32_t(m_options.width)));
            m_y = int(below(uint32_t(m_options.height)));
        } else {
            const auto near = [&](int at, int size) {
                return std::clamp(at + int(below(2 * kStepNear + 1)) - kStepNear, 0, size - 1);
            };
            m_x = near(m_x, m_options.width);
            m_y = near(m_y, m_options.height);
        }
        add(frame, "MouseMove:" + std::to_string(m_x) + ":" + std::to_string(m_y));
    }

    const Options& m_options;
    std::vector<int> m_keys;
    std::mt19937 m_random;
    int m_x;
    int m_y;
    std::vector<Held> m_heldKeys;
    std::vector<Held> m_heldButtons;
    std::string m_text;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::vector<int> keys;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: vellmark-random-input [--seed=N] [--frames=N] [--after=LOG [--cut=FRAME]] [--keys=NAME,...] "
                             "[--window=WIDTHxHEIGHT] FILE\n");
        return 2;
    }
    if (!keyIndices(options.keys, keys))
        return 2;
    std::string text;
    int first = kFirstGameFrame;
    if (options.after.empty())
        text = std::string(kTimestepLine) + "\n";
    else if (!readPrefix(options.after, options.cut, text, first))
        return 1;
    // The recording's frames up to the cut take the game where the soak starts: nothing before it.
    if (!options.after.empty() && options.cut != std::numeric_limits<int>::max())
        first = std::max(first, options.cut);
    text += "# " + std::to_string(options.frames) + " random frames from frame " + std::to_string(first) + ", seed " +
            std::to_string(options.seed) + "\n";
    text += Generator(options, std::move(keys)).lines(first, options.frames);
    std::ofstream out(options.file, std::ios::binary);
    if (!(out << text) || !out.flush()) {
        std::fprintf(stderr, "vellmark-random-input: %s cannot be written\n", options.file.c_str());
        return 1;
    }
    return 0;
}

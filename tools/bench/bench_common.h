#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game {
struct GameModule;
}

// What the benchmark's parent and its phase processes share: the picture they draw, where they
// draw it, how a phase is told what to do and how it reports back.
namespace bench {

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 720;

// The two sprites of the bench data, by sprite index: 64 x 64 and 8 x 8.
constexpr int kSpriteLarge = 0;
constexpr int kSpriteSmall = 1;
int spriteSide(int sprite);

// The sprite's RGBA8 pixels, top row first: colour ramps with alpha from 16 (top left) to 255
// (bottom right), so that overlapping sprites blend.
std::vector<uint8_t> spritePixels(int side);

// Where the count sprites of that side stand: integral positions, wholly on screen, the same on
// every run (a fixed linear congruential generator).
std::vector<std::pair<int, int>> spritePositions(int count, int side);

// A phase process learns its work from the environment its parent sets.
struct PhaseParameters
{
    std::string m_phase;  // "shell", "sdl", "objects"
    int m_sprites = 0;    // sprites drawn each frame
    int m_sprite = kSpriteLarge;
    int m_frames = 0;     // measured frames
    int m_warmUp = 0;     // frames before them
    std::string m_result; // the result file, in the working folder
    std::string m_blend = "blend"; // the SDL side's blend mode: "blend" or "add"
};

constexpr char kPhaseVariable[] = "VELLMARK_BENCH_PHASE";
bool isPhaseProcess(); // the phase variable is set
PhaseParameters phaseParameters();
void setPhaseEnvironment(const PhaseParameters& parameters);

// A phase's results: lines of a key and its values. "interval" lines hold one frame-to-frame
// time each (ns); "split" lines drawing, update, composition and ring wait (ns); "draws" the
// draw calls of one whole frame; "renderer" the GL renderer; "image" the width and height of the
// read-back (RGB rows, top first) in "<result>.rgb".
class ResultWriter
{
public:
    void add(const std::string& key, const std::string& values) { m_text += key + " " + values + "\n"; }
    bool save(const std::string& file) const;

private:
    std::string m_text;
};
using Results = std::multimap<std::string, std::string>;
bool loadResults(const std::string& file, Results& results);

// The draws counted by the stand-in EGL library in this process; -1 when it is not loaded.
int64_t drawCount();
// The library's path for the phase processes (the library beside the program) and the variable
// through which SDL loads it.
constexpr char kEglLibraryVariable[] = "SDL_VIDEO_EGL_DRIVER";

// Nanoseconds of the monotonic clock.
int64_t nowTicks();

} // namespace bench

// The events of the bench data's driver and movers, as the phase processes install them.
game::GameModule benchModule();

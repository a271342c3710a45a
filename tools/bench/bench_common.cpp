/*
 * Keeps what is drawn identical in every process and carries data between parent and phases. Work
 * goes out in environment variables: setPhaseEnvironment writes the names phaseParameters reads,
 * so the two must change together. Figures come back as a text file that ResultWriter saves and
 * loadResults splits into keys and values.
 */
#include "tools/bench/bench_common.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bench {

int spriteSide(int sprite)
{
    return sprite == kSpriteSmall ? 8 : 64;
}

std::vector<uint8_t> spritePixels(int side)
{
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    // Dividing by the last index lets each ramp reach its end: for side 8, pixel (7, 7) gets 255,
    // 255, 0 and alpha 16 + 14 * 239 / 14 = 255. The side must be at least 2, or the divisor is
    // zero.
    const int last = side - 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* pixel = &pixels[(size_t(y) * side + x) * 4];
            pixel[0] = uint8_t(x * 255 / last);
            pixel[1] = uint8_t(y * 255 / last);
            pixel[2] = uint8_t(255 - (x + y) * 255 / (2 * last));
            pixel[3] = uint8_t(16 + (x + y) * 239 / (2 * last));
        }
    }
    return pixels;
}

std::vector<std::pair<int, int>> spritePositions(int count, int side)
{
    std::vector<std::pair<int, int>> positions(size_t(count > 0 ? count : 0));
    uint32_t state = 12345;
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soonest, so they are dropped; the result lies in
        // 0 to range - 1.
        return int((state >> 8) % uint32_t(range));
    };
    for (auto& [x, y] : positions) {
        // With side 64, x is at most 1216, which ends at 1280.
        x = next(kWindowWidth - side + 1);
        y = next(kWindowHeight - side + 1);
    }
    return positions;
}

namespace {

std::string variable(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

int number(const char* name)
{
    return std::atoi(variable(name, "0").c_str());
}

} // namespace

bool isPhaseProcess()
{
    return std::getenv(kPhaseVariable) != nullptr;
}

PhaseParameters phaseParameters()
{
    PhaseParameters parameters;
    parameters.m_phase = variable(kPhaseVariable, "");
    parameters.m_sprites = number("VELLMARK_BENCH_SPRITES");
    parameters.m_sprite = number("VELLMARK_BENCH_SPRITE");
    parameters.m_frames = number("VELLMARK_BENCH_FRAMES");
    parameters.m_warmUp = number("VELLMARK_BENCH_WARMUP");
    parameters.m_result = variable("VELLMARK_BENCH_RESULT", "result.txt");
    parameters.m_blend = variable("VELLMARK_BENCH_BLEND", "blend");
    return parameters;
}

void setPhaseEnvironment(const PhaseParameters& parameters)
{
    // This changes the caller's own environment, which a child started afterwards inherits.
    setenv(kPhaseVariable, parameters.m_phase.c_str(), 1);
    setenv("VELLMARK_BENCH_SPRITES", std::to_string(parameters.m_sprites).c_str(), 1);
    setenv("VELLMARK_BENCH_SPRITE", std::to_string(parameters.m_sprite).c_str(), 1);
    setenv("VELLMARK_BENCH_FRAMES", std::to_string(parameters.m_frames).c_str(), 1);
    setenv("VELLMARK_BENCH_WARMUP", std::to_string(parameters.m_warmUp).c_str(), 1);
    setenv("VELLMARK_BENCH_RESULT", parameters.m_result.c_str(), 1);
    setenv("VELLMARK_BENCH_BLEND", parameters.m_blend.c_str(), 1);
}

bool ResultWriter::save(const std::string& file) const
{
    std::ofstream out(file, std::ios::binary);
    out << m_text;
    // Flushing brings a failed write to light before the state is returned.
    return bool(out.flush());
}

bool loadResults(const std::string& file, Results& results)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        // Only the first space splits: "split 5 6 7 8" gives the key "split" and the value "5 6 7
        // 8".
        results.emplace(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
    }
    return true;
}

int64_t drawCount()
{
    using Count = uint64_t (*)();
    // RTLD_NOLOAD finds the library only if it is already loaded, and the outcome is kept, so the
    // first call must come after that load or every later one gives -1 too.
    static const Count count = [] {
        const char* path = std::getenv(kEglLibraryVariable);
        void* library = path ? dlopen(path, RTLD_NOW | RTLD_NOLOAD) : nullptr;
        return library ? reinterpret_cast<Count>(dlsym(library, "vellmarkBenchDrawCount")) : nullptr;
    }();
    return count ? int64_t(count()) : -1;
}

int64_t nowTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace bench

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "assets/byte_stream.h"
#include "engine/framework/application.h"

namespace shell {

// The state check of replays: after every game frame of a logged run the game's state is hashed
// and the hash written into the input log; playing that log back hashes the same frames and
// compares. A difference names its frame and ends the run.

// FNV-1a over the bytes, 64 bits, continuing from hash.
constexpr uint64_t kFnv1aOffsetBasis = 14695981039346656037ull;
uint64_t hashFnv1a64(const void* bytes, size_t count, uint64_t hash = kFnv1aOffsetBasis);

// The bytes a replay compares, from the stream's start: the save file the running game would
// write (none while no save managers are installed), then the random generator's state as 4
// bytes. Saved forms only, so no padding or address counts. The position ends at the count; an
// owning stream grows, one that owns nothing is made owning.
void WriteReplayState(ByteStream& bytes);

// The application's input-log extension: the line "StateHash" with the 16 hex digits of the
// state's hash. Main thread only.
class ReplayStateCheck final : public Vudad::PFramework::PInputLogExtension
{
public:
    static constexpr const char* kLineName = "StateHash";

    ReplayStateCheck() = default;
    ~ReplayStateCheck() override { m_bytes.Close(); }
    ReplayStateCheck(const ReplayStateCheck&) = delete;
    ReplayStateCheck& operator=(const ReplayStateCheck&) = delete;

    // A game frame ran in this frame step: the step's end hashes the state.
    void MarkGameFrame() { m_gameFrameRan = true; }
    // The first mismatch was met: the run ends with an error.
    bool HasMismatch() const { return m_mismatch; }

    const char* getLineName() const override { return kLineName; }
    // The hash of a frame step that ran a game frame, remembered for playback; false otherwise.
    bool getFrameLine(int frame, char* parameters, uint32_t size) override;
    // The step's game frame is not hashed: a later hash is of its own step only.
    void skipFrameLine() override { m_gameFrameRan = false; }
    // Compares with the hash of that frame step. A line that differs, does not read as a hash,
    // or names a frame step without a game frame (the log and the run do not line up) logs
    // "State hash mismatch at frame %d" and requests quit; later lines are not compared.
    void playLine(int frame, const char* parameters) override;

private:
    struct FrameHash
    {
        int frame = 0;
        uint64_t hash = 0;
        bool valid = false;
    };

    void reportMismatch(int frame);

    // The last frame steps' hashes: a line is played back right after its frame step, or at the
    // latest with the first frames of a playback.
    std::array<FrameHash, 16> m_recent{};
    size_t m_nextRecent = 0;
    ByteStream m_bytes; // kept from frame to frame
    bool m_gameFrameRan = false;
    bool m_mismatch = false;
};

} // namespace shell

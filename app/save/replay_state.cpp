/*
 * Turns the running game's state into one 64-bit number per game frame and compares it with the
 * number a log line holds. WriteReplayState lays the state out as bytes; getFrameLine hashes them,
 * keeps the result in a ring of 16 entries and prints it. playLine searches that ring by frame, so
 * the hash must be taken before its line is played, and the first line without a match ends the
 * comparing.
 */
#include "app/save/replay_state.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/save/game_save.h"
#include "engine/core/log.h"
#include "gml/crt.h"

namespace shell {

namespace {

constexpr uint64_t kFnv1aPrime = 1099511628211ull;

} // namespace

uint64_t hashFnv1a64(const void* bytes, size_t count, uint64_t hash)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        hash ^= at[i];
        hash *= kFnv1aPrime;
    }
    return hash;
}

void WriteReplayState(ByteStream& bytes)
{
    // Without save managers (tests of the shell alone) only the generator is state.
    if (WriteGameState(bytes) == Vudad::Result::InvalidArgument) {
        if (!bytes.owns)
            bytes.Allocate(0);
        // Back to the start, so the generator's 4 bytes are then the whole state.
        bytes.position = 0;
    }
    ByteStreamWriter out(bytes);
    const uint32_t random = gml::crtState();
    out.Write(&random, 4);
}

bool ReplayStateCheck::getFrameLine(int frame, char* parameters, uint32_t size)
{
    if (!m_gameFrameRan)
        return false;
    m_gameFrameRan = false;
    // The buffer grows to the largest state and stays.
    WriteReplayState(m_bytes);
    const uint64_t hash = hashFnv1a64(m_bytes.data, static_cast<size_t>(m_bytes.position));
    m_recent[m_nextRecent] = {frame, hash, true};
    // Once all 16 entries are used the oldest is overwritten: after entry 15 comes (15 + 1) % 16 =
    // 0.
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    std::snprintf(parameters, size, "%016" PRIx64, hash);
    return true;
}

void ReplayStateCheck::playLine(int frame, const char* parameters)
{
    if (m_mismatch)
        return;
    // Exactly the 16 hex digits the line was written with.
    bool readable = std::strlen(parameters) == 16;
    // strtoull alone would also take leading blanks, a sign or "0x", so each character is tested
    // first.
    for (size_t i = 0; readable && i < 16; ++i)
        readable = std::isxdigit(static_cast<unsigned char>(parameters[i])) != 0;
    const uint64_t expected = readable ? std::strtoull(parameters, nullptr, 16) : 0;
    for (const FrameHash& recent : m_recent) {
        if (recent.valid && recent.frame == frame && readable && recent.hash == expected)
            return;
    }
    reportMismatch(frame);
}

void ReplayStateCheck::reportMismatch(int frame)
{
    m_mismatch = true;
    Vudad::printMessage(Vudad::MessageError, "State hash mismatch at frame %d\n", frame);
    if (Vudad::PFramework::PApplication* application = Vudad::PFramework::PApplication::getApplication())
        application->setQuit(1);
}

} // namespace shell

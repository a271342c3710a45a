/*
 * Turns the game state into a 64-bit hash once per game frame and checks it against the hash a
 * replay recorded. getFrameLine serializes globals, instances and random state, keeps the hash in
 * a ring of recent frames and prints it as the line's text. playLine looks for the recorded hash
 * in that ring, so the frame must have been hashed first. The first mismatch asks the application
 * to quit and ends the checking.
 */
#include "app/replay_state.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/object_manager.h"
#include "engine/core/log.h"
#include "gml/crt.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "gml/payloads.h"

namespace {

constexpr uint64_t kFnv1aPrime = 1099511628211ull;

// What the replay hashes while no save game can be written: the globals and the instances.
void writeGlobalsAndInstances(ByteStreamWriter& out, const ObjectManager* objects)
{
    if (const gml::GMLVarTable* globals = gml::globalVariableTable())
        gml::serializeVarTable(*globals, out);
    if (objects) {
        for (const auto& [id, record] : objects->idMap())
            record->Serialize(out);
    }
}

} // namespace

uint64_t hashFnv1a64(const void* bytes, size_t count, uint64_t hash)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    // Passing an earlier result as hash continues it over more bytes; a count of zero returns it
    // unchanged.
    for (size_t i = 0; i < count; ++i) {
        hash ^= at[i];
        hash *= kFnv1aPrime;
    }
    return hash;
}

void WriteReplayState(ByteStreamWriter& out, const ObjectManager* objects)
{
    writeGlobalsAndInstances(out, objects);
    const uint32_t random = gml::crtState();
    out.Write(&random, 4);
}

bool ReplayStateCheck::getFrameLine(int frame, char* parameters, uint32_t size)
{
    if (!m_gameFrameRan)
        return false;
    m_gameFrameRan = false;
    // The buffer grows to the largest state and stays.
    if (!m_bytes.owns)
        m_bytes.Allocate(0);
    m_bytes.position = 0;
    ByteStreamWriter writer(m_bytes);
    WriteReplayState(writer, m_objects);
    const uint64_t hash = hashFnv1a64(m_bytes.data, static_cast<size_t>(m_bytes.position));
    m_recent[m_nextRecent] = {frame, hash, true};
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    // 16 digits and the terminator need a size of 17 or more; a shorter text would fail playLine's
    // length test.
    std::snprintf(parameters, size, "%016" PRIx64, hash);
    return true;
}

void ReplayStateCheck::playLine(int frame, const char* parameters)
{
    if (m_mismatch)
        return;
    // Exactly the 16 hex digits the line was written with.
    bool readable = std::strlen(parameters) == 16;
    // strtoull alone would also take a sign, leading blanks or 0x.
    for (size_t i = 0; readable && i < 16; ++i)
        readable = std::isxdigit(static_cast<unsigned char>(parameters[i])) != 0;
    const uint64_t expected = readable ? std::strtoull(parameters, nullptr, 16) : 0;
    for (const FrameHash& recent : m_recent) {
        if (recent.valid && recent.frame == frame && readable && recent.hash == expected)
            return;
    }
    // Reached for an unreadable line and for a frame no longer in the ring too.
    reportMismatch(frame);
}

void ReplayStateCheck::reportMismatch(int frame)
{
    m_mismatch = true;
    Vudad::printMessage(Vudad::MessageError, "State hash mismatch at frame %d\n", frame);
    if (Vudad::PFramework::PApplication* application = Vudad::PFramework::PApplication::getApplication())
        application->setQuit(1);
}

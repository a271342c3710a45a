#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/steam/steam_api.h"

// The stand-in's own plumbing, shared by its interfaces: the started flag, the call log with its
// injected failures, and the queue of answers that SteamAPI_RunCallbacks delivers.
namespace Vudad::Platform::SteamStandIn {

bool started();

// Records the call in the log and answers whether it may go ahead: false outside Init..Shutdown
// (nothing recorded) and for a call with a failure injected. A call with an I/O failure injected
// goes ahead; the next call result it queues arrives as an I/O failure.
bool beginCall(const char* name, const std::string& arguments = {});

// The bytes of an answer record, made when the answer is delivered (so a request changes the
// stand-in's state on a later frame).
using Producer = std::function<std::vector<uint8_t>()>;

template <typename Record> std::vector<uint8_t> recordBytes(const Record& record)
{
    std::vector<uint8_t> bytes(sizeof(Record));
    std::memcpy(bytes.data(), &record, sizeof(Record));
    return bytes;
}

// To every receiver registered for the callback id.
void queueCallback(int callbackId, Producer produce);
// To the receiver registered for the returned call; k_uAPICallInvalid outside Init..Shutdown.
SteamAPICall_t queueCallResult(int callbackId, Producer produce);

constexpr uint64_t kLocalUserId = 76561197960265729ull; // account 1 in the public universe
constexpr const char* kLocalPersonaName = "Player";

// "Steam/<name>" in the working folder at Init.
std::string folderPath(const char* name);

// Reads a file the stand-in keeps (a path made from folderPath) into bytes; false when it cannot.
// A pipe or a device at its name is refused at once, never waited on, and said in a warning line,
// as is a file past 64 MiB, more than any list, record, level or preview the stand-in writes.
bool readKeptFile(const std::string& path, std::string& bytes);

// What steamStandInEscapeName made of a name, back again.
std::string unescapeName(const std::string& escaped);

// Forgets what the interfaces keep between calls (statistics read, open updates).
void resetStatistics();
void resetWorkshop();

} // namespace Vudad::Platform::SteamStandIn

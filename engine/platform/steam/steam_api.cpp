#include "engine/platform/steam/steam_api.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/file.h"
#include "engine/platform/file_limits.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "engine/platform/steam/steam_stand_in_state.h"

namespace {

using Vudad::Platform::SteamStandIn::kLocalUserId;
using Vudad::Platform::SteamStandIn::Producer;

constexpr size_t kCommentCapacity = 4096;
constexpr size_t kPathCapacity = 4096;

struct QueuedAnswer
{
    int m_callbackId;
    SteamAPICall_t m_call; // k_uAPICallInvalid for a callback
    Producer m_produce;
    bool m_ioFailure;
};

struct QueuedWarning
{
    int m_severity;
    std::string m_text;
};

struct CallResultReceiver
{
    CCallbackBase* m_receiver;
    SteamAPICall_t m_call;
};

// Everything a request queues and RunCallbacks takes, under one lock: requests come from the
// loading thread and the main thread, delivery only from the main thread.
struct StandIn
{
    std::mutex m_lock;
    std::vector<QueuedAnswer> m_answers;
    std::vector<QueuedWarning> m_warnings;
    std::vector<std::pair<CCallbackBase*, int>> m_receivers;
    std::vector<CallResultReceiver> m_callResultReceivers;
    SteamAPIWarningMessageHook_t m_warningHook = nullptr;
    std::vector<std::string> m_callLog;
    std::map<std::string, int> m_failures;
    std::map<std::string, int> m_ioFailures;
    SteamAPICall_t m_nextCall = 1;
    std::string m_folder;
};

StandIn& standIn()
{
    static StandIn state;
    return state;
}

std::atomic<bool> g_started{false};

// Set by a call with an I/O failure injected, taken by the call result that call queues (on the
// same thread).
thread_local bool t_nextResultFails = false;

// Takes one of the injected failures of that name, if any.
bool takeFailure(std::map<std::string, int>& failures, const char* name)
{
    const auto failure = failures.find(name);
    if (failure == failures.end())
        return false;
    if (--failure->second == 0)
        failures.erase(failure);
    return true;
}

// The crash report's storage is fixed in size and filled before any crash, so the signal handler
// neither allocates nor formats through the C library.
char g_commentPath[kPathCapacity];
char g_comment[kCommentCapacity];
std::atomic<size_t> g_commentLength{0};

ISteamUserStats g_userStats;
ISteamUser g_user;
ISteamFriends g_friends;
ISteamClient g_client;
ISteamRemoteStorage g_remoteStorage;
ISteamUGC g_ugc;

void queueWarning(int severity, std::string text)
{
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_warnings.push_back({severity, std::move(text)});
}

// Signal-safe: writes all of the bytes or gives up.
void writeAll(int file, const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(file, bytes, count);
        if (written <= 0)
            return;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
}

// Signal-safe decimal text of a number.
void writeNumber(int file, uint32_t value)
{
    char digits[10];
    size_t count = 0;
    do {
        digits[sizeof(digits) - 1 - count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    writeAll(file, digits + sizeof(digits) - count, count);
}

} // namespace

namespace Vudad::Platform::SteamStandIn {

bool started()
{
    return g_started.load(std::memory_order_acquire);
}

bool beginCall(const char* name, const std::string& arguments)
{
    if (!started())
        return false;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_callLog.push_back(arguments.empty() ? std::string(name) : std::string(name) + " " + arguments);
    if (takeFailure(standIn().m_failures, name))
        return false;
    t_nextResultFails = takeFailure(standIn().m_ioFailures, name);
    return true;
}

void queueCallback(int callbackId, Producer produce)
{
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_answers.push_back({callbackId, k_uAPICallInvalid, std::move(produce), false});
}

SteamAPICall_t queueCallResult(int callbackId, Producer produce)
{
    if (!started())
        return k_uAPICallInvalid;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    const SteamAPICall_t call = standIn().m_nextCall++;
    standIn().m_answers.push_back({callbackId, call, std::move(produce), std::exchange(t_nextResultFails, false)});
    return call;
}

std::string folderPath(const char* name)
{
    return standIn().m_folder + "/" + name;
}

bool readKeptFile(const std::string& path, std::string& bytes)
{
    constexpr Vudad::Platform::FileKind kKind = Vudad::Platform::FileKind::SteamRecord;
    const Vudad::PResult result =
        Vudad::Platform::readWholeFile(path, Vudad::Platform::mostBytesOf(kKind), bytes);
    if (result == Vudad::Result::WrongType)
        queueWarning(1, "Steam: " + Vudad::Platform::notAFileLine(path));
    else if (result == Vudad::Result::OutOfRange)
        queueWarning(1, "Steam: " + path + " is larger than " +
                            std::to_string(Vudad::Platform::mostBytesOf(kKind)) + " bytes: not read\n");
    return result == Vudad::Result::Ok;
}

} // namespace Vudad::Platform::SteamStandIn

bool SteamAPI_Init()
{
    if (g_started.load(std::memory_order_acquire))
        return false;
    g_commentPath[0] = '\0';
    standIn().m_folder = "Steam";
    standIn().m_callLog.clear();
    Vudad::Platform::createFolder("Steam");
    if (!Vudad::Platform::folderExists("Steam")) {
        queueWarning(1, "Steam: cannot make the folder \"Steam\"; no crash comment will be written\n");
    } else {
        char folder[kPathCapacity];
        if (::getcwd(folder, sizeof(folder))) {
            standIn().m_folder = std::string(folder) + "/Steam";
            const std::string path = standIn().m_folder + "/minidump_comment.txt";
            if (path.size() < kPathCapacity)
                std::memcpy(g_commentPath, path.c_str(), path.size() + 1);
        }
    }
    g_started.store(true, std::memory_order_release);
    return true;
}

void SteamAPI_RunCallbacks()
{
    if (!g_started.load(std::memory_order_acquire))
        return;
    std::vector<QueuedAnswer> answers;
    std::vector<QueuedWarning> warnings;
    std::vector<std::pair<CCallbackBase*, int>> receivers;
    SteamAPIWarningMessageHook_t hook;
    {
        std::lock_guard<std::mutex> lock(standIn().m_lock);
        answers.swap(standIn().m_answers);
        warnings.swap(standIn().m_warnings);
        receivers = standIn().m_receivers;
        hook = standIn().m_warningHook;
    }
    if (hook) {
        for (const QueuedWarning& warning : warnings)
            hook(warning.m_severity, warning.m_text.c_str());
    }
    for (QueuedAnswer& answer : answers) {
        std::vector<uint8_t> record = answer.m_produce();
        if (answer.m_ioFailure)
            std::fill(record.begin(), record.end(), uint8_t{0});
        if (answer.m_call == k_uAPICallInvalid) {
            for (const auto& [receiver, id] : receivers) {
                if (id == answer.m_callbackId)
                    receiver->Run(record.data());
            }
            continue;
        }
        // A call result's receiver may unregister others, or itself, while it runs: it is taken
        // off the list before it is run.
        CCallbackBase* receiver = nullptr;
        {
            std::lock_guard<std::mutex> lock(standIn().m_lock);
            auto& list = standIn().m_callResultReceivers;
            for (auto entry = list.begin(); entry != list.end(); ++entry) {
                if (entry->m_call == answer.m_call) {
                    receiver = entry->m_receiver;
                    list.erase(entry);
                    break;
                }
            }
        }
        if (receiver)
            receiver->RunResult(record.data(), answer.m_ioFailure);
    }
}

void SteamAPI_Shutdown()
{
    if (!g_started.exchange(false, std::memory_order_acq_rel))
        return;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_answers.clear();
    standIn().m_warnings.clear();
    standIn().m_failures.clear();
    standIn().m_ioFailures.clear();
    standIn().m_warningHook = nullptr;
    Vudad::Platform::SteamStandIn::resetStatistics();
    Vudad::Platform::SteamStandIn::resetWorkshop();
}

ISteamUserStats* SteamUserStats()
{
    return &g_userStats;
}

ISteamUser* SteamUser()
{
    return &g_user;
}

ISteamFriends* SteamFriends()
{
    return &g_friends;
}

ISteamClient* SteamClient()
{
    return &g_client;
}

ISteamRemoteStorage* SteamRemoteStorage()
{
    return &g_remoteStorage;
}

ISteamUGC* SteamUGC()
{
    return &g_ugc;
}

CSteamID ISteamUser::GetSteamID()
{
    return g_started.load(std::memory_order_acquire) ? CSteamID(kLocalUserId) : CSteamID();
}

void ISteamClient::SetWarningMessageHook(SteamAPIWarningMessageHook_t hook)
{
    if (!g_started.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_warningHook = hook;
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId)
{
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_receivers.emplace_back(callback, callbackId);
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback)
{
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    std::erase_if(standIn().m_receivers, [&](const auto& entry) { return entry.first == callback; });
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    if (call == k_uAPICallInvalid)
        return;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_callResultReceivers.push_back({callback, call});
}

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call)
{
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    std::erase_if(standIn().m_callResultReceivers,
                  [&](const auto& entry) { return entry.m_receiver == callback && entry.m_call == call; });
}

void SteamAPI_SetMiniDumpComment(const char* comment)
{
    if (!g_started.load(std::memory_order_acquire) || !comment)
        return;
    size_t length = 0;
    while (comment[length] && length < kCommentCapacity - 1) {
        g_comment[length] = comment[length];
        ++length;
    }
    g_commentLength.store(length, std::memory_order_release);
}

void SteamAPI_WriteMiniDump(uint32_t exceptionCode, void* exceptionPointers, uint32_t buildId)
{
    if (!g_started.load(std::memory_order_acquire) || !g_commentPath[0])
        return;
    const int file = ::open(g_commentPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    writeAll(file, g_comment, g_commentLength.load(std::memory_order_acquire));
    static constexpr char kCode[] = "Exception code: ";
    static constexpr char kBuild[] = "\nBuild: ";
    writeAll(file, kCode, sizeof(kCode) - 1);
    writeNumber(file, exceptionCode);
    writeAll(file, kBuild, sizeof(kBuild) - 1);
    writeNumber(file, buildId);
    writeAll(file, "\n", 1);
    ::close(file);
}

namespace Vudad::Platform {

void steamStandInWarning(int severity, const char* text)
{
    if (g_started.load(std::memory_order_acquire) && text)
        queueWarning(severity, text);
}

const char* steamStandInCommentPath()
{
    return g_commentPath;
}

std::vector<std::string> steamStandInCallLog()
{
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    return standIn().m_callLog;
}

void steamStandInInjectFailure(const char* call, int count)
{
    if (!call || count <= 0)
        return;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_failures[call] += count;
}

void steamStandInInjectIoFailure(const char* call, int count)
{
    if (!call || count <= 0)
        return;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_ioFailures[call] += count;
}

} // namespace Vudad::Platform

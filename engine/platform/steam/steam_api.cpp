#include "engine/platform/steam/steam_api.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/file.h"
#include "engine/platform/steam/steam_stand_in.h"

namespace {

constexpr uint64_t kLocalUserId = 76561197960265729ull; // account 1 in the public universe
constexpr uint64_t kGameId = 0;
constexpr size_t kCommentCapacity = 4096;
constexpr size_t kPathCapacity = 4096;

struct QueuedCallback
{
    int m_id;
    UserStatsReceived_t m_stats;
};

struct QueuedWarning
{
    int m_severity;
    std::string m_text;
};

// Everything a request queues and RunCallbacks takes, under one lock: requests come from the
// loading thread and the main thread, delivery only from the main thread.
struct StandIn
{
    std::mutex m_lock;
    std::vector<QueuedCallback> m_callbacks;
    std::vector<QueuedWarning> m_warnings;
    std::vector<std::pair<CCallbackBase*, int>> m_receivers;
    SteamAPIWarningMessageHook_t m_warningHook = nullptr;
};

StandIn& standIn()
{
    static StandIn state;
    return state;
}

std::atomic<bool> g_started{false};

// The crash report's storage is fixed in size and filled before any crash, so the signal handler
// neither allocates nor formats through the C library.
char g_commentPath[kPathCapacity];
char g_comment[kCommentCapacity];
std::atomic<size_t> g_commentLength{0};

ISteamUserStats g_userStats;
ISteamUser g_user;
ISteamClient g_client;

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

bool SteamAPI_Init()
{
    if (g_started.load(std::memory_order_acquire))
        return false;
    g_commentPath[0] = '\0';
    Vudad::Platform::createFolder("Steam");
    if (!Vudad::Platform::folderExists("Steam")) {
        queueWarning(1, "Steam: cannot make the folder \"Steam\"; no crash comment will be written\n");
    } else {
        char folder[kPathCapacity];
        if (::getcwd(folder, sizeof(folder))) {
            const std::string path = std::string(folder) + "/Steam/minidump_comment.txt";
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
    std::vector<QueuedCallback> callbacks;
    std::vector<QueuedWarning> warnings;
    std::vector<std::pair<CCallbackBase*, int>> receivers;
    SteamAPIWarningMessageHook_t hook;
    {
        std::lock_guard<std::mutex> lock(standIn().m_lock);
        callbacks.swap(standIn().m_callbacks);
        warnings.swap(standIn().m_warnings);
        receivers = standIn().m_receivers;
        hook = standIn().m_warningHook;
    }
    if (hook) {
        for (const QueuedWarning& warning : warnings)
            hook(warning.m_severity, warning.m_text.c_str());
    }
    for (QueuedCallback& callback : callbacks) {
        for (const auto& [receiver, id] : receivers) {
            if (id == callback.m_id)
                receiver->Run(&callback.m_stats);
        }
    }
}

void SteamAPI_Shutdown()
{
    if (!g_started.exchange(false, std::memory_order_acq_rel))
        return;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_callbacks.clear();
    standIn().m_warnings.clear();
    standIn().m_warningHook = nullptr;
}

ISteamUserStats* SteamUserStats()
{
    return &g_userStats;
}

ISteamUser* SteamUser()
{
    return &g_user;
}

ISteamClient* SteamClient()
{
    return &g_client;
}

bool ISteamUserStats::RequestCurrentStats()
{
    if (!g_started.load(std::memory_order_acquire))
        return false;
    std::lock_guard<std::mutex> lock(standIn().m_lock);
    standIn().m_callbacks.push_back(
        {UserStatsReceived_t::k_iCallback, {kGameId, k_EResultOK, CSteamID(kLocalUserId)}});
    return true;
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

} // namespace Vudad::Platform

#pragma once

#include <cstdint>

// The Steam client's calls, served by a local stand-in: no Steam client runs beside the game.
// Every call made before SteamAPI_Init or after SteamAPI_Shutdown fails quietly (false, nothing
// queued). Answers to requests are callbacks, queued by the request and delivered on the thread
// that runs SteamAPI_RunCallbacks (the main thread), never inside the request itself.

enum EResult : int32_t
{
    k_EResultOK = 1,
    k_EResultFail = 2
};

class CSteamID
{
public:
    CSteamID() = default;
    explicit CSteamID(uint64_t id) : m_id(id) {}
    uint64_t ConvertToUint64() const { return m_id; }
    uint32_t GetAccountID() const { return static_cast<uint32_t>(m_id); }
    bool operator==(const CSteamID& other) const { return m_id == other.m_id; }

private:
    uint64_t m_id = 0;
};

// The answer to ISteamUserStats::RequestCurrentStats.
struct UserStatsReceived_t
{
    static constexpr int k_iCallback = 1101;
    uint64_t m_nGameID;
    EResult m_eResult;
    CSteamID m_steamIDUser;
};

// A receiver of one kind of callback (k_iCallback of its parameter record).
class CCallbackBase
{
public:
    virtual ~CCallbackBase() = default;
    virtual void Run(void* parameter) = 0;
};

// (severity, text); severity 0 a message, 1 a warning.
using SteamAPIWarningMessageHook_t = void (*)(int severity, const char* text);

class ISteamUserStats
{
public:
    // Queues a UserStatsReceived_t; false (nothing queued) outside Init..Shutdown.
    bool RequestCurrentStats();
};

class ISteamUser
{
public:
    CSteamID GetSteamID(); // the local user's id; 0 outside Init..Shutdown
};

class ISteamClient
{
public:
    // The hook receives the client's warnings at the next SteamAPI_RunCallbacks.
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook);
};

// False when already started. Makes the folder "Steam" in the working folder for crash comments.
bool SteamAPI_Init();
void SteamAPI_RunCallbacks();
void SteamAPI_Shutdown();
ISteamUserStats* SteamUserStats();
ISteamUser* SteamUser();
ISteamClient* SteamClient();

// Receivers stay registered until unregistered, across Init and Shutdown.
void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);

// The crash report: the comment (cut to 4095 bytes) and the dump, which writes the comment, the
// exception code and the build number to "Steam/minidump_comment.txt". Both are safe inside a
// signal handler: no allocation, no lock, only write(2). Nothing is written outside Init..Shutdown.
void SteamAPI_SetMiniDumpComment(const char* comment);
void SteamAPI_WriteMiniDump(uint32_t exceptionCode, void* exceptionPointers, uint32_t buildId);

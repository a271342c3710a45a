#pragma once

#include <cstdint>

// The Steam client's calls, served by a local stand-in: no Steam client runs beside the game.
// Every call made before SteamAPI_Init or after SteamAPI_Shutdown fails quietly (false, nothing
// queued). Answers to requests are callbacks and call results, queued by the request and
// delivered on the thread that runs SteamAPI_RunCallbacks (the main thread), never inside the
// request itself. Whatever a queued request changes (statistics read, items published, updated
// or unsubscribed) it changes when its answer is delivered.
//
// The stand-in keeps its state in the folder "Steam" of the working folder (the save root):
// "stats.txt" holds the achievements the game defines and whether each is unlocked;
// "remote/" is the user's remote storage; "workshop/<id>/" holds a published item (its record
// "item.txt", its file and its preview) and "workshop/subscriptions.txt" the user's subscriptions.

enum EResult : int32_t
{
    k_EResultOK = 1,
    k_EResultFail = 2,
    k_EResultInvalidParam = 8,
    k_EResultFileNotFound = 9,
    k_EResultAccessDenied = 15
};

using SteamAPICall_t = uint64_t;
constexpr SteamAPICall_t k_uAPICallInvalid = 0;
using PublishedFileId_t = uint64_t;
using PublishedFileUpdateHandle_t = uint64_t;
constexpr PublishedFileUpdateHandle_t k_PublishedFileUpdateHandleInvalid = 0;
constexpr int k_cchPublishedDocumentTitleMax = 129;
constexpr int k_cchPublishedDocumentDescriptionMax = 8000;
constexpr int k_cchFilenameMax = 260;
constexpr int k_unEnumeratePublishedFilesMaxResults = 50;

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

// The answer to ISteamUserStats::RequestCurrentStats; the achievement calls work once it has
// arrived with k_EResultOK.
struct UserStatsReceived_t
{
    static constexpr int k_iCallback = 1101;
    uint64_t m_nGameID;
    EResult m_eResult;
    CSteamID m_steamIDUser;
};

struct RemoteStoragePublishFileResult_t
{
    static constexpr int k_iCallback = 1309;
    EResult m_eResult;
    PublishedFileId_t m_nPublishedFileId; // the new item's
};

struct RemoteStorageEnumerateUserPublishedFilesResult_t
{
    static constexpr int k_iCallback = 1312;
    EResult m_eResult;
    int32_t m_nResultsReturned;
    int32_t m_nTotalResultCount;
    PublishedFileId_t m_rgPublishedFileId[k_unEnumeratePublishedFilesMaxResults];
};

struct RemoteStorageUnsubscribePublishedFileResult_t
{
    static constexpr int k_iCallback = 1315;
    EResult m_eResult;
    PublishedFileId_t m_nPublishedFileId;
};

struct RemoteStorageUpdatePublishedFileResult_t
{
    static constexpr int k_iCallback = 1316;
    EResult m_eResult;
    PublishedFileId_t m_nPublishedFileId;
};

// An item's details. Texts are cut to their arrays and always terminated.
struct SteamUGCDetails_t
{
    PublishedFileId_t m_nPublishedFileId;
    EResult m_eResult; // k_EResultFileNotFound for an item that does not exist
    uint64_t m_ulSteamIDOwner;
    char m_rgchTitle[k_cchPublishedDocumentTitleMax];
    char m_rgchDescription[k_cchPublishedDocumentDescriptionMax];
    char m_pchFileName[k_cchFilenameMax];
};

struct SteamUGCRequestUGCDetailsResult_t
{
    static constexpr int k_iCallback = 3402;
    SteamUGCDetails_t m_details;
};

// A receiver of one kind of callback (k_iCallback of its parameter record), or of the result of
// one call.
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
    // Queues a UserStatsReceived_t, which reads the statistics file; false (nothing queued)
    // outside Init..Shutdown.
    bool RequestCurrentStats();
    // False for a name the statistics do not define, or before the statistics have arrived.
    bool GetAchievement(const char* name, bool* achieved);
    bool SetAchievement(const char* name);
    bool ClearAchievement(const char* name);
    // Statistics are not kept beyond achievements: resetting them locks every achievement when
    // asked to.
    bool ResetAllStats(bool achievementsToo);
    // Writes the achievements' states to the statistics file.
    bool StoreStats();
};

class ISteamUser
{
public:
    CSteamID GetSteamID(); // the local user's id; 0 outside Init..Shutdown
};

class ISteamFriends
{
public:
    // The name the user goes by: the local user's, or the author name of another user's items;
    // "" for a user the client does not know. Valid until the next call on the same thread.
    const char* GetFriendPersonaName(CSteamID user);
    // The overlay is not opened: the address is logged through the warning hook (severity 0).
    void ActivateGameOverlayToWebPage(const char* url);
};

class ISteamClient
{
public:
    // The hook receives the client's warnings at the next SteamAPI_RunCallbacks.
    void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook);
};

class ISteamRemoteStorage
{
public:
    // Writes the user's remote file; false for an empty or overlong name, a size below 0 or a
    // failed write. Any name stays inside the remote folder.
    bool FileWrite(const char* name, const void* data, int32_t size);
    // A new item of the user from remote files (preview may be null or ""); the result is a
    // RemoteStoragePublishFileResult_t.
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, const char* title,
                                       const char* description);
    // An update collects what changes and is sent by CommitPublishedFileUpdate, whose result is a
    // RemoteStorageUpdatePublishedFileResult_t (k_EResultFileNotFound for no such item,
    // k_EResultAccessDenied for another user's).
    PublishedFileUpdateHandle_t CreatePublishedFileUpdateRequest(PublishedFileId_t item);
    bool UpdatePublishedFileFile(PublishedFileUpdateHandle_t update, const char* file);
    bool UpdatePublishedFilePreviewFile(PublishedFileUpdateHandle_t update, const char* preview);
    bool UpdatePublishedFileTitle(PublishedFileUpdateHandle_t update, const char* title);
    bool UpdatePublishedFileDescription(PublishedFileUpdateHandle_t update, const char* description);
    SteamAPICall_t CommitPublishedFileUpdate(PublishedFileUpdateHandle_t update);
    // The user's own items from position start on, at most 50.
    SteamAPICall_t EnumerateUserPublishedFiles(uint32_t start);
    SteamAPICall_t UnsubscribePublishedFile(PublishedFileId_t item);
};

class ISteamUGC
{
public:
    uint32_t GetNumSubscribedItems();
    // Up to count of the subscribed items' ids; the number written.
    uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t count);
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds);
};

// False when already started. Makes the folder "Steam" in the working folder.
bool SteamAPI_Init();
void SteamAPI_RunCallbacks();
void SteamAPI_Shutdown();
ISteamUserStats* SteamUserStats();
ISteamUser* SteamUser();
ISteamFriends* SteamFriends();
ISteamClient* SteamClient();
ISteamRemoteStorage* SteamRemoteStorage();
ISteamUGC* SteamUGC();

// Receivers stay registered until unregistered, across Init and Shutdown.
void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
// A receiver of one call's result, dropped once the result is delivered (or unregistered).
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// The crash report: the comment (cut to 4095 bytes) and the dump, which writes the comment, the
// exception code and the build number to "Steam/minidump_comment.txt". Both are safe inside a
// signal handler: no allocation, no lock, only write(2). Nothing is written outside Init..Shutdown.
void SteamAPI_SetMiniDumpComment(const char* comment);
void SteamAPI_WriteMiniDump(uint32_t exceptionCode, void* exceptionPointers, uint32_t buildId);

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
using UGCHandle_t = uint64_t;
using AppId_t = uint32_t;
constexpr UGCHandle_t k_UGCHandleInvalid = ~0ull;
constexpr PublishedFileUpdateHandle_t k_PublishedFileUpdateHandleInvalid = 0;
constexpr int k_cchPublishedDocumentTitleMax = 129;
constexpr int k_cchPublishedDocumentDescriptionMax = 8000;
constexpr int k_cchFilenameMax = 260;
constexpr int k_unEnumeratePublishedFilesMaxResults = 50;
constexpr int k_cchTagListMax = 1025;
constexpr int k_cchPublishedFileURLMax = 256;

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
    bool m_bUserNeedsToAcceptWorkshopLegalAgreement;
};

// The user's subscriptions from a start position on, a page of at most 50.
struct RemoteStorageEnumerateUserSubscribedFilesResult_t
{
    static constexpr int k_iCallback = 1314;
    EResult m_eResult;
    int32_t m_nResultsReturned;
    int32_t m_nTotalResultCount;
    PublishedFileId_t m_rgPublishedFileId[k_unEnumeratePublishedFilesMaxResults];
    uint32_t m_rgRTimeSubscribed[k_unEnumeratePublishedFilesMaxResults];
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
    bool m_bUserNeedsToAcceptWorkshopLegalAgreement;
};

// The content of an item's file fetched by UGCDownload, read with UGCRead.
struct RemoteStorageDownloadUGCResult_t
{
    static constexpr int k_iCallback = 1317;
    EResult m_eResult;
    UGCHandle_t m_hFile;
    AppId_t m_nAppID;
    int32_t m_nSizeInBytes;
    char m_pchFileName[k_cchFilenameMax];
    uint64_t m_ulSteamIDOwner;
};

// An item's details as remote storage gives them. Texts are cut to their arrays and terminated.
struct RemoteStorageGetPublishedFileDetailsResult_t
{
    static constexpr int k_iCallback = 1318;
    EResult m_eResult; // k_EResultFileNotFound for an item that does not exist
    PublishedFileId_t m_nPublishedFileId;
    AppId_t m_nCreatorAppID;
    AppId_t m_nConsumerAppID;
    char m_rgchTitle[k_cchPublishedDocumentTitleMax];
    char m_rgchDescription[k_cchPublishedDocumentDescriptionMax];
    UGCHandle_t m_hFile; // the content handle of the item's file
    UGCHandle_t m_hPreviewFile;
    uint64_t m_ulSteamIDOwner;
    uint32_t m_rtimeCreated;
    uint32_t m_rtimeUpdated; // seconds since 1970
    uint32_t m_eVisibility;
    bool m_bBanned;
    char m_rgchTags[k_cchTagListMax];
    bool m_bTagsTruncated;
    char m_pchFileName[k_cchFilenameMax];
    int32_t m_nFileSize;
    int32_t m_nPreviewFileSize;
    char m_rgchURL[k_cchPublishedFileURLMax];
    uint32_t m_eFileType;
    bool m_bAcceptedForUse;
};

// Callbacks: the user subscribed to an item, or unsubscribed, wherever it was done.
struct RemoteStoragePublishedFileSubscribed_t
{
    static constexpr int k_iCallback = 1321;
    PublishedFileId_t m_nPublishedFileId;
    AppId_t m_nAppID;
};

struct RemoteStoragePublishedFileUnsubscribed_t
{
    static constexpr int k_iCallback = 1322;
    PublishedFileId_t m_nPublishedFileId;
    AppId_t m_nAppID;
};

// A user's name (or other information) became known.
struct PersonaStateChange_t
{
    static constexpr int k_iCallback = 304;
    uint64_t m_ulSteamID;
    int32_t m_nChangeFlags;
};

struct GameOverlayActivated_t
{
    static constexpr int k_iCallback = 331;
    uint8_t m_bActive;
};

// A receiver of one kind of callback (k_iCallback of its parameter record), or of the result of
// one call.
class CCallbackBase
{
public:
    virtual ~CCallbackBase() = default;
    virtual void Run(void* parameter) = 0;
    // A call's result, with the I/O-failure flag (the answer never came: its record is zeroed).
    virtual void RunResult(void* parameter, bool ioFailure) { (void)ioFailure, Run(parameter); }
};

// Receivers stay registered until unregistered, across Init and Shutdown.
void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
// A receiver of one call's result, dropped once the result is delivered (or unregistered).
void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call);
void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call);

// A member function of Owner receiving every callback of the kind Record; registered while it
// lives.
template <class Owner, class Record, bool GameServer = false> class CCallback final : public CCallbackBase
{
public:
    using Handler = void (Owner::*)(Record*);
    CCallback(Owner* owner, Handler handler) : m_owner(owner), m_handler(handler)
    {
        SteamAPI_RegisterCallback(this, Record::k_iCallback);
    }
    ~CCallback() override { SteamAPI_UnregisterCallback(this); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;
    void Run(void* parameter) override { (m_owner->*m_handler)(static_cast<Record*>(parameter)); }

private:
    Owner* m_owner;
    Handler m_handler;
};

// A member function of Owner waiting for one call's result: the call's handle while it waits, 0
// when idle. The handle is cleared before the handler runs, and nothing of the receiver is used
// after the handler returns (it may delete the receiver).
template <class Owner, class Record> class CCallResult final : public CCallbackBase
{
public:
    using Handler = void (Owner::*)(Record*, bool ioFailure);
    CCallResult() = default;
    ~CCallResult() override { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;
    void Set(SteamAPICall_t call, Owner* owner, Handler handler)
    {
        Cancel();
        m_call = call;
        m_owner = owner;
        m_handler = handler;
        if (call != k_uAPICallInvalid)
            SteamAPI_RegisterCallResult(this, call);
    }
    bool IsActive() const { return m_call != k_uAPICallInvalid; }
    void Cancel()
    {
        if (m_call != k_uAPICallInvalid)
            SteamAPI_UnregisterCallResult(this, m_call);
        m_call = k_uAPICallInvalid;
    }
    void Run(void* parameter) override { RunResult(parameter, false); }
    void RunResult(void* parameter, bool ioFailure) override
    {
        m_call = k_uAPICallInvalid;
        (m_owner->*m_handler)(static_cast<Record*>(parameter), ioFailure);
    }

private:
    SteamAPICall_t m_call = k_uAPICallInvalid;
    Owner* m_owner = nullptr;
    Handler m_handler = nullptr;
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
    // Asks for the user's name; a PersonaStateChange_t follows. False (nothing queued) outside
    // Init..Shutdown.
    bool RequestUserInformation(CSteamID user, bool nameOnly);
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
    // The user's subscriptions from position start on, at most 50.
    SteamAPICall_t EnumerateUserSubscribedFiles(uint32_t start);
    SteamAPICall_t GetPublishedFileDetails(PublishedFileId_t item, uint32_t maxSecondsOld);
    // Fetches the content of an item's file by its handle (RemoteStorageDownloadUGCResult_t).
    SteamAPICall_t UGCDownload(UGCHandle_t content, uint32_t priority);
    // Copies up to size bytes of downloaded content from offset; the number copied.
    int32_t UGCRead(UGCHandle_t content, void* data, int32_t size, uint32_t offset, int action);
    // A new item of the user from remote files (preview may be null or ""), with its consuming
    // application, visibility and file type (tags are not kept); the result is a
    // RemoteStoragePublishFileResult_t.
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, AppId_t consumerApp, const char* title,
                                       const char* description, uint32_t visibility, const void* tags,
                                       uint32_t fileType);
    SteamAPICall_t UnsubscribePublishedFile(PublishedFileId_t item);
};

class ISteamUGC
{
public:
    uint32_t GetNumSubscribedItems();
    // Up to count of the subscribed items' ids; the number written.
    uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t count);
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


// The crash report: the comment (cut to 4095 bytes) and the dump, which writes the comment, the
// exception code and the build number to "Steam/minidump_comment.txt". Both are safe inside a
// signal handler: no allocation, no lock, only write(2). Nothing is written outside Init..Shutdown.
void SteamAPI_SetMiniDumpComment(const char* comment);
void SteamAPI_WriteMiniDump(uint32_t exceptionCode, void* exceptionPointers, uint32_t buildId);

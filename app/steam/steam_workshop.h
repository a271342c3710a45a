#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/steam/steam_api.h"

namespace shell {

// The Workshop service of the level editor, over the Steam client's remote storage. Made by the
// loading thread once the Steam client has started and deleted before it stops; every other call
// is the main thread's (the built-ins, and the handlers inside SteamAPI_RunCallbacks).
//
// It keeps the local copies of the user's own items ("Levels/Workshop/<account>/My/<id>.lvl") and
// of the subscribed ones (".../Subscriptions/<id>.lvl") up to date, and remembers the details of
// every item it heard of: the map never shrinks, so an item's title stays known after an
// unsubscription.
class SteamWorkshop
{
public:
    // Makes the level folders and asks for both enumerations.
    SteamWorkshop();
    // No handler runs after it: the pending requests go first, then the call results, the
    // details, and last the callbacks.
    ~SteamWorkshop();
    SteamWorkshop(const SteamWorkshop&) = delete;
    SteamWorkshop& operator=(const SteamWorkshop&) = delete;

    // The one that exists, or null.
    static SteamWorkshop* GetInstance();

    // Frees the details requests and downloads whose results have been delivered (or that were
    // never armed); those still waiting stay.
    void ReleaseFinishedCalls();

    // Null when the item's details are not known.
    const char* GetItemTitle(uint64_t item) const;
    // The persona name of the item's owner as the client gives it; null when the details are not
    // known.
    const char* GetItemAuthorName(uint64_t item) const;
    // Details known and owned by the current user.
    bool IsOwnItem(uint64_t item) const;
    // The result is not waited for; the unsubscribed callback removes the local copy.
    SteamAPICall_t Unsubscribe(uint64_t item);
    // Writes the file and, when there are preview bytes, its preview (file name + ".png") to the
    // remote storage, then publishes a new item. False when a write fails or the call cannot be
    // issued; nothing is armed then.
    bool PublishItem(const char* fileName, const char* title, const char* description, const void* file,
                     uint32_t fileSize, const void* preview, uint32_t previewSize);
    // The same writes, then an update of the item's file, title and preview (the description is
    // kept). False when a write fails or the commit yields no call.
    bool UpdateItem(const char* fileName, const char* title, const char* description, const void* file,
                    uint32_t fileSize, const void* preview, uint32_t previewSize, uint64_t item);

    // The local copy of an item with known details ("" without).
    std::string GetLocalItemPath(uint64_t item) const;
    bool HasLocalFile(uint64_t item) const;
    // The copy was written no earlier than the item's last update.
    bool IsLocalFileCurrent(uint64_t item) const;
    // Asks for the item's details (known or not); a download follows when the copy is missing or
    // older.
    void RequestItemDetails(uint64_t item);
    // Fetches the item's content into its local copy; nothing without known details.
    void DownloadItem(uint64_t item);

private:
    struct DetailsRequest;
    struct DownloadRequest;
    struct Enumeration;

    void OnItemSubscribed(RemoteStoragePublishedFileSubscribed_t* callback);
    void OnItemUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* callback);
    void OnPersonaChanged(PersonaStateChange_t* callback);
    void OnOverlayActivated(GameOverlayActivated_t* callback);
    void OnSubscribedFilesEnumerated(RemoteStorageEnumerateUserSubscribedFilesResult_t* page, bool ioFailure);
    void OnPublishedFilesEnumerated(RemoteStorageEnumerateUserPublishedFilesResult_t* page, bool ioFailure);
    void OnPublishResult(RemoteStoragePublishFileResult_t* result, bool ioFailure);
    void OnUpdateResult(RemoteStorageUpdatePublishedFileResult_t* result, bool ioFailure);
    void OnItemDetails(RemoteStorageGetPublishedFileDetailsResult_t* details, bool ioFailure);
    void OnDownloadResult(RemoteStorageDownloadUGCResult_t* result, bool ioFailure);

    // One page of an enumeration: its ids are gathered, the next page asked for; after the last
    // page the details of all are asked for and the folder is cleaned up.
    template <typename Page> void takePage(Enumeration& enumeration, const Page& page, bool ioFailure);
    // Ends a publish or an update: on success the item's details, the overlay on its page,
    // (publish) global 58 and global 57 := 0. A refused one leaves 57 at 1 and sets 1272 := 0, so
    // the editor shows its failure screen until a click, rather than returning without a word.
    void endPublish(EResult result, uint64_t item, bool ioFailure, bool newItem);
    // Writes the level and its preview to the remote storage; the preview's remote name, "" without.
    bool writeRemoteFiles(const char* fileName, const void* file, uint32_t fileSize, const void* preview,
                          uint32_t previewSize, std::string& previewName);

    // Members in this order: the destructor undoes them backwards.
    CCallback<SteamWorkshop, RemoteStoragePublishedFileSubscribed_t> m_itemSubscribed;
    CCallback<SteamWorkshop, RemoteStoragePublishedFileUnsubscribed_t> m_itemUnsubscribed;
    CCallback<SteamWorkshop, PersonaStateChange_t> m_personaChanged;
    CCallback<SteamWorkshop, GameOverlayActivated_t> m_overlayActivated;
    std::map<uint64_t, std::unique_ptr<RemoteStorageGetPublishedFileDetailsResult_t>> m_details;
    CCallResult<SteamWorkshop, RemoteStorageEnumerateUserSubscribedFilesResult_t> m_subscribedEnumeration;
    CCallResult<SteamWorkshop, RemoteStorageEnumerateUserPublishedFilesResult_t> m_publishedEnumeration;
    CCallResult<SteamWorkshop, RemoteStoragePublishFileResult_t> m_publishResult;
    CCallResult<SteamWorkshop, RemoteStorageUpdatePublishedFileResult_t> m_updateResult;
    std::unique_ptr<Enumeration> m_subscribed;
    std::unique_ptr<Enumeration> m_published;
    std::list<std::unique_ptr<DetailsRequest>> m_detailsRequests;
    std::list<std::unique_ptr<DownloadRequest>> m_downloads;
};

// The decimal text of the low 32 bits of the current user's Steam id: the account that names the
// user's Workshop folder.
std::string steamAccountIdText();
std::string uint64ToText(uint64_t value);
// "Levels/Workshop/" + the account.
std::string workshopUserFolder();

// An 8-bit decimal text read as the stream reads it: digits from its start, so "12abc" is 12;
// empty text, or text that starts with no number, gives 0.
uint64_t parseUInt64(std::string_view text);

// Whether text names an item: 1 to 20 decimal digits and nothing else, of a value that fits
// 64 bits. Ids from game code pass this before parseUInt64 reads them.
bool isWorkshopItemText(std::string_view text);

} // namespace shell

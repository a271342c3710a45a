#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SteamUGCRequestUGCDetailsResult_t;
struct RemoteStorageEnumerateUserPublishedFilesResult_t;
struct RemoteStoragePublishFileResult_t;
struct RemoteStorageUpdatePublishedFileResult_t;
struct RemoteStorageUnsubscribePublishedFileResult_t;

namespace shell {

// The Workshop client of the level editor, over the Steam client's remote storage and user
// content. Made by the loading thread once the Steam client has started and deleted before it
// stops; every other call is the main thread's. It keeps the details (title, owner) of the items
// the user is subscribed to or published, asked for at its construction and again whenever one
// of its publishes, updates or unsubscriptions finishes; they arrive with the Steam callbacks.
class SteamWorkshop
{
public:
    // Asks for the subscribed and own items and makes the level folders
    // "Workshop\<account>\My" and "Workshop\<account>\Subscriptions".
    SteamWorkshop();
    ~SteamWorkshop();
    SteamWorkshop(const SteamWorkshop&) = delete;
    SteamWorkshop& operator=(const SteamWorkshop&) = delete;

    // The one that exists, or null.
    static SteamWorkshop* GetInstance();

    // Frees the receivers of call results that have been delivered.
    void ReleaseFinishedCalls();

    // Null when the item's details are not known.
    const char* GetItemTitle(uint64_t item) const;
    // The persona name of the item's owner; null when the details are not known or the client
    // cannot name the owner.
    const char* GetItemAuthor(uint64_t item) const;
    bool IsOwnItem(uint64_t item) const;
    // The decimal text of the low 32 bits of the user's Steam id.
    std::string GetAccountIdText() const;
    // The result is not waited for; once it arrives, another user's item is forgotten.
    void Unsubscribe(uint64_t item);
    // Writes the file and, when there are preview bytes, its preview (file name + ".png") to the
    // remote storage, then asks to update the item, or to publish a new one. False when a write
    // or the request fails.
    bool UpdateItem(const char* fileName, const char* title, const char* description, const void* file,
                    uint32_t fileSize, const void* preview, uint32_t previewSize, uint64_t item);
    bool PublishItem(const char* fileName, const char* title, const char* description, const void* file,
                     uint32_t fileSize, const void* preview, uint32_t previewSize);

private:
    class PendingCall;
    template <typename Result> class CallResult;

    struct ItemDetails
    {
        std::string m_title;
        uint64_t m_owner;
    };

    // Writes the file and its preview; the preview's remote name, "" without one.
    bool writeRemoteFiles(const char* fileName, const void* file, uint32_t fileSize, const void* preview,
                          uint32_t previewSize, std::string& previewName);
    void requestDetails(uint64_t item);
    template <typename Result> void expect(uint64_t call, void (SteamWorkshop::*handler)(const Result&));

    void onDetails(const SteamUGCRequestUGCDetailsResult_t& result);
    void onOwnItems(const RemoteStorageEnumerateUserPublishedFilesResult_t& result);
    void onPublished(const RemoteStoragePublishFileResult_t& result);
    void onUpdated(const RemoteStorageUpdatePublishedFileResult_t& result);
    void onUnsubscribed(const RemoteStorageUnsubscribePublishedFileResult_t& result);

    std::map<uint64_t, ItemDetails> m_items;
    std::vector<std::unique_ptr<PendingCall>> m_calls;
    int64_t m_ownItemsSeen = 0; // of the enumeration of own items, which comes in pages
};

// An 8-bit decimal text read as the stream reads it: digits from its start, so "12abc" is 12;
// empty text, or text that starts with no number, gives 0.
uint64_t parseUInt64(std::string_view text);

// Whether text names an item: 1 to 20 decimal digits and nothing else, of a value that fits
// 64 bits. Ids from game code pass this before parseUInt64 reads them.
bool isWorkshopItemText(std::string_view text);

} // namespace shell

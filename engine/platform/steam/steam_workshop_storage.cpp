#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/file.h"
#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "engine/platform/steam/steam_stand_in_state.h"

// The Workshop as a local folder, the user's remote storage and the overlay. An item is the
// folder "Steam/workshop/<id>": its record "item.txt" (lines of a key, a blank and an escaped
// value: owner, title, author, description, file, preview, content, updated) and copies of its
// remote file and preview under their escaped names. Items are read from disk at every call, so a
// restart of the stand-in finds them as they were, and tests seed the store as files. The content
// handle names one version of the item's file (id x 1000 + 1 when the record has none); updated
// is the time of the last change in seconds since 1970 (0 when the record has none). Every file
// is written through the checked replace step: a kill or a full disk keeps the old file whole.

namespace {

using namespace Vudad::Platform::SteamStandIn;
namespace fs = std::filesystem;

constexpr PublishedFileId_t kFirstItemId = 1000;
constexpr UGCHandle_t kVersionsPerItem = 1000;
constexpr AppId_t kStandInAppId = 480;
constexpr int32_t kPersonaNameChanged = 1;

struct ItemRecord
{
    uint64_t m_owner = 0;
    std::string m_title;
    std::string m_author;
    std::string m_description;
    std::string m_file;
    std::string m_preview;
    UGCHandle_t m_content = 0;
    uint32_t m_updated = 0;
};

struct PendingUpdate
{
    PublishedFileId_t m_item;
    std::optional<std::string> m_file;
    std::optional<std::string> m_preview;
    std::optional<std::string> m_title;
    std::optional<std::string> m_description;
};

// The updates being put together; only they live between calls.
struct Workshop
{
    std::mutex m_lock;
    std::map<PublishedFileId_t, PendingUpdate> m_updates;
    PublishedFileUpdateHandle_t m_nextUpdate = 1;
};

Workshop& workshop()
{
    static Workshop state;
    return state;
}

fs::path workshopFolder()
{
    return fs::path(folderPath("workshop"));
}

fs::path itemFolder(PublishedFileId_t item)
{
    return workshopFolder() / std::to_string(item);
}

fs::path remotePath(const std::string& name)
{
    return fs::path(folderPath("remote")) / Vudad::Platform::steamStandInEscapeName(name);
}

// The file at path holds bytes, or keeps what it held: written beside it and renamed over it.
bool replaceWhole(const fs::path& path, std::string_view bytes)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    return Vudad::Platform::replaceFile(path.string(), bytes) == Vudad::Result::Ok;
}

std::optional<ItemRecord> readItem(PublishedFileId_t item)
{
    std::string bytes;
    if (!readKeptFile((itemFolder(item) / "item.txt").string(), bytes))
        return std::nullopt;
    std::istringstream file(bytes);
    ItemRecord record;
    const std::map<std::string, std::string*> texts = {{"title", &record.m_title},
                                                        {"author", &record.m_author},
                                                        {"description", &record.m_description},
                                                        {"file", &record.m_file},
                                                        {"preview", &record.m_preview}};
    record.m_content = item * kVersionsPerItem + 1;
    std::string line;
    while (std::getline(file, line)) {
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : unescapeName(line.substr(blank + 1));
        if (key == "owner")
            record.m_owner = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "content")
            record.m_content = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "updated")
            record.m_updated = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (const auto text = texts.find(key); text != texts.end())
            *text->second = value;
    }
    return record;
}

bool writeItem(PublishedFileId_t item, const ItemRecord& record)
{
    std::ostringstream file;
    const auto escape = Vudad::Platform::steamStandInEscapeName;
    file << "owner " << record.m_owner << "\ntitle " << escape(record.m_title) << "\nauthor "
         << escape(record.m_author) << "\ndescription " << escape(record.m_description) << "\nfile "
         << escape(record.m_file) << "\npreview " << escape(record.m_preview) << "\ncontent " << record.m_content
         << "\nupdated " << record.m_updated << "\n";
    return replaceWhole(itemFolder(item) / "item.txt", file.str());
}

uint32_t now()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

// A changed item: the next version of its content, changed now.
void markChanged(PublishedFileId_t item, ItemRecord& record)
{
    record.m_content = std::max(record.m_content, item * kVersionsPerItem) + 1;
    record.m_updated = now();
}

// The ids of the items in the folder, in order.
std::vector<PublishedFileId_t> itemIds()
{
    std::vector<PublishedFileId_t> ids;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(workshopFolder(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.size() <= 20 && std::all_of(name.begin(), name.end(), ::isdigit))
            ids.push_back(std::strtoull(name.c_str(), nullptr, 10));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::set<PublishedFileId_t> readSubscriptions()
{
    std::set<PublishedFileId_t> items;
    std::string bytes;
    readKeptFile((workshopFolder() / "subscriptions.txt").string(), bytes);
    std::istringstream file(bytes);
    PublishedFileId_t item;
    while (file >> item)
        items.insert(item);
    return items;
}

bool writeSubscriptions(const std::set<PublishedFileId_t>& items)
{
    std::ostringstream file;
    for (PublishedFileId_t item : items)
        file << item << "\n";
    return replaceWhole(workshopFolder() / "subscriptions.txt", file.str());
}

// The item's copy of a remote file, under the file's escaped name; "" names no file.
bool copyRemoteFile(PublishedFileId_t item, const std::string& name)
{
    if (name.empty())
        return true;
    std::string bytes;
    return readKeptFile(remotePath(name).string(), bytes) && replaceWhole(itemFolder(item) / Vudad::Platform::steamStandInEscapeName(name), bytes);
}

// The item whose file has that content handle, with its id.
std::optional<std::pair<PublishedFileId_t, ItemRecord>> itemOfContent(UGCHandle_t content)
{
    for (PublishedFileId_t item : itemIds()) {
        std::optional<ItemRecord> record = readItem(item);
        if (record && record->m_content == content && !record->m_file.empty())
            return std::make_pair(item, std::move(*record));
    }
    return std::nullopt;
}

fs::path itemFilePath(PublishedFileId_t item, const ItemRecord& record)
{
    return itemFolder(item) / Vudad::Platform::steamStandInEscapeName(record.m_file);
}

// The user's items as pages of at most 50 from start: the total and the page's ids.
template <typename Page> Page pageOf(const std::vector<PublishedFileId_t>& items, uint32_t start)
{
    Page page{};
    page.m_eResult = k_EResultOK;
    page.m_nTotalResultCount = static_cast<int32_t>(items.size());
    for (size_t position = start; position < items.size() && page.m_nResultsReturned < k_unEnumeratePublishedFilesMaxResults;
         ++position)
        page.m_rgPublishedFileId[page.m_nResultsReturned++] = items[position];
    return page;
}

// Queues the client's callback for a change of the user's subscriptions.
template <typename Callback> void queueSubscriptionCallback(PublishedFileId_t item)
{
    queueCallback(Callback::k_iCallback, [item] { return recordBytes(Callback{item, kStandInAppId}); });
}

bool changeSubscription(PublishedFileId_t item, bool subscribed)
{
    std::set<PublishedFileId_t> subscriptions = readSubscriptions();
    if (subscribed)
        subscriptions.insert(item);
    else
        subscriptions.erase(item);
    return writeSubscriptions(subscriptions);
}

bool remoteFileExists(const std::string& name)
{
    std::error_code error;
    return !name.empty() && fs::is_regular_file(remotePath(name), error);
}

void copyText(char* destination, size_t capacity, const std::string& text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

std::string optionalText(const char* text)
{
    return text ? text : "";
}

} // namespace

namespace Vudad::Platform::SteamStandIn {

std::string unescapeName(const std::string& escaped)
{
    std::string plain;
    for (size_t at = 0; at < escaped.size(); ++at) {
        if (escaped[at] == '%' && at + 2 < escaped.size() &&
            std::isxdigit(static_cast<unsigned char>(escaped[at + 1])) &&
            std::isxdigit(static_cast<unsigned char>(escaped[at + 2]))) {
            plain.push_back(static_cast<char>(std::stoi(escaped.substr(at + 1, 2), nullptr, 16)));
            at += 2;
        } else {
            plain.push_back(escaped[at]);
        }
    }
    return plain;
}

void resetWorkshop()
{
    std::lock_guard<std::mutex> lock(workshop().m_lock);
    workshop().m_updates.clear();
}

} // namespace Vudad::Platform::SteamStandIn

namespace Vudad::Platform {

std::string steamStandInEscapeName(const std::string& name)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string escaped;
    for (size_t at = 0; at < name.size(); ++at) {
        const auto byte = static_cast<unsigned char>(name[at]);
        const bool plain = byte >= 0x20 && byte < 0x7F && byte != '/' && byte != '\\' && byte != '%' &&
                           !(at == 0 && byte == '.');
        if (plain) {
            escaped.push_back(static_cast<char>(byte));
        } else {
            escaped.push_back('%');
            escaped.push_back(kDigits[byte >> 4]);
            escaped.push_back(kDigits[byte & 15]);
        }
    }
    return escaped;
}

bool steamStandInAddItem(uint64_t item, uint64_t owner, const char* title, const char* author, bool subscribed)
{
    if (!SteamStandIn::started() || readItem(item))
        return false;
    ItemRecord record;
    record.m_owner = owner;
    record.m_title = optionalText(title);
    record.m_author = optionalText(author);
    if (!writeItem(item, record))
        return false;
    return !subscribed || changeSubscription(item, true);
}

bool steamStandInSubscribe(uint64_t item)
{
    if (!SteamStandIn::started() || !readItem(item) || !changeSubscription(item, true))
        return false;
    queueSubscriptionCallback<RemoteStoragePublishedFileSubscribed_t>(item);
    return true;
}

bool steamStandInUnsubscribe(uint64_t item)
{
    if (!SteamStandIn::started() || !readItem(item) || !changeSubscription(item, false))
        return false;
    queueSubscriptionCallback<RemoteStoragePublishedFileUnsubscribed_t>(item);
    return true;
}

bool steamStandInTouchItem(uint64_t item, const std::string& content)
{
    std::optional<ItemRecord> record = SteamStandIn::started() ? readItem(item) : std::nullopt;
    if (!record)
        return false;
    if (record->m_file.empty())
        record->m_file = std::to_string(item) + ".lvl";
    markChanged(item, *record);
    return replaceWhole(itemFilePath(item, *record), content) && writeItem(item, *record);
}

} // namespace Vudad::Platform

const char* ISteamFriends::GetFriendPersonaName(CSteamID user)
{
    thread_local std::string name;
    name.clear();
    if (!beginCall("GetFriendPersonaName", std::to_string(user.ConvertToUint64())))
        return name.c_str();
    if (user.ConvertToUint64() == kLocalUserId) {
        name = kLocalPersonaName;
        return name.c_str();
    }
    for (PublishedFileId_t item : itemIds()) {
        const std::optional<ItemRecord> record = readItem(item);
        if (record && record->m_owner == user.ConvertToUint64() && !record->m_author.empty()) {
            name = record->m_author;
            break;
        }
    }
    return name.c_str();
}

bool ISteamFriends::RequestUserInformation(CSteamID user, bool nameOnly)
{
    const uint64_t id = user.ConvertToUint64();
    if (!beginCall("RequestUserInformation", std::to_string(id) + " " + (nameOnly ? "1" : "0")))
        return false;
    queueCallback(PersonaStateChange_t::k_iCallback, [id] { return recordBytes(PersonaStateChange_t{id, kPersonaNameChanged}); });
    return true;
}

void ISteamFriends::ActivateGameOverlayToWebPage(const char* url)
{
    const std::string address = optionalText(url);
    if (beginCall("ActivateGameOverlayToWebPage", address))
        Vudad::Platform::steamStandInWarning(0, ("Steam overlay: web page " + address + "\n").c_str());
}

bool ISteamRemoteStorage::FileWrite(const char* name, const void* data, int32_t size)
{
    const std::string file = optionalText(name);
    if (!beginCall("FileWrite", file + " " + std::to_string(size)) || file.empty() || size < 0 ||
        (size > 0 && !data))
        return false;
    return replaceWhole(remotePath(file), std::string_view(static_cast<const char*>(data), size_t(size)));
}

SteamAPICall_t ISteamRemoteStorage::PublishWorkshopFile(const char* file, const char* preview, AppId_t consumerApp,
                                                        const char* title, const char* description, uint32_t visibility,
                                                        const void*, uint32_t fileType)
{
    ItemRecord record;
    record.m_owner = kLocalUserId;
    record.m_author = kLocalPersonaName;
    record.m_file = optionalText(file);
    record.m_preview = optionalText(preview);
    record.m_title = optionalText(title);
    record.m_description = optionalText(description);
    if (!beginCall("PublishWorkshopFile", record.m_file + " " + record.m_preview + " " + std::to_string(consumerApp) +
                                              " " + record.m_title + " " + std::to_string(visibility) + " " +
                                              std::to_string(fileType)))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStoragePublishFileResult_t::k_iCallback, [record]() mutable {
        RemoteStoragePublishFileResult_t result{k_EResultFileNotFound, 0, false};
        if (remoteFileExists(record.m_file) && (record.m_preview.empty() || remoteFileExists(record.m_preview))) {
            const std::vector<PublishedFileId_t> ids = itemIds();
            const PublishedFileId_t item = std::max(kFirstItemId, ids.empty() ? 0 : ids.back()) + 1;
            markChanged(item, record);
            const bool written = writeItem(item, record) && copyRemoteFile(item, record.m_file) &&
                                 copyRemoteFile(item, record.m_preview);
            result = {written ? k_EResultOK : k_EResultFail, written ? item : 0, false};
        }
        return recordBytes(result);
    });
}

PublishedFileUpdateHandle_t ISteamRemoteStorage::CreatePublishedFileUpdateRequest(PublishedFileId_t item)
{
    if (!beginCall("CreatePublishedFileUpdateRequest", std::to_string(item)))
        return k_PublishedFileUpdateHandleInvalid;
    std::lock_guard<std::mutex> lock(workshop().m_lock);
    const PublishedFileUpdateHandle_t update = workshop().m_nextUpdate++;
    workshop().m_updates[update] = {item, {}, {}, {}, {}};
    return update;
}

namespace {

// Sets one part of an open update.
bool changeUpdate(const char* call, PublishedFileUpdateHandle_t update, std::optional<std::string> PendingUpdate::*part,
                  const char* value)
{
    if (!beginCall(call, std::to_string(update) + " " + optionalText(value)) || !value)
        return false;
    std::lock_guard<std::mutex> lock(workshop().m_lock);
    const auto pending = workshop().m_updates.find(update);
    if (pending == workshop().m_updates.end())
        return false;
    pending->second.*part = value;
    return true;
}

} // namespace

bool ISteamRemoteStorage::UpdatePublishedFileFile(PublishedFileUpdateHandle_t update, const char* file)
{
    return changeUpdate("UpdatePublishedFileFile", update, &PendingUpdate::m_file, file);
}

bool ISteamRemoteStorage::UpdatePublishedFilePreviewFile(PublishedFileUpdateHandle_t update, const char* preview)
{
    return changeUpdate("UpdatePublishedFilePreviewFile", update, &PendingUpdate::m_preview, preview);
}

bool ISteamRemoteStorage::UpdatePublishedFileTitle(PublishedFileUpdateHandle_t update, const char* title)
{
    return changeUpdate("UpdatePublishedFileTitle", update, &PendingUpdate::m_title, title);
}

bool ISteamRemoteStorage::UpdatePublishedFileDescription(PublishedFileUpdateHandle_t update, const char* description)
{
    return changeUpdate("UpdatePublishedFileDescription", update, &PendingUpdate::m_description, description);
}

SteamAPICall_t ISteamRemoteStorage::CommitPublishedFileUpdate(PublishedFileUpdateHandle_t update)
{
    PendingUpdate pending;
    {
        std::lock_guard<std::mutex> lock(workshop().m_lock);
        const auto found = workshop().m_updates.find(update);
        if (found == workshop().m_updates.end())
            return k_uAPICallInvalid;
        pending = found->second;
        workshop().m_updates.erase(found);
    }
    if (!beginCall("CommitPublishedFileUpdate", std::to_string(pending.m_item)))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStorageUpdatePublishedFileResult_t::k_iCallback, [pending] {
        std::optional<ItemRecord> record = readItem(pending.m_item);
        EResult result = k_EResultOK;
        if (!record)
            result = k_EResultFileNotFound;
        else if (record->m_owner != kLocalUserId)
            result = k_EResultAccessDenied;
        else if ((pending.m_file && !remoteFileExists(*pending.m_file)) ||
                 (pending.m_preview && !pending.m_preview->empty() && !remoteFileExists(*pending.m_preview)))
            result = k_EResultFileNotFound;
        if (result == k_EResultOK) {
            record->m_file = pending.m_file.value_or(record->m_file);
            record->m_preview = pending.m_preview.value_or(record->m_preview);
            record->m_title = pending.m_title.value_or(record->m_title);
            record->m_description = pending.m_description.value_or(record->m_description);
            markChanged(pending.m_item, *record);
            if (!writeItem(pending.m_item, *record) || !copyRemoteFile(pending.m_item, record->m_file) ||
                !copyRemoteFile(pending.m_item, record->m_preview))
                result = k_EResultFail;
        }
        return recordBytes(RemoteStorageUpdatePublishedFileResult_t{result, pending.m_item, false});
    });
}

SteamAPICall_t ISteamRemoteStorage::EnumerateUserPublishedFiles(uint32_t start)
{
    if (!beginCall("EnumerateUserPublishedFiles", std::to_string(start)))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStorageEnumerateUserPublishedFilesResult_t::k_iCallback, [start] {
        std::vector<PublishedFileId_t> own;
        for (PublishedFileId_t item : itemIds()) {
            const std::optional<ItemRecord> record = readItem(item);
            if (record && record->m_owner == kLocalUserId)
                own.push_back(item);
        }
        return recordBytes(pageOf<RemoteStorageEnumerateUserPublishedFilesResult_t>(own, start));
    });
}

SteamAPICall_t ISteamRemoteStorage::EnumerateUserSubscribedFiles(uint32_t start)
{
    if (!beginCall("EnumerateUserSubscribedFiles", std::to_string(start)))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStorageEnumerateUserSubscribedFilesResult_t::k_iCallback, [start] {
        const std::set<PublishedFileId_t> subscribed = readSubscriptions();
        return recordBytes(pageOf<RemoteStorageEnumerateUserSubscribedFilesResult_t>(
            std::vector<PublishedFileId_t>(subscribed.begin(), subscribed.end()), start));
    });
}

SteamAPICall_t ISteamRemoteStorage::GetPublishedFileDetails(PublishedFileId_t item, uint32_t maxSecondsOld)
{
    if (!beginCall("GetPublishedFileDetails", std::to_string(item) + " " + std::to_string(static_cast<int32_t>(maxSecondsOld))))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStorageGetPublishedFileDetailsResult_t::k_iCallback, [item] {
        auto details = std::make_unique<RemoteStorageGetPublishedFileDetailsResult_t>();
        *details = {};
        details->m_nPublishedFileId = item;
        details->m_eResult = k_EResultFileNotFound;
        if (const std::optional<ItemRecord> record = readItem(item)) {
            details->m_eResult = k_EResultOK;
            details->m_nCreatorAppID = details->m_nConsumerAppID = kStandInAppId;
            details->m_ulSteamIDOwner = record->m_owner;
            details->m_hFile = record->m_content;
            details->m_hPreviewFile = k_UGCHandleInvalid;
            details->m_rtimeCreated = details->m_rtimeUpdated = record->m_updated;
            copyText(details->m_rgchTitle, sizeof(details->m_rgchTitle), record->m_title);
            copyText(details->m_rgchDescription, sizeof(details->m_rgchDescription), record->m_description);
            copyText(details->m_pchFileName, sizeof(details->m_pchFileName), record->m_file);
            std::error_code error;
            const auto size = fs::file_size(itemFilePath(item, *record), error);
            details->m_nFileSize = error ? 0 : static_cast<int32_t>(std::min<uintmax_t>(size, INT32_MAX));
        }
        return recordBytes(*details);
    });
}

SteamAPICall_t ISteamRemoteStorage::UGCDownload(UGCHandle_t content, uint32_t priority)
{
    if (!beginCall("UGCDownload", std::to_string(content) + " " + std::to_string(priority)))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStorageDownloadUGCResult_t::k_iCallback, [content] {
        auto result = std::make_unique<RemoteStorageDownloadUGCResult_t>();
        *result = {};
        result->m_eResult = k_EResultFileNotFound;
        result->m_hFile = content;
        if (const auto found = itemOfContent(content)) {
            std::error_code error;
            const auto size = fs::file_size(itemFilePath(found->first, found->second), error);
            if (!error) {
                result->m_eResult = k_EResultOK;
                result->m_nAppID = kStandInAppId;
                result->m_nSizeInBytes = static_cast<int32_t>(std::min<uintmax_t>(size, INT32_MAX));
                result->m_ulSteamIDOwner = found->second.m_owner;
                copyText(result->m_pchFileName, sizeof(result->m_pchFileName), found->second.m_file);
            }
        }
        return recordBytes(*result);
    });
}

int32_t ISteamRemoteStorage::UGCRead(UGCHandle_t content, void* data, int32_t size, uint32_t offset, int action)
{
    if (!beginCall("UGCRead", std::to_string(content) + " " + std::to_string(size) + " " + std::to_string(offset) + " " +
                                  std::to_string(action)) ||
        !data || size <= 0)
        return 0;
    const auto found = itemOfContent(content);
    if (!found)
        return 0;
    std::string bytes;
    if (!readKeptFile(itemFilePath(found->first, found->second).string(), bytes) || offset >= bytes.size())
        return 0;
    const size_t count = std::min(bytes.size() - offset, size_t(size));
    std::memcpy(data, bytes.data() + offset, count);
    return static_cast<int32_t>(count);
}

SteamAPICall_t ISteamRemoteStorage::UnsubscribePublishedFile(PublishedFileId_t item)
{
    if (!beginCall("UnsubscribePublishedFile", std::to_string(item)))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStorageUnsubscribePublishedFileResult_t::k_iCallback, [item] {
        const bool wasSubscribed = readSubscriptions().count(item) != 0;
        const EResult result = changeSubscription(item, false) ? k_EResultOK : k_EResultFail;
        if (result == k_EResultOK && wasSubscribed)
            queueSubscriptionCallback<RemoteStoragePublishedFileUnsubscribed_t>(item);
        return recordBytes(RemoteStorageUnsubscribePublishedFileResult_t{result, item});
    });
}

uint32_t ISteamUGC::GetNumSubscribedItems()
{
    if (!beginCall("GetNumSubscribedItems"))
        return 0;
    return static_cast<uint32_t>(readSubscriptions().size());
}

uint32_t ISteamUGC::GetSubscribedItems(PublishedFileId_t* items, uint32_t count)
{
    if (!beginCall("GetSubscribedItems", std::to_string(count)) || !items)
        return 0;
    uint32_t written = 0;
    for (PublishedFileId_t item : readSubscriptions()) {
        if (written == count)
            break;
        items[written++] = item;
    }
    return written;
}

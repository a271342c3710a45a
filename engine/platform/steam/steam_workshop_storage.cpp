#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "engine/platform/steam/steam_stand_in_state.h"

// The Workshop as a local folder, the user's remote storage and the overlay. An item is the
// folder "Steam/workshop/<id>": its record "item.txt" (lines of a key, a blank and an escaped
// value: owner, title, author, description, file, preview) and copies of its remote file and
// preview under their escaped names. Items are read from disk at every call, so a restart of the
// stand-in finds them as they were.

namespace {

using namespace Vudad::Platform::SteamStandIn;
namespace fs = std::filesystem;

constexpr PublishedFileId_t kFirstItemId = 1000;

struct ItemRecord
{
    uint64_t m_owner = 0;
    std::string m_title;
    std::string m_author;
    std::string m_description;
    std::string m_file;
    std::string m_preview;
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

std::optional<ItemRecord> readItem(PublishedFileId_t item)
{
    std::ifstream file(itemFolder(item) / "item.txt");
    if (!file)
        return std::nullopt;
    ItemRecord record;
    const std::map<std::string, std::string*> texts = {{"title", &record.m_title},
                                                        {"author", &record.m_author},
                                                        {"description", &record.m_description},
                                                        {"file", &record.m_file},
                                                        {"preview", &record.m_preview}};
    std::string line;
    while (std::getline(file, line)) {
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : unescapeName(line.substr(blank + 1));
        if (key == "owner")
            record.m_owner = std::strtoull(value.c_str(), nullptr, 10);
        else if (const auto text = texts.find(key); text != texts.end())
            *text->second = value;
    }
    return record;
}

bool writeItem(PublishedFileId_t item, const ItemRecord& record)
{
    std::error_code error;
    fs::create_directories(itemFolder(item), error);
    std::ofstream file(itemFolder(item) / "item.txt", std::ios::binary | std::ios::trunc);
    const auto escape = Vudad::Platform::steamStandInEscapeName;
    file << "owner " << record.m_owner << "\ntitle " << escape(record.m_title) << "\nauthor "
         << escape(record.m_author) << "\ndescription " << escape(record.m_description) << "\nfile "
         << escape(record.m_file) << "\npreview " << escape(record.m_preview) << "\n";
    return static_cast<bool>(file.flush());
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
    std::ifstream file(workshopFolder() / "subscriptions.txt");
    PublishedFileId_t item;
    while (file >> item)
        items.insert(item);
    return items;
}

bool writeSubscriptions(const std::set<PublishedFileId_t>& items)
{
    std::error_code error;
    fs::create_directories(workshopFolder(), error);
    std::ofstream file(workshopFolder() / "subscriptions.txt", std::ios::binary | std::ios::trunc);
    for (PublishedFileId_t item : items)
        file << item << "\n";
    return static_cast<bool>(file.flush());
}

// The item's copy of a remote file, under the file's escaped name; "" names no file.
bool copyRemoteFile(PublishedFileId_t item, const std::string& name)
{
    if (name.empty())
        return true;
    std::error_code error;
    fs::copy_file(remotePath(name), itemFolder(item) / Vudad::Platform::steamStandInEscapeName(name),
                  fs::copy_options::overwrite_existing, error);
    return !error;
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
    if (!subscribed)
        return true;
    std::set<PublishedFileId_t> subscriptions = readSubscriptions();
    subscriptions.insert(item);
    return writeSubscriptions(subscriptions);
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
    std::error_code error;
    fs::create_directories(folderPath("remote"), error);
    std::ofstream out(remotePath(file), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), size);
    return static_cast<bool>(out.flush());
}

SteamAPICall_t ISteamRemoteStorage::PublishWorkshopFile(const char* file, const char* preview, const char* title,
                                                        const char* description)
{
    ItemRecord record;
    record.m_owner = kLocalUserId;
    record.m_author = kLocalPersonaName;
    record.m_file = optionalText(file);
    record.m_preview = optionalText(preview);
    record.m_title = optionalText(title);
    record.m_description = optionalText(description);
    if (!beginCall("PublishWorkshopFile", record.m_file + " " + record.m_preview + " " + record.m_title))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStoragePublishFileResult_t::k_iCallback, [record] {
        RemoteStoragePublishFileResult_t result{k_EResultFileNotFound, 0};
        if (remoteFileExists(record.m_file) && (record.m_preview.empty() || remoteFileExists(record.m_preview))) {
            const std::vector<PublishedFileId_t> ids = itemIds();
            const PublishedFileId_t item = std::max(kFirstItemId, ids.empty() ? 0 : ids.back()) + 1;
            const bool written = writeItem(item, record) && copyRemoteFile(item, record.m_file) &&
                                 copyRemoteFile(item, record.m_preview);
            result = {written ? k_EResultOK : k_EResultFail, written ? item : 0};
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
            if (!writeItem(pending.m_item, *record) || !copyRemoteFile(pending.m_item, record->m_file) ||
                !copyRemoteFile(pending.m_item, record->m_preview))
                result = k_EResultFail;
        }
        return recordBytes(RemoteStorageUpdatePublishedFileResult_t{result, pending.m_item});
    });
}

SteamAPICall_t ISteamRemoteStorage::EnumerateUserPublishedFiles(uint32_t start)
{
    if (!beginCall("EnumerateUserPublishedFiles", std::to_string(start)))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStorageEnumerateUserPublishedFilesResult_t::k_iCallback, [start] {
        RemoteStorageEnumerateUserPublishedFilesResult_t result{};
        result.m_eResult = k_EResultOK;
        for (PublishedFileId_t item : itemIds()) {
            const std::optional<ItemRecord> record = readItem(item);
            if (!record || record->m_owner != kLocalUserId)
                continue;
            const int32_t position = result.m_nTotalResultCount++;
            if (position >= static_cast<int64_t>(start) &&
                result.m_nResultsReturned < k_unEnumeratePublishedFilesMaxResults)
                result.m_rgPublishedFileId[result.m_nResultsReturned++] = item;
        }
        return recordBytes(result);
    });
}

SteamAPICall_t ISteamRemoteStorage::UnsubscribePublishedFile(PublishedFileId_t item)
{
    if (!beginCall("UnsubscribePublishedFile", std::to_string(item)))
        return k_uAPICallInvalid;
    return queueCallResult(RemoteStorageUnsubscribePublishedFileResult_t::k_iCallback, [item] {
        std::set<PublishedFileId_t> subscriptions = readSubscriptions();
        subscriptions.erase(item);
        const EResult result = writeSubscriptions(subscriptions) ? k_EResultOK : k_EResultFail;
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

SteamAPICall_t ISteamUGC::RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds)
{
    if (!beginCall("RequestUGCDetails", std::to_string(item) + " " + std::to_string(maxAgeSeconds)))
        return k_uAPICallInvalid;
    return queueCallResult(SteamUGCRequestUGCDetailsResult_t::k_iCallback, [item] {
        auto result = std::make_unique<SteamUGCRequestUGCDetailsResult_t>();
        *result = {};
        SteamUGCDetails_t& details = result->m_details;
        details.m_nPublishedFileId = item;
        details.m_eResult = k_EResultFileNotFound;
        if (const std::optional<ItemRecord> record = readItem(item)) {
            details.m_eResult = k_EResultOK;
            details.m_ulSteamIDOwner = record->m_owner;
            copyText(details.m_rgchTitle, sizeof(details.m_rgchTitle), record->m_title);
            copyText(details.m_rgchDescription, sizeof(details.m_rgchDescription), record->m_description);
            copyText(details.m_pchFileName, sizeof(details.m_pchFileName), record->m_file);
        }
        return recordBytes(*result);
    });
}

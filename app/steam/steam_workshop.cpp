/*
 * Mirrors the user's subscribed and published Steam Workshop items as local level files, and
 * publishes or updates items. The constructor asks Steam for the first page of both lists; a
 * listed item leads to a details request, the details to a download when the local copy is missing
 * or older, and the download to a file in the user's folder. Answers arrive later in handlers, and
 * m_details is the state they share: an item has no title, path or download until its details are
 * stored. Publishing writes the files to remote storage first, then starts a call whose outcome is
 * put into script globals.
 */
#include "app/steam/steam_workshop.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "app/steam/workshop_builtins.h"
#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "engine/platform/file.h"
#include "gml/globals.h"
#include "names/globals.h"

namespace shell {

namespace fs = std::filesystem;

namespace {

// Set by the constructor and cleared by the destructor, so GetInstance gives null outside that
// span.
SteamWorkshop* g_steamWorkshop = nullptr;

constexpr uint32_t kDetailsAnyAge = static_cast<uint32_t>(-1);
constexpr uint32_t kDownloadPriority = 0;
constexpr int kReadWhole = 0;
constexpr uint32_t kVisibilityPrivate = 2;
constexpr uint32_t kFileTypeCommunity = 0;
// No level file is larger (the level reader refuses them), so a bigger download is refused before
// anything is allocated for it.
constexpr int32_t kMaxDownloadBytes = 1 << 20;
constexpr char kLevelExtension[] = ".lvl";
constexpr char kOwnFolder[] = "/My/";
constexpr char kSubscribedFolder[] = "/Subscriptions/";
constexpr char kItemPage[] = "/sharedfiles/filedetails/?id=";

// Both must hold: when the call itself failed, the result code inside the answer means nothing.
// That is why the log lines below print 0 for such a failure.
bool succeeded(EResult result, bool ioFailure)
{
    return !ioFailure && result == k_EResultOK;
}

// The folder constants bring their own slashes: for account 1234, kOwnFolder and item 567 this is
// "Levels/Workshop/1234/My/567.lvl".
std::string itemFile(const char* folder, uint64_t item)
{
    return workshopUserFolder() + folder + uint64ToText(item) + kLevelExtension;
}

// Writes the bytes beside the file and renames them over it: a failed write keeps the old copy.
bool replaceFile(const std::string& path, const std::vector<char>& bytes)
{
    return Vudad::Platform::replaceFile(path, std::string_view(bytes.data(), bytes.size())) == Vudad::Result::Ok;
}

} // namespace

// Steam's call result is registered by its address, so a request must not move while its answer is
// pending. Requests are therefore held by pointer, and the vector may grow freely.
struct SteamWorkshop::DetailsRequest
{
    uint64_t m_item;
    CCallResult<SteamWorkshop, RemoteStorageGetPublishedFileDetailsResult_t> m_result;
};

struct SteamWorkshop::DownloadRequest
{
    uint64_t m_item;
    CCallResult<SteamWorkshop, RemoteStorageDownloadUGCResult_t> m_result;
    // The download's answer names the content, not the item, so this handle is what
    // OnDownloadResult matches requests by. m_item then gives the file to write.
    UGCHandle_t m_content;
};

// One of the two enumerations: its folder, how to ask for a page, and the ids of the pages so far.
struct SteamWorkshop::Enumeration
{
    const char* m_folder;
    std::function<void(uint32_t start)> m_askFrom;
    // Its size is also the start index of the next page.
    std::vector<uint64_t> m_items;
};

SteamWorkshop::SteamWorkshop()
    : m_itemSubscribed(this, &SteamWorkshop::OnItemSubscribed),
      m_itemUnsubscribed(this, &SteamWorkshop::OnItemUnsubscribed),
      m_personaChanged(this, &SteamWorkshop::OnPersonaChanged),
      m_overlayActivated(this, &SteamWorkshop::OnOverlayActivated)
{
    VUDAD_ASSERT(!g_steamWorkshop);
    g_steamWorkshop = this;
    const std::string user = workshopUserFolder();
    // Parents come before children, because create_directory makes just the last part of a path.
    // The error code keeps a failure from throwing.
    for (const std::string& folder : {std::string("Levels"), std::string("Levels/Workshop"), user, user + "/My",
                                      user + "/Subscriptions"}) {
        std::error_code existing;
        fs::create_directory(folder, existing);
    }
    m_subscribed.reset(new Enumeration{kSubscribedFolder, [this](uint32_t start) {
                                           m_subscribedEnumeration.Set(
                                               SteamRemoteStorage()->EnumerateUserSubscribedFiles(start), this,
                                               &SteamWorkshop::OnSubscribedFilesEnumerated);
                                       }, {}});
    m_published.reset(new Enumeration{kOwnFolder, [this](uint32_t start) {
                                          m_publishedEnumeration.Set(
                                              SteamRemoteStorage()->EnumerateUserPublishedFiles(start), this,
                                              &SteamWorkshop::OnPublishedFilesEnumerated);
                                      }, {}});
    // Asked for once both enumerations are stored, since the page handlers dereference them.
    m_subscribed->m_askFrom(0);
    m_published->m_askFrom(0);
}

SteamWorkshop::~SteamWorkshop()
{
    g_steamWorkshop = nullptr;
}

SteamWorkshop* SteamWorkshop::GetInstance()
{
    return g_steamWorkshop;
}

// A call result turns inactive when its answer is delivered. Details requests wait for this sweep,
// as do downloads that failed or were refused; a download that was taken is erased by its own
// handler.
void SteamWorkshop::ReleaseFinishedCalls()
{
    std::erase_if(m_detailsRequests, [](const auto& request) { return !request->m_result.IsActive(); });
    std::erase_if(m_downloads, [](const auto& request) { return !request->m_result.IsActive(); });
}

// Null until the item's details have arrived. The text lies in the stored details, so the pointer
// is good until newer details for the same item replace them.
const char* SteamWorkshop::GetItemTitle(uint64_t item) const
{
    const auto details = m_details.find(item);
    return details == m_details.end() ? nullptr : details->second->m_rgchTitle;
}

const char* SteamWorkshop::GetItemAuthorName(uint64_t item) const
{
    const auto details = m_details.find(item);
    if (details == m_details.end())
        return nullptr;
    // The name comes from Steam's own data on the owner, which OnItemDetails asks for when it
    // first sees the item.
    return SteamFriends()->GetFriendPersonaName(CSteamID(details->second->m_ulSteamIDOwner));
}

// Also false for an item without details, so false alone does not prove that another user owns it.
bool SteamWorkshop::IsOwnItem(uint64_t item) const
{
    const auto details = m_details.find(item);
    return details != m_details.end() &&
           details->second->m_ulSteamIDOwner == SteamUser()->GetSteamID().ConvertToUint64();
}

// Just starts the request. The local copy is removed by OnItemUnsubscribed when Steam reports the
// change.
SteamAPICall_t SteamWorkshop::Unsubscribe(uint64_t item)
{
    return SteamRemoteStorage()->UnsubscribePublishedFile(item);
}

// True means that a call is under way and OnPublishResult will get its outcome; false means that
// no outcome will follow. The files are written first because the publish call refers to them by
// their remote names. The new item starts out private.
bool SteamWorkshop::PublishItem(const char* fileName, const char* title, const char* description, const void* file,
                                uint32_t fileSize, const void* preview, uint32_t previewSize)
{
    std::string previewName;
    if (!writeRemoteFiles(fileName, file, fileSize, preview, previewSize, previewName))
        return false;
    const SteamAPICall_t call = SteamRemoteStorage()->PublishWorkshopFile(
        fileName, previewName.empty() ? nullptr : previewName.c_str(), gml::workshopSettings().m_applicationId, title,
        description, kVisibilityPrivate, nullptr, kFileTypeCommunity);
    if (call == k_uAPICallInvalid)
        return false;
    m_publishResult.Set(call, this, &SteamWorkshop::OnPublishResult);
    return true;
}

bool SteamWorkshop::UpdateItem(const char* fileName, const char* title, const char*, const void* file,
                               uint32_t fileSize, const void* preview, uint32_t previewSize, uint64_t item)
{
    std::string previewName;
    if (!writeRemoteFiles(fileName, file, fileSize, preview, previewSize, previewName))
        return false;
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    // The changes are collected under this handle and take effect with the commit below. Without a
    // new preview that field is not set in the update.
    const PublishedFileUpdateHandle_t update = storage->CreatePublishedFileUpdateRequest(item);
    storage->UpdatePublishedFileFile(update, fileName);
    storage->UpdatePublishedFileTitle(update, title);
    if (!previewName.empty())
        storage->UpdatePublishedFilePreviewFile(update, previewName.c_str());
    // Without a call no result would ever end the publish in progress: the caller shows the
    // failure instead.
    const SteamAPICall_t call = storage->CommitPublishedFileUpdate(update);
    if (call == k_uAPICallInvalid)
        return false;
    m_updateResult.Set(call, this, &SteamWorkshop::OnUpdateResult);
    return true;
}

// previewName is filled only when there is a preview, and the callers read an empty name as
// "none". For "a.lvl" the preview becomes "a.lvl.png", so the two files cannot collide.
bool SteamWorkshop::writeRemoteFiles(const char* fileName, const void* file, uint32_t fileSize, const void* preview,
                                     uint32_t previewSize, std::string& previewName)
{
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    if (!storage->FileWrite(fileName, file, static_cast<int32_t>(fileSize)))
        return false;
    if (!preview || previewSize == 0)
        return true;
    previewName = std::string(fileName) + ".png";
    return storage->FileWrite(previewName.c_str(), preview, static_cast<int32_t>(previewSize));
}

// The details must be known first, because they tell whose item it is and so which folder holds
// it. The user's own item goes to the own folder even when it is also subscribed to.
std::string SteamWorkshop::GetLocalItemPath(uint64_t item) const
{
    if (!m_details.count(item))
        return {};
    return itemFile(IsOwnItem(item) ? kOwnFolder : kSubscribedFolder, item);
}

bool SteamWorkshop::HasLocalFile(uint64_t item) const
{
    // Opened as the game's files are: a pipe at the copy's name is no copy, and is never waited on.
    Vudad::Platform::PFileHandle handle;
    if (!m_details.count(item) ||
        Vudad::Platform::openFile(GetLocalItemPath(item).c_str(), Vudad::Platform::PFileAccess::Read, handle) != Vudad::Result::Ok)
        return false;
    Vudad::Platform::closeFile(handle);
    return true;
}

// Compares the copy's time of writing with the item's last update, so it relies on the file being
// rewritten at each download. A missing file sets the error code and counts as not current.
bool SteamWorkshop::IsLocalFileCurrent(uint64_t item) const
{
    const auto details = m_details.find(item);
    if (details == m_details.end())
        return false;
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(GetLocalItemPath(item), error);
    if (error)
        return false;
    // The file clock may count from another epoch than Steam's Unix time, hence the conversion.
    // Fractions are dropped and equality counts as current: with an update at 1000, a copy written
    // at 1000.7 passes and one written at 999.9 does not.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch());
    return seconds.count() >= static_cast<int64_t>(details->second->m_rtimeUpdated);
}

// The first step for an item from either list, a new subscription or a finished publish.
// OnItemDetails takes the item's id from the answer and goes on to the download if one is needed.
void SteamWorkshop::RequestItemDetails(uint64_t item)
{
    auto request = std::make_unique<DetailsRequest>();
    request->m_item = item;
    request->m_result.Set(SteamRemoteStorage()->GetPublishedFileDetails(item, kDetailsAnyAge), this,
                          &SteamWorkshop::OnItemDetails);
    m_detailsRequests.push_back(std::move(request));
}

// The content handle is known only from the stored details, so an item without them is passed
// over.
void SteamWorkshop::DownloadItem(uint64_t item)
{
    const auto details = m_details.find(item);
    if (details == m_details.end())
        return;
    auto request = std::make_unique<DownloadRequest>();
    request->m_item = item;
    request->m_content = details->second->m_hFile;
    request->m_result.Set(SteamRemoteStorage()->UGCDownload(request->m_content, kDownloadPriority), this,
                          &SteamWorkshop::OnDownloadResult);
    m_downloads.push_back(std::move(request));
}

void SteamWorkshop::OnItemSubscribed(RemoteStoragePublishedFileSubscribed_t* callback)
{
    RequestItemDetails(callback->m_nPublishedFileId);
}

// Touches the subscriptions folder alone: a copy in the user's own folder stays, and so do the
// stored details. A file that is already gone is no error.
void SteamWorkshop::OnItemUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* callback)
{
    std::error_code missing;
    fs::remove(itemFile(kSubscribedFolder, callback->m_nPublishedFileId), missing);
}

void SteamWorkshop::OnPersonaChanged(PersonaStateChange_t*) {}

void SteamWorkshop::OnOverlayActivated(GameOverlayActivated_t*) {}

void SteamWorkshop::OnSubscribedFilesEnumerated(RemoteStorageEnumerateUserSubscribedFilesResult_t* page,
                                                bool ioFailure)
{
    takePage(*m_subscribed, *page, ioFailure);
}

void SteamWorkshop::OnPublishedFilesEnumerated(RemoteStorageEnumerateUserPublishedFilesResult_t* page, bool ioFailure)
{
    takePage(*m_published, *page, ioFailure);
}

// Serves both lists, whose page types differ but share the field names used here. Each page adds
// its ids and asks for the next one; the last page triggers the clean-up. With 120 items in pages
// of 50, the starts are 0, 50 and 100, and the third page brings the list to 120 and ends it.
template <typename Page> void SteamWorkshop::takePage(Enumeration& enumeration, const Page& page, bool ioFailure)
{
    // A copy is deleted only when every page has told which items remain: a failed page keeps
    // them all.
    if (!succeeded(page.m_eResult, ioFailure)) {
        Vudad::printMessage(Vudad::MessageWarning,
                            "Workshop: listing the items of %s%s failed (result %d); their local copies are kept\n",
                            workshopUserFolder().c_str(), enumeration.m_folder,
                            ioFailure ? 0 : static_cast<int>(page.m_eResult));
        return;
    }
    // Keeps the index inside the page's fixed array, whatever count the answer claims.
    const int32_t returned = std::clamp<int32_t>(page.m_nResultsReturned, 0, k_unEnumeratePublishedFilesMaxResults);
    for (int32_t index = 0; index < returned; ++index) {
        enumeration.m_items.push_back(page.m_rgPublishedFileId[index]);
        RequestItemDetails(page.m_rgPublishedFileId[index]);
    }
    // An empty page ends the asking even if the total promises more; otherwise the same start
    // would be requested again and again.
    if (returned > 0 && enumeration.m_items.size() < static_cast<size_t>(std::max(page.m_nTotalResultCount, 0))) {
        enumeration.m_askFrom(static_cast<uint32_t>(enumeration.m_items.size()));
        return;
    }
    // The folder is compared by file name, so the ids are turned into the names itemFile gives
    // them, such as "567.lvl". Files with another extension are left alone.
    std::set<std::string> kept;
    for (uint64_t item : enumeration.m_items)
        kept.insert(uint64ToText(item) + kLevelExtension);
    const fs::path folder = workshopUserFolder() + enumeration.m_folder;
    std::error_code error;
    // If the folder cannot be opened, the iterator with an error code is an end iterator and the
    // loop does nothing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(kLevelExtension) && !kept.count(name)) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

void SteamWorkshop::OnPublishResult(RemoteStoragePublishFileResult_t* result, bool ioFailure)
{
    endPublish(result->m_eResult, result->m_nPublishedFileId, ioFailure, true);
}

void SteamWorkshop::OnUpdateResult(RemoteStorageUpdatePublishedFileResult_t* result, bool ioFailure)
{
    endPublish(result->m_eResult, result->m_nPublishedFileId, ioFailure, false);
}

// Shared end of a publish and an update. Success asks for the item's details, which also brings a
// local copy into the user's folder, and opens the item's page in the overlay. The two outcomes
// write different globals: success clears workshop_publish_busy, failure sets
// workshop_publish_result to 0.
void SteamWorkshop::endPublish(EResult result, uint64_t item, bool ioFailure, bool newItem)
{
    if (succeeded(result, ioFailure)) {
        RequestItemDetails(item);
        const std::string id = uint64ToText(item);
        SteamFriends()->ActivateGameOverlayToWebPage((gml::workshopSettings().m_communitySite + kItemPage + id).c_str());
        // An update leaves this global alone. The id is passed as text, which keeps each digit of
        // a 64-bit number; its characters are ASCII digits, so widening them one by one is enough.
        if (newItem)
            gml::globalVar(glb::workshop_item_id)->assign_string(std::u16string(id.begin(), id.end()));
        gml::globalVar(glb::workshop_publish_busy)->assign_int(0);
        return;
    }
    Vudad::printMessage(Vudad::MessageWarning, "Workshop: %s of item %s failed (result %d)\n",
                        newItem ? "the publish" : "the update", uint64ToText(item).c_str(),
                        ioFailure ? 0 : static_cast<int>(result));
    gml::globalVar(glb::workshop_publish_result)->assign_int(0);
}

void SteamWorkshop::OnItemDetails(RemoteStorageGetPublishedFileDetailsResult_t* details, bool ioFailure)
{
    if (!succeeded(details->m_eResult, ioFailure))
        return;
    const uint64_t item = details->m_nPublishedFileId;
    // Copied because Steam's answer lasts only as long as this handler, while titles and owners
    // are looked up later. The title is then terminated by force, since GetItemTitle returns it as
    // a C string.
    auto stored = std::make_unique<RemoteStorageGetPublishedFileDetailsResult_t>(*details);
    stored->m_rgchTitle[sizeof(stored->m_rgchTitle) - 1] = '\0';
    // A new entry is null, which marks the first sight of the item; this must be tested before the
    // details are moved in.
    auto& known = m_details[item];
    if (!known)
        SteamFriends()->RequestUserInformation(CSteamID(stored->m_ulSteamIDOwner), true);
    known = std::move(stored);
    // Comes after the details are stored: both checks and DownloadItem look the item up in
    // m_details and would give up without it.
    if (!HasLocalFile(item) || !IsLocalFileCurrent(item))
        DownloadItem(item);
}

void SteamWorkshop::OnDownloadResult(RemoteStorageDownloadUGCResult_t* result, bool ioFailure)
{
    if (!succeeded(result->m_eResult, ioFailure))
        return;
    const UGCHandle_t content = result->m_hFile;
    // Checked before the buffer is made: a negative size would turn into an enormous one in the
    // cast to size_t. The limit is 1048576 bytes, and exactly that many still pass.
    if (result->m_nSizeInBytes < 0 || result->m_nSizeInBytes > kMaxDownloadBytes) {
        Vudad::printMessage(Vudad::MessageWarning,
                            "Workshop: refused the download of content %llu: %d bytes is no level file's size\n",
                            static_cast<unsigned long long>(content), result->m_nSizeInBytes);
        return;
    }
    std::vector<char> bytes(static_cast<size_t>(result->m_nSizeInBytes));
    const int32_t read = SteamRemoteStorage()->UGCRead(content, bytes.data(), result->m_nSizeInBytes, 0, kReadWhole);
    // Keeps just the bytes that were delivered, so a short read does not write the buffer's
    // zero-filled tail.
    bytes.resize(static_cast<size_t>(std::clamp(read, 0, result->m_nSizeInBytes)));
    // Every download of that content ends here, this one among them: nothing of this handler's
    // request is used after its erasure.
    for (auto request = m_downloads.begin(); request != m_downloads.end();) {
        // One content can have several requests, for example when an item stands in both lists and
        // its details arrive twice. The first answer writes the file for each of them and cancels
        // the rest.
        if ((*request)->m_content != content) {
            ++request;
            continue;
        }
        const std::string path = GetLocalItemPath((*request)->m_item);
        if (!replaceFile(path, bytes))
            Vudad::printMessage(Vudad::MessageWarning, "Workshop: cannot write the copy %s; the old one is kept\n",
                                path.c_str());
        (*request)->m_result.Cancel();
        request = m_downloads.erase(request);
    }
}

std::string steamAccountIdText()
{
    return std::to_string(SteamUser()->GetSteamID().GetAccountID());
}

std::string uint64ToText(uint64_t value)
{
    return std::to_string(value);
}

// Relative to the working directory and without a closing slash, because the folder constants
// begin with one.
std::string workshopUserFolder()
{
    return "Levels/Workshop/" + steamAccountIdText();
}

// Reads the leading number and ignores what follows: "12ab" gives 12. Text without a number, or a
// number too large, gives 0, so 0 cannot be told from a failure; isWorkshopItemText tells the
// cases apart beforehand.
uint64_t parseUInt64(std::string_view text)
{
    std::istringstream stream{std::string(text)};
    uint64_t value = 0;
    if (!(stream >> value))
        return 0;
    return value;
}

bool isWorkshopItemText(std::string_view text)
{
    // The largest 64-bit value, 18446744073709551615, has 20 digits. Leading zeros count towards
    // the length.
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return false;
        // Unsigned arithmetic wraps, so the sum can be formed first and judged after. The first
        // test below catches an overflow in the multiplication, the second one in the addition:
        // after 1844674407370955161 a digit 5 gives the maximum and passes, while a 6 wraps to 0
        // and is refused.
        const uint64_t next = value * 10 + static_cast<uint64_t>(digit - '0');
        if (value > UINT64_MAX / 10 || next < value * 10)
            return false;
        value = next;
    }
    return true;
}

} // namespace shell

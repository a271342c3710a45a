#include "app/steam/steam_workshop.h"

#include <sstream>

#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "engine/platform/file.h"
#include "engine/platform/steam/steam_api.h"

namespace shell {

// A receiver of one call's result; delivered results wait for ReleaseFinishedCalls.
class SteamWorkshop::PendingCall : public CCallbackBase
{
public:
    explicit PendingCall(uint64_t call) : m_call(call) {}
    ~PendingCall() override
    {
        if (!m_finished)
            SteamAPI_UnregisterCallResult(this, m_call);
    }
    bool IsFinished() const { return m_finished; }

protected:
    uint64_t m_call;
    bool m_finished = false;
};

template <typename Result> class SteamWorkshop::CallResult final : public PendingCall
{
public:
    using Handler = void (SteamWorkshop::*)(const Result&);
    CallResult(uint64_t call, SteamWorkshop* owner, Handler handler) : PendingCall(call), m_owner(owner), m_handler(handler)
    {
        SteamAPI_RegisterCallResult(this, call);
    }
    void Run(void* parameter) override
    {
        m_finished = true;
        (m_owner->*m_handler)(*static_cast<const Result*>(parameter));
    }

private:
    SteamWorkshop* m_owner;
    Handler m_handler;
};

namespace {

SteamWorkshop* g_steamWorkshop = nullptr;

} // namespace

SteamWorkshop::SteamWorkshop()
{
    VUDAD_ASSERT(!g_steamWorkshop);
    g_steamWorkshop = this;
    const std::string account = "Workshop\\" + GetAccountIdText();
    for (const std::string& folder : {std::string("Workshop"), account, account + "\\My", account + "\\Subscriptions"})
        Vudad::Platform::createFolder(folder);
    const uint32_t count = SteamUGC()->GetNumSubscribedItems();
    std::vector<uint64_t> subscribed(count);
    subscribed.resize(SteamUGC()->GetSubscribedItems(subscribed.data(), count));
    for (uint64_t item : subscribed)
        requestDetails(item);
    expect(SteamRemoteStorage()->EnumerateUserPublishedFiles(0), &SteamWorkshop::onOwnItems);
}

SteamWorkshop::~SteamWorkshop()
{
    g_steamWorkshop = nullptr;
}

SteamWorkshop* SteamWorkshop::GetInstance()
{
    return g_steamWorkshop;
}

void SteamWorkshop::ReleaseFinishedCalls()
{
    std::erase_if(m_calls, [](const std::unique_ptr<PendingCall>& call) { return call->IsFinished(); });
}

const char* SteamWorkshop::GetItemTitle(uint64_t item) const
{
    const auto details = m_items.find(item);
    return details == m_items.end() ? nullptr : details->second.m_title.c_str();
}

const char* SteamWorkshop::GetItemAuthor(uint64_t item) const
{
    const auto details = m_items.find(item);
    if (details == m_items.end())
        return nullptr;
    const char* name = SteamFriends()->GetFriendPersonaName(CSteamID(details->second.m_owner));
    return name && name[0] ? name : nullptr;
}

bool SteamWorkshop::IsOwnItem(uint64_t item) const
{
    const auto details = m_items.find(item);
    return details != m_items.end() && details->second.m_owner == SteamUser()->GetSteamID().ConvertToUint64();
}

std::string SteamWorkshop::GetAccountIdText() const
{
    return std::to_string(SteamUser()->GetSteamID().GetAccountID());
}

void SteamWorkshop::Unsubscribe(uint64_t item)
{
    expect(SteamRemoteStorage()->UnsubscribePublishedFile(item), &SteamWorkshop::onUnsubscribed);
}

bool SteamWorkshop::UpdateItem(const char* fileName, const char* title, const char* description, const void* file,
                               uint32_t fileSize, const void* preview, uint32_t previewSize, uint64_t item)
{
    std::string previewName;
    if (!writeRemoteFiles(fileName, file, fileSize, preview, previewSize, previewName))
        return false;
    ISteamRemoteStorage* storage = SteamRemoteStorage();
    const PublishedFileUpdateHandle_t update = storage->CreatePublishedFileUpdateRequest(item);
    if (update == k_PublishedFileUpdateHandleInvalid)
        return false;
    storage->UpdatePublishedFileFile(update, fileName);
    if (!previewName.empty())
        storage->UpdatePublishedFilePreviewFile(update, previewName.c_str());
    storage->UpdatePublishedFileTitle(update, title);
    storage->UpdatePublishedFileDescription(update, description);
    const SteamAPICall_t call = storage->CommitPublishedFileUpdate(update);
    expect(call, &SteamWorkshop::onUpdated);
    return call != k_uAPICallInvalid;
}

bool SteamWorkshop::PublishItem(const char* fileName, const char* title, const char* description, const void* file,
                                uint32_t fileSize, const void* preview, uint32_t previewSize)
{
    std::string previewName;
    if (!writeRemoteFiles(fileName, file, fileSize, preview, previewSize, previewName))
        return false;
    const SteamAPICall_t call =
        SteamRemoteStorage()->PublishWorkshopFile(fileName, previewName.c_str(), title, description);
    expect(call, &SteamWorkshop::onPublished);
    return call != k_uAPICallInvalid;
}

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

void SteamWorkshop::requestDetails(uint64_t item)
{
    expect(SteamUGC()->RequestUGCDetails(item, 0), &SteamWorkshop::onDetails);
}

template <typename Result> void SteamWorkshop::expect(uint64_t call, void (SteamWorkshop::*handler)(const Result&))
{
    if (call != k_uAPICallInvalid)
        m_calls.push_back(std::make_unique<CallResult<Result>>(call, this, handler));
}

void SteamWorkshop::onDetails(const SteamUGCRequestUGCDetailsResult_t& result)
{
    const SteamUGCDetails_t& details = result.m_details;
    if (details.m_eResult == k_EResultOK)
        m_items[details.m_nPublishedFileId] = {details.m_rgchTitle, details.m_ulSteamIDOwner};
    else
        m_items.erase(details.m_nPublishedFileId);
}

void SteamWorkshop::onOwnItems(const RemoteStorageEnumerateUserPublishedFilesResult_t& result)
{
    if (result.m_eResult != k_EResultOK)
        return;
    for (int32_t index = 0; index < result.m_nResultsReturned; ++index)
        requestDetails(result.m_rgPublishedFileId[index]);
    const int32_t seen = static_cast<int32_t>(m_ownItemsSeen += result.m_nResultsReturned);
    if (result.m_nResultsReturned > 0 && seen < result.m_nTotalResultCount)
        expect(SteamRemoteStorage()->EnumerateUserPublishedFiles(static_cast<uint32_t>(seen)), &SteamWorkshop::onOwnItems);
}

void SteamWorkshop::onPublished(const RemoteStoragePublishFileResult_t& result)
{
    if (result.m_eResult == k_EResultOK)
        requestDetails(result.m_nPublishedFileId);
    else
        Vudad::printMessage(Vudad::MessageWarning, "Workshop: publishing failed with result %d\n", result.m_eResult);
}

void SteamWorkshop::onUpdated(const RemoteStorageUpdatePublishedFileResult_t& result)
{
    if (result.m_eResult == k_EResultOK)
        requestDetails(result.m_nPublishedFileId);
    else
        Vudad::printMessage(Vudad::MessageWarning, "Workshop: the update of item %llu failed with result %d\n",
                            static_cast<unsigned long long>(result.m_nPublishedFileId), result.m_eResult);
}

void SteamWorkshop::onUnsubscribed(const RemoteStorageUnsubscribePublishedFileResult_t& result)
{
    if (result.m_eResult == k_EResultOK && !IsOwnItem(result.m_nPublishedFileId))
        m_items.erase(result.m_nPublishedFileId);
}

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
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t value = 0;
    for (char digit : text) {
        if (digit < '0' || digit > '9')
            return false;
        const uint64_t next = value * 10 + static_cast<uint64_t>(digit - '0');
        if (value > UINT64_MAX / 10 || next < value * 10)
            return false;
        value = next;
    }
    return true;
}

} // namespace shell

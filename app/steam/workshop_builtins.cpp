/*
 * Turns values from game scripts into calls on the Workshop client and turns the answers back into
 * script values. An id goes through one helper that gives a null client for malformed text as well
 * as for an absent client, so its callers have a single pointer to test. Publishing joins the
 * other pieces: it takes a preview through the hooks in the shared settings, reads the level file,
 * and lets a global variable choose between updating an item and creating one. The preview block
 * passes from helper to publisher, which frees it after the client call.
 */
#include "app/steam/workshop_builtins.h"

#include <string>
#include <vector>

#include "app/application.h"
#include "app/drawing/frame_capture.h"
#include "app/steam/steam_workshop.h"
#include "assets/file_reader.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/platform/file.h"
#include "engine/platform/steam/steam_api.h"
#include "gml/crt.h"
#include "gml/globals.h"
#include "gml/string_builtins.h"
#include "names/globals.h"

using namespace shell;

namespace gml {

namespace {

constexpr char16_t kWorkshopError[] = u"WORKSHOP_ERROR";

// The preview's source unless a test sets its own: the application's frame; none without one.
uint8_t* applicationFrame(uint32_t* width, uint32_t* height)
{
    Application* application = Application::GetInstance();
    return application ? application->CaptureFrame(width, height) : nullptr;
}

// Without an application both sizes are 0, which makes capturePreview return before it allocates
// or captures.
void applicationFrameSize(int32_t* width, int32_t* height)
{
    const Application* application = Application::GetInstance();
    *width = application ? application->GetFrameWidth() : 0;
    *height = application ? application->GetFrameHeight() : 0;
}

// The value's `string` as 8-bit text.
std::string text(const GMLVarHandle& value)
{
    return narrowLowByte(string(value).as_string());
}

// The client and the item that the value names; null when either is missing.
SteamWorkshop* workshopItem(const GMLVarHandle& id, uint64_t* item)
{
    const std::string idText = text(id);
    // The whole text is checked before parsing because parseUInt64 stops at the first non-digit:
    // "12abc" would otherwise act on item 12. On this return the caller's item keeps its old
    // value.
    if (!isWorkshopItemText(idText))
        return nullptr;
    *item = parseUInt64(idText);
    return SteamWorkshop::GetInstance();
}

// The preview's PNG in a block of frame width x height x 4 bytes; size 0 and null when there is
// none.
uint8_t* capturePreview(uint32_t* size)
{
    const WorkshopSettings& settings = workshopSettings();
    int32_t frameWidth = 0, frameHeight = 0;
    settings.m_frameSize(&frameWidth, &frameHeight);
    *size = 0;
    // Tested while still signed: a negative size cast to size_t would become a huge capacity.
    if (frameWidth <= 0 || frameHeight <= 0)
        return nullptr;
    // Each side is widened before multiplying, so the product is not formed in 32 bits. A 1920 x
    // 1080 frame gives 8,294,400 bytes.
    const size_t capacity = static_cast<size_t>(frameWidth) * static_cast<size_t>(frameHeight) * 4;
    auto* preview = static_cast<uint8_t*>(Vudad::engineAllocate(capacity, 4));
    uint32_t width = 0, height = 0;
    uint8_t* image = preview ? settings.m_captureFrame(&width, &height) : nullptr;
    size_t written = 0;
    // The encoder reports success with 0. Its output is bounded by the capacity from the frame
    // size, while width and height are those the capture reported. On failure the size stays 0,
    // which the test below takes as no preview.
    if (image && encodePngToMemory(preview, capacity, &written, width, height, image) == 0)
        *size = static_cast<uint32_t>(written);
    Vudad::engineFree(image);
    if (*size == 0) {
        Vudad::engineFree(preview);
        return nullptr;
    }
    // The caller owns this block and must release it with engineFree.
    return preview;
}

} // namespace

WorkshopSettings& workshopSettings()
{
    // Built on the first call and returned by reference, so a hook replaced by one caller is the
    // one later captures use. The site and application id keep their defaults from the struct.
    static WorkshopSettings settings{.m_captureFrame = applicationFrame, .m_frameSize = applicationFrameSize};
    return settings;
}

void workshop_unsubscribe(GMLObjectInstance*, GMLObjectInstance*, const GMLVarHandle& id)
{
    uint64_t item = 0;
    if (SteamWorkshop* workshop = workshopItem(id, &item))
        workshop->Unsubscribe(item);
}

bool workshop_is_own_item(const GMLVarHandle& id)
{
    uint64_t item = 0;
    SteamWorkshop* workshop = workshopItem(id, &item);
    return workshop && workshop->IsOwnItem(item);
}

GMLVarHandle workshop_get_item_title(const GMLVarHandle& id)
{
    uint64_t item = 0;
    SteamWorkshop* workshop = workshopItem(id, &item);
    const char* title = workshop ? workshop->GetItemTitle(item) : nullptr;
    return GMLVarHandle::from_string(title ? widenLatin1(title) : kWorkshopError);
}

GMLVarHandle workshop_get_item_title_and_author(const GMLVarHandle& id)
{
    uint64_t item = 0;
    SteamWorkshop* workshop = workshopItem(id, &item);
    const char* title = workshop ? workshop->GetItemTitle(item) : nullptr;
    // A title that is not null implies a client, so the pointer needs no second test here.
    const char* author = title ? workshop->GetItemAuthorName(item) : nullptr;
    if (!author || !author[0])
        return GMLVarHandle::from_string(kWorkshopError);
    return GMLVarHandle::from_string(widenLatin1(std::string(title) + " (by " + author + ")"));
}

GMLVarHandle steam_get_user_account_id()
{
    // The pointer only tells whether a client exists; the account text comes from a free function.
    // Without a client the result is an empty string.
    SteamWorkshop* workshop = SteamWorkshop::GetInstance();
    return GMLVarHandle::from_string(workshop ? widenLatin1(steamAccountIdText()) : std::u16string());
}

void workshop_open_overlay(const GMLVarHandle& id)
{
    const WorkshopSettings& settings = workshopSettings();
    const std::string idText = text(id);
    // Must come before the item test, since "0" is also a valid digit string and would open a
    // details page.
    if (idText == "0") {
        SteamFriends()->ActivateGameOverlayToWebPage(
            (settings.m_communitySite + "/workshop/browse/?appid=" + std::to_string(settings.m_applicationId)).c_str());
    } else if (isWorkshopItemText(idText)) {
        SteamFriends()->ActivateGameOverlayToWebPage(
            (settings.m_communitySite + "/sharedfiles/filedetails/?id=" + idText).c_str());
    } else {
        Vudad::printMessage(Vudad::MessageWarning, "workshop_open_overlay: \"%s\" names no Workshop item\n",
                            idText.c_str());
    }
}

bool workshop_preview_may_be_captured()
{
    // The table is tested first, so a call made before the globals exist answers false without
    // reading one.
    return globalVariableTable() && globalVar(glb::workshop_publish_busy)->to_real() == 1.0;
}

bool workshop_level_is_item()
{
    const std::string item = text(*globalVar(glb::workshop_item_id));
    return item != "0" && isWorkshopItemText(item);
}

GMLVarHandle workshop_publish_level(GMLObjectInstance*, GMLObjectInstance*, const GMLVarHandle& path,
                                    const GMLVarHandle& title, const GMLVarHandle& description)
{
    SteamWorkshop* workshop = SteamWorkshop::GetInstance();
    const std::string levelPath = text(path);
    if (!workshop)
        return GMLVarHandle::from_int(0);
    if (!Vudad::Platform::isNameInsideWorkingDirectory(levelPath)) {
        Vudad::printMessage(Vudad::MessageWarning, "workshop_publish_level: \"%s\" is outside the game's folder\n",
                            levelPath.c_str());
        return GMLVarHandle::from_int(0);
    }
    const std::string itemText = text(*globalVar(glb::workshop_item_id));
    // When this is true, itemText has passed the digit check, because both come from the same
    // global with no change in between. The parse for UpdateItem depends on that.
    const bool update = workshop_level_is_item();
    uint32_t previewSize = 0;
    // May be null with size 0; the level is then published without a preview.
    uint8_t* preview = capturePreview(&previewSize);
    FileReader level;
    bool published = false;
    constexpr Vudad::Platform::FileKind kLevel = Vudad::Platform::FileKind::Level;
    if (level.Open(levelPath.c_str(), nullptr, kLevel) == Vudad::Result::Ok && level.GetSize() > 0) {
        const std::string titleText = text(title);
        // The replacement is done before narrowing: "a#b" becomes a, carriage return, line feed,
        // b. An update receives this text too, but UpdateItem keeps the item's existing
        // description.
        const std::string descriptionText = narrowLowByte(
            string_replace_all(description, GMLVarHandle::from_cstring(u"#"), GMLVarHandle::from_cstring(u"\r\n"))
                .as_string());
        // The remote name comes from the title, not from the local path: title "Maze" is stored as
        // "Maze.lvl".
        const std::string fileName = titleText + ".lvl";
        const auto size = static_cast<uint32_t>(level.GetSize());
        // True means only that the request was issued; Steam's outcome reaches the client later
        // through its call result.
        published = update ? workshop->UpdateItem(fileName.c_str(), titleText.c_str(), descriptionText.c_str(),
                                                  level.GetData(), size, preview, previewSize, parseUInt64(itemText))
                           : workshop->PublishItem(fileName.c_str(), titleText.c_str(), descriptionText.c_str(),
                                                   level.GetData(), size, preview, previewSize);
    }
    // Reached whether or not the level opened or the request was issued, so the preview has this
    // one release point.
    Vudad::engineFree(preview);
    return GMLVarHandle::from_int(published ? 1 : 0);
}

} // namespace gml

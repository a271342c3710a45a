#pragma once

#include <cstdint>
#include <string>

#include "gml/value.h"

namespace shell {

// The GML built-ins of the Workshop over the SteamWorkshop client. An item is named by its id
// as decimal text (any value, through `string`); only 1 to 20 digits of a value that fits 64 bits
// name an item: other text is no item, as is any id without a Workshop client.

} // namespace shell

namespace gml {

class GMLObjectInstance;

// Deployment values of the shell: the community site and the application's id that complete the
// overlay's pages.
struct WorkshopSettings
{
    std::string m_communitySite = "https://steamcommunity.com";
    uint32_t m_applicationId = 480;
    // The preview's source: the frame read back (the application's CaptureFrame), and the frame size whose
    // width x height x 4 bytes hold its PNG (the application's).
    uint8_t* (*m_captureFrame)(uint32_t* width, uint32_t* height);
    void (*m_frameSize)(int32_t* width, int32_t* height);
};
WorkshopSettings& workshopSettings();

void workshop_unsubscribe(GMLObjectInstance* self, GMLObjectInstance* other, const GMLVarHandle& id);
bool workshop_is_own_item(const GMLVarHandle& id);
// Whether glb::workshop_item_id makes the level being edited a Workshop item: text that names an
// item and is not "0". Any other value counts as a local level, for its files, the editor's
// buttons, the way back from play and the publish alike.
bool workshop_level_is_item();
// Whether the game may capture this frame's picture as a Workshop preview: from the press of its
// publish button (glb::workshop_publish_busy 1) to the result's screen; the capture comes in the
// frame after the press. A run that draws only the frames it reads (-draw=read) draws these.
bool workshop_preview_may_be_captured();
// The title, or "WORKSHOP_ERROR" when the item's details are not known.
GMLVarHandle workshop_get_item_title(const GMLVarHandle& id);
// "title (by author)", or "WORKSHOP_ERROR" when the title or the author's name is missing.
GMLVarHandle workshop_get_item_title_and_author(const GMLVarHandle& id);
// The low 32 bits of the user's Steam id as decimal text.
GMLVarHandle steam_get_user_account_id();
// "0": the overlay on the Workshop's browse page; an item: on its details page; other text opens
// nothing and is logged.
void workshop_open_overlay(const GMLVarHandle& id);
// Publishes the level file at path (an update of the item glb::workshop_item_id names while
// workshop_level_is_item, else a new item) as title + ".lvl", with each "#" of the description a line break and a PNG of
// the current frame when one can be made. Integer 1 when the request was made, else 0 (an
// empty, missing or outside file among the reasons).
GMLVarHandle workshop_publish_level(GMLObjectInstance* self, GMLObjectInstance* other, const GMLVarHandle& path,
                                    const GMLVarHandle& title, const GMLVarHandle& description);

} // namespace gml

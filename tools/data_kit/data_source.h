#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/atlas_table.h"
#include "tools/data_kit/collision_tables.h"
#include "tools/data_kit/font_descriptor.h"
#include "tools/data_kit/localisation.h"
#include "tools/data_kit/room_source.h"
#include "tools/data_kit/source_lines.h"

namespace Vellmark::DataKit {

// Everything a data source describes.
struct DataSet
{
    std::vector<Sound> m_sounds{};
    std::vector<Font> m_fonts{};
    std::vector<Background> m_backgrounds{};
    std::vector<Sprite> m_sprites{};
    std::vector<Object> m_objects{};
    RoomTable m_rooms{};
    std::optional<LocalisationTable> m_localisation = std::nullopt;
    std::optional<AtlasTable> m_atlases = std::nullopt;
    std::optional<std::vector<CollisionEventList>> m_collisionEvents = std::nullopt;
    std::optional<std::vector<CollisionMask>> m_collisionMasks = std::nullopt;
    size_t m_firstRooms = 0; // how many rooms "order first" lines put at the order's front
    ObjectNames m_objectNames{}; // what a room's "object=NAME" may name (`build --names`)
};

// The text source of `vellmark-data build`, one record a line, "#" starting a comment:
//   sound index=0 name=snd_door volume=100        (also font, background, sprite, object:
//                                                   the keys are those `dump` prints)
//   room index=0 width=640 height=480 speed=30   then, for that room:
//     view slot=0 visible=1 wview=640 ...          tile x=0 y=0 ...
//     instance id=100001 object=3 x=64 y=96        roombackground visible=1 background=0 ...
//     instance id=100002 object=Door x=400 y=408   (an object by its name in the name list)
//     row id=100003 object=Floor x=0..1536 step=64 y=536
//                                                  (one piece every step from the first to the
//                                                   last: room_source.h)
//   order 0 1                                      (room order, appended; "order first 5 6"
//                                                   puts 5 and 6 before every plain order line's)
//   localisation entries=10                        language name=English
//                                                   (a later localisation line sets the count)
//     text id=1 text="Hello"                      (to the last language)
//   atlas name=Sprites01   spriteatlases 0 -1 0   backgroundatlases 0
//   events 3 4 5                                   (object 3 has collision events with 4 and 5)
//   mask sprite=3 width=4 height=1 rows=.#../#..#   (rows of every frame, "/" apart, "#" solid)
// Values are integers (decimal or 0x hex) or texts, quoted when they hold spaces ("\"" and
// "\\" escape inside quotes). Fields left out keep the defaults of the kit's structs.
// Result::InvalidArgument with a log line "<source>:<line>: ..." on the first error.
PResult parseDataSource(std::string_view text, const std::string& sourceName, DataSet& data);

// Several sources into one set, each read as parseDataSource adds it; a folder stands for its
// "*.txt" files in byte order of their names. A set may thus keep a part's tables in a file of
// their own: the records' indices place them, while room order, localised texts and atlas lists
// follow the reading order. Result::InvalidArgument, with a log line, for a source not read.
PResult readDataSources(const std::vector<std::string>& sources, DataSet& data);

// The text source of `vellmark-data font`: one descriptor element a line, named as in the XML,
// with the attributes the font reader takes as key=value ("padding=1,2,3,4", "spacing=1,1"):
//   info face=Main size=10      common lineHeight=10 scaleW=64 scaleH=64 redChnl=3 ...
//   page id=0 file=Main_0.png   char id=97 x=0 y=0 width=4 height=6 xoffset=1 yoffset=2 xadvance=6
//   kerning first=97 second=98 amount=-1
// Errors as parseDataSource.
PResult parseFontSource(std::string_view text, const std::string& sourceName, FontDescriptor& font);

// The tables of the set into the folder: the six asset tables and the collision masks always,
// the localisation, atlas and collision event tables when the source has them. The first writer's refusal stops it.
PResult writeDataSet(const DataSet& data, const std::string& folder, const WriteOptions& options = {});

} // namespace Vellmark::DataKit

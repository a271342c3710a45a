#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/source_lines.h"

// What a room's lines of a data source add to plain records: objects by their names in the
// game's name list, and rows of one piece.
//   instance id=49047 object=LightSwitch x=160 y=535     an object by name (a number still does)
//   view slot=0 ... object=Player                         a view follows an object by name
//   row id=49002 object=Floor x=0..1536 step=64 y=536    one piece every 64 pixels from x 0 to
//                                                         x 1536 at y 536: ids 49002, 49003, ...
//   row id=49049 object=LevelGeometry x=392 y=408..-40 step=64
//                                                         a wall column from y 408 up to y -40
// A row runs along x or along y: that coordinate is "FIRST..LAST", the other a number; step is
// above 0; the pieces stand at FIRST, FIRST + step, ... (FIRST - step, ... when LAST is below
// FIRST) as far as LAST (LAST itself only when it is on the step), ids counting up by one from the
// row's id. It expands into exactly the instance lines it stands for, so a room is the same table
// written either way.
namespace Vellmark::DataKit {

// The objects of a name list (names/game_names.txt's form: "[object ...]" opens the section,
// "index Name ..." its entries): both ways.
struct ObjectNames
{
    std::map<std::string, int32_t, std::less<>> m_indices{};
    std::map<int32_t, std::string> m_names{};
};

// The "[object" section of a name list into names; other sections are passed over. A name or an
// index listed twice (here or in a list read before) is refused: Result::InvalidArgument with a
// line "<source>:<line>: ...".
PResult readObjectNames(std::string_view text, const std::string& sourceName, ObjectNames& names);

// The line with its "object=NAME" value made the object's number; a number (or a line without
// the key) stays as it is. Result::InvalidArgument, with the line "<source>:<line>: unknown
// object \"NAME\"", for a name the list lacks.
PResult resolveObjectName(const SourceLine& line, const ObjectNames& names, std::optional<SourceLine>& resolved);

// The most pieces one row may place: a room holds a few hundred.
constexpr int64_t kMaxRowPieces = 4096;

// A "row" line (its object already a number) appended as its instances. Refused with a line
// naming the fault: a key the row does not take, no id, no object, no step or one not above 0,
// not exactly one of x and y a range, more than kMaxRowPieces pieces, ids past the largest id.
PResult expandRow(const SourceLine& line, std::vector<PlacedInstance>& instances);

} // namespace Vellmark::DataKit

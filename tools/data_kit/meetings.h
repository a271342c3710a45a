#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/collision_tables.h"

// What the game's collision tests can meet in a built set. The runtime gives an instance a body
// only when its object's record has a sprite or a mask and collision=1, once, at creation, and
// runs a collision event only for an object listed in the events table by its own index: a test
// that names an object (or a parent) none of whose placed or made instances has a body never
// finds anything, and an object that inherits a parent's events without its own row never runs
// them. Beside those, a sprite number that the tables give as two pictures and that objects of
// two families own draws one kind as the other.
namespace Vellmark::DataKit {

// What the check reads of a built archive: its objects, rooms and collision events.
struct MeetingSource
{
    std::map<int32_t, Object> m_objects{};
    RoomTable m_rooms{};
    std::vector<CollisionEventList> m_events{};
};

// Whether the object's record gives it a body: a sprite or a mask, and collision=1.
bool hasBody(const Object& object);

// Whether the object is the ancestor or descends from it in the source's objects (a chain longer
// than 64 parents is taken for a cycle and ends the walk).
bool descendsFrom(const MeetingSource& source, int32_t index, int32_t ancestor);

// Result::NotFound for an archive without the objects, rooms or collision events table;
// Result::CorruptData for one whose tables cannot be read.
PResult readMeetingSource(const Bytes& archive, MeetingSource& source);

// One sprite record of a text table: its number and the picture's name.
struct SpritePicture
{
    int32_t m_index;
    std::string m_name;
    std::string m_table; // where it was given, for the report
};

// The sprite records ("sprite index=N name=X ...") of one text table.
std::vector<SpritePicture> spritePictures(const std::string& text, const std::string& table);

// The report: one line per object tested that no placed or made instance can meet, per object
// that cannot run its collision events, per sprite that serves two kinds (a sprite number the
// tables give under two names while objects of two families own it, by their records or by the
// pictures the game's code gives them), and per effect a kind leaves (the dying body) that draws
// another family's picture; empty when none.
std::string meetingFaults(const MeetingSource& source, const std::vector<SpritePicture>& pictures);

} // namespace Vellmark::DataKit

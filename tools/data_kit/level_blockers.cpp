/*
 * Gathers the kinds of object a level's shape is built of into one set, from the palette, the
 * rooms, the shut devices' blocks and whatever descends from the palette's kinds, then measures
 * each against its object record. levelShapeKinds does both and returns one ShapeKind per kind.
 * levelBlockersReport works from that list alone, without the source, and turns its flags into
 * text and a verdict. Both only read their input, and nothing is kept between calls.
 */
#include "tools/data_kit/level_blockers.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>

#include "names/objects.h"
#include "names/palette_walls.h"
#include "tools/data_kit/room_map.h"
#include "tools/data_kit/room_reach.h"

namespace Vellmark::DataKit {

namespace {

// Each device that keeps a geometry block of its own while it is shut, which the game makes and
// removes as the device shuts and opens: the trapdoor's lid and the vault door's shut leaf. A room
// that places the device builds its level of that block while the device is shut.
struct ShutBlock
{
    int32_t m_device;
    int32_t m_block;
};
constexpr ShutBlock kShutBlocks[] = {{obj::Trapdoor, obj::TrapdoorFloor}, {obj::VaultDoor, obj::VaultDoorGeometry}};

// Matches through descendsFrom, so a kind derived from a listed device shares that device's block.
// Null means no row matched, and placedShapes then judges the object by its own parents.
const ShutBlock* shutBlockOf(const MeetingSource& source, int32_t object)
{
    for (const ShutBlock& block : kShutBlocks)
        if (descendsFrom(source, object, block.m_device))
            return &block;
    return nullptr;
}

bool descendsFromAny(const MeetingSource& source, int32_t object, std::span<const int32_t> kinds)
{
    return std::any_of(kinds.begin(), kinds.end(),
                       [&](int32_t kind) { return descendsFrom(source, object, kind); });
}

// The palette's kinds: its walls and floors and its closed door.
std::set<int32_t> offeredKinds()
{
    // The closed door is put in by hand beside the palette table's entries; the set absorbs an
    // entry that appears twice.
    std::set<int32_t> offered{obj::LockedDoor};
    for (const obj::PaletteEntry& entry : obj::kWallsAndFloors)
        offered.insert(entry.object);
    return offered;
}

// Each solid kind the mission and trial rooms place, but glass, and each device's shut block for
// the rooms that place the device, with its rooms.
std::map<int32_t, std::set<int32_t>> placedShapes(const MeetingSource& source)
{
    const std::vector<int32_t> checked = missionAndTrialRooms();
    std::map<int32_t, std::set<int32_t>> placed;
    for (const Room& room : source.m_rooms.m_rooms) {
        // A room outside the mission and trial list adds nothing, so a kind placed only in such a
        // room enters the check by another way or not at all.
        if (std::find(checked.begin(), checked.end(), room.m_index) == checked.end())
            continue;
        for (const PlacedInstance& instance : room.m_instances) {
            // The device test must come first. A device that is itself solid would otherwise be
            // listed as a wall in its own right, instead of lending its room to its block: a
            // Trapdoor in room 12 records 12 under TrapdoorFloor and nothing under Trapdoor.
            if (const ShutBlock* block = shutBlockOf(source, instance.m_object))
                placed[block->m_block].insert(room.m_index);
            else if (descendsFrom(source, instance.m_object, obj::SolidParent) &&
                     !descendsFromAny(source, instance.m_object, kGlassKinds))
                placed[instance.m_object].insert(room.m_index);
        }
    }
    return placed;
}

std::string joined(const std::vector<int32_t>& numbers)
{
    // The separator goes before a number once the text holds something, so 3 and 7 give "3, 7" and
    // an empty list gives an empty text.
    std::string text;
    for (int32_t number : numbers)
        text += (text.empty() ? "" : ", ") + std::to_string(number);
    return text;
}

} // namespace

std::vector<ShapeKind> levelShapeKinds(const MeetingSource& source)
{
    const std::set<int32_t> offered = offeredKinds();
    const std::map<int32_t, std::set<int32_t>> placed = placedShapes(source);
    // An ordered set, which gives the result its index order and lists a kind once however many
    // ways it came in.
    std::set<int32_t> kinds(offered);
    for (const auto& [object, rooms] : placed)
        kinds.insert(object);
    std::map<int32_t, int32_t> shutDevice;
    for (const ShutBlock& block : kShutBlocks) {
        // Added whether or not a room places the device, so a block is checked even when its list
        // of rooms is empty.
        kinds.insert(block.m_block);
        shutDevice.emplace(block.m_block, block.m_device);
    }
    // The kinds that descend from one of them: another door kind's body is a closed door's.
    std::map<int32_t, int32_t> offeredAncestor;
    for (const auto& [index, object] : source.m_objects)
        for (int32_t kind : offered)
            if (index != kind && descendsFrom(source, index, kind)) {
                // offered is walked in ascending order and emplace keeps the first entry, so an
                // object below two palette kinds, say 10 and 20, is reported under 10, whichever
                // is nearer.
                kinds.insert(index);
                offeredAncestor.emplace(index, kind);
            }
    std::vector<ShapeKind> shapes;
    for (int32_t object : kinds) {
        // Only the first three fields are set here; the rest keep their defaults, -1 for no
        // ancestor or device and false for the flags, until a lookup below finds something.
        ShapeKind shape{object, offered.contains(object), {}};
        if (const auto ancestor = offeredAncestor.find(object); ancestor != offeredAncestor.end())
            shape.m_under = ancestor->second;
        if (const auto device = shutDevice.find(object); device != shutDevice.end())
            shape.m_shutOf = device->second;
        if (const auto rooms = placed.find(object); rooms != placed.end())
            shape.m_rooms.assign(rooms->second.begin(), rooms->second.end());
        // Without a record the flags all stay false, which the report must not read as separate
        // failings; it looks at m_record first.
        if (const auto record = source.m_objects.find(object); record != source.m_objects.end()) {
            shape.m_record = true;
            shape.m_sight = descendsFrom(source, object, obj::LevelGeometry);
            shape.m_aim = descendsFrom(source, object, obj::AimBlocker);
            shape.m_holds = descendsFrom(source, object, obj::SolidParent);
            shape.m_solid = record->second.m_solid == 1;
            shape.m_body = hasBody(record->second);
        }
        shapes.push_back(shape);
    }
    return shapes;
}

// Appends to report without clearing it, so a caller can gather several checks in one text. An
// empty list passes, with a count of 0.
bool levelBlockersReport(const std::vector<ShapeKind>& kinds, std::string& report)
{
    size_t faulty = 0;
    for (const ShapeKind& kind : kinds) {
        std::vector<std::string> lacks;
        if (!kind.m_record)
            lacks.push_back("no record in the set");
        // Each test from here on asks for m_record too, so a kind without a record gets that one
        // complaint and not five more.
        if (kind.m_record && !kind.m_sight)
            lacks.push_back("outside object 0 (a guard's eye and shot pass it)");
        if (kind.m_record && !kind.m_aim)
            lacks.push_back("outside AimBlocker 174 (the Player's aim line and shot pass it)");
        if (kind.m_record && !kind.m_holds)
            lacks.push_back("outside SolidParent 128 (a character passes it)");
        if (kind.m_record && !kind.m_solid)
            lacks.push_back("not solid");
        if (kind.m_record && !kind.m_body)
            lacks.push_back("without a body (no test meets it)");
        if (lacks.empty())
            continue;
        ++faulty;
        std::string where;
        if (kind.m_offered)
            where = "offered by the editor's palette";
        // Compared with 0 and not tested for truth, since -1 is the mark for none and 0 is an
        // object index.
        if (kind.m_shutOf >= 0)
            where = "made while " + std::to_string(kind.m_shutOf) + " is shut";
        if (!kind.m_rooms.empty())
            where += (where.empty() ? "" : ", ") + std::string("placed in rooms ") + joined(kind.m_rooms);
        if (kind.m_under >= 0)
            where += (where.empty() ? "" : ", ") + std::string("under ") + std::to_string(kind.m_under);
        // A palette kind placed in rooms 3 and 7 that fails the last two tests reads "object 300
        // (offered by the editor's palette, placed in rooms 3, 7): not solid, without a body (no
        // test meets it)".
        report += "object " + std::to_string(kind.m_object) + " (" + where + "):";
        for (size_t i = 0; i < lacks.size(); ++i)
            report += (i == 0 ? " " : ", ") + lacks[i];
        report += "\n";
    }
    report += std::to_string(kinds.size()) + " kinds of walls, floors, ceilings and shut doors, " +
              std::to_string(faulty) + " letting something through\n";
    return faulty == 0;
}

} // namespace Vellmark::DataKit

/*
 * Turns lists of plain asset records into the bytes of the game's binary tables. The fixed-size
 * tables share writeTable: emitMap checks the indices and writes the map, then each record has its
 * names checked and its fields written as its layout describes. Rooms take a path of their own,
 * because the room order and nested lists of varying length sit among their records. Both paths
 * build into a local buffer and move it to the caller's table only at the end, so refused input
 * leaves that table as it was.
 */
#include "tools/data_kit/asset_tables.h"

#include "tools/data_kit/record_layouts.h"

namespace Vellmark::DataKit {

namespace {

using Vudad::Result::Ok;

template <class R>
std::string describe(const RecordLayout<R>& layout, const R& record)
{
    // The layout's member pointer picks the index field, so one template serves every record type.
    return std::string(layout.m_kind) + " " + std::to_string(record.*layout.m_index);
}

// The map count, then the map: entry i holds the list position of the record with index i.
template <class R>
PResult emitMap(ByteEmitter& out, const RecordLayout<R>& layout, const std::vector<R>& records,
                const WriteOptions& options)
{
    std::vector<int32_t> map;
    for (size_t position = 0; position < records.size(); ++position) {
        int32_t index = records[position].*layout.m_index;
        // The sign is tested apart from the capacity because a negative index would turn into a
        // huge subscript below; forging lifts only the capacity limit.
        if (index < 0 || (uint32_t(index) >= layout.m_capacity && !options.m_forge))
            return refuse(Vudad::Result::OutOfRange, describe(layout, records[position]),
                          "the index is outside 0..%u", layout.m_capacity - 1);
        // The map grows to the highest index met so far, with -1 in the gaps: records with the
        // indices 0 and 3 give the four entries 0, -1, -1, 1.
        if (size_t(index) >= map.size())
            map.resize(size_t(index) + 1, -1);
        // An entry of 0 or more is taken. When forging, the earlier record keeps the entry, and
        // the later one is still written among the records though no map entry leads to it.
        if (map[size_t(index)] >= 0) {
            if (!options.m_forge)
                return refuse(Vudad::Result::AlreadyExists, describe(layout, records[position]),
                              "the index is taken by the record at position %d", map[size_t(index)]);
            continue;
        }
        map[size_t(index)] = int32_t(position);
    }
    out.u32(uint32_t(map.size()));
    for (int32_t entry : map)
        out.i32(entry);
    return Ok;
}

template <class R>
PResult writeTable(const RecordLayout<R>& layout, const std::vector<R>& records, Bytes& table,
                   const WriteOptions& options)
{
    Bytes bytes;
    ByteEmitter out(bytes);
    if (PResult result = emitMap(out, layout, records, options))
        return result;
    out.u32(uint32_t(records.size()));
    // Records go out in list order, not index order, since the map's entries are list positions.
    for (const R& record : records) {
        if (PResult result = checkRecordNames(layout, record, describe(layout, record), options))
            return result;
        emitRecord(out, layout, record);
    }
    table = std::move(bytes);
    return Ok;
}

// An empty list still writes its count of 0, which keeps the next list findable.
template <class R>
void emitCountedRecords(ByteEmitter& out, const RecordLayout<R>& layout, const std::vector<R>& records)
{
    out.u32(uint32_t(records.size()));
    for (const R& record : records)
        emitRecord(out, layout, record);
}

PResult checkRooms(const RoomTable& rooms, const WriteOptions& options)
{
    if (options.m_forge)
        return Ok;
    if (rooms.m_order.size() > kRoomCapacity)
        return refuse(Vudad::Result::OutOfRange, "room order", "%zu entries, at most %u fit", rooms.m_order.size(),
                      kRoomCapacity);
    // An order entry is a room's index, not its list position: with two rooms of index 5 and 9,
    // the entry 9 passes and the entry 1 is refused.
    for (size_t position = 0; position < rooms.m_order.size(); ++position) {
        bool found = false;
        for (const Room& room : rooms.m_rooms)
            found = found || room.m_index == rooms.m_order[position];
        if (!found)
            return refuse(Vudad::Result::NotFound, "room order entry " + std::to_string(position),
                          "no room has the index %d", rooms.m_order[position]);
    }
    for (const Room& room : rooms.m_rooms) {
        if (room.m_backgrounds.size() > kRoomBackgroundCapacity)
            return refuse(Vudad::Result::OutOfRange, describe(kRoomLayout, room), "%zu backgrounds, at most %u",
                          room.m_backgrounds.size(), kRoomBackgroundCapacity);
    }
    return Ok;
}

} // namespace

PResult writeSounds(const std::vector<Sound>& sounds, Bytes& table, const WriteOptions& options)
{
    return writeTable(kSoundLayout, sounds, table, options);
}

PResult writeFonts(const std::vector<Font>& fonts, Bytes& table, const WriteOptions& options)
{
    return writeTable(kFontLayout, fonts, table, options);
}

PResult writeBackgrounds(const std::vector<Background>& backgrounds, Bytes& table, const WriteOptions& options)
{
    return writeTable(kBackgroundLayout, backgrounds, table, options);
}

PResult writeSprites(const std::vector<Sprite>& sprites, Bytes& table, const WriteOptions& options)
{
    return writeTable(kSpriteLayout, sprites, table, options);
}

PResult writeObjects(const std::vector<Object>& objects, Bytes& table, const WriteOptions& options)
{
    return writeTable(kObjectLayout, objects, table, options);
}

PResult writeRooms(const RoomTable& rooms, Bytes& table, const WriteOptions& options)
{
    if (PResult result = checkRooms(rooms, options))
        return result;
    Bytes bytes;
    ByteEmitter out(bytes);
    if (PResult result = emitMap(out, kRoomLayout, rooms.m_rooms, options))
        return result;
    out.u32(uint32_t(rooms.m_order.size()));
    for (int32_t entry : rooms.m_order)
        out.i32(entry);
    out.u32(uint32_t(rooms.m_rooms.size()));
    for (const Room& room : rooms.m_rooms) {
        emitRecord(out, kRoomLayout, room);
        // The views are a fixed array, so no count precedes them; the three lists after them vary
        // in length and carry their own.
        for (const View& view : room.m_views)
            emitRecord(out, kViewLayout, view);
        emitCountedRecords(out, kTileLayout, room.m_tiles);
        emitCountedRecords(out, kInstanceLayout, room.m_instances);
        emitCountedRecords(out, kRoomBackgroundLayout, room.m_backgrounds);
    }
    table = std::move(bytes);
    return Ok;
}

} // namespace Vellmark::DataKit

/*
 * Loads asset tables, each a fixed map from resource index to slot plus a packed list of records,
 * and answers lookups through them. Since the map picks the record, indices may have gaps and
 * records may be stored in any order. Each load fills a local table, checks its map against the
 * record count and moves it into the member as the last step. Record pointers handed out earlier
 * must not be used after that table has been loaded again. Loading objects also works out a byte
 * matrix that turns an ancestor question into a single lookup.
 */
#include "assets/gmk_data_manager.h"

#include "assets/table_input.h"

using namespace Vudad;

namespace {

// One byte for each ordered pair of objects: 700 x 700 = 490000.
constexpr uint32_t kMatrixSize = GMKDataManager::kObjectCapacity * GMKDataManager::kObjectCapacity;

// A name that fills its field keeps all but its last byte.
template <typename Record>
void terminateNames(std::vector<Record>& records)
{
    // Decided at compile time, so loadTable also accepts record types without a name. name has to
    // be an array, because sizeof on a pointer would give the pointer's size.
    if constexpr (requires(Record record) { record.name; }) {
        for (Record& record : records)
            record.name[sizeof(record.name) - 1] = 0;
    }
}

} // namespace

template <typename Record, uint32_t Capacity>
const Record* GMKDataManager::Table<Record, Capacity>::find(int32_t index) const
{
    // The slot needs no check against records here, as checkMap has passed before a table is
    // searched.
    const int32_t position = slot(index);
    return position >= 0 ? &records[position] : nullptr;
}

template <typename Record, uint32_t Capacity>
int32_t GMKDataManager::Table<Record, Capacity>::slot(int32_t index) const
{
    // The cast makes a negative index huge (-1 becomes 4294967295), so one comparison rejects both
    // ends.
    return uint32_t(index) < Capacity ? map[index] : -1;
}

// The matrix starts zeroed, so IsAncestorOrSelf answers false for every pair until objects are
// loaded.
GMKDataManager::GMKDataManager(ArchiveManager* archive)
    : m_archive(archive), m_ancestry(new uint8_t[kMatrixSize]())
{
}

GMKDataManager::~GMKDataManager() = default;

template <typename Record, uint32_t Capacity>
PResult GMKDataManager::loadTable(const char* fileName, Table<Record, Capacity>& table)
{
    TableInput input(fileName);
    return loadTable(input, table);
}

// Reads the map, the record count and the records, in file order. The input belongs to the caller,
// so LoadObjects can still report a failure of its own against the same file.
template <typename Record, uint32_t Capacity>
PResult GMKDataManager::loadTable(TableInput& input, Table<Record, Capacity>& table)
{
    Table<Record, Capacity> loaded;
    uint32_t count;
    if (PResult result = input.open(m_archive))
        return result;
    // Entries past the stored count keep the -1 set by the table's constructor, so those indices
    // read as missing.
    if (PResult result = input.readMap(loaded.map))
        return result;
    if (PResult result = input.read(&count, sizeof(count)))
        return result;
    if (PResult result = input.readArray(loaded.records, count, "records"))
        return result;
    // The map comes before the count in the file, so its entries can only be checked now.
    if (PResult result = input.checkMap(loaded.map, count))
        return result;
    terminateNames(loaded.records);
    table = std::move(loaded);
    return Result::Ok;
}

PResult GMKDataManager::LoadSounds(const char* fileName)
{
    return loadTable(fileName, m_sounds);
}

PResult GMKDataManager::LoadFonts(const char* fileName)
{
    return loadTable(fileName, m_fonts);
}

PResult GMKDataManager::LoadBackgrounds(const char* fileName)
{
    return loadTable(fileName, m_backgrounds);
}

PResult GMKDataManager::LoadSprites(const char* fileName)
{
    return loadTable(fileName, m_sprites);
}

// Rooms vary in length, so they cannot be read as one array like the other tables: each is a head
// followed by its own tiles, instances and backgrounds, and is read piece by piece.
PResult GMKDataManager::LoadRooms(const char* fileName)
{
    // The least a room takes: its head, which ends with the tile count, and the instance and
    // background counts.
    constexpr size_t kMinimumRoomSize = sizeof(RoomHead) + 2 * sizeof(uint32_t);
    constexpr int32_t kMaxRoomSide = GMKDataManager::kMaxRoomSide;
    TableInput input(fileName);
    Table<RoomRecord, kRoomCapacity> loaded;
    uint32_t orderCount, roomCount;
    if (PResult result = input.open(m_archive))
        return result;
    if (PResult result = input.readMap(loaded.map))
        return result;
    if (PResult result = input.read(&orderCount, sizeof(orderCount)))
        return result;
    if (orderCount > kRoomCapacity)
        return input.fail(Result::CorruptData, "room order count %u is above %u", orderCount, kRoomCapacity);
    // Entries are room indices, not slots, which is why FindRoomOrderPosition compares them
    // directly with a room's index.
    std::vector<int32_t> order(orderCount);
    if (PResult result = input.read(order.data(), orderCount * sizeof(int32_t)))
        return result;
    if (PResult result = input.read(&roomCount, sizeof(roomCount)))
        return result;
    // Bounds the resize below by the bytes left, using the least a room can take; the arrays
    // inside each room are checked again as they are reached.
    if (PResult result = input.checkFits(roomCount, kMinimumRoomSize, "rooms"))
        return result;

    loaded.records.resize(roomCount);
    for (RoomRecord& room : loaded.records) {
        uint32_t instanceCount;
        if (PResult result = input.read(&room.head, sizeof(room.head)))
            return result;
        // The collision grid of a room has a cell per 64 x 64 pixels: a forged size would make
        // it allocate without bound.
        if (room.head.width < 0 || room.head.height < 0 || room.head.width > kMaxRoomSide ||
            room.head.height > kMaxRoomSide)
            return input.fail(Result::CorruptData, "room %d is %d x %d, outside 0..%d", room.head.index,
                              room.head.width, room.head.height, kMaxRoomSide);
        if (PResult result = input.readArray(room.tiles, room.head.tileCount, "tiles"))
            return result;
        if (PResult result = input.read(&instanceCount, sizeof(instanceCount)))
            return result;
        if (PResult result = input.readArray(room.instances, instanceCount, "instances"))
            return result;
        if (PResult result = input.read(&room.backgroundCount, sizeof(room.backgroundCount)))
            return result;
        // backgrounds is storage of fixed size inside the record, so the count must be held to its
        // capacity before the read fills it.
        if (room.backgroundCount > RoomRecord::kMaxBackgrounds)
            return input.fail(Result::CorruptData, "room %d has %u backgrounds, above %u", room.head.index,
                              room.backgroundCount, RoomRecord::kMaxBackgrounds);
        if (PResult result = input.read(room.backgrounds, room.backgroundCount * sizeof(RoomBackground)))
            return result;
    }
    if (PResult result = input.checkMap(loaded.map, roomCount))
        return result;
    // Rooms and their order are replaced together, only after the whole file has passed, so they
    // always come from the same load.
    m_rooms = std::move(loaded);
    m_roomOrder = std::move(order);
    return Result::Ok;
}

// byte [o * 700 + p] is 1 for every object o with a record and for each of its ancestors p. A
// walk stops at a parent outside the matrix or without a record (such a parent counts as none);
// a walk longer than there are objects has met a loop, which fails the load: objects building
// their parent chains would recurse for ever.
PResult GMKDataManager::LoadObjects(const char* fileName)
{
    TableInput input(fileName);
    Table<ObjectRecord, kObjectCapacity> loaded;
    if (PResult result = loadTable(input, loaded))
        return result;
    // Built beside the current matrix, so a loop found halfway leaves the old objects and their
    // ancestry in place.
    std::unique_ptr<uint8_t[]> matrix(new uint8_t[kMatrixSize]());
    for (const ObjectRecord& record : loaded.records) {
        const int32_t object = record.index;
        if (uint32_t(object) >= kObjectCapacity)
            continue;
        uint8_t* row = &matrix[size_t(object) * kObjectCapacity];
        row[object] = 1;
        uint32_t steps = 0;
        // find returns null for a parent outside 0..699, so row[parent] stays within the row. If
        // object 5 has parent 3, 3 has parent 1 and 1 has parent -1, row 5 gets ones at 5, 3 and
        // 1.
        for (int32_t parent = record.parent; const ObjectRecord* above = loaded.find(parent);
             parent = above->parent) {
            // There are only 700 different indices, so a 701st step must have come back to one
            // already visited.
            if (++steps > kObjectCapacity)
                return input.fail(Result::CorruptData, "the parents of object %d form a loop", object);
            row[parent] = 1;
        }
    }
    m_objects = std::move(loaded);
    m_ancestry = std::move(matrix);
    return Result::Ok;
}

const RoomRecord* GMKDataManager::GetRoom(int32_t room) const
{
    return m_rooms.find(room);
}

int32_t GMKDataManager::GetRoomSlot(int32_t room) const
{
    return m_rooms.slot(room);
}

// A missing room gives -1, and -1 + 1 is position 0, a real place in the order: test for -1 before
// stepping to the next room.
int32_t GMKDataManager::FindRoomOrderPosition(int32_t room) const
{
    for (size_t position = 0; position < m_roomOrder.size(); ++position) {
        if (m_roomOrder[position] == room)
            return static_cast<int32_t>(position);
    }
    return -1;
}

int32_t GMKDataManager::GetRoomOrderEntry(int32_t position) const
{
    return uint32_t(position) < m_roomOrder.size() ? m_roomOrder[position] : -1;
}

const ObjectRecord* GMKDataManager::GetObject(int32_t object) const
{
    return m_objects.find(object);
}

const SpriteRecord* GMKDataManager::GetSprite(int32_t sprite) const
{
    return m_sprites.find(sprite);
}

int32_t GMKDataManager::GetSpriteSlot(int32_t sprite) const
{
    return m_sprites.slot(sprite);
}

const BackgroundRecord* GMKDataManager::GetBackground(int32_t background) const
{
    return m_backgrounds.find(background);
}

// Takes a place in the record list, not a resource index, and bypasses the map; this suits walking
// from 0 to GetSoundCount() - 1.
const SoundRecord* GMKDataManager::GetSoundAt(int32_t position) const
{
    return uint32_t(position) < m_sounds.records.size() ? &m_sounds.records[position] : nullptr;
}

const FontRecord* GMKDataManager::GetFontAt(int32_t position) const
{
    return uint32_t(position) < m_fonts.records.size() ? &m_fonts.records[position] : nullptr;
}

// The slot is also the position GetFontAt takes, so passing it there gives the same record as
// GetFont.
int32_t GMKDataManager::GetFontSlot(int32_t font) const
{
    return m_fonts.slot(font);
}

const FontRecord* GMKDataManager::GetFont(int32_t font) const
{
    return m_fonts.find(font);
}

// The order of the arguments matters, as row a holds the ancestors of a: a = 5, b = 3 reads byte 5
// * 700 + 3 = 3503. Both need the range check, since b = 700 would read the first byte of the next
// row.
bool GMKDataManager::IsAncestorOrSelf(int32_t a, int32_t b) const
{
    return uint32_t(a) < kObjectCapacity && uint32_t(b) < kObjectCapacity &&
           m_ancestry[size_t(a) * kObjectCapacity + size_t(b)] != 0;
}

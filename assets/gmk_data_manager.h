#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "assets/asset_records.h"
#include "engine/platform/result.h"

class ArchiveManager;
class TableInput;

// The six asset tables (rooms, objects, sprites, backgrounds, sounds, fonts), indexed by GML
// resource index through fixed-size maps, and the objects' ancestry matrix. Written by the loading
// thread, read-only afterwards. Every getter answers null / false / -1 for an index outside its
// map or a resource that does not exist.
class GMKDataManager
{
public:
    static constexpr uint32_t kSpriteCapacity = 844;
    static constexpr uint32_t kObjectCapacity = 700;
    static constexpr uint32_t kRoomCapacity = 164;
    static constexpr uint32_t kBackgroundCapacity = 304;
    static constexpr uint32_t kFontCapacity = 16;
    static constexpr uint32_t kSoundCapacity = 128;
    // The largest room width and height a room table may give, in pixels.
    static constexpr int32_t kMaxRoomSide = 32768;

    // The tables are read from "GL/<file name>", from the archive when it holds them (archive may
    // be null), else from disk.
    explicit GMKDataManager(ArchiveManager* archive);
    ~GMKDataManager();
    GMKDataManager(const GMKDataManager&) = delete;
    GMKDataManager& operator=(const GMKDataManager&) = delete;

    // Each reads one table; the old contents of that table are replaced only by a complete load.
    // Result::Ok; or Result::FileNotFound for a missing table, Result::InsufficientData for one
    // that ends early, Result::CorruptData for counts or map entries it cannot hold (LoadObjects
    // also for a parent cycle), each with a log line naming the file.
    Vudad::PResult LoadSounds(const char* fileName);
    Vudad::PResult LoadFonts(const char* fileName);
    Vudad::PResult LoadRooms(const char* fileName);
    Vudad::PResult LoadBackgrounds(const char* fileName);
    Vudad::PResult LoadSprites(const char* fileName);
    // Also builds the ancestry matrix.
    Vudad::PResult LoadObjects(const char* fileName);

    const RoomRecord* GetRoom(int32_t room) const;
    // The record to change, for the room built-in that rewrites a view before the room starts.
    RoomRecord* GetRoom(int32_t room) { return const_cast<RoomRecord*>(std::as_const(*this).GetRoom(room)); }
    int32_t GetRoomSlot(int32_t room) const;
    int32_t GetRoomOrderCount() const { return static_cast<int32_t>(m_roomOrder.size()); }
    // The first position of room in the room order, or -1.
    int32_t FindRoomOrderPosition(int32_t room) const;
    int32_t GetRoomOrderEntry(int32_t position) const;

    const ObjectRecord* GetObject(int32_t object) const;
    bool ObjectExists(int32_t object) const { return GetObject(object) != nullptr; }
    const SpriteRecord* GetSprite(int32_t sprite) const;
    int32_t GetSpriteSlot(int32_t sprite) const;
    bool SpriteExists(int32_t sprite) const { return GetSprite(sprite) != nullptr; }
    const BackgroundRecord* GetBackground(int32_t background) const;
    bool BackgroundExists(int32_t background) const { return GetBackground(background) != nullptr; }

    // Sounds and fonts also by list position.
    int32_t GetSoundCount() const { return static_cast<int32_t>(m_sounds.records.size()); }
    const SoundRecord* GetSoundAt(int32_t position) const;
    int32_t GetFontCount() const { return static_cast<int32_t>(m_fonts.records.size()); }
    const FontRecord* GetFontAt(int32_t position) const;
    int32_t GetFontSlot(int32_t font) const;
    const FontRecord* GetFont(int32_t font) const;

    // True when b is a or one of a's ancestors.
    bool IsAncestorOrSelf(int32_t a, int32_t b) const;
    // Nothing sets it; a drawing built-in multiplies by it.
    double GetScale() const { return m_scale; }

private:
    template <typename Record, uint32_t Capacity>
    struct Table
    {
        std::array<int32_t, Capacity> map;
        std::vector<Record> records;

        Table() { map.fill(-1); }
        const Record* find(int32_t index) const;
        int32_t slot(int32_t index) const;
    };

    template <typename Record, uint32_t Capacity>
    Vudad::PResult loadTable(const char* fileName, Table<Record, Capacity>& table);
    template <typename Record, uint32_t Capacity>
    Vudad::PResult loadTable(TableInput& input, Table<Record, Capacity>& table);

    ArchiveManager* m_archive;
    Table<RoomRecord, kRoomCapacity> m_rooms;
    Table<BackgroundRecord, kBackgroundCapacity> m_backgrounds;
    Table<ObjectRecord, kObjectCapacity> m_objects;
    Table<SpriteRecord, kSpriteCapacity> m_sprites;
    Table<SoundRecord, kSoundCapacity> m_sounds;
    Table<FontRecord, kFontCapacity> m_fonts;
    std::vector<int32_t> m_roomOrder;
    std::unique_ptr<uint8_t[]> m_ancestry; // kObjectCapacity x kObjectCapacity bytes, [a * 700 + b]
    double m_scale = 1.0;
};

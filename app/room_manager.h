#pragma once

#include <array>
#include <cstdint>

#include "app/object_manager.h"
#include "app/room_background_renderer.h"

class RoomInstance;

// The rooms of the running game. First form: it follows the GML `room` value into a room (the
// room's size, speed and colour become the built-in globals), places the room's instances on
// entry and destroys the left room's; views, backgrounds, tiles, persistence and clusters come
// later.
class RoomManager final : public TileLayers
{
public:
    static constexpr int32_t kRoomCount = 164;

    RoomManager() = default;
    ~RoomManager() override;
    RoomManager(const RoomManager&) = delete;
    RoomManager& operator=(const RoomManager&) = delete;

    // The object manager that holds the rooms' instances; set once it is made.
    void SetObjectManager(ObjectManager* objects) { m_objects = objects; }

    // Initialises the background renderers in order; stops early when the application quits.
    void Init();
    // Loads nothing: no room lists clusters.
    void LoadRoomClusters(int32_t previousRoom, int32_t newRoom) {}
    // The per-frame room update: enters the pending room, or the room GML `room` names when it
    // differs from the current one. True when a room was entered.
    bool LoadRoom();
    // The pending room becomes index when the room table has that room; else nothing.
    void RequestRoom(int32_t room);
    // The room part of a game restart: the first room of the room order is pending.
    void Restart();
    bool IsRoomChangePending() const;
    static bool IsFrontEndRoom(int32_t room);
    void UpdateBackgrounds();
    void DrawBackgrounds(Vudad::PRendering::PRenderer& renderer);
    // No room has tile layers yet.
    void DrawTiles(int32_t from, int32_t to) override {}
    void SetView(int32_t view) {}

    RoomInstance* GetCurrentRoom() const { return m_currentRoom; }
    bool HasCurrentRoom() const { return m_currentRoom != nullptr; }
    int32_t GetCurrentRoomIndex() const;
    int32_t GetPendingRoom() const { return m_pendingRoom; }

private:
    void StartRoom(RoomInstance* room);

    std::array<RoomBackgroundRenderer, 8> backgrounds;
    ObjectManager* m_objects = nullptr;
    RoomInstance* m_currentRoom = nullptr;
    int32_t m_pendingRoom = -1;
};

#pragma once

#include <cstdint>

// The rooms of the running game. First form: it follows the GML `room` value into a room (the
// room's size, speed and colour become the built-in globals) and answers which room is current;
// placed instances, views, backgrounds, persistence and clusters come later.
class RoomManager
{
public:
    static constexpr int32_t kRoomCount = 164;

    // Loads nothing: no room lists clusters.
    void Init() {}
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
    void UpdateBackgrounds() {}
    void DrawBackgrounds() {}
    void SetView(int32_t view) {}

    bool HasCurrentRoom() const { return m_currentRoom >= 0; }
    int32_t GetCurrentRoomIndex() const { return m_currentRoom; }
    int32_t GetPendingRoom() const { return m_pendingRoom; }

private:
    void StartRoom(int32_t room);

    int32_t m_currentRoom = -1;
    int32_t m_pendingRoom = -1;
};

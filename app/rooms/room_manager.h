#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/objects/object_manager.h"
#include "app/rooms/room_instance.h"
#include "app/rooms/room_background_renderer.h"
#include "engine/extras/camera.h"
#include "names/rooms.h"

namespace Vudad::PRendering {
class PRenderer;
}

namespace shell {

class Application;
class AtlasManager;
class ClusterManager;

// The rooms of the running game: the current room, the persistent rooms that were left (their
// instances and state kept in one of ten buffers, each made for its room and freed with it), the
// room change GML asked for, the eight background layers and the view transform. Once per frame
// LoadRoom carries out a pending change. Made and initialised by the loading thread; everything
// else on the main thread.
class RoomManager final : public TileLayers, public InstanceRooms
{
public:
    static constexpr int32_t kRoomCount = 164;
    static constexpr int32_t kBufferCount = 10;
    static constexpr int32_t kBufferBytes = 1048576;
    // What a room's instances may take in a save: the part of its buffer after its state, which a
    // load reads them into. The save's writer and reader hold to it, and the level files' share
    // of the pools (the editor, its test play and the level reader) is measured against it.
    static constexpr int32_t kInstanceAreaBytes = kBufferBytes - RoomInstance::kStateBytes;
    static constexpr int32_t kViewCount = 8;
    // The interlude room is entered from a room and left back to it without reloading that
    // room's clusters.
    static constexpr int32_t kInterludeRoom = rm::Interlude;

    // No buffer, no room, nothing pending, the view matrix the identity. The application
    // gives the views their ports, cameras and render target, the sprites flushed before a view,
    // the collision grid and the pad of a room start; without one (tests of rooms alone) views
    // only set the globals and nothing else is reached.
    explicit RoomManager(Application* application = nullptr);
    // Releases the current room.
    ~RoomManager() override;
    RoomManager(const RoomManager&) = delete;
    RoomManager& operator=(const RoomManager&) = delete;

    // The object manager that holds the rooms' instances; set once it is made.
    void SetObjectManager(ObjectManager* objects) { m_objects = objects; }
    ObjectManager* GetObjectManager() const { return m_objects; }
    // Where the rooms' clusters and atlases are loaded and counted; without them none is.
    void SetAssetManagers(ClusterManager* clusters, AtlasManager* atlases);
    // Milliseconds each room start waits (250 unless set).
    static void SetStartRoomSleep(uint32_t milliseconds);

    // Initialises the background renderers in order over the application's context; stops early
    // when the application quits.
    void Init(const RoomBackgroundContext& context);
    // The per-frame room update: enters the pending room, or the room GML `room` names when it
    // differs from the current one, then moves the followed views. True when a room was entered.
    // A room that cannot be entered (no such room, no free buffer) is refused with a log line
    // and `room` names the current room again.
    bool LoadRoom();
    // The pending room becomes index when the room table has that room; else a log line says so
    // and the pending room stays.
    void RequestRoom(int32_t room);
    // The room after the current one in the room order (the first after the last) is pending.
    void GotoNextRoom();
    // The room part of a game restart: every room's instances destroyed, the other rooms
    // released, the first room of the room order pending; the room left is released when the
    // change happens, even a persistent one.
    void Restart();
    bool IsRoomChangePending() const override;
    static bool IsFrontEndRoom(int32_t room);

    // A room over the first free buffer, persistent as its record says; null (logged) when all
    // ten are in use.
    RoomInstance* CreateRoomInstance(int32_t room);
    // Makes room current and copies its record's values into the built-in globals; a persistent
    // room already visited gets its instances and state back. Null: no room.
    void StartRoom(RoomInstance* room);
    // Forgets the room, frees its buffer (zero-filled) and destroys it; nothing for null.
    void ReleaseRoom(RoomInstance* room);
    // Every kept room other than the current one: its instances destroyed, then released.
    void ReleaseOtherRooms();
    // The persistent room is kept under its index, as a left room is (a saved game's rooms).
    void KeepRoom(RoomInstance* room);

    // Every room released, as a loaded game's rooms replace them.
    void ReleaseAllRooms();

    // The difference of the two rooms' clusters: new's names that previous lacks loaded
    // (atlas names acquire their atlas), and previous's names that new lacks unloaded.
    void LoadRoomClusters(int32_t previousRoom, int32_t newRoom);
    void UnloadRoomClusters(int32_t previousRoom, int32_t newRoom);

    void UpdateBackgrounds();
    void DrawBackgrounds(Vudad::PRendering::PRenderer& renderer);
    // The current room's tile layers with to <= depth < from.
    void DrawTiles(int32_t from, int32_t to) override;
    // Moves view v after the instance it follows, within its borders and speeds and the room.
    void FollowView(int32_t view);
    // Pushes view v's port as the application's viewport and sets the current camera to show
    // its part of the room. A view without width or height keeps the camera as it was.
    void SetView(int32_t view);

    RoomInstance* GetCurrentRoom() const override { return m_currentRoom; }
    bool HasCurrentRoom() const { return m_currentRoom != nullptr; }
    int32_t GetCurrentRoomIndex() const;
    int32_t GetPendingRoom() const { return m_pendingRoom; }
    int32_t GetSavedRoom() const { return m_savedRoom; }
    // The kept room of that index (null outside 0..163 or when none is kept).
    RoomInstance* GetRoom(int32_t room) const;
    // The room's record in the installed tables; null outside 0..163, without tables or record.
    static const struct RoomRecord* GetRecord(int32_t room);
    const Vudad::Vectormath::Scalar::Aos::Matrix4& GetViewMatrix() const { return m_viewMatrix; }
    int32_t GetCurrentView() const { return m_currentView; }
    int32_t GetBuffersInUse() const;

private:
    // The error line of a change that cannot happen, once for a room refused again in a row.
    void logRefusal(int32_t room, const char* reason);
    // `room` names the current room again after a change that cannot happen.
    void refuseChange(int32_t room, const char* reason);
    void stopPadVibration();
    // The renderers set up from the room's record, or with none.
    void setupBackgrounds(const RoomRecord* record);
    void changeClusters(int32_t previous, int32_t next);
    // Steps 4 to 12 of the room update, for a pending room the table has.
    bool changeRoom();

    std::array<RoomBackgroundRenderer, 8> m_backgrounds;
    RoomInstance* m_currentRoom = nullptr;
    std::array<RoomInstance*, kRoomCount> m_rooms{};
    Vudad::Vectormath::Scalar::Aos::Matrix4 m_viewMatrix = Vudad::Vectormath::Scalar::Aos::Matrix4::identity();
    int32_t m_currentView = 0;
    int32_t m_pendingRoom = -1;
    int32_t m_savedRoom = -1;
    std::array<std::unique_ptr<uint8_t[]>, kBufferCount> m_roomBuffers;

    Application* m_application;
    ObjectManager* m_objects = nullptr;
    ClusterManager* m_clusters = nullptr;
    AtlasManager* m_atlases = nullptr;
    // Set by Restart: the room left next is released whatever its persistence.
    bool m_discardCurrent = false;
    bool m_sizelessViewLogged = false; // once per room

    // A refused room is logged once until another is refused or a room is entered.
    int32_t m_refusedRoom = INT32_MIN;
    // The camera's placement when the camera has none of its own.
    Vudad::PWorldMatrix m_viewWorld;
};

} // namespace shell

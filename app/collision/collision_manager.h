#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "app/collision/collision_body.h"
#include "app/collision/collision_grid.h"
#include "assets/collision_events.h"
#include "assets/collision_masks.h"
#include "engine/platform/result.h"
#include "gml/collision_bodies.h"

class ArchiveManager;
class GMKDataManager;

namespace shell {

// The collision bodies of all instances, kept in a grid of the room; the two collision tables;
// the once-a-frame detection that runs the collision events of each pair and moves the
// instances; the collision queries of the instance built-ins. Made by the loading thread and
// installed as the runtime's collision bodies; main thread only. Fixed arrays throughout: no
// allocation per frame.
class CollisionManager final : public gml::ICollisionBodies
{
public:
    static constexpr int32_t kBodyCount = 2048;
    static constexpr float kCellSize = 64.0f;
    // A list this short is walked whole by the point and line queries: its cells cost more.
    static constexpr int32_t kWholeList = 16;

    // The body-against-body test of the queries.
    using Test = bool (*)(const CollisionBody& body, const CollisionBody& other);

    // The live instances in update order, as the object manager keeps them.
    using RecordList = std::list<InstanceRecord*>;

    // The tables are read from "GL/<file name>", archive first (archive may be null). The pass
    // walks the records of the object manager's update list (none without one).
    explicit CollisionManager(ArchiveManager* archive, const RecordList* records = nullptr);
    // Releases every active body.
    ~CollisionManager() override;
    CollisionManager(const CollisionManager&) = delete;
    CollisionManager& operator=(const CollisionManager&) = delete;

    // As the tables' loads: Result::Ok, or the failure with a log line naming the file and record.
    Vudad::PResult LoadCollisionEvents(const char* fileName);
    Vudad::PResult LoadCollisionMasks(const char* fileName);
    const CollisionMask* GetMask(int32_t sprite) const { return m_masks.Get(sprite); }
    // The objects the object has collision events with.
    std::span<const int32_t> GetEventList(int32_t object) const { return m_events.Get(object); }

    // A free body from the cursor on, attached to the record and listed for the grid; null when
    // all 2048 are active.
    CollisionBody* CreateBody(InstanceRecord& record);
    void ReleaseBody(CollisionBody& body) override;
    void MarkDirty(CollisionBody& body) override;
    void WorldBox(CollisionBody& body, int32_t box[4]) override;

    // The room start: the grid rebuilt for the room with 64 x 64 cells, every membership emptied
    // and every active body listed again.
    void SetupGrid(float roomWidth, float roomHeight);
    // Registers every listed body again and empties the list.
    void UpdateDirtyBodies();
    // The frame's pass: every instance with a body is tested against the bodies near it now and
    // after this frame's motion whose objects its object has collision events with; the events
    // of each colliding pair run both ways, and the instance moves unless it is solid and still
    // overlaps. The time is not used.
    void DetectCollisions(double elapsedSeconds);

    enum class Motion
    {
        Step = 0,    // by speed, with gravity and friction
        Contact = 2, // one pixel at a time along the direction until it touches
    };
    // Moves the body's instance. Contact moves at most distance whole steps and stops before the
    // first that collides (with solid bodies only when asked); nothing when it collides already.
    void MoveInstance(CollisionBody& body, double direction, double distance, Motion mode, bool solidOnly);

    // The queries. Candidates are skipped when null, inactive, the body itself or, with
    // solidOnly, not solid; the test defaults to CollisionBody::Overlaps. Null when none holds.
    CollisionBody* FindFirstCollision(CollisionBody& body, CollisionBody* const* candidates, int32_t count,
                                      bool solidOnly, Test test = nullptr);
    // Against the bodies of the body's own cells, after the listed bodies are registered.
    CollisionBody* FindCollisionForBody(CollisionBody& body, bool solidOnly, Test test = nullptr);
    // A point or a segment meets the first body of the list that holds it; only the bodies the
    // grid lists around it are tested, in the list's order.
    CollisionBody* FindBodyAtPoint(CollisionBody* const* bodies, int32_t count, double x, double y, bool precise);
    // A segment whose ends coincide is a point.
    CollisionBody* FindBodyOnLine(CollisionBody* const* bodies, int32_t count, double x1, double y1, double x2,
                                  double y2, bool precise);

    // Every active body, each once, of the cells that the body's reach covers with its
    // reference point moved by (dx, dy), and for which accept holds, in cell order; at most
    // count into out. The number gathered.
    template <class Accept>
    int32_t GatherAround(const CollisionBody& body, double dx, double dy, CollisionBody** out, int32_t count,
                         Accept accept);

    CollisionGrid& GetGrid() { return m_grid; }
    CollisionBody& GetBody(int32_t number) { return m_bodies[size_t(number)]; }
    int32_t GetDirtyCount() const { return m_dirtyCount; }
    // The body queries made so far (FindFirstCollision: each place_meeting, instance_place and the
    // like): what a step's collision tests cost, counted where a clock would measure the machine.
    int64_t GetBodyQueriesMade() const { return m_bodyQueries; }

private:
    // The first active body of the list for which the test holds, its shape refreshed first.
    template <class Check>
    CollisionBody* firstBody(CollisionBody* const* bodies, int32_t count, Check check);
    // The list's bodies that may lie in the box (room coordinates), in the list's order: those
    // the grid lists in the box's cells, and those listed in as many cells as a body can be
    // (which may reach beyond them). A short list is taken whole, walking it costs less.
    std::pair<CollisionBody* const*, int32_t> nearBox(CollisionBody* const* bodies, int32_t count, double left,
                                                       double top, double right, double bottom);
    // Lists the body unless it is listed; a full list takes no more, the flag is set anyway.
    void listDirty(CollisionBody& body);

    using ObjectSet = std::bitset<CollisionEventTable::kObjectCapacity>;
    // The objects whose bodies an object's collision events take: those its events name and their
    // descendants. The pass asks it of every body near every instance with events, each frame,
    // so each object's set is made once, at its first pass, from the event table and the
    // ancestry of the asset tables (both read once, at the start); a load of the event table, or
    // other asset tables installed, makes them again.
    const ObjectSet& metObjects(int32_t object, const GMKDataManager* tables);

    // The pair's collision events, each way, for records still in the game.
    void runPairEvents(CollisionBody& body, CollisionBody& other);
    // The sweep of one body against its candidates; false when the body left the game.
    bool resolve(CollisionBody& body, int32_t count);

    ArchiveManager* m_archive;
    const RecordList* m_records;
    int32_t m_cursor = 0;
    CollisionEventTable m_events;
    std::unique_ptr<CollisionBody[]> m_bodies;
    // The bodies' grid cells, kMaxCells per body. Left unwritten until a body enters the grid, so
    // the memory of bodies never used is never touched.
    std::unique_ptr<uint32_t[]> m_bodyCells;
    std::unique_ptr<uint16_t[]> m_bodyCellPositions;
    std::array<CollisionBody*, kBodyCount> m_dirty{};
    int32_t m_dirtyCount = 0;
    int64_t m_bodyQueries = 0;
    CollisionMaskTable m_masks;
    CollisionGrid m_grid;
    std::array<CollisionBody*, kBodyCount> m_passCandidates{};
    // Candidates of FindCollisionForBody; the bodies met by the gathering under way.
    std::array<CollisionBody*, kBodyCount> m_queryCandidates{};
    std::bitset<kBodyCount> m_seen;
    std::vector<ObjectSet> m_metObjects = std::vector<ObjectSet>(CollisionEventTable::kObjectCapacity);
    ObjectSet m_metObjectsMade;
    const GMKDataManager* m_metObjectsTables = nullptr;
};

template <class Accept>
int32_t CollisionManager::GatherAround(const CollisionBody& body, double dx, double dy, CollisionBody** out,
                                       int32_t count, Accept accept)
{
    const CollisionGrid::CellRange range = m_grid.ReachOf(body, dx, dy);
    m_seen.reset();
    int32_t gathered = 0;
    for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
        for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
            for (const CollisionGrid::Entry& entry : m_grid.GetCell(column, row).bodies) {
                CollisionBody* other = entry.body;
                if (gathered == count)
                    return gathered;
                if (m_seen[size_t(other->number)] || !other->active || !accept(*other))
                    continue;
                m_seen.set(size_t(other->number));
                out[gathered++] = other;
            }
        }
    }
    return gathered;
}

} // namespace shell

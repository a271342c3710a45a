/*
 * Keeps the pool of collision bodies, answers overlap, point and segment queries over them, and
 * runs the frame's collision pass. Changed bodies wait on a dirty list, which FindCollisionForBody
 * and nearBox work off before they read cells, so membership is current. The grid only narrows the
 * candidates; the shape tests decide. The pass gathers bodies around an instance's motion, sweeps
 * it against them one by one, runs the events of both sides on contact, then applies the speed.
 * Queries share one seen set and one candidate buffer, so a narrowed list must be used before the
 * next query.
 */
#include "app/collision/collision_manager.h"

#include <algorithm>
#include <cmath>

#include "assets/gmk_data_manager.h"
#include "engine/platform/assertion.h"
#include "gml/asset_tables.h"
#include "gml/instance_record.h"
#include "gml/maths.h"

using namespace Vudad;

namespace shell {

// The two membership arrays are left uninitialised on purpose: 2048 * 768 entries are costly to
// fill, and a body reads only its first cellCount entries, which the grid has written by then.
CollisionManager::CollisionManager(ArchiveManager* archive, const RecordList* records)
    : m_archive(archive), m_records(records), m_bodies(std::make_unique<CollisionBody[]>(kBodyCount)),
      m_bodyCells(std::make_unique_for_overwrite<uint32_t[]>(size_t(kBodyCount) * CollisionBody::kMaxCells)),
      m_bodyCellPositions(std::make_unique_for_overwrite<uint16_t[]>(size_t(kBodyCount) * CollisionBody::kMaxCells))
{
    for (int32_t number = 0; number < kBodyCount; ++number) {
        CollisionBody& body = m_bodies[size_t(number)];
        body.number = number;
        body.masks = &m_masks;
        // Body n owns the slice that starts at n * 768, so body 2 starts at entry 1536. The bodies
        // hold raw pointers into the arrays, which therefore must not be reallocated.
        body.cells = &m_bodyCells[size_t(number) * CollisionBody::kMaxCells];
        body.cellPositions = &m_bodyCellPositions[size_t(number) * CollisionBody::kMaxCells];
    }
}

CollisionManager::~CollisionManager()
{
    // Reset gives back the sprite reference and makes the record forget its body, so no record is
    // left pointing into the pool once it is freed.
    for (int32_t number = 0; number < kBodyCount; ++number) {
        if (m_bodies[size_t(number)].active)
            m_bodies[size_t(number)].Reset();
    }
}

PResult CollisionManager::LoadCollisionEvents(const char* fileName)
{
    // The met sets are derived from the event table, so they are dropped before the load, whether
    // or not it succeeds.
    m_metObjectsMade.reset();
    return m_events.Load(fileName, m_archive);
}

const CollisionManager::ObjectSet& CollisionManager::metObjects(int32_t object, const GMKDataManager* tables)
{
    VUDAD_ASSERT_MSG(uint32_t(object) < uint32_t(CollisionEventTable::kObjectCapacity), "objects run 0..699");
    // Ancestry comes from the asset tables, so sets made with another tables pointer, null
    // included, no longer hold and are rebuilt on demand.
    if (tables != m_metObjectsTables) {
        m_metObjectsMade.reset();
        m_metObjectsTables = tables;
    }
    ObjectSet& met = m_metObjects[size_t(object)];
    if (m_metObjectsMade.test(size_t(object)))
        return met;
    met.reset();
    const std::span<const int32_t> events = m_events.Get(object);
    // An object is met when it is, or descends from, one that the events name. Without tables the
    // set stays empty; it is made again once a non-null pointer arrives.
    for (int32_t other = 0; tables && other < CollisionEventTable::kObjectCapacity; ++other) {
        met[size_t(other)] = std::any_of(events.begin(), events.end(),
                                         [&](int32_t wanted) { return tables->IsAncestorOrSelf(other, wanted); });
    }
    m_metObjectsMade.set(size_t(object));
    return met;
}

PResult CollisionManager::LoadCollisionMasks(const char* fileName)
{
    return m_masks.Load(fileName, m_archive);
}

void CollisionManager::listDirty(CollisionBody& body)
{
    // The flag means "already on the list". A body is thus listed at most once, and 2048 slots are
    // enough for the whole pool.
    if (!body.dirty && m_dirtyCount < kBodyCount)
        m_dirty[size_t(m_dirtyCount++)] = &body;
    body.dirty = 1;
}

CollisionBody* CollisionManager::CreateBody(InstanceRecord& record)
{
    // The search goes round the pool from the cursor, 2047 being followed by 0. Coming back to the
    // start means that no body is free, and the caller gets null.
    const int32_t start = m_cursor;
    while (m_bodies[size_t(m_cursor)].active) {
        m_cursor = (m_cursor + 1) % kBodyCount;
        if (m_cursor == start)
            return nullptr;
    }
    CollisionBody& body = m_bodies[size_t(m_cursor)];
    body.Attach(record);
    // A body released and made again before the grid took it up is listed already: listing it
    // twice could fill the list and leave other bodies out of the grid.
    listDirty(body);
    // Starting the next search past this body delays the reuse of its number if it is released
    // soon.
    m_cursor = (m_cursor + 1) % kBodyCount;
    return &body;
}

void CollisionManager::ReleaseBody(CollisionBody& body)
{
    // Reset leaves the grid membership in place. Listing the body lets the next update take it out
    // of its cells; until then the cells still name it, which is why queries check active.
    body.Reset();
    listDirty(body);
}

void CollisionManager::MarkDirty(CollisionBody& body)
{
    listDirty(body);
}

void CollisionManager::WorldBox(CollisionBody& body, int32_t box[4])
{
    // The box is recomputed on request, from the record's present position and scales. A body
    // without a record hands out its stored box as it stands.
    if (body.record) {
        body.RefreshMask();
        body.RefreshShape();
        body.UpdateWorldBox();
    }
    box[0] = body.world.left;
    box[1] = body.world.top;
    box[2] = body.world.right;
    box[3] = body.world.bottom;
}

void CollisionManager::SetupGrid(float roomWidth, float roomHeight)
{
    // The count and the flags are cleared together: a flag left set would make listDirty skip the
    // body, and it would never enter the new grid.
    m_dirtyCount = 0;
    for (int32_t number = 0; number < kBodyCount; ++number) {
        CollisionBody& body = m_bodies[size_t(number)];
        // The old cell indices mean nothing in the rebuilt grid, so memberships are emptied rather
        // than taken out cell by cell.
        body.cellCount = 0;
        body.dirty = 0;
        if (body.active)
            listDirty(body);
    }
    m_grid.Setup(roomWidth, roomHeight, kCellSize, kCellSize);
}

void CollisionManager::UpdateDirtyBodies()
{
    for (int32_t i = 0; i < m_dirtyCount; ++i) {
        m_grid.UpdateBody(*m_dirty[size_t(i)]);
        // Cleared only after the update, so a mark made while the body is being listed does not
        // append it to the list being walked.
        m_dirty[size_t(i)]->dirty = 0;
    }
    m_dirtyCount = 0;
}

CollisionBody* CollisionManager::FindFirstCollision(CollisionBody& body, CollisionBody* const* candidates,
                                                    int32_t count, bool solidOnly, Test test)
{
    ++m_bodyQueries;
    if (!body.record)
        return nullptr;
    body.RefreshMask();
    body.RefreshShape();
    // The order of the candidates decides the answer, as the first hit wins. Null, inactive and
    // non-solid entries and the body itself are passed over, so callers need not filter them.
    for (int32_t i = 0; i < count; ++i) {
        CollisionBody* other = candidates[i];
        if (!other || !other->active || other == &body || (solidOnly && !other->solid))
            continue;
        other->RefreshMask();
        other->RefreshShape();
        if (test ? test(body, *other) : body.Overlaps(*other))
            return other;
    }
    return nullptr;
}

CollisionBody* CollisionManager::FindCollisionForBody(CollisionBody& body, bool solidOnly, Test test)
{
    UpdateDirtyBodies();
    // Two bodies may share several cells; the seen set, indexed by body number, lets a candidate
    // in once and so bounds the count by the pool size.
    m_seen.reset();
    int32_t count = 0;
    for (int32_t m = 0; m < body.cellCount; ++m) {
        for (const CollisionGrid::Entry& entry : m_grid.GetCellAt(body.cells[size_t(m)]).bodies) {
            CollisionBody* other = entry.body;
            if (m_seen.test(size_t(other->number)) || !other->active || (solidOnly && !other->solid))
                continue;
            m_seen.set(size_t(other->number));
            m_queryCandidates[size_t(count++)] = other;
        }
    }
    return FindFirstCollision(body, m_queryCandidates.data(), count, solidOnly, test);
}

template <class Check>
CollisionBody* CollisionManager::firstBody(CollisionBody* const* bodies, int32_t count, Check check)
{
    for (int32_t i = 0; i < count; ++i) {
        CollisionBody* body = bodies[i];
        if (!body || !body->active)
            continue;
        // Scales or sprites may have changed since the last test, so the shape is brought up to
        // date before the check looks at it.
        body->RefreshMask();
        body->RefreshShape();
        if (check(*body))
            return body;
    }
    return nullptr;
}

std::pair<CollisionBody* const*, int32_t> CollisionManager::nearBox(CollisionBody* const* bodies, int32_t count,
                                                                    double left, double top, double right,
                                                                    double bottom)
{
    // Short lists are cheaper to test whole, and before the first room there are no cells to look
    // in; the caller's own array is returned then.
    if (count <= kWholeList || m_grid.GetColumns() == 0)
        return {bodies, count};
    UpdateDirtyBodies();
    m_seen.reset();
    // Coordinates outside the room clamp to the border cells, where bodies outside it are listed
    // too, so the two still meet.
    for (int32_t row = m_grid.RowOf(top); row <= m_grid.RowOf(bottom); ++row)
        for (int32_t column = m_grid.ColumnOf(left); column <= m_grid.ColumnOf(right); ++column)
            for (const CollisionGrid::Entry& entry : m_grid.GetCell(column, row).bodies)
                m_seen.set(size_t(entry.body->number));
    int32_t kept = 0;
    // Walking the caller's list, not the cells, keeps its order, on which the first match depends.
    // A body with 768 cells may reach beyond those it is registered in, so it is kept wherever the
    // box lies.
    for (int32_t i = 0; i < count; ++i) {
        CollisionBody* body = bodies[i];
        if (body && (m_seen.test(size_t(body->number)) || body->cellCount == CollisionBody::kMaxCells))
            m_queryCandidates[size_t(kept++)] = body;
    }
    return {m_queryCandidates.data(), kept};
}

CollisionBody* CollisionManager::FindBodyAtPoint(CollisionBody* const* bodies, int32_t count, double x, double y,
                                                 bool precise)
{
    const auto [near, nearCount] = nearBox(bodies, count, x, y, x, y);
    return firstBody(near, nearCount, [&](CollisionBody& body) { return body.ContainsPoint(x, y, precise); });
}

CollisionBody* CollisionManager::FindBodyOnLine(CollisionBody* const* bodies, int32_t count, double x1, double y1,
                                                double x2, double y2, bool precise)
{
    if (x1 == x2 && y1 == y2)
        return FindBodyAtPoint(bodies, count, x1, y1, precise);
    // The ends are sorted because the cell loops run upwards: a line drawn right to left would
    // otherwise visit no column.
    const auto [near, nearCount] =
        nearBox(bodies, count, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    // A segment wholly inside a box crosses none of its edges and still lies on the body.
    return firstBody(near, nearCount, [&](CollisionBody& body) {
        return body.ContainsPoint(x1, y1, precise) || body.CrossesSegment(x1, y1, x2, y2, precise);
    });
}

void CollisionManager::DetectCollisions(double)
{
    if (!m_records)
        return;
    const RecordList& records = *m_records;
    // Shapes are refreshed for the whole list before the first turn, since gathering and the sweep
    // read the boxes and radii of other instances as well.
    for (InstanceRecord* record : records) {
        if (record->collisionBody) {
            record->collisionBody->RefreshMask();
            record->collisionBody->RefreshShape();
        }
    }
    const GMKDataManager* tables = gml::assetTables();
    // Events may add instances (after the one running, in object order); none leaves the list
    // before the deferred destroys, so each node's successor is taken after its turn.
    for (auto at = records.begin(); at != records.end(); ++at) {
        InstanceRecord* record = *at;
        CollisionBody* body = record->collisionBody;
        if (!body || record->destroyed || record->deactivated || !record->instance)
            continue;
        const std::span<const int32_t> events = m_events.Get(record->objectIndex);
        int32_t count = 0;
        if (!events.empty()) {
            const double dx = gml::lengthdir_x(record->speed, record->direction);
            const double dy = gml::lengthdir_y(record->speed, record->direction);
            const ObjectSet& met = metObjects(record->objectIndex, tables);
            // The candidates go into a buffer apart from the one the queries fill, so a query made
            // by an event cannot overwrite the list that resolve is walking. An objectIndex of -1
            // becomes 4294967295 when unsigned and fails the size test.
            count = GatherAround(*body, dx, dy, m_passCandidates.data(), kBodyCount, [&](const CollisionBody& other) {
                return uint32_t(other.objectIndex) < met.size() && met[size_t(other.objectIndex)];
            });
        }
        // With nothing to meet, the instance just takes its step; otherwise resolve decides
        // whether it moves.
        if (count == 0) {
            if (body->active)
                MoveInstance(*body, 0.0, 0.0, Motion::Step, false);
            continue;
        }
        resolve(*body, count);
    }
}

void CollisionManager::runPairEvents(CollisionBody& body, CollisionBody& other)
{
    // Records and object numbers are copied first, because the first event may release either body
    // and clear its binding. The second event still runs if only the first instance was destroyed.
    InstanceRecord* record = body.record;
    InstanceRecord* otherRecord = other.record;
    const int32_t object = body.objectIndex, otherObject = other.objectIndex;
    if (record && !record->destroyed)
        record->RunCollision(otherObject, otherRecord);
    if (otherRecord && !otherRecord->destroyed)
        otherRecord->RunCollision(object, record);
}

// Returns false as soon as an event has deactivated the body, in which case it is neither swept
// nor moved any further.
bool CollisionManager::resolve(CollisionBody& body, int32_t count)
{
    InstanceRecord& record = *body.record;
    const int32_t side = std::min(body.right - body.left + 1, body.bottom - body.top + 1);
    bool moveAllowed = true;
    bool otherGone = false;
    for (int32_t i = 0; i < count && !otherGone; ++i) {
        CollisionBody* other = m_passCandidates[size_t(i)];
        if (!other || !other->active || other == &body)
            continue;
        // Read again for each candidate, since the events of the previous one may have moved or
        // redirected the instance.
        const double x0 = record.x, y0 = record.y;
        const double direction = record.direction;
        double remaining = record.speed;
        // The sum of the shorter sides: 16 for a 16x16 body plus 8 for an 8x32 one gives 24, so a
        // speed of 60 is tested at 24, 48 and 60. A speed of 0 still gets one test, on the spot.
        double step = side + std::min(other->right - other->left + 1, other->bottom - other->top + 1);
        double travelled = 0.0;
        // The motion of the frame in steps no longer than the two bodies are wide, so a fast
        // instance cannot pass through the other unseen.
        for (;;) {
            double advance = step;
            if (step > remaining) {
                advance = remaining;
                step = remaining;
            }
            travelled += advance;
            const double sweptX = x0 + gml::lengthdir_x(travelled, direction);
            const double sweptY = y0 + gml::lengthdir_y(travelled, direction);
            // Overlaps reads the position from the record, so the instance is really moved for the
            // test and put back after a miss.
            record.SetPosition(sweptX, sweptY);
            if (!body.Overlaps(*other)) {
                record.SetPosition(x0, y0);
                remaining -= step;
                if (remaining > 0.0)
                    continue;
                break;
            }
            // A solid instance is back at its start before the events run. If the two still
            // overlap afterwards, the step at the end is withheld.
            if (record.solid) {
                record.SetPosition(x0, y0);
                runPairEvents(body, *other);
                if (!body.active)
                    return false;
                otherGone = !other->active;
                if (!otherGone && body.Overlaps(*other))
                    moveAllowed = false;
            } else {
                runPairEvents(body, *other);
                if (!body.active)
                    return false;
                // Events of a non-solid instance see it at the point of contact. Unless they moved
                // it, it returns to the start, or the step below would be added to the sweep.
                if (record.x == sweptX && record.y == sweptY)
                    record.SetPosition(x0, y0);
            }
            break;
        }
    }
    if (body.active && moveAllowed)
        MoveInstance(body, 0.0, 0.0, Motion::Step, false);
    return true;
}

void CollisionManager::MoveInstance(CollisionBody& body, double direction, double distance, Motion mode,
                                    bool solidOnly)
{
    if (!body.record)
        return;
    InstanceRecord& record = *body.record;
    // Step ignores direction, distance and solidOnly. Gravity changes the velocity before the move
    // and friction after it, so friction first shows in the next step.
    if (mode == Motion::Step) {
        const double x = record.x, y = record.y;
        if (std::fabs(record.gravity) > 0.0)
            record.SetHspeedVspeed(record.hspeed + gml::lengthdir_x(record.gravity, record.gravityDirection),
                                   record.vspeed + gml::lengthdir_y(record.gravity, record.gravityDirection));
        if (std::fabs(record.speed) > 0.0) {
            record.SetPosition(x + record.hspeed, y + record.vspeed);
            if (record.friction != 0.0) {
                const double sign = record.speed > 0.0 ? 1.0 : -1.0;
                const double slowed = record.speed - sign * record.friction;
                // Friction stops at zero instead of reversing the motion: speed 0.3 with friction
                // 0.5 gives -0.2, whose sign differs, so the speed becomes 0. Speed -3 with
                // friction 1 gives -2 and is kept.
                record.SetSpeed((slowed > 0.0 ? 1.0 : slowed < 0.0 ? -1.0 : 0.0) == sign ? slowed : 0.0);
            }
        }
        return;
    }
    // An instance that already touches something does not move at all.
    if (FindCollisionForBody(body, solidOnly))
        return;
    double x = record.x, y = record.y;
    // Whole unit steps only: a distance of 2.5 makes two, and one below 1 makes none.
    for (double taken = 1.0; taken <= distance; taken += 1.0) {
        const double previousX = x, previousY = y;
        x += gml::lengthdir_x(1.0, direction);
        y += gml::lengthdir_y(1.0, direction);
        record.SetPosition(x, y);
        if (!body.active)
            return;
        if (FindCollisionForBody(body, solidOnly)) {
            // Back to the last position found free, at most one unit short of the contact.
            record.SetPosition(previousX, previousY);
            return;
        }
    }
}

} // namespace shell

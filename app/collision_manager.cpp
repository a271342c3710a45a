/*
 * Keeps a fixed pool of collision bodies and answers overlap, point and line queries on them.
 * Creating, releasing or marking a body only puts it on a dirty list; UpdateDirtyBodies later
 * hands the list to the grid, so a grid cell can still name a released body and the queries check
 * active themselves. FindCollisionForBody gathers candidates from the body's cells and passes them
 * to FindFirstCollision, while the point and line queries walk the list they are given.
 */
#include "app/collision_manager.h"

#include "gml/instance_record.h"

using namespace Vudad;

CollisionManager::CollisionManager(ArchiveManager* archive)
    : m_archive(archive), m_bodies(std::make_unique<CollisionBody[]>(kBodyCount))
{
    for (int32_t number = 0; number < kBodyCount; ++number) {
        // The number is the body's index in the pool and its bit in m_seen, so it must stay unique
        // and below kBodyCount.
        m_bodies[size_t(number)].number = number;
        m_bodies[size_t(number)].masks = &m_masks;
    }
}

CollisionManager::~CollisionManager()
{
    // Runs while m_masks, to which each body points, still exists.
    for (int32_t number = 0; number < kBodyCount; ++number) {
        if (m_bodies[size_t(number)].active)
            m_bodies[size_t(number)].Reset();
    }
}

PResult CollisionManager::LoadCollisionEvents(const char* fileName)
{
    return m_events.Load(fileName, m_archive);
}

PResult CollisionManager::LoadCollisionMasks(const char* fileName)
{
    return m_masks.Load(fileName, m_archive);
}

void CollisionManager::listDirty(CollisionBody& body)
{
    // The flag keeps a body from being listed twice, so 2048 entries are enough for 2048 bodies.
    if (!body.dirty && m_dirtyCount < kBodyCount)
        m_dirty[size_t(m_dirtyCount++)] = &body;
    body.dirty = 1;
}

CollisionBody* CollisionManager::CreateBody(InstanceRecord& record)
{
    // The search goes once round the pool. With the cursor at 0 and bodies 0 to 2 active it takes
    // body 3 and leaves the cursor at 4; back at the start, it gives up before anything is
    // attached.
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
    m_cursor = (m_cursor + 1) % kBodyCount;
    return &body;
}

void CollisionManager::ReleaseBody(CollisionBody& body)
{
    body.Reset();
    listDirty(body);
}

void CollisionManager::MarkDirty(CollisionBody& body)
{
    listDirty(body);
}

void CollisionManager::WorldBox(CollisionBody& body, int32_t box[4])
{
    // Mask, shape and box are refreshed in this order before the box is read. A body without a
    // record returns the box it holds.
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
    m_dirtyCount = 0;
    for (int32_t number = 0; number < kBodyCount; ++number) {
        CollisionBody& body = m_bodies[size_t(number)];
        body.cellCount = 0;
        // The flag must be cleared before listDirty, which would otherwise skip a body still
        // marked from the list just emptied.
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
        m_dirty[size_t(i)]->dirty = 0;
    }
    m_dirtyCount = 0;
}

CollisionBody* CollisionManager::FindFirstCollision(CollisionBody& body, CollisionBody* const* candidates,
                                                    int32_t count, bool solidOnly, Test test)
{
    if (!body.record)
        return nullptr;
    body.RefreshMask();
    body.RefreshShape();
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
    // Must come first: body.cells is read below and has to match the body's latest state.
    UpdateDirtyBodies();
    m_seen.reset();
    int32_t count = 0;
    for (int32_t m = 0; m < body.cellCount; ++m) {
        for (const CollisionGrid::Entry& entry : m_grid.GetCellAt(body.cells[size_t(m)]).bodies) {
            CollisionBody* other = entry.body;
            if (m_seen.test(size_t(other->number)) || !other->active || (solidOnly && !other->solid))
                continue;
            // A body lying in several cells is taken once, so the count cannot pass the array's
            // 2048 entries. The body itself may be among them; FindFirstCollision skips it. A test
            // must not call this method again, since that would overwrite the candidates being
            // walked.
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
        body->RefreshMask();
        body->RefreshShape();
        if (check(*body))
            return body;
    }
    return nullptr;
}

CollisionBody* CollisionManager::FindBodyAtPoint(CollisionBody* const* bodies, int32_t count, double x, double y,
                                                 bool precise)
{
    return firstBody(bodies, count, [&](CollisionBody& body) { return body.ContainsPoint(x, y, precise); });
}

CollisionBody* CollisionManager::FindBodyOnLine(CollisionBody* const* bodies, int32_t count, double x1, double y1,
                                                double x2, double y2, bool precise)
{
    if (x1 == x2 && y1 == y2)
        return FindBodyAtPoint(bodies, count, x1, y1, precise);
    return firstBody(bodies, count,
                     [&](CollisionBody& body) { return body.CrossesSegment(x1, y1, x2, y2, precise); });
}

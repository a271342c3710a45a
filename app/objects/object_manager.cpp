/*
 * Keeps the instance records on an update list ordered by object index, a draw list ordered from
 * high depth to low, and an id map, with a further list for deactivated records. AddInstance fills
 * a record and then files it; Update and Draw sort their list and walk it, testing after an
 * instance's event whether a restart or room change ends the frame. Room changes edit the update
 * list and rebuild the draw list and id map from it. Records that leave the game go back to the
 * pool through freeRecord.
 */
#include "app/objects/object_manager.h"

#include <algorithm>
#include <climits>
#include <new>

#include "app/collision/collision_manager.h"
#include "app/tick_manager.h"
#include "assets/asset_records.h"
#include "assets/byte_stream.h"
#include "engine/core/log.h"
#include "engine/platform/thread.h"
#include "gml/collision_bodies.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"

namespace shell {

namespace {

// Persistent instances go with the game from room to room.
bool persistentInstance(const InstanceRecord* record)
{
    return record->persistent >= 1;
}

// The list in the order, stably. The lists are sorted every frame and mostly stand sorted
// already: a sorted list, which a stable sort leaves as it is, is only walked.
template <class Before> void sortList(ObjectManager::RecordList& list, Before before)
{
    if (!std::is_sorted(list.begin(), list.end(), before))
        list.sort(before);
}

} // namespace

ObjectManager::~ObjectManager()
{
    ReleaseAllInstances();
}

void ObjectManager::ReleaseAllInstances()
{
    // Deactivated records are on the update list too; clearing them first takes them off it, so
    // the loop below does not free them a second time.
    ClearDeactivated();
    for (InstanceRecord* record : m_updateList)
        DestroyRecord(record);
    m_updateList.clear();
    m_drawList.clear();
    m_idMap.clear();
}

InstanceRecord* ObjectManager::AddInstance(gml::GMLObjectInstance* instance, RoomInstance* room)
{
    VUDAD_ASSERT_MAIN_THREAD();
    if (!instance)
        return nullptr;
    // Tested before a block is taken, so a refusal has nothing to undo. The increment below would
    // overflow at INT32_MAX; an instance that brings its own id passes even then.
    if (instance->id() < 0 && m_nextId == INT32_MAX) {
        Vudad::printMessage(Vudad::MessageError,
                            "ObjectManager: no instance id is left, an instance of object %d is not made\n",
                            instance->objectIndex());
        return nullptr;
    }
    void* block = gml::GMLPools::allocRecord();
    if (!block) {
        Vudad::printMessage(Vudad::MessageError,
                            "ObjectManager: no instance record left, an instance of object %d is not made\n",
                            instance->objectIndex());
        return nullptr;
    }
    InstanceRecord* record = new (block) InstanceRecord;
    instance->attachRecord(record);
    if (!room && m_rooms)
        room = m_rooms->GetCurrentRoom();
    // Counted up before use: from 120000 the first instance gets 120001. An id brought along does
    // not move the counter.
    if (instance->id() < 0)
        instance->setId(++m_nextId);
    // Filled before filing: the inserts order by the record's object index and depth and key the
    // map by its id.
    record->Fill(gml::objectRecordOrBlank(instance->objectIndex()), room, instance);
    insertByObject(record);
    insertByDepth(record);
    createBody(record);
    return record;
}

void ObjectManager::createBody(InstanceRecord* record)
{
    const ObjectRecord& object = gml::objectRecordOrBlank(record->objectIndex);
    if (m_collisions && (object.sprite >= 0 || object.mask >= 0) && object.collision)
        m_collisions->CreateBody(*record);
}

void ObjectManager::insertByObject(InstanceRecord* record)
{
    auto after = m_updateList.begin();
    // Passing equal indexes puts the newcomer behind its own kind: 5 into 3, 5, 5, 9 lands before
    // the 9.
    while (after != m_updateList.end() && (*after)->objectIndex <= record->objectIndex)
        ++after;
    m_updateList.insert(after, record);
}

void ObjectManager::insertByDepth(InstanceRecord* record)
{
    auto before = m_drawList.begin();
    // Higher depths come first, being drawn first: 50 into 100, 50, 50, 0 lands before the 0.
    while (before != m_drawList.end() && (*before)->depth >= record->depth)
        ++before;
    m_drawList.insert(before, record);
    m_idMap.emplace(record->id, record); // an id already listed keeps its record
}

// Equal depths come out in update-list order, and of two records with one id the first in that
// list gets the map entry.
void ObjectManager::rebuildDrawListAndIds()
{
    m_drawList.clear();
    m_idMap.clear();
    for (InstanceRecord* record : m_updateList)
        insertByDepth(record);
}

InstanceRecord* ObjectManager::FindInstance(int32_t id)
{
    if (id < 0)
        return nullptr;
    auto found = m_idMap.find(id);
    return found == m_idMap.end() ? nullptr : found->second;
}

// ForEachActive and Draw step on from the visited node after its event, so the visited record must
// not be unlisted from inside that event.
void ObjectManager::unlist(InstanceRecord* record)
{
    m_drawList.remove(record);
    m_updateList.remove(record);
    if (auto listed = m_idMap.find(record->id); listed != m_idMap.end() && listed->second == record)
        m_idMap.erase(listed);
}

void ObjectManager::RemoveInstance(InstanceRecord* record)
{
    VUDAD_ASSERT_MAIN_THREAD();
    unlist(record);
    freeRecord(record);
}

void ObjectManager::freeRecord(InstanceRecord* record)
{
    // Records leave from static paths too: the body goes through the installed manager.
    if (record->collisionBody && gml::collisionBodies())
        gml::collisionBodies()->ReleaseBody(*record->collisionBody);
    record->ReleaseSprite();
    // The record was built by placement new in a pool block, so its destructor is called by hand
    // before the block goes back.
    record->~InstanceRecord();
    gml::GMLPools::freeRecord(record);
}

// Leaves the lists alone: the caller has taken the record off them or brings them up to date
// afterwards. The instance goes first, while its record still exists.
void ObjectManager::DestroyRecord(InstanceRecord* record)
{
    if (gml::GMLObjectInstance* instance = record->instance)
        instance->object()->destroyInstance(instance);
    freeRecord(record);
}

void ObjectManager::DeactivateInstance(InstanceRecord* record)
{
    // A second entry in the deactivated list would make ClearDeactivated free the record twice.
    if (record->deactivated)
        return;
    if (record->instance)
        record->instance->object()->removeInstance(record->instance);
    record->deactivated = 1;
    if (record->collisionBody && m_collisions)
        m_collisions->ReleaseBody(*record->collisionBody);
    m_deactivatedList.push_back(record);
}

void ObjectManager::ActivateInstance(InstanceRecord* record)
{
    if (!record->deactivated)
        return;
    m_deactivatedList.remove(record);
    record->deactivated = 0;
    if (record->instance)
        record->instance->object()->addInstance(record->instance);
    if (!record->collisionBody)
        createBody(record);
}

void ObjectManager::ClearDeactivated()
{
    for (InstanceRecord* record : m_deactivatedList) {
        // The instance was unlinked when it was set aside; its object only takes it back.
        unlist(record);
        if (gml::GMLObjectInstance* instance = record->instance)
            instance->object()->releaseInstance(instance);
        freeRecord(record);
    }
    m_deactivatedList.clear();
}

void ObjectManager::StashRoomInstances(RoomInstance* room, RecordList& stored)
{
    for (auto at = m_updateList.begin(); at != m_updateList.end();) {
        InstanceRecord* record = *at;
        if (record->room != room || persistentInstance(record)) {
            ++at;
            continue;
        }
        at = m_updateList.erase(at);
        if (record->deactivated)
            continue; // ClearDeactivated destroys it
        if (record->instance)
            record->instance->object()->removeInstance(record->instance);
        stored.push_back(record);
    }
    rebuildDrawListAndIds();
}

void ObjectManager::DestroyRoomInstances(RoomInstance* room)
{
    for (auto at = m_updateList.begin(); at != m_updateList.end();) {
        InstanceRecord* record = *at;
        if (record->room != room) {
            ++at;
            continue;
        }
        at = m_updateList.erase(at);
        // A deactivated record is left to ClearDeactivated, whose list still holds it.
        if (!record->deactivated)
            DestroyRecord(record);
    }
    rebuildDrawListAndIds();
}

void ObjectManager::RestoreRoomInstances(RecordList& stored)
{
    for (InstanceRecord* record : stored) {
        if (record->instance)
            record->instance->object()->addInstance(record->instance);
        // Records read back from a stored room come without a body.
        if (!record->collisionBody)
            createBody(record);
        insertByObject(record);
        insertByDepth(record);
    }
    // Emptied because the live lists hold the records now; kept in both they would have two
    // owners.
    stored.clear();
}

void ObjectManager::ClearPooledObjects()
{
    for (int32_t index = 0; index < gml::GMLObject::kObjectCount; ++index) {
        const ObjectRecord* record = gml::objectRecord(index);
        if (!record || !record->pooling)
            continue;
        auto* object = static_cast<gml::GMLObjectPooled*>(gml::getOrCreateGMLObject(index));
        if (object->GetInstanceList().empty())
            continue;
        Vudad::printMessage(Vudad::MessageInfo, "Clearing Pooled Object %i\n", index);
        object->clearPool();
    }
}

bool ObjectManager::ShouldStopUpdate() const
{
    if (gml::BuiltinGlobals::game_restart_request.to_int() != 0)
        return true;
    if (!m_rooms)
        return false;
    return m_rooms->IsRoomChangePending();
}

bool ObjectManager::runPass(void (InstanceRecord::*run)())
{
    // The stop test follows each event: if the second of five instances asks for a room change,
    // the other three do not run.
    return ForEachActive([this, run](InstanceRecord& record) {
        (record.*run)();
        return !ShouldStopUpdate();
    });
}

void ObjectManager::Update(double elapsedSeconds)
{
    VUDAD_ASSERT_MAIN_THREAD();
    if (ShouldStopUpdate())
        return;
    // Insertion orders by object index alone and events may change depths, hence the sort: within
    // object 5, depth 10 runs before depth 0, and equal depths run by rising id.
    sortList(m_updateList, [](const InstanceRecord* a, const InstanceRecord* b) {
        if (a->objectIndex != b->objectIndex)
            return a->objectIndex < b->objectIndex;
        if (a->depth != b->depth)
            return a->depth > b->depth;
        return a->id < b->id;
    });
    if (!runPass(&InstanceRecord::RunBeginStep))
        return;
    // Destroyed instances are removed between passes, when no walk stands on their nodes. What the
    // end step defers, or a pass that was cut short, is not flushed before Update returns.
    gml::processDeferredDestroys();
    if (m_ticks)
        m_ticks->Update(elapsedSeconds);
    gml::processDeferredDestroys();
    if (!runPass(&InstanceRecord::RunStep))
        return;
    gml::processDeferredDestroys();
    runPass(&InstanceRecord::RunEndStep);
}

void ObjectManager::Draw(TileLayers& tiles)
{
    VUDAD_ASSERT_MAIN_THREAD();
    if (ShouldStopUpdate())
        return;
    sortList(m_drawList, [](const InstanceRecord* a, const InstanceRecord* b) {
        return a->depth != b->depth ? a->depth > b->depth : a->id < b->id;
    });
    // The sweeps join up without overlap: for depths 100, 100, 0 the calls are (INT32_MAX, 100),
    // (100, 100), which holds no layer, (100, 0) and last (0, -INT32_MAX). A layer at an
    // instance's own depth is thus drawn before it.
    int32_t previous = INT32_MAX;
    for (auto at = m_drawList.begin(); at != m_drawList.end(); ++at) {
        InstanceRecord* record = *at;
        if (!IsActive(record))
            continue;
        tiles.DrawTiles(previous, record->depth);
        previous = record->depth;
        if (!record->visible)
            continue;
        record->RunDraw();
        if (ShouldStopUpdate())
            return;
    }
    tiles.DrawTiles(previous, -INT32_MAX);
    // As draw_sprite does: frame 0, unscaled, untinted.
    if (gml::ISpriteManager* sprites = gml::spriteManager())
        sprites->DrawSpriteExt(gml::BuiltinGlobals::cursor_sprite.as_sprite(), 0, gml::BuiltinGlobals::mouse_x.to_real(),
                               gml::BuiltinGlobals::mouse_y.to_real(), 1.0, 1.0, 0.0, gml::GMLColor{1.0, 1.0, 1.0}, 1.0);
}

void ObjectManager::SaveState(ByteStreamWriter& out) const
{
    out.Write(&m_nextId, 4);
}

Vudad::PResult ObjectManager::LoadState(ByteStreamReader& in)
{
    // Read into a local first, so that a short stream leaves the counter as it was.
    int32_t id;
    if (!in.Read(&id, 4))
        return Vudad::Result::InsufficientData;
    m_nextId = id;
    return Vudad::Result::Ok;
}

} // namespace shell

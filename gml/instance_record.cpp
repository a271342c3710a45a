#include "gml/instance_record.h"

#include "app/data/asset_records.h"
#include "gml/collision_bodies.h"
#include "gml/instance.h"

void InstanceRecord::Fill(const ObjectRecord& object, RoomInstance* inRoom, gml::GMLObjectInstance* of)
{
    objectIndex = object.index;
    parentIndex = object.parent;
    room = inRoom;
    if (!of)
        return;
    id = of->id();
    instance = of;
    gml::GMLVar persistentWord(object.persistent);
    gml::GMLVar visibleWord(object.visible);
    of->setBuiltin(gml::builtin::persistent, persistentWord);
    of->setBuiltin(gml::builtin::visible, visibleWord);
}

void InstanceRecord::MarkCollisionDirty()
{
    if (collisionBody) {
        if (gml::ICollisionBodies* bodies = gml::collisionBodies())
            bodies->MarkDirty(*collisionBody);
    }
}

namespace gml {

namespace {
IObjectManager* g_objectManager = nullptr;
}

void installObjectManager(IObjectManager* manager)
{
    g_objectManager = manager;
}

IObjectManager* objectManager()
{
    return g_objectManager;
}

InstanceRecord* findInstanceRecord(int32_t id)
{
    return g_objectManager && id >= 0 ? g_objectManager->FindInstance(id) : nullptr;
}

GMLObjectInstance* findLiveInstance(int32_t id)
{
    InstanceRecord* record = findInstanceRecord(id);
    return record ? record->instance : nullptr;
}

} // namespace gml

/*
 * Splits the end of an instance into two steps joined by DeferredDestroyList. destroyInstance runs
 * the destroy event, detaches the instance and lists it; processDeferredDestroys later releases
 * what was listed. Both must run on the main thread, since the list has no lock.
 */
#include "gml/deferred_destroys.h"

#include <algorithm>

#include "engine/platform/thread.h"
#include "gml/collision_bodies.h"
#include "gml/instance.h"
#include "gml/instance_record.h"
#include "gml/object.h"

namespace gml {

std::vector<GMLVarHandle> DeferredDestroyList;

namespace {

bool listed(const GMLVarHandle& value)
{
    return std::any_of(DeferredDestroyList.begin(), DeferredDestroyList.end(),
                       [&](const GMLVarHandle& entry) { return GMLVarHandle::compare_equal(entry, value); });
}

} // namespace

void destroyInstance(const GMLVarHandle& value)
{
    VUDAD_ASSERT_MAIN_THREAD();
    // A listed instance value is turned away before it is resolved to a pointer.
    if (value.type() == GMLVarKind::Instance && listed(value))
        return;
    GMLObjectInstance* instance = value.as_instance();
    if (!instance || !instance->alive() || !instance->object())
        return;
    GMLVarHandle designated = GMLVarHandle::from_instance(instance);
    // Checked again in instance form, because the value given may be of another kind that resolves
    // to a listed instance.
    if (listed(designated))
        return;
    if (InstanceRecord* record = instance->record()) {
        record->RunDestroy();
        if (record->collisionBody && collisionBodies())
            collisionBodies()->ReleaseBody(*record->collisionBody);
    }
    instance->object()->removeInstance(instance);
    DeferredDestroyList.push_back(std::move(designated));
}

void processDeferredDestroys()
{
    VUDAD_ASSERT_MAIN_THREAD();
    // Taken out first: a release must not see a list it is walking.
    std::vector<GMLVarHandle> entries;
    // An instance destroyed while this flush runs lands in the now empty list and waits for the
    // next flush.
    entries.swap(DeferredDestroyList);
    for (GMLVarHandle& entry : entries) {
        GMLObjectInstance* instance = entry.as_instance();
        if (!instance)
            continue;
        // Read before the release, after which the instance must not be touched.
        InstanceRecord* record = instance->record();
        instance->object()->releaseInstance(instance);
        if (record && objectManager())
            objectManager()->RemoveInstance(record);
    }
}

} // namespace gml

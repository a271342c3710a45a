/*
 * Groups clusters into a world and keeps per-class totals of their instance lists. Each class slot
 * and the lists accounted to it share one ring: slot 0 is its head, and a list sits behind the
 * slot of its nearest class that has one. Adding or removing a cluster adjusts the totals of that
 * class and its ancestors, so a count needs just one lookup. Object queries use the totals to give
 * up early, then walk the clusters themselves.
 */
#include "engine/extras/world.h"

#include "engine/core/instance_list.h"
#include "engine/core/namespace.h"
#include "engine/core/reflection.h"

namespace Vudad {

// Clusters are let go, not destroyed: each merely loses its owner.
PWorld::~PWorld()
{
    for (PDoubleLink* link = m_clusterRing.getNext(); link != &m_clusterRing; link = link->getNext())
        PCluster::fromWorldLink(link)->setOwnerWorld(nullptr);
    releaseClassTable();
}

// Sizes the table to the indexed class count plus one, so five classes give six slots. If the size
// has changed, the slots are rebuilt and the linked lists carried across; otherwise only the
// depths are refreshed. A failed allocation returns before the old table is touched.
PResult PWorld::initializeClassTable()
{
    const uint32_t count = PClassDescriptor::getIndexedClassCount() + 1;
    if (m_classTable.getCount() != count) {
        PArray<PWorldClassSlot> table;
        if (PResult result = table.resize(count))
            return result;
        // Lists accounted in the old table wait on a ring of their own, in ring order, while the
        // slots move; counts carry over by index.
        const PWorldClassSlot* oldSlots = m_classTable.m_els;
        const uint32_t oldCount = m_classTable.getCount();
        PDoubleLink waiting;
        if (oldCount) {
            PDoubleLink* head = &m_classTable.m_els[0].m_link;
            for (PDoubleLink* link = head->getNext(); link != head;) {
                // Read before the link may move to the waiting ring, where its next pointer would
                // no longer lead through the old one.
                PDoubleLink* next = link->getNext();
                const auto* address = reinterpret_cast<const unsigned char*>(link);
                // Slots and lists share the ring, so the address tells them apart: a link inside
                // the old array belongs to a slot and is left behind.
                if (address < reinterpret_cast<const unsigned char*>(oldSlots) ||
                    address >= reinterpret_cast<const unsigned char*>(oldSlots + oldCount)) {
                    link->unlink();
                    link->insertBefore(&waiting);
                }
                link = next;
            }
        }
        for (uint32_t i = 0; i < count && i < oldCount; ++i) {
            table.m_els[i].m_instanceTotal = oldSlots[i].m_instanceTotal;
            table.m_els[i].m_listCount = oldSlots[i].m_listCount;
        }
        m_classTable.setStorage(table.m_els, table.m_count);
        // The member now holds this storage, so the local array must forget it or its destructor
        // would free it as well.
        table.m_els = nullptr;
        table.m_count = 0;
        // Inserting before the head appends, so three slots are ringed as 0, 1, 2.
        for (uint32_t i = 1; i < count; ++i)
            m_classTable.m_els[i].m_link.insertBefore(&m_classTable.m_els[0].m_link);
        // Back to front, so that each slot's lists keep their order.
        while (waiting.isLinked()) {
            PDoubleLink* link = waiting.getPrevious();
            link->unlink();
            // With lists A and B waiting, B goes behind the slot first and A then goes between
            // them, giving slot, A, B. A list with no slot in its ancestry stays unlinked.
            if (PWorldClassSlot* slot = slotOf(PInstanceList::fromWorldLink(link)->m_class))
                link->insertAfter(&slot->m_link);
        }
    }
    for (PClassDescriptor* descriptor : PNamespace::GetGlobalNamespace().getClasses()) {
        const int32_t index = descriptor->getClassIndex();
        if (index < 0 || uint32_t(index) >= count)
            continue;
        // Depth is the number of ancestors: 0 for a class without a parent, 2 for a grandchild.
        int32_t depth = 0;
        for (const PClassDescriptor* ancestor = descriptor->getParent(); ancestor; ancestor = ancestor->getParent())
            ++depth;
        m_classTable.m_els[index].m_depth = depth;
    }
    return Result::Ok;
}

PResult PWorld::releaseClassTable()
{
    m_classTable.reset();
    return Result::Ok;
}

// Adding a cluster twice succeeds without counting its lists again. One owned by another world is
// refused and must be removed there first.
PResult PWorld::addCluster(PCluster& cluster)
{
    if (cluster.getOwnerWorld() == this)
        return Result::Ok;
    if (cluster.getOwnerWorld())
        return Result::InvalidArgument;
    cluster.setOwnerWorld(this);
    cluster.getWorldLink().insertBefore(&m_clusterRing);
    for (PInstanceList* list : cluster.getInstanceLists())
        addInstanceList(list);
    return Result::Ok;
}

// Looks for the exact class; null for a null descriptor, a negative index or one beyond the table.
PWorldClassSlot* PWorld::slotAt(const PClassDescriptor* descriptor) const
{
    const int32_t index = descriptor ? descriptor->getClassIndex() : -1;
    return index >= 0 && uint32_t(index) < m_classTable.getCount() ? &m_classTable.m_els[index] : nullptr;
}

// Falls back to the nearest ancestor that has a slot, the same one where accountList sets isFirst.
PWorldClassSlot* PWorld::slotOf(const PClassDescriptor* descriptor) const
{
    for (; descriptor; descriptor = descriptor->getParent()) {
        if (PWorldClassSlot* slot = slotAt(descriptor))
            return slot;
    }
    return nullptr;
}

// Runs account(slot, isFirst) for the slot of the list's class and of each ancestor with one.
template <typename Account>
void PWorld::accountList(PInstanceList* list, Account account)
{
    // Every slot met gets the counts, but only the first may take the link, since a list can be in
    // one place of the ring. A list of 4 slots whose class and parent both have slots adds 4 to
    // each total and hangs behind the class's own.
    bool first = true;
    for (const PClassDescriptor* descriptor = list->m_class; descriptor; descriptor = descriptor->getParent()) {
        if (PWorldClassSlot* slot = slotAt(descriptor)) {
            account(*slot, first);
            first = false;
        }
    }
}

void PWorld::addInstanceList(PInstanceList* list)
{
    accountList(list, [list](PWorldClassSlot& slot, bool first) {
        if (first)
            list->m_worldLink.insertAfter(&slot.m_link);
        slot.m_instanceTotal += list->m_slotCount;
        ++slot.m_listCount;
    });
}

// Mirrors addInstanceList. It subtracts the list's present slot count, so any change of that count
// in between must already be reflected in the totals.
void PWorld::removeInstanceList(PInstanceList* list)
{
    accountList(list, [list](PWorldClassSlot& slot, bool first) {
        if (first)
            list->m_worldLink.unlink();
        slot.m_instanceTotal -= list->m_slotCount;
        --slot.m_listCount;
    });
}

// Does nothing for a cluster that this world does not own, which keeps the totals from being
// reduced twice.
void PWorld::removeCluster(PCluster* cluster)
{
    if (cluster->getOwnerWorld() != this)
        return;
    cluster->getWorldLink().unlink();
    cluster->setOwnerWorld(nullptr);
    for (PInstanceList* list : cluster->getInstanceLists())
        removeInstanceList(list);
}

// Instances of derived classes are included, because accountList adds each list to its ancestors
// too. A class without a slot gives 0.
uint32_t PWorld::getInstanceCount(const char* className) const
{
    const PWorldClassSlot* slot = slotAt(PNamespace::GetGlobalNamespace().getClassDescriptor(className));
    return slot ? slot->m_instanceTotal : 0;
}

// Pushes the objects one by one onto the Lua stack and returns how many, or -1 if the class has no
// slot or its total is zero.
int PWorld::pushObjectsOfClass(lua_State* state, const char* className) const
{
    const PClassDescriptor* wanted = PNamespace::GetGlobalNamespace().getClassDescriptor(className);
    const PWorldClassSlot* slot = slotAt(wanted);
    if (!slot || slot->m_instanceTotal == 0)
        return -1;
    int count = 0;
    for (PDoubleLink* link = m_clusterRing.getNext(); link != &m_clusterRing; link = link->getNext()) {
        for (PClusterObjectIterator objects(*PCluster::fromWorldLink(link), wanted); PBase* object = objects.getObject();
             objects.next()) {
            // The number of objects is not known beforehand, so room is made for each push.
            PScriptStack::ensureSpace(state, 1);
            // Uses the class of the object's list rather than the one asked for, so a derived
            // object reaches the script as its own type.
            pushScriptObject(state, object, objects.getList()->m_class);
            ++count;
        }
    }
    return count;
}

template <>
struct PClassHooks<PWorld>
{
    // Builds the world in memory the caller provides; null memory is skipped and still answers
    // true.
    static bool construct(void* memory)
    {
        if (memory)
            new (memory) PWorld();
        return true;
    }
    static int pushObjectsOfType(PWorld& world, lua_State* state, const char* className)
    {
        return world.pushObjectsOfClass(state, className);
    }
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PWorld, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_METHOD("getInstanceCount", &Class::getInstanceCount)
VUDAD_CLASS_END()

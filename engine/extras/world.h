#pragma once

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/cluster.h"
#include "engine/core/simple_double_list.h"

// A world of clusters, with a per-class account of the instance lists it holds.
namespace Vudad {

// One class's account. Every slot and every instance list of the world is on one ring: the
// slots in class-index order, each list right after the slot of its class (or of its nearest
// ancestor with a slot). A class's subclasses take the indices after it, so the ring from a
// class's slot to the slot past its subclasses passes exactly their lists.
struct PWorldClassSlot
{
    PDoubleLink m_link;
    uint32_t m_instanceTotal = 0; // objects the lists of the class and its subclasses were made for
    uint32_t m_listCount = 0;
    int32_t m_depth = -1; // ancestors of the slot's class; -1 for the end slot
};

class PWorld : public PBase, public PIClusterWorld
{
public:
    PWorld() = default;
    PWorld(const PWorld&) = delete;
    PWorld& operator=(const PWorld&) = delete;
    // Its clusters keep their lists but belong to no world any more.
    ~PWorld();

    // One slot per indexed class and an end slot, on the ring in index order. A table of that
    // size already built stays as it is. 13 when it cannot be allocated (the old table stays).
    PResult initializeClassTable();
    // Frees the table; its lists are accounted nowhere any more. Always 0.
    PResult releaseClassTable();

    // Makes the cluster one of the world's and accounts each of its lists; a cluster of
    // another world is left there (5). 0 when it is already this world's.
    PResult addCluster(PCluster& cluster);
    void addInstanceList(PInstanceList* list) override;
    void removeInstanceList(PInstanceList* list) override;
    // Nothing for a cluster of another world.
    void removeCluster(PCluster* cluster) override;

    // The objects the lists of the named class and its subclasses were made for; 0 for a name
    // no class has or a class without a slot.
    uint32_t getInstanceCount(const char* className) const;
    // The typed script query: pushes every live object of the named class or its subclasses,
    // cluster by cluster in ring order, each as an object of its list's class; -1 for a name
    // no class has, a class without a slot or no objects.
    int pushObjectsOfClass(lua_State* state, const char* className) const;

    const PArray<PWorldClassSlot>& getClassTable() const { return m_classTable; }
    const PDoubleLink& getClusterRing() const { return m_clusterRing; }

private:
    // The slot of exactly that class; null for none or a class without an index in the table.
    PWorldClassSlot* slotAt(const PClassDescriptor* descriptor) const;
    // The slot of the class or its nearest ancestor with one.
    PWorldClassSlot* slotOf(const PClassDescriptor* descriptor) const;
    template <typename Account>
    void accountList(PInstanceList* list, Account account);

    PDoubleLink m_clusterRing;
    PArray<PWorldClassSlot> m_classTable;
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PWorld)

#pragma once

#include <cstdint>

#include "engine/core/free_list.h"
#include "engine/core/instance_list.h"
#include "engine/core/namespace.h"
#include "engine/core/simple_double_list.h"
#include "engine/core/typed_object.h"

namespace Vudad {

class PCluster;

// What a cluster tells the world it belongs to; PWorld implements it. A cluster with a
// world reports every instance list that enters or leaves it, and asks to be removed
// from the world when it is destroyed.
class PIClusterWorld
{
public:
    virtual void addInstanceList(PInstanceList* list) = 0;
    virtual void removeInstanceList(PInstanceList* list) = 0;
    // Unlinks the cluster's world link, clears its owner, then removes each of its lists.
    virtual void removeCluster(PCluster* cluster) = 0;

protected:
    ~PIClusterWorld() = default;
};

// The container every engine object lives in, class by class in instance lists. It is
// also the namespace of the run-time classes built for it, which die with it. One thread
// at a time.
//
// Other parts of the program know some operations by other names: create(class, count)
// is create(count, class, 0). An emptied list whose storage lies in a load block stays in
// the cluster (unless its class is dynamic); every other emptied list is destroyed.
class PCluster : public PNamespace
{
public:
    PCluster();
    PCluster(const PCluster&) = delete;
    PCluster& operator=(const PCluster&) = delete;
    // Destroys every list, leaves the world, then the namespace deletes the cluster's classes.
    ~PCluster();

    // One block for a loaded file: total data bytes, of which the first capacity bytes are handed
    // out by allocateFromLoadBlock, and nodeCount instance-list nodes. 5 for a total of 0 or a
    // capacity above it, Result::SetOnce when the cluster already has a block, Result::OutOfMemory
    // when the allocation fails.
    PResult reserveLoadBlock(uint32_t total, uint32_t capacity, uint32_t nodeCount);
    // A bump allocation from the first block (alignment a power of two); null without a
    // block or without room.
    void* allocateFromLoadBlock(uint32_t size, uint32_t alignment);

    // A list of count slots in byteSize bytes followed by extraBytes, taken from the load
    // block when it has room, else allocated; objects are not constructed. Null for a
    // size or count of 0, an abstract class, too few bytes (both logged) or no memory.
    PInstanceList* allocateInstanceList(uint32_t byteSize, uint32_t count, PClassDescriptor* descriptor,
                                        uint32_t extraBytes);
    PInstanceList* allocateInstances(uint32_t count, PClassDescriptor* descriptor, uint32_t extraBytes = 0);
    // count default objects in a new list; the first object, or null (a class without
    // default constructor is refused with a warning).
    PBase* create(uint32_t count, PClassDescriptor* descriptor, uint32_t extraBytes = 0);
    PBase* create(PClassDescriptor* descriptor, uint32_t count) { return create(count, descriptor, 0); }
    // Script method "create": one object with its class (the object null on failure).
    PTypedObject create(PClassDescriptor& descriptor);

    // Result::NotFound when no list holds the pointer, else the list's result; see the class comment
    // for what happens to an emptied list.
    PResult removeObject(PBase* object);
    // Script method "deleteObject": Result::NullPointer for null, else removeObject.
    PResult deleteObject(PBase* object);
    // Script method: destroys every list of exactly this class with its objects.
    void deleteInstancesOfType(PClassDescriptor& descriptor);
    // Script method: moves every list and load block of the other cluster into this one;
    // the moved lists follow this cluster's own.
    void absorb(PCluster& other);
    // Destroys every list (those of run-time classes and members last), empties the node
    // pool and frees every load block.
    void deleteAllInstances();

    // The first list whose slots contain the address, or null.
    PInstanceList* findInstanceList(const void* address) const;
    bool isInLoadBlock(const void* address) const;

    const PSimpleDoubleList<PInstanceList>& getInstanceLists() const { return m_instanceLists; }
    PLoadBlock* getLoadBlocks() const { return m_loadBlocks; }
    PIClusterWorld* getOwnerWorld() const { return m_ownerWorld; }
    // The world stores itself here when it takes the cluster and clears it on removal.
    void setOwnerWorld(PIClusterWorld* world) { m_ownerWorld = world; }

    uint32_t getVertexBufferGL() const { return m_vertexBufferGL; }
    uint32_t getIndexBufferGL() const { return m_indexBufferGL; }
    void setVertexBufferGL(uint32_t name) { m_vertexBufferGL = name; }
    void setIndexBufferGL(uint32_t name) { m_indexBufferGL = name; }

    // Two low bits set at construction; the loader clears them when it fills the cluster.
    static constexpr uint32_t kStateFresh = 3;
    uint32_t getState() const { return m_state; }
    void clearFreshState() { m_state &= ~kStateFresh; }

    // The link in the owner world's list of clusters; points to itself while in none.
    PDoubleLink& getWorldLink() { return m_worldLink; }
    // The cluster whose world link this is.
    static PCluster* fromWorldLink(PDoubleLink* link);

private:
    void appendInstanceList(PInstanceList* list);
    // Unlinks, tells the world, clears and gives the node back.
    void destroyInstanceList(PInstanceList* list);
    void releaseNode(PInstanceList* list);
    void freeLoadBlocks();

    PSimpleDoubleList<PInstanceList> m_instanceLists;
    PLoadBlock* m_loadBlocks = nullptr;
    PFreeList m_nodePool;
    PIClusterWorld* m_ownerWorld = nullptr;
    uint32_t m_state = kStateFresh;
    uint32_t m_vertexBufferGL = 0;
    uint32_t m_indexBufferGL = 0;
    PDoubleLink m_worldLink;
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PCluster)

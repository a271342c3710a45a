/*
 * Manages the memory and lifetime of reflected objects, grouped into instance lists that each hold
 * objects of one class. Creation checks the class and sizes, takes a list node from the pool,
 * tries to place the objects in the reserved load block, links the list, tells the owner world and
 * then runs the constructors. Destruction unlinks the list first, then clears it and returns its
 * node. Load blocks can hold both objects and nodes, so they are freed after the lists and the
 * pool, and absorb moves all three together.
 */
#include "engine/core/cluster.h"

#include <cstddef>
#include <new>

#include "engine/core/asset_reference.h"
#include "engine/core/dynamic_class.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/reflection.h"

namespace Vudad {

namespace {

constexpr uint32_t kNodesPerChunk = 20;

// Rounding 10 up to a multiple of 8 gives 17 / 8 * 8 = 16, and 16 stays 16. The multiple must not
// be zero. Working in 64 bits keeps 32-bit sizes near their limit from wrapping.
uint64_t roundUp(uint64_t value, uint64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Lists of run-time classes and members go last, so that the objects of those classes
// are destructed while the classes still exist.
bool holdsRunTimeClasses(const PInstanceList* list)
{
    return list->m_class == getClassDescriptor<PClassDataMemberDynamic>() ||
           list->m_class == getClassDescriptor<PClassDescriptorDynamic>();
}

} // namespace

// The link must be the m_worldLink field of a cluster, since the cluster's address is found by
// subtracting that field's offset.
PCluster* PCluster::fromWorldLink(PDoubleLink* link)
{
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")
    return reinterpret_cast<PCluster*>(reinterpret_cast<char*>(link) - offsetof(PCluster, m_worldLink));
    _Pragma("GCC diagnostic pop")
}

PCluster::PCluster() : m_nodePool(sizeof(PInstanceList), kNodesPerChunk, alignof(PInstanceList), "PInstanceList")
{
}

// The lists go first, while m_ownerWorld is still set, so that the world hears about each removal.
// The second call covers lists added while the cluster was leaving the world.
PCluster::~PCluster()
{
    deleteAllInstances();
    if (m_ownerWorld) {
        m_ownerWorld->removeCluster(this);
        m_ownerWorld = nullptr;
    }
    deleteAllInstances();
}

// Makes one allocation laid out as header, data area and list nodes. It has to come before any
// other load block exists, including one gained through absorb; otherwise it returns SetOnce.
PResult PCluster::reserveLoadBlock(uint32_t total, uint32_t capacity, uint32_t nodeCount)
{
    if (total == 0 || capacity > total)
        return Result::InvalidArgument;
    if (m_loadBlocks)
        return Result::SetOnce;
    // The nodes after the data area need their native alignment.
    uint64_t dataSize = roundUp(total, alignof(PInstanceList) > 4 ? alignof(PInstanceList) : 4);
    // With a total of 100 and a node alignment of 8, the nodes start 104 bytes after the data
    // area's start.
    uint64_t nodeBytes = uint64_t(nodeCount) * m_nodePool.getElementSize();
    void* memory = engineAllocate(size_t(PLoadBlock::kHeaderSize + dataSize + nodeBytes), PLoadBlock::kAlignment);
    if (!memory)
        return Result::OutOfMemory;
    auto* bytes = static_cast<unsigned char*>(memory);
    auto* block = new (memory) PLoadBlock{m_loadBlocks, bytes + PLoadBlock::kHeaderSize, capacity, 0};
    m_loadBlocks = block;
    // From here on the pool hands out nodes that lie inside this block, so the block must outlive
    // the pool's use of them.
    m_nodePool.addElements(block->m_dataStart + dataSize, nodeCount);
    return Result::Ok;
}

void* PCluster::allocateFromLoadBlock(uint32_t size, uint32_t alignment)
{
    // Only the block at the head of the chain is used, even if a later one still has room.
    PLoadBlock* block = m_loadBlocks;
    if (!block)
        return nullptr;
    // With 10 bytes used, alignment 8 and size 20, the object starts at 16 and m_used becomes 36.
    // A request that does not fit returns null and leaves m_used alone.
    uint64_t rounded = roundUp(block->m_used, alignment ? alignment : 1);
    if (size + rounded > block->m_capacity)
        return nullptr;
    block->m_used = uint32_t(rounded + size);
    return block->m_dataStart + rounded;
}

PInstanceList* PCluster::allocateInstanceList(uint32_t byteSize, uint32_t count, PClassDescriptor* descriptor,
                                              uint32_t extraBytes)
{
    if (byteSize == 0 || count == 0)
        return nullptr;
    if (descriptor->isAbstract()) {
        printMessage(MessageWarning, "Class '%s' is abstract and an instance list cannot be allocated\n",
                     descriptor->getName());
        return nullptr;
    }
    // The 64-bit product cannot wrap: 70000 objects of 70000 bytes need 4.9 billion bytes, which
    // no 32-bit byteSize can satisfy.
    uint64_t required = uint64_t(count) * descriptor->getSize();
    if (byteSize < required) {
        printMessage(MessageWarning,
                     "Trying to allocate list of %d '%s' instances in %d bytes when %d bytes are required\n",
                     int(count), descriptor->getName(), int(byteSize), int(required));
        return nullptr;
    }
    uint64_t length = uint64_t(byteSize) + extraBytes;
    if (length > UINT32_MAX)
        return nullptr;
    void* node = m_nodePool.allocate();
    if (!node)
        return nullptr;
    auto* list = new (node) PInstanceList(this, descriptor);
    // Null when there is no load block or it lacks room; setStorage is then called without a
    // block.
    void* block = allocateFromLoadBlock(uint32_t(length), descriptor->getAlignment());
    if (!list->setStorage(count, uint32_t(length), block)) {
        // The list is not linked yet and the world does not know it, so it is cleared and released
        // directly instead of through destroyInstanceList.
        list->clear();
        releaseNode(list);
        return nullptr;
    }
    // No constructor has run at this point. Whoever calls this directly must construct the objects
    // itself, as create does in its loop.
    list->m_objectsConstructed = 1;
    appendInstanceList(list);
    return list;
}

PInstanceList* PCluster::allocateInstances(uint32_t count, PClassDescriptor* descriptor, uint32_t extraBytes)
{
    uint64_t byteSize = uint64_t(count) * descriptor->getSize();
    // Refuses sizes that would be cut off by the cast below, such as 65536 objects of 65536 bytes,
    // which is one more than UINT32_MAX.
    if (count == 0 || byteSize > UINT32_MAX)
        return nullptr;
    return allocateInstanceList(uint32_t(byteSize), count, descriptor, extraBytes);
}

PBase* PCluster::create(uint32_t count, PClassDescriptor* descriptor, uint32_t extraBytes)
{
    if (descriptor->getFlags() & ClassFlags::NoDefaultConstructor) {
        printMessage(MessageWarning,
                     "Class '%s' has no default constructor and cannot be allocated with PCluster::create()\n",
                     descriptor->getName());
        return nullptr;
    }
    if (count == 0)
        return nullptr;
    PInstanceList* list = allocateInstances(count, descriptor, extraBytes);
    if (!list)
        return nullptr;
    // The list is already linked and known to the world while these constructors run.
    for (uint32_t i = 0; i < count; ++i)
        descriptor->constructInstance(list->getObject(i));
    return list->m_firstObject;
}

PTypedObject PCluster::create(PClassDescriptor& descriptor)
{
    // When creation fails, the result still carries the descriptor, next to a null object.
    return {create(1, &descriptor), &descriptor};
}

PInstanceList* PCluster::findInstanceList(const void* address) const
{
    for (PInstanceList* list : m_instanceLists)
        if (list->containsAddress(address))
            return list;
    return nullptr;
}

bool PCluster::isInLoadBlock(const void* address) const
{
    for (const PLoadBlock* block = m_loadBlocks; block; block = block->m_next)
        if (block->containsAddress(address))
            return true;
    return false;
}

PResult PCluster::removeObject(PBase* object)
{
    PInstanceList* list = findInstanceList(object);
    if (!list)
        return Result::NotFound;
    // A result that tests true is a failure and is passed on before the live count is looked at.
    if (PResult result = list->removeObject(object))
        return result;
    if (list->m_liveCount != 0)
        return Result::Ok;
    // Storage in a load block is never freed per list, so a compiled class's emptied
    // list stays; a run-time class may die before the cluster and takes its lists along.
    if (!list->m_class->isDynamic() && isInLoadBlock(list->m_storage))
        return Result::Ok;
    destroyInstanceList(list);
    return Result::Ok;
}

PResult PCluster::deleteObject(PBase* object)
{
    if (!object)
        return Result::NullPointer;
    return removeObject(object);
}

void PCluster::deleteInstancesOfType(PClassDescriptor& descriptor)
{
    PInstanceList* list = m_instanceLists.getFirst();
    while (list) {
        // Fetched in advance because destroyInstanceList releases the node that holds the link.
        PInstanceList* next = m_instanceLists.getNext(list);
        if (list->m_class == &descriptor)
            destroyInstanceList(list);
        list = next;
    }
}

void PCluster::absorb(PCluster& other)
{
    // Absorbing itself would never end, because each list taken from the front would be appended
    // to the same cluster again.
    if (&other == this)
        return;
    // The nodes of the moved lists belong to the other pool, so their memory has to change owner
    // along with them.
    m_nodePool.absorb(other.m_nodePool);
    while (PInstanceList* list = other.m_instanceLists.getFirst()) {
        // The list leaves the other cluster's world before appendInstanceList enters it in this
        // cluster's world.
        if (other.m_ownerWorld)
            other.m_ownerWorld->removeInstanceList(list);
        m_instanceLists.remove(list);
        appendInstanceList(list);
        list->m_cluster = this;
        PAssetReference::setOwnerOfInstanceList(list);
    }
    // The moved lists may have objects and nodes in these blocks, which the other cluster would
    // free on destruction. Each block goes to the front, so A, B placed before C ends up as B, A,
    // C, and B serves the next allocations.
    while (PLoadBlock* block = other.m_loadBlocks) {
        other.m_loadBlocks = block->m_next;
        block->m_next = m_loadBlocks;
        m_loadBlocks = block;
    }
}

void PCluster::deleteAllInstances()
{
    PSimpleDoubleList<PInstanceList> deferred;
    // Reads the first list afresh each round, so no saved pointer can go stale when destroying one
    // list changes the others.
    while (PInstanceList* list = m_instanceLists.getFirst()) {
        if (holdsRunTimeClasses(list)) {
            m_instanceLists.remove(list);
            // Pushing to the front reverses the order, so among the deferred lists the one
            // appended last is destroyed first.
            deferred.pushFront(list);
        } else {
            destroyInstanceList(list);
        }
    }
    while (PInstanceList* list = deferred.getFirst())
        destroyInstanceList(list);
    // The pool must let go of its nodes before the load blocks that may contain them are freed.
    m_nodePool.releaseAll();
    freeLoadBlocks();
}

void PCluster::appendInstanceList(PInstanceList* list)
{
    m_instanceLists.pushBack(list);
    if (m_ownerWorld)
        m_ownerWorld->addInstanceList(list);
}

void PCluster::destroyInstanceList(PInstanceList* list)
{
    // Works without naming the holding list, so it also serves lists that deleteAllInstances has
    // moved to its deferred list.
    PSimpleDoubleList<PInstanceList>::remove(list);
    if (m_ownerWorld)
        m_ownerWorld->removeInstanceList(list);
    list->clear();
    releaseNode(list);
}

void PCluster::releaseNode(PInstanceList* list)
{
    list->~PInstanceList(); // releases the deleted-slot pool, which empties the chain
    m_nodePool.free(list);
}

void PCluster::freeLoadBlocks()
{
    while (PLoadBlock* block = m_loadBlocks) {
        // The next pointer is stored inside the block, so it has to be read before the block is
        // freed.
        m_loadBlocks = block->m_next;
        engineFree(block);
    }
}

} // namespace Vudad

// The cast on create selects the overload taking just a descriptor, since the name alone would be
// ambiguous. Scripts therefore create one object at a time and receive it together with its class.
VUDAD_CLASS_BEGIN(Vudad::PCluster, Vudad::PBase, Abstract)
    VUDAD_METHOD("create", static_cast<Vudad::PTypedObject (Class::*)(Vudad::PClassDescriptor&)>(&Class::create))
    VUDAD_RESULT_METHOD("deleteObject", &Class::deleteObject)
    VUDAD_METHOD("deleteInstancesOfType", &Class::deleteInstancesOfType)
    VUDAD_METHOD("absorb", &Class::absorb)
VUDAD_CLASS_END()

#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/memory.h"
#include "engine/serialization/class_layout_match.h"
#include "engine/serialization/cluster_buffers.h"
#include "engine/serialization/cluster_header.h"
#include "engine/serialization/packed_namespace.h"

namespace Vudad {
class PInstanceList;
}

namespace Vudad::PSerialization {
class PStreamReader;
}

// The working state of one cluster load and its steps, in the order they run.
namespace Vudad::PSerialization::PBinary::PInternal {

// An engine block freed when it goes out of scope.
class PScopedBlock
{
public:
    PScopedBlock() = default;
    PScopedBlock(const PScopedBlock&) = delete;
    PScopedBlock& operator=(const PScopedBlock&) = delete;
    ~PScopedBlock() { engineFree(m_block); }

    // A new block (the old one freed); false when it cannot be had. Size 0 gives a
    // one-byte block, so a present table always has an address.
    bool allocate(uint64_t size, uint32_t alignment);
    unsigned char* get() const { return m_block; }

private:
    unsigned char* m_block = nullptr;
};

enum class PStorageMode
{
    SingleRead,  // layouts equal: one block, one read
    SharedBlock, // only runtime members missing from the file: one block, list by list
    PerList,     // a class changed: one allocation per list, converted where needed
};

struct PResolvedUserFixup
{
    void* m_value;
    const unsigned char* m_data;
    uint32_t m_size;
    uint8_t m_import;
};

// Where the parts of a created list lie; every fix-up store is checked against it.
struct PListPlacement
{
    unsigned char* m_storage;
    unsigned char* m_storageEnd;
    unsigned char* m_arrays; // the list's array bytes
    unsigned char* m_pointerSlots;
    uint32_t m_pointerSlotCount;
    bool m_changed; // converted from another layout
};

struct PClusterLoadState
{
    explicit PClusterLoadState(PCluster& cluster) : m_cluster(cluster) {}

    PCluster& m_cluster;
    PClassLayoutMatch m_match;
    PClusterHeader m_header;
    uint32_t m_storedHeaderSize = 0; // m_size as read, in the loading machine's byte order
    uint8_t m_swapped = 0;
    PArray<PInstanceListHeader> m_listHeaders;
    PArray<PInstanceList*> m_lists; // null where the class has no runtime counterpart; the load context
    PArray<PLoadedClass*> m_classRecords;

    PPackedNamespace m_namespace;
    PScopedBlock m_namespaceBuffer;
    PScopedBlock m_storedHeader; // a stored header longer than 84 bytes, whole
    PScopedBlock m_userFixupData;
    // The header-class child records, and per list the index of its first and the count of
    // those whose check waits until after the fix-ups (0: none waits).
    PScopedBlock m_childRecords;
    PScopedBlock m_childRuns;
    PArray<PResolvedUserFixup> m_userFixups;
    PArray<PListPlacement> m_placements;
    PRendering::PClusterBuffersGL m_buffers;

    PStorageMode m_mode = PStorageMode::SingleRead;
    uint32_t m_largestListSize = 0;
    uint64_t m_extraTotal = 0;
    uint32_t m_extraAlignment = 1;
    unsigned char* m_blockPointerSlots = nullptr;
    unsigned char* m_blockExtraData = nullptr;

    uint32_t getListCount() const { return m_listHeaders.getCount(); }
    const PInstanceListHeader& getListHeader(uint32_t index) const { return m_listHeaders.m_els[index]; }
    PInstanceList* getList(uint32_t index) const { return m_lists.m_els[index]; }
    PLoadedClass& getClassRecord(uint32_t index) const { return *m_classRecords.m_els[index]; }
    const PListPlacement& getPlacement(uint32_t index) const { return m_placements.m_els[index]; }
};

// Logs why a file is refused; Result::CorruptData.
PResult refuseCorrupt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The runtime type a stored type ID names, or null.
PType* runtimeTypeOf(const PClassLayoutMatch& match, uint32_t typeID);
// Bytes of a member's runtime element.
uint32_t getElementSize(PClassDataMember& member);
// True when [address, address + size) lies inside the list's storage.
bool placementHolds(const PListPlacement& placement, const void* address, uint64_t size);

// Steps A to N of a load.
PResult readHeaderAndNamespace(PClusterLoadState& state, PStreamReader& stream);
PResult convertHeader(PClusterLoadState& state);
PResult readInstanceListHeaders(PClusterLoadState& state, PStreamReader& stream);
PResult allocateStorage(PClusterLoadState& state);
PResult readObjectData(PClusterLoadState& state, PStreamReader& stream);
PResult resolveUserFixups(PClusterLoadState& state, PStreamReader& stream);
PResult fixHeaderClassChildren(PClusterLoadState& state, PStreamReader& stream);
PResult applyPointerArrayFixups(PClusterLoadState& state, PStreamReader& stream);
PResult applyPointerFixups(PClusterLoadState& state, PStreamReader& stream);
PResult applyArrayFixups(PClusterLoadState& state, PStreamReader& stream);
// Header objects that could not report their children before the fix-ups must agree with the
// file after them.
PResult checkHeaderClassChildren(PClusterLoadState& state);
PResult runLoadHooks(PClusterLoadState& state);

// After a list's objects are in place: padding and every storage word and pointer take the
// class default, so that only the fix-ups give them values (a word left from the file
// could be freed or followed later).
void clearLoadedObjects(PClassDescriptor& descriptor, PBase* first, uint32_t count);

} // namespace Vudad::PSerialization::PBinary::PInternal

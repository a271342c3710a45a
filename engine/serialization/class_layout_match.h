#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/platform/result.h"
#include "engine/serialization/object_run.h"
#include "engine/serialization/packed_namespace.h"

namespace Vudad {
class PClassDataMember;
class PClassDescriptor;
class PCluster;
class PNamespace;
class PType;
} // namespace Vudad

namespace Vudad::PSerialization::PBinary {

// Reconcile results of a class: what differs between the file and the runtime.
namespace LayoutDifference {
enum : uint32_t
{
    Member = 1,         // a stored member differs from its runtime member or has none
    MissingInFile = 2,  // a runtime member of the class itself is not in the file
    Resized = 4,        // the class size differs
    NoStoredEntry = 7,
};
} // namespace LayoutDifference

struct PLoadedMember;

// One entry of the stored type table.
struct PLoadedType
{
    const uint32_t* m_storedEntry;
    PType* m_runtimeType;
    const char* m_name;
};

// One entry of the stored class table and its runtime counterpart.
struct PLoadedClass
{
    PLoadedClass* m_super;
    const PPackedClass* m_storedEntry;
    PClassDescriptor* m_runtimeDescriptor;
    const char* m_name;
    PLoadedMember* m_firstMember; // the class's member records follow it
    uint32_t m_result;            // reconcile flags, with the super's
    const unsigned char* m_defaultData;
    int32_t m_deepResult; // -1 while not computed

    uint32_t getMemberCount() const { return m_storedEntry ? m_storedEntry->m_memberCount : 0; }
    uint32_t getStoredSize() const { return m_storedEntry ? m_storedEntry->getSize() : 0; }
    uint32_t getStoredFlags() const { return m_storedEntry ? m_storedEntry->m_flags : 0; }
    bool isStoredHeaderClass() const { return (getStoredFlags() & PackedClassFlags::Header) != 0; }
    bool isCreatable() const { return (getStoredFlags() & PackedClassFlags::Dynamic) != 0; }
    // Where the stored class part lies relative to the PBase part: offset to base in
    // allocated block - offset to base.
    int32_t getStoredPartOffset() const;
};

// One entry of the stored member table and its runtime counterpart.
struct PLoadedMember
{
    PLoadedClass* m_owner;
    const PPackedMember* m_storedEntry;
    PClassDataMember* m_runtimeMember;
    const char* m_name;
    PType* m_runtimeType;
    PLoadedClass* m_typeClass;
    uint32_t m_changed;
    PMemberConverter m_copyRoutine;
};

// The pairing of one packed namespace with the runtime classes, for one load.
class PClassLayoutMatch
{
public:
    PClassLayoutMatch() = default;
    PClassLayoutMatch(const PClassLayoutMatch&) = delete;
    PClassLayoutMatch& operator=(const PClassLayoutMatch&) = delete;

    const PPackedNamespace* m_namespace = nullptr;
    PArray<PLoadedType> m_types;
    PArray<PLoadedClass> m_classes;
    PArray<PLoadedMember> m_members;
    uint32_t m_differences = 0;

    uint32_t getTypeCount() const { return m_types.getCount(); }
    uint32_t getClassCount() const { return m_classes.getCount(); }
    uint32_t getMemberCount() const { return m_members.getCount(); }
    // The class record whose runtime class is the given one, or null.
    PLoadedClass* findClassRecord(const PClassDescriptor* descriptor) const;
};

// Builds the records of a packed namespace (checked and validated) against the classes
// of a namespace and reconciles them. 13 when the records cannot be allocated.
PResult matchClassLayouts(PClassLayoutMatch& match, const PPackedNamespace& packed, PNamespace& nameSpace);
void resolveStoredLayouts(PClassLayoutMatch& match, PNamespace& nameSpace);
uint32_t reconcileClassLayout(PLoadedClass& record);
void buildCopyPlan(PLoadedClass& record);
// Converts the members of a run of objects, class part by class part up the super chain.
void convertObjects(const PLoadedClass& record, const PObjectRun& run, const unsigned char* source,
                    unsigned char* destination);
// Byte-swaps count objects laid out as the stored class (from their starts, at the stored
// size), member by member by their stored types; pointers and members whose stored size
// is not their type's are left alone.
void swapStoredObjects(const PLoadedClass& record, unsigned char* first, uint32_t count);
// Creates the creatable classes the runtime lacks in the cluster's namespace: Result::Ok,
// Result::NotFound when one stays missing, Result::OutOfMemory without memory.
PResult createDynamicClasses(PClassLayoutMatch& match, PCluster& cluster);
void computeDeepResults(PClassLayoutMatch& match);

// Copy routines of members whose type did not change.
void skipMember(const unsigned char* source, unsigned char* destination, const PObjectRun& run,
                const PLoadedMember& member);
void copyMemberBytes(const unsigned char* source, unsigned char* destination, const PObjectRun& run,
                     const PLoadedMember& member);
void copyMemberBlocks(const unsigned char* source, unsigned char* destination, const PObjectRun& run,
                      const PLoadedMember& member);

// Set by fix-ups, never converted: pointers and storage words without an inline element.
bool isPointerLike(PClassDataMember& member);
// Objects of the class hold pointers or container storage words, themselves or in what
// they hold by value.
bool holdsReferences(PClassDescriptor& descriptor);
// The fixed-array element count of a runtime member, 1 for anything else.
uint32_t getRuntimeElementCount(PClassDataMember& member);

} // namespace Vudad::PSerialization::PBinary

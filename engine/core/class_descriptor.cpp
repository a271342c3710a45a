/*
 * Implements the runtime description of classes: ids, parent links, offsets, and lists of members,
 * methods and functions searched by name. computeBaseOffsets must run for the parent before the
 * class, and for the class before addDataMember, which uses the offsets to check that a member
 * fits. Lookups of data members climb the parent chain, while lookups of methods and functions
 * stay in the class's own list. The second half stores references to types and classes as names
 * and finds them again through findTypeByName.
 */
#include "engine/core/class_descriptor.h"

#include <atomic>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/core/namespace.h"
#include "engine/core/reflection.h"

namespace Vudad {

namespace {

// Hands out class ids in construction order; the last id comes back when its
// descriptor goes.
constinit std::atomic<uint32_t> g_classCounter{0};

// A null name matches nothing, not even another null.
bool sameName(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

PClassMethod* findByName(const PSimpleDoubleList<PClassMethod, PClassMember>& list, const char* name)
{
    for (PClassMethod* record : list)
        if (sameName(record->m_name, name))
            return record;
    return nullptr;
}

// The first record of a name wins; a later one, or one without a name, is dropped silently and not
// freed here.
void addUnlessNamed(PSimpleDoubleList<PClassMethod, PClassMember>& list, PClassMethod* record)
{
    if (record->m_name && !findByName(list, record->m_name))
        list.pushBack(record);
}

// Records built at run time own their names and are deleted with their class.
void deleteOwnedRecords(PSimpleDoubleList<PClassMethod, PClassMember>& list)
{
    PClassMethod* record = list.getFirst();
    while (record) {
        // Read before the record may be destroyed, since its links go with it.
        PClassMethod* next = list.getNext(record);
        if (record->m_flags & MemberFlags::OwnedName) {
            // The memory comes from the engine allocator, so destruction and freeing are separate
            // steps.
            record->~PClassMethod();
            engineFree(record);
        }
        record = next;
    }
}

} // namespace

// Leaves the offsets to PBase to computeBaseOffsets; only the offset to the direct parent is known
// here.
PClassDescriptor::PClassDescriptor(PNamespace* nameSpace, const char* name, uint32_t size, uint32_t alignment,
                                   PClassDescriptor* parent, int32_t offsetFromParent)
    : PType(name, size, alignment), m_namespace(nameSpace), m_parent(parent),
      m_classId(g_classCounter.fetch_add(1)), m_offsetFromParent(offsetFromParent)
{
}

PClassDescriptor::PClassDescriptor(PNamespace* nameSpace, const char* name, uint32_t size, uint32_t alignment)
    : PClassDescriptor(nameSpace, name, size, alignment, nullptr, 0)
{
}

PClassDescriptor::~PClassDescriptor()
{
    // The counter steps back only if no id was handed out since: with id 7 a counter of 8 returns
    // to 7, but a counter of 10 stays and 7 is not reused.
    uint32_t last = m_classId + 1;
    g_classCounter.compare_exchange_strong(last, m_classId);
    removeFromNamespace();
    deleteOwnedRecords(m_methods);
    deleteOwnedRecords(m_functions);
    // Entries that outlive their class must not reach back into it.
    m_dataMembers.unlinkAll();
    m_methods.unlinkAll();
    m_functions.unlinkAll();
    m_fourthList.unlinkAll();
    removeAllAnnotations();
}

PClassDescriptor* PClassDescriptor::getClassDescriptorView()
{
    return this;
}

PResult PClassDescriptor::addDataMember(PClassDataMember* member, uint32_t footprint)
{
    // The first two terms give where the class starts in its allocated block, and the sum is where
    // the member ends. With a base at 16 in the block, an offset to base of 8, a member offset of
    // 4 and a footprint of 4, the end is 16, so m_size must be at least 16. The sum is taken in 64
    // bits so that large offsets can't wrap.
    int64_t end = int64_t(m_offsetToBaseInAllocatedBlock) - m_offsetToBase + member->m_offset + footprint;
    if (end > m_size)
        return Result::InvalidArgument;
    if (!member->m_name)
        return Result::NotInitialized;
    // The search includes the parents, so a member can't reuse an inherited name.
    if (findDataMember(member->m_name))
        return Result::AlreadyExists;
    m_dataMembers.pushBack(member);
    return Result::Ok;
}

void PClassDescriptor::removeDataMember(PClassDataMember* member)
{
    m_dataMembers.remove(member);
}

// Default for classes that can't be constructed: the memory is left untouched and false reports
// it.
bool PClassDescriptor::constructInPlace(void*)
{
    return false;
}

int PClassDescriptor::pushObjectsOfType(void*, lua_State*, const char*)
{
    return -1;
}

PResult PClassDescriptor::postLoadFixup(PInstanceList*)
{
    return Result::Ok;
}

void PClassDescriptor::visitChildren(void*, PIChildClassVisitor&)
{
}

void PClassDescriptor::setReferenceCallbacks(PWriteReferenceCallback write, PResolveReferenceCallback resolve)
{
    m_writeReference = write;
    m_resolveReference = resolve;
}

void PClassDescriptor::setInstanceExtraStorage(uint32_t size, uint32_t alignment)
{
    m_instanceExtraSize = size;
    m_instanceExtraAlignment = alignment;
}

void PClassDescriptor::addToNamespace()
{
    m_namespace->addClass(this);
    m_flags |= ClassFlags::Registered;
}

void PClassDescriptor::removeFromNamespace()
{
    m_namespace->removeClass(this);
    m_flags &= ~ClassFlags::Registered;
}

// A class counts as its own type. Descriptors are compared by address, not by name.
bool PClassDescriptor::isTypeOf(const PClassDescriptor& other) const
{
    for (const PClassDescriptor* at = this; at; at = at->m_parent)
        if (at == &other)
            return true;
    return false;
}

PClassDataMember* PClassDescriptor::findDataMember(const char* name) const
{
    if (!name)
        return nullptr;
    // The class itself is searched before its parents, so the nearest match is returned.
    for (const PClassDescriptor* at = this; at; at = at->m_parent)
        for (PClassDataMember* member : at->m_dataMembers)
            if (sameName(member->m_name, name))
                return member;
    return nullptr;
}

// Looks at this class alone; a caller that wants inherited methods has to walk m_parent itself.
PClassMethod* PClassDescriptor::findMethod(const char* name) const
{
    return findByName(m_methods, name);
}

PClassMethod* PClassDescriptor::findFunction(const char* name) const
{
    return findByName(m_functions, name);
}

void PClassDescriptor::addMethod(PClassMethod* method)
{
    addUnlessNamed(m_methods, method);
}

void PClassDescriptor::addFunction(PClassMethod* function)
{
    addUnlessNamed(m_functions, function);
}

void PClassDescriptor::computeBaseOffsets()
{
    PClassDescriptor* root = getClassDescriptor<PBase>();
    int32_t toBase = 0;
    // Stops before PBase, so for PBase itself the sum is 0. Negative offsets count here, unlike in
    // the block offset below.
    for (const PClassDescriptor* at = this; at && at != root; at = at->m_parent)
        toBase += at->m_offsetFromParent;
    m_offsetToBase = toBase;
    int32_t parentInBlock = m_parent ? m_parent->m_offsetToBaseInAllocatedBlock : 0;
    // Builds on the parent's stored value, so the parent must be computed first. Only positive
    // steps add: a parent at +16 from PBase and a class at -8 from that parent give an offset to
    // base of 8 but a block offset of 16.
    m_offsetToBaseInAllocatedBlock = parentInBlock + (m_offsetFromParent > 0 ? m_offsetFromParent : 0);
}

// The value is the id the next class will get, not the number of live classes.
uint32_t PClassDescriptor::getClassCounter()
{
    return g_classCounter.load();
}

// Draws from the same sequence as the descriptors, so a descriptor built before this call can no
// longer give its id back while the taken id stands above it.
uint32_t PClassDescriptor::takeClassId()
{
    return g_classCounter.fetch_add(1);
}

// Types and class descriptors are stored by name: a reference to one is its name with
// the terminating zero, resolved through the type registry.

namespace {

// Lends the type's own name without copying it, so the data is valid only as long as the type.
// "PBase" gives length 6, zero included.
PResult writeName(const PType* type, const void** data, uint32_t* length)
{
    *data = type->m_name;
    *length = uint32_t(std::strlen(type->m_name) + 1);
    return Result::Ok;
}

bool isDynamicClass(const PType* type)
{
    // The view is null for types that are no class, and those are never dynamic. The cast is
    // needed because getClassDescriptorView is not const.
    PClassDescriptor* descriptor = const_cast<PType*>(type)->getClassDescriptorView();
    return descriptor && descriptor->isDynamic();
}

// The named type, or null; stored data must hold its zero within the given length.
PType* findStoredName(const void* data, uint32_t length)
{
    // The zero must be found within the length first, or the name lookup could read past the
    // stored data.
    if (!data || !std::memchr(data, 0, length))
        return nullptr;
    return findTypeByName(static_cast<const char*>(data));
}

PResult writeTypeReference(const void* object, const void** data, uint32_t* length, void* /*context*/)
{
    auto* type = static_cast<const PType*>(object);
    // A dynamic class is refused with AlreadyExists here, but with WrongType by
    // writeClassDescriptorReference.
    if (isDynamicClass(type))
        return Result::AlreadyExists;
    return writeName(type, data, length);
}

PResult resolveTypeReference(void** slot, const void* data, uint32_t length, void*)
{
    // The slot is written even on failure, so it ends up null and keeps no stale value.
    PType* type = findStoredName(data, length);
    *slot = type;
    return type ? Result::Ok : Result::NotFound;
}

PResult writeClassDescriptorReference(const void* object, const void** data, uint32_t* length, void* /*context*/)
{
    auto* descriptor = static_cast<const PClassDescriptor*>(object);
    if (descriptor->isDynamic())
        return Result::WrongType;
    return writeName(descriptor, data, length);
}

// A name that is no class must not land in a descriptor pointer.
PResult resolveClassDescriptorReference(void** slot, const void* data, uint32_t length, void*)
{
    // Tells an unknown name (NotFound) from one that is found but is no class, such as a basic
    // type (WrongType); the slot is null in both cases.
    PType* type = findStoredName(data, length);
    PClassDescriptor* descriptor = type ? type->getClassDescriptorView() : nullptr;
    *slot = descriptor;
    if (!type)
        return Result::NotFound;
    return descriptor ? Result::Ok : Result::WrongType;
}

} // namespace

template <>
PType* getType<PType>()
{
    // PType is described by a plain PType object, so it has no class view; its callbacks store a
    // reference to any type by name.
    static PType type("PType", sizeof(PType), alignof(PType));
    type.m_writeReference = &writeTypeReference;
    type.m_resolveReference = &resolveTypeReference;
    return &type;
}

} // namespace Vudad

// Makes class descriptors reflected objects themselves, so scripts can call isTypeOf on them and
// stored pointers to them go through the name callbacks above.
VUDAD_CLASS_BEGIN_KIND(Vudad::PClassDescriptor, Vudad::PBase, Vudad::PClassDescriptorForClassDescriptor)
    VUDAD_REFERENCES(&Vudad::writeClassDescriptorReference, &Vudad::resolveClassDescriptorReference)
    VUDAD_METHOD("isTypeOf", &Class::isTypeOf)
VUDAD_CLASS_END()

Vudad::PClassDescriptorForClassDescriptor::PClassDescriptorForClassDescriptor()
    : PClassDescriptorAbstract<PClassDescriptor>(16)
{
}

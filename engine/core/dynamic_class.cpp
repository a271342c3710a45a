/*
 * Builds classes at run time and revives classes and members that come out of files. A class
 * starts at its parent's size, and members are laid out one after another behind the parent's
 * bytes, either by addDynamicDataMember or, for loaded members, by addLoadedDataMember. Adding a
 * member ends in rebuildBuffers, which keeps the default, validation and write-mask images as
 * large as the class. Construction and the fix-up of loaded objects are passed to the parent
 * class. Loaded classes must be fixed up before their loaded members, because resetAfterLoad can
 * empty the member list and take the layout back to the parent's.
 */
#include "engine/core/dynamic_class.h"

#include <cstring>
#include <new>

#include <lua.h>

#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "engine/core/script_object.h"
#include "engine/core/type_registry.h"

namespace Vudad {

namespace {

// Rounds up to a multiple of alignment, which need not be a power of two: 10 with alignment 4
// gives 13 / 4 * 4 = 12. An alignment of 0 or 1 returns the value unchanged, which also keeps the
// division away from zero.
uint32_t roundUp(uint32_t value, uint32_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

// A loaded image carries the links of whatever object it was copied from; they are
// pointed back at themselves without touching those stale neighbours.
template <typename T>
void resetToFresh(T& part)
{
    new (&part) T();
}

} // namespace

// The base gets a null name because m_nameAsString does not exist until the base is constructed.
// Without a parent the class starts at size 0 and alignment 1.
PClassDescriptorDynamic::PClassDescriptorDynamic(PNamespace* nameSpace, const char* name, PClassDescriptor* parent)
    : PClassDescriptor(nameSpace, nullptr, parent ? parent->getSize() : 0, parent ? parent->getAlignment() : 1, parent,
                       parent ? -parent->m_size : 0),
      m_actualSize(parent ? parent->getSize() : 0)
{
    if (name)
        m_nameAsString.assign(name);
    m_flags |= ClassFlags::Dynamic;
    // m_name points into this object's own string, so it has to be set again whenever the object's
    // bytes come from elsewhere, as resetAfterLoad does.
    m_name = m_nameAsString.c_str();
    // Needed before rebuildBuffers, since stampComponentType finds the default object through
    // m_offsetToBaseInAllocatedBlock.
    computeBaseOffsets();
    rebuildBuffers();
}

// Deletes just the members flagged OwnedName, which addDynamicDataMember allocated. Loaded members
// have the flag cleared because they lie in an instance list of a cluster, which owns their
// memory.
PClassDescriptorDynamic::~PClassDescriptorDynamic()
{
    PClassDataMember* member = m_dataMembers.getFirst();
    while (member) {
        PClassDataMember* next = m_dataMembers.getNext(member);
        if (member->m_flags & MemberFlags::OwnedName) {
            // Out of the list first, so the others are not placed again for nothing.
            m_dataMembers.remove(member);
            delete member;
        }
        member = next;
    }
    // m_nameAsString is destroyed before the base destructor runs, so the base must not find a
    // pointer into it.
    m_name = nullptr;
}

void* PClassDescriptorDynamic::operator new(size_t size) noexcept
{
    return engineAllocate(size, alignof(PClassDescriptorDynamic));
}

void PClassDescriptorDynamic::operator delete(void* block) noexcept
{
    engineFree(block);
}

uint32_t PClassDescriptorDynamic::getParentSize() const
{
    return m_parent ? m_parent->getSize() : 0;
}

// Places a member at the next aligned position and returns its offset counted from the end of the
// parent. m_actualSize is the end without tail padding, m_size the padded size. Example: parent
// size 16, m_actualSize 20, a member of 8 bytes aligned to 8: it lands at 24, m_actualSize becomes
// 32 and 8 is returned. A following 1-byte member lands at 32, giving m_actualSize 33 and m_size
// 40, and the next member starts from 33, not 40.
int32_t PClassDescriptorDynamic::placeMember(uint32_t footprint, uint32_t alignment, uint32_t parentSize)
{
    uint32_t offset = roundUp(m_actualSize, alignment);
    m_actualSize = offset + footprint;
    if (alignment > m_alignment)
        m_alignment = alignment;
    m_size = int32_t(roundUp(m_actualSize, m_alignment));
    return int32_t(offset) - int32_t(parentSize);
}

// A pointer takes the size of a pointer whatever it points to, so its m_type is not read here and
// may be null.
void PClassDescriptorDynamic::placeAfterLast(PClassDataMember* member)
{
    if (member->isPointer())
        member->m_offset = placeMember(sizeof(void*), alignof(void*), getParentSize());
    else
        member->m_offset = placeMember(member->m_type->getSize(), member->m_type->getAlignment(), getParentSize());
}

// Returns the new member, which the class owns, or null when it is refused. Refused are a null
// name or type, a name findDataMember already finds, and a by-value member of an abstract class,
// of this class or of one derived from it, since the object would then contain itself. A pointer
// to such a class is accepted. A layout provider replaces the native sizes and alignments.
PClassDataMemberDynamic* PClassDescriptorDynamic::addDynamicDataMember(const char* name, PType* type, uint32_t flags,
                                                                       PIDynamicLayoutProvider* layout)
{
    if (!name || !type || findDataMember(name))
        return nullptr;
    bool pointer = (flags & MemberFlags::Pointer) != 0;
    PClassDescriptor* view = type->getClassDescriptorView();
    if (!pointer && view && (view->isTypeOf(*this) || view->isAbstract()))
        return nullptr;

    PDynamicLayout place;
    if (pointer)
        place = layout ? layout->getPointerLayout() : PDynamicLayout{sizeof(void*), alignof(void*)};
    else
        place = layout ? layout->getTypeLayout(type) : PDynamicLayout{type->getSize(), type->getAlignment()};
    uint32_t parentSize = m_parent && layout ? layout->getTypeLayout(m_parent).size : getParentSize();
    // Saved because placeMember changes the layout before the member exists, while acceptance
    // shows only after construction, by the member being linked. A failed allocation takes the
    // same way back, as deleting null does nothing.
    uint32_t actualSize = m_actualSize;
    int32_t size = m_size;
    uint32_t alignment = m_alignment;
    int32_t offset = placeMember(place.size, place.alignment, parentSize);
    auto* member = new PClassDataMemberDynamic(this, type, name, offset, flags | MemberFlags::OwnedName, ArrayKind::None);
    if (member && member->isLinked())
        return member;
    // A refused member would belong to nobody, and the class keeps its layout.
    delete member;
    m_actualSize = actualSize;
    m_size = size;
    m_alignment = alignment;
    return nullptr;
}

PResult PClassDescriptorDynamic::addDataMember(PClassDataMember* member, uint32_t footprint)
{
    // The placeholder member of the reflection default object is answered with Ok but never
    // linked, so it takes no space and is not counted.
    if (PClassDataMemberDynamic::isDefaultInstanceName(member->m_name))
        return Result::Ok;
    // Unequal counts mark a class still as it came from a file; its lists hold stale links and
    // must be made fresh before anything is linked into them.
    if (m_appliedMemberCount != m_currentMemberCount)
        resetAfterLoad();
    if (PResult result = PClassDescriptor::addDataMember(member, footprint))
        return result;
    ++m_appliedMemberCount;
    ++m_currentMemberCount;
    rebuildBuffers();
    return Result::Ok;
}

// Lays the remaining members out again from the parent's end, so their offsets can change and
// objects built with the old layout no longer match. Example: parent size 16 and members of 4, 8
// and 4 bytes with offsets 0, 8 and 16; without the first, the others move to 0 and 8. A member
// that is not linked is ignored, which keeps the counts from dropping twice.
void PClassDescriptorDynamic::removeDataMember(PClassDataMember* member)
{
    if (!member->isLinked())
        return;
    PClassDescriptor::removeDataMember(member);
    --m_appliedMemberCount;
    --m_currentMemberCount;
    m_actualSize = getParentSize();
    m_size = int32_t(m_actualSize);
    for (PClassDataMember* remaining : m_dataMembers)
        placeAfterLast(remaining);
}

// Adds a member read from a file. Its stored offset is overwritten with one computed from the
// sizes of the running program, so the order of the calls decides the layout.
PResult PClassDescriptorDynamic::addLoadedDataMember(PClassDataMemberDynamic* member)
{
    if (PClassDataMemberDynamic::isDefaultInstanceName(member->m_name))
        return Result::Ok;
    bool pointer = member->isPointer();
    if (!pointer) {
        // A by-value member needs its type for size and alignment; a pointer can be placed without
        // one.
        if (!member->m_type)
            return Result::NotFound;
        PClassDescriptor* view = member->m_type->getClassDescriptorView();
        if (view && !view->isRegistered())
            view->registerMembers();
    }
    placeAfterLast(member);
    uint32_t footprint = pointer ? uint32_t(sizeof(void*)) : member->m_type->getSize();
    PResult result = PClassDescriptor::addDataMember(member, footprint);
    if (result == Result::Ok) {
        ++m_appliedMemberCount;
        ++m_currentMemberCount;
        rebuildBuffers();
    }
    return result;
}

void PClassDescriptorDynamic::pointBuffersAtStorage()
{
    // Storages that could not grow would be written past their end: no images until they do.
    uint32_t size = getSize();
    bool fits = m_defaultBufferStorage.getCount() >= size && m_validationBufferStorage.getCount() >= size &&
                m_writeMaskBufferStorage.getCount() >= size;
    // Either all three images are set or none is. They are set anew after each resize, because
    // growing can move the storage.
    setDefaultBuffer(fits ? m_defaultBufferStorage.m_els : nullptr);
    setValidationBuffer(fits ? m_validationBufferStorage.m_els : nullptr);
    setWriteMaskBuffer(fits ? m_writeMaskBufferStorage.m_els : nullptr);
}

// The storages only grow; a class that has shrunk keeps the larger ones.
void PClassDescriptorDynamic::rebuildBuffers()
{
    uint32_t size = getSize();
    for (PArray<PUInt8, 1>* storage : {&m_defaultBufferStorage, &m_validationBufferStorage, &m_writeMaskBufferStorage})
        if (storage->getCount() < size)
            storage->resize(size); // new bytes are zero; a failure leaves the old size
    m_flags &= ~ClassFlags::DefaultBufferBuilt;
    pointBuffersAtStorage();
    // Called for its effect, not its result: the built flag was cleared above so that the defaults
    // are filled in again for the changed layout. The stamp comes afterwards, or filling could
    // overwrite it.
    getDefaultBuffer();
    stampComponentType();
}

// For classes derived from PComponent, writes this descriptor's address into m_componentType of
// the default object, so that it names the run-time class and not its parent. The lookup goes by
// name, and nothing happens while PComponent is not registered.
void PClassDescriptorDynamic::stampComponentType()
{
    if (!m_defaultBuffer)
        return;
    PType* componentType = findTypeByName("PComponent");
    PClassDescriptor* component = componentType ? componentType->getClassDescriptorView() : nullptr;
    if (!component || !isTypeOf(*component))
        return;
    if (PClassDataMember* member = component->findDataMember("m_componentType")) {
        PClassDescriptor* self = this;
        auto* defaultObject = reinterpret_cast<PBase*>(m_defaultBuffer + m_offsetToBaseInAllocatedBlock);
        std::memcpy(member->getAddress(defaultObject), &self, sizeof(self));
    }
}

// Merges data into the defaults bit by bit: where a validation bit is 1 the present default stays,
// where it is 0 the bit comes from data. Example: validation 0xF0, default 0xAB and data 0xCD give
// 0xA0 | 0x0D = 0xAD. The data must hold at least m_size readable bytes, laid out like this
// class's default image.
void PClassDescriptorDynamic::applyDefaults(const void* data)
{
    if (!data)
        return;
    unsigned char* defaults = getDefaultBuffer();
    const unsigned char* validation = getValidationBuffer();
    if (!defaults || !validation)
        return;
    auto* bytes = static_cast<const unsigned char*>(data);
    for (int32_t i = 0; i < m_size; ++i)
        defaults[i] = (validation[i] & defaults[i]) | (bytes[i] & ~validation[i]);
    // The merge may have brought in the component type of the class the data came from;
    // postLoadFixup deletes that class right afterwards, so the pointer must be this class again.
    stampComponentType();
}

// Lets convert write into a copy of the defaults and then merges the copy, so bits held by the
// validation image survive and bytes convert leaves alone keep their value. No callback, an empty
// class or a missing image counts as success.
PResult PClassDescriptorDynamic::mergeConvertedDefaults(PConvertDefaults convert, void* context)
{
    const unsigned char* defaults = convert && m_size > 0 ? getDefaultBuffer() : nullptr;
    if (!defaults)
        return Result::Ok;
    auto* scratch = static_cast<unsigned char*>(engineAllocate(getSize(), getAlignment()));
    if (!scratch)
        return Result::OutOfMemory;
    std::memcpy(scratch, defaults, getSize());
    // The address passed is the one from which adding m_offsetToBase leads to the handle, which
    // lies at scratch + m_offsetToBaseInAllocatedBlock.
    convert(context, scratch + m_offsetToBaseInAllocatedBlock - m_offsetToBase);
    applyDefaults(scratch);
    engineFree(scratch);
    return Result::Ok;
}

// A file brings m_currentMemberCount but not m_appliedMemberCount. If the counts differ, or there
// are no members, the lists are emptied and the layout returns to the parent's; an image of three
// members goes to 0 and 0, and each addLoadedDataMember then raises both by one. Equal counts
// above zero mean the members are already applied, so they are kept.
void PClassDescriptorDynamic::resetAfterLoad()
{
    if (m_appliedMemberCount != m_currentMemberCount || m_currentMemberCount == 0) {
        resetToFresh(m_dataMembers);
        resetToFresh(m_methods);
        resetToFresh(m_functions);
        resetToFresh(m_fourthList);
        resetToFresh(m_annotations);
        resetToFresh(static_cast<PDoubleLink&>(static_cast<PSimpleDoubleListElement<PClassDescriptor>&>(*this)));
        m_appliedMemberCount = 0;
        m_currentMemberCount = 0;
        if (m_parent) {
            m_actualSize = m_parent->getSize();
            m_size = m_parent->m_size;
            m_alignment = m_parent->getAlignment();
            m_offsetFromParent = -m_parent->m_size;
            computeBaseOffsets();
        }
    }
    // Done in both cases, as pointers inside an image do not refer to this object's own string and
    // storages.
    m_name = m_nameAsString.c_str();
    pointBuffersAtStorage();
}

// Objects of a run-time class share their parent's base pointer: the handle lies
// m_offsetToBaseInAllocatedBlock into the object (m_offsetToBase places the members).
bool PClassDescriptorDynamic::swapEndianness(void* object, bool direction)
{
    swapEndianness(reinterpret_cast<PBase*>(static_cast<char*>(object) + m_offsetToBaseInAllocatedBlock), direction);
    return true;
}

// Reads the parent's part through the parent and then copies this class's own bytes, from the
// parent's size up to m_actualSize; with 16 and 28 that is 12 bytes from offset 16. A script
// object that is not of this class supplies no bytes for that second part.
void PClassDescriptorDynamic::getValueFromScriptContext(lua_State* state, void* destination)
{
    int top = lua_gettop(state);
    // Looked up first, since the parent's reader may take the value off the stack.
    PScriptObjectRecord* record = checkScriptObject(state, -1);
    PBase* source = record && record->m_classDescriptor && record->m_classDescriptor->isTypeOf(*this) ? record->m_handle
                                                                                                      : nullptr;
    if (m_parent)
        m_parent->getValueFromScriptContext(state, destination);
    // Leaves exactly one value consumed, whether or not the parent popped it.
    lua_settop(state, top - 1);
    uint32_t parentSize = getParentSize();
    if (source && destination && m_actualSize > parentSize)
        std::memcpy(static_cast<char*>(destination) + parentSize,
                    reinterpret_cast<char*>(source) - m_offsetToBaseInAllocatedBlock + parentSize,
                    m_actualSize - parentSize);
}

void PClassDescriptorDynamic::putValueToScriptContext(lua_State* state, const void* source)
{
    PScriptStack::ensureSpace(state, 1);
    if (source)
        pushScriptObject(state, reinterpret_cast<PBase*>(const_cast<char*>(static_cast<const char*>(source)) +
                                                         m_offsetToBaseInAllocatedBlock),
                         this);
    else
        PScriptStack::pushNil(state);
}

// Stores the start of the object's block, not the handle; putPointerToScriptContext adds the
// offset back. A null handle stays null instead of becoming a negative offset.
void PClassDescriptorDynamic::getPointerFromScriptContext(lua_State* state, void* destination)
{
    PBase* handle = getObjectPointerFromScript(state, this);
    void* object = handle ? reinterpret_cast<char*>(handle) - m_offsetToBaseInAllocatedBlock : nullptr;
    std::memcpy(destination, &object, sizeof(object));
}

void PClassDescriptorDynamic::putPointerToScriptContext(lua_State* state, const void* source)
{
    const void* object;
    std::memcpy(&object, source, sizeof(object));
    putValueToScriptContext(state, object);
}

// Only the parent's part is constructed; the bytes of the run-time members are left as they are.
// Without a parent this fails.
bool PClassDescriptorDynamic::constructInPlace(void* memory)
{
    return m_parent && m_parent->constructInPlace(memory);
}

// Destroys the by-value members of class type first and the parent's part last, so the handle is
// still valid while member addresses are computed from it. Objects behind pointer members are left
// alone.
bool PClassDescriptorDynamic::destructInPlace(PBase* handle)
{
    for (PClassDataMember* member : m_dataMembers) {
        PClassDescriptor* view = member->m_type ? member->m_type->getClassDescriptorView() : nullptr;
        if (member->isPointer() || !view)
            continue;
        view->destructInPlace(reinterpret_cast<PBase*>(static_cast<char*>(member->getAddress(handle)) + view->m_offsetToBase));
    }
    return m_parent && m_parent->destructInPlace(handle);
}

// Own members are added one by one as they are created or loaded, so only the parent can still
// need registering.
void PClassDescriptorDynamic::registerMembers()
{
    if (m_parent && !m_parent->isRegistered())
        m_parent->registerMembers();
}

int PClassDescriptorDynamic::pushObjectsOfType(void* container, lua_State* state, const char* className)
{
    return m_parent ? m_parent->pushObjectsOfType(container, state, className) : 0;
}

PResult PClassDescriptorDynamic::postLoadFixup(PInstanceList* instanceList)
{
    return m_parent ? m_parent->postLoadFixup(instanceList) : Result::Ok;
}

bool PClassDataMemberDynamic::isDefaultInstanceName(const char* name)
{
    return name && std::strcmp(name, kDefaultInstanceName) == 0;
}

PClassDataMemberDynamic::PClassDataMemberDynamic(PClassDescriptor* owner, PType* type, const char* name, int32_t offset,
                                                 uint32_t flags, uint32_t arrayKind)
    : PClassDataMember(owner, type, name, offset, flags & ~MemberFlags::OwnedName, arrayKind)
{
    // The placeholder keeps the name given to the base and no OwnedName flag, so no class will try
    // to delete it.
    if (isDefaultInstanceName(name))
        return;
    m_nameAsString.assign(name);
    // The flag was held back from the base because the string it speaks of did not exist yet. From
    // here on the name is a copy, and the caller's string may go.
    m_flags |= flags & MemberFlags::OwnedName;
    m_name = m_nameAsString.c_str();
}

PClassDataMemberDynamic::~PClassDataMemberDynamic()
{
    m_name = nullptr;
}

// Because this is noexcept, a null result makes the new expression skip the constructor and yield
// null, which addDynamicDataMember tests for.
void* PClassDataMemberDynamic::operator new(size_t size) noexcept
{
    return engineAllocate(size, alignof(PClassDataMemberDynamic));
}

void PClassDataMemberDynamic::operator delete(void* block) noexcept
{
    engineFree(block);
}

void PClassDataMemberDynamic::resetAfterLoad()
{
    resetToFresh(static_cast<PDoubleLink&>(static_cast<PSimpleDoubleListElement<PClassMember>&>(*this)));
    resetToFresh(m_annotations);
    // The member lies in a slot of an instance list, so the class destructor must not delete it.
    m_flags &= ~MemberFlags::OwnedName;
    m_name = m_nameAsString.c_str();
}

template <>
struct PClassHooks<PClassDescriptorDynamic>
{
    // A nameless run-time class in the global namespace, derived from PBase.
    static bool construct(void* memory)
    {
        if (memory)
            new (memory) PClassDescriptorDynamic(&PNamespace::GetGlobalNamespace(), nullptr, getClassDescriptor<PBase>());
        return true;
    }

    // Loaded images become live classes of the cluster. A class of the same name that the
    // cluster built for itself hands over its defaults and goes.
    static PResult postLoadFixup(PInstanceList* list)
    {
        PCluster* cluster = list->m_cluster;
        for (uint32_t i = 0; i < list->m_slotCount; ++i) {
            PClassDescriptorDynamic* loaded = PReflection::fromHandle<PClassDescriptorDynamic>(list->getSlotObject(i));
            // Comes first because it makes m_name valid for the lookup below.
            loaded->resetAfterLoad();
            loaded->m_classId = PClassDescriptor::takeClassId();
            PClassDescriptor* built = cluster->getClassDescriptor(loaded->m_name);
            // A class found in one of the cluster's instance lists was loaded, perhaps from an
            // earlier file, and its memory belongs to that list. Only one outside the lists was
            // allocated by itself and may be deleted.
            if (built && built->isDynamic() && !cluster->findInstanceList(built)) {
                // An image of another size would be read past its end.
                if (built->getSize() >= loaded->getSize())
                    loaded->applyDefaults(built->getDefaultBuffer());
                delete built;
            }
            // Joins the namespace after the class of the same name has gone, so the two do not
            // stand in it together.
            loaded->m_namespace = cluster;
            loaded->addToNamespace();
        }
        return Result::Ok;
    }
};

template <>
struct PClassHooks<PClassDataMemberDynamic>
{
    // A member of the run-time class's default object that is never added to it.
    static bool construct(void* memory)
    {
        // The member needs a live class as owner; without a default object there is none, and
        // construction is refused even when memory is null.
        PBase* defaultClass = getClassDescriptor<PClassDescriptorDynamic>()->getDefaultObject();
        if (!defaultClass)
            return false;
        if (memory)
            new (memory) PClassDataMemberDynamic(PReflection::fromHandle<PClassDescriptorDynamic>(defaultClass),
                                                 getType<PBase>(), PClassDataMemberDynamic::kDefaultInstanceName, 0, 0,
                                                 ArrayKind::None);
        return true;
    }

    static PResult postLoadFixup(PInstanceList* list)
    {
        for (uint32_t i = 0; i < list->m_slotCount; ++i) {
            PClassDataMemberDynamic* member = PReflection::fromHandle<PClassDataMemberDynamic>(list->getSlotObject(i));
            // Must precede the adding, which reads the name and links the member. Slots are taken
            // in order, and that order becomes the layout.
            member->resetAfterLoad();
            PClassDescriptor* owner = member->m_classDescriptor;
            if (owner && owner->isDynamic())
                static_cast<PClassDescriptorDynamic*>(owner)->addLoadedDataMember(member);
        }
        return Result::Ok;
    }
};

} // namespace Vudad

// Members stored in files, in the types the file format gives them.
VUDAD_CLASS_BEGIN(Vudad::PClassDescriptorDynamic, Vudad::PClassDescriptor, WithoutDefaultConstructor)
    static Vudad::PClassDataMember vudad_member_m_size(&vudadDescriptor, Vudad::getType<Vudad::PUInt32>(), "m_size",
                                                       int32_t(offsetof(Class, m_size)), 0, Vudad::ArrayKind::None);
    // m_appliedMemberCount is deliberately absent from this list: its difference from the stored
    // m_currentMemberCount is how resetAfterLoad recognises a fresh image.
    VUDAD_MEMBER(m_parent, 0)
    VUDAD_MEMBER(m_offsetFromParent, 0)
    VUDAD_MEMBER(m_offsetToBase, 0)
    VUDAD_MEMBER(m_offsetToBaseInAllocatedBlock, 0)
    VUDAD_MEMBER(m_currentMemberCount, 0)
    VUDAD_MEMBER(m_actualSize, 0)
    VUDAD_MEMBER(m_nameAsString, 0)
    VUDAD_MEMBER(m_defaultBufferStorage, 0)
    VUDAD_MEMBER(m_validationBufferStorage, 0)
    VUDAD_MEMBER(m_writeMaskBufferStorage, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PClassDataMemberDynamic, Vudad::PClassMember, WithoutDefaultConstructor)
    static Vudad::PClassDataMember vudad_member_m_type(&vudadDescriptor, Vudad::getType<Vudad::PType>(), "m_type",
                                                       int32_t(offsetof(Class, m_type)), Vudad::MemberFlags::Pointer,
                                                       Vudad::ArrayKind::None);
    // Signed in memory but unsigned in the file. For a member of a run-time class, placeAfterLast
    // replaces the loaded value.
    static Vudad::PClassDataMember vudad_member_m_offset(&vudadDescriptor, Vudad::getType<Vudad::PUInt32>(), "m_offset",
                                                         int32_t(offsetof(Class, m_offset)), 0, Vudad::ArrayKind::None);
    VUDAD_MEMBER(m_nameAsString, 0)
VUDAD_CLASS_END()

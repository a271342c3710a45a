/*
 * Builds a class's default image and its two byte masks on first request, then uses them to make
 * instances, restore their padding and swap their byte order. A request registers the class if
 * needed, builds the default image, then the masks; that order matters because the validation
 * buffer doubles as scratch space for the first step. Building recurses through the getters into
 * the parent and the classes of by-value members, so their images are ready before they are
 * copied. The images live in buffers installed on the descriptor beforehand, and a flag there
 * records that the default image exists.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/class_descriptor.h"
#include "engine/core/log.h"

// The three images of a class (default object, validation mask, write mask) and the
// operations that work from them: making, padding-restoring and byte-swapping instances.

namespace Vudad {

namespace {

// Both buffers get the same fill before construction, so bytes a constructor leaves unwritten
// compare equal. In an abstract class's default image this fill is all there is.
constexpr unsigned char kFreshByte = 0xA5;

PClassDescriptor* classOf(PType* type)
{
    return type ? type->getClassDescriptorView() : nullptr;
}

// Gives the number of elements stored in place. A fixed-size array can be asked without an
// instance, hence the null; other array kinds count as 1, like plain members.
uint32_t elementCountOf(PClassDataMember* member)
{
    PClassDataMemberArray* array = member->getArrayView();
    return array && array->m_arrayKind == ArrayKind::FixedSize ? array->getCount(nullptr) : 1;
}

// Copies a class's default image over count consecutive instances at destination.
void copyClassDefaults(PClassDescriptor* type, unsigned char* destination, uint32_t count)
{
    // This may build the member class's image first. Without an image the destination stays as it
    // was.
    const unsigned char* image = type->getDefaultBuffer();
    if (!image)
        return;
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(destination + i * type->m_size, image, type->m_size);
}

bool allZero(const unsigned char* bytes, int32_t size)
{
    for (int32_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

unsigned char* PClassDescriptor::getDefaultBuffer()
{
    ensureBuffers();
    return m_defaultBuffer;
}

unsigned char* PClassDescriptor::getValidationBuffer()
{
    ensureBuffers();
    return m_validationBuffer;
}

unsigned char* PClassDescriptor::getWriteMaskBuffer()
{
    ensureBuffers();
    return m_writeMaskBuffer;
}

void PClassDescriptor::ensureBuffers()
{
    if (m_flags & ClassFlags::DefaultBufferBuilt)
        return;
    // Both build steps walk m_dataMembers, which registration fills.
    if (!isRegistered())
        registerMembers();
    buildDefaultBuffer();
    buildValidationAndWriteMask();
}

PBase* PClassDescriptor::getDefaultObject()
{
    if (m_defaultObjectOverride)
        return m_defaultObjectOverride;
    ensureBuffers();
    if (!m_defaultBuffer)
        return nullptr;
    // The caller gets the image itself, not a copy, so a write through this handle would show up
    // in instances copied from it later. An override returns earlier and leaves the flag unset.
    m_flags |= ClassFlags::DefaultObjectHandedOut;
    return reinterpret_cast<PBase*>(m_defaultBuffer + m_offsetToBaseInAllocatedBlock);
}

void PClassDescriptor::buildDefaultBuffer()
{
    if (!m_defaultBuffer || !m_validationBuffer || (m_flags & ClassFlags::DefaultBufferBuilt))
        return;
    // No constructor runs for a dynamic class: its image is put together from the images of its
    // parent and its class-typed members.
    if (isDynamic()) {
        copyMemberDefaults();
    } else {
        std::memset(m_defaultBuffer, kFreshByte, m_size);
        std::memset(m_validationBuffer, kFreshByte, m_size);
        if (!isAbstract()) {
            // The validation buffer serves as scratch space for the first instance.
            unsigned char* scratch = m_validationBuffer;
            if (constructInPlace(scratch)) {
                // Constructing at a second address exposes a constructor that stores something
                // tied to its location, such as a pointer into the object itself.
                if (!(m_flags & ClassFlags::NoDefaultConstructor)) {
                    constructInPlace(m_defaultBuffer);
                    if (std::memcmp(scratch, m_defaultBuffer, m_size) != 0)
                        printMessage(MessageWarning,
                                     "Class '%s' has a position dependant constructor and should be marked as having "
                                     "no default constructor to avoid usage of the default buffer\n",
                                     m_name);
                    // Must run before the copy below. Afterwards this buffer would hold the
                    // scratch instance's bytes, and that instance is destroyed as well.
                    destructInPlace(reinterpret_cast<PBase*>(m_defaultBuffer + m_offsetToBaseInAllocatedBlock));
                }
                // Copied while the scratch instance is still alive, so the image shows a
                // constructed object and not what a destructor leaves behind.
                std::memcpy(m_defaultBuffer, scratch, m_size);
                destructInPlace(reinterpret_cast<PBase*>(scratch + m_offsetToBaseInAllocatedBlock));
            } else {
                copyMemberDefaults();
            }
            copyInlineMemberDefaults();
        }
    }
    m_flags |= ClassFlags::DefaultBufferBuilt;
}

void PClassDescriptor::copyMemberDefaults()
{
    if (m_parent) {
        if (const unsigned char* parentImage = m_parent->getDefaultBuffer()) {
            // Lines up the two PBase parts. With the base at 16 in this class's block and at 8 in
            // the parent's, the parent image lands at byte 8.
            int32_t at = m_offsetToBaseInAllocatedBlock - m_parent->m_offsetToBaseInAllocatedBlock;
            std::memcpy(m_defaultBuffer + at, parentImage, m_parent->m_size);
        }
    }
    for (PClassDataMember* member : m_dataMembers) {
        PClassDescriptor* type = classOf(member->m_type);
        if (member->isPointer() || member->isElementStoragePointer() || !type)
            continue;
        copyClassDefaults(type, m_defaultBuffer + imageOffset(member->m_offset), elementCountOf(member));
    }
}

// Covers members whose first element sits in the object itself. Unlike copyMemberDefaults it does
// not skip element storage pointers, because an InlineElement word can hold an object directly.
void PClassDescriptor::copyInlineMemberDefaults()
{
    for (PClassDataMember* member : m_dataMembers) {
        PClassDescriptor* type = classOf(member->m_type);
        if (member->isPointer() || !type)
            continue;
        if (member->getArrayKind() == ArrayKind::VudadSharray || (member->m_flags & MemberFlags::InlineElement))
            copyClassDefaults(type, m_defaultBuffer + imageOffset(member->m_offset), 1);
    }
}

bool PClassDescriptor::buildValidationAndWriteMask()
{
    if (!m_validationBuffer || !m_writeMaskBuffer)
        return true;
    // Both flags are worked out afresh below, from the parent and the members.
    m_flags &= ~(ClassFlags::HasSharedArray | ClassFlags::NoPadding);
    // Everything starts as padding that a writer drops; each member then claims its bytes by
    // clearing them here.
    std::memset(m_validationBuffer, 0xFF, m_size);
    std::memset(m_writeMaskBuffer, 0x00, m_size);

    if (m_parent) {
        int32_t at = m_offsetToBaseInAllocatedBlock - m_parent->m_offsetToBaseInAllocatedBlock;
        if (const unsigned char* validation = m_parent->getValidationBuffer())
            std::memcpy(m_validationBuffer + at, validation, m_parent->m_size);
        if (const unsigned char* writeMask = m_parent->getWriteMaskBuffer())
            std::memcpy(m_writeMaskBuffer + at, writeMask, m_parent->m_size);
        // Read after the getters above, which may have just built the parent and set this flag.
        m_flags |= m_parent->m_flags & ClassFlags::HasSharedArray;
    }

    for (PClassDataMember* member : m_dataMembers) {
        uint32_t footprint = member->getFootprint();
        uint32_t count = elementCountOf(member);
        unsigned char* validation = m_validationBuffer + imageOffset(member->m_offset);
        unsigned char* writeMask = m_writeMaskBuffer + imageOffset(member->m_offset);
        // For a 2-byte inline element with 8-byte pointers, span is 2 and slot is 8: the overlap
        // test covers all 8 bytes, and bytes 2 to 7 are cleared separately.
        uint32_t span = footprint * count;
        // A storage word that holds a small element inline holds a block address at other
        // counts: all of it is member data, or a padding reset would cut the address.
        uint32_t slot = (member->m_flags & MemberFlags::InlineElement) ? std::max<uint32_t>(span, sizeof(void*)) : span;
        // A zero byte already belongs to the parent or an earlier member. Parent padding is still
        // 0xFF, so a member may be placed there.
        if (std::memchr(validation, 0, slot)) {
            printMessage(MessageWarning, "Data Member %s on class %s overlaps existing data members\n",
                         member->m_name, m_name);
            return false;
        }
        std::memset(validation + span, 0, slot - span);
        PClassDescriptor* type = classOf(member->m_type);
        // The address counts as data, but its write mask stays 0, so a writer does not keep it.
        if (member->isPointer() || member->isElementStoragePointer()) {
            std::memset(validation, 0, span);
            continue;
        }
        if (member->getArrayKind() == ArrayKind::VudadSharray)
            m_flags |= ClassFlags::HasSharedArray;
        if (!type) {
            std::memset(validation, 0, span);
            // The annotation's value must hold at least footprint bytes, as that many are read.
            if (PAnnotation* mask = member->findAnnotation(&g_writeMaskAnnotationKind))
                std::memcpy(writeMask, mask->getValue(), footprint);
            else
                std::memset(writeMask, 0xFF, span);
            continue;
        }
        const unsigned char* typeValidation = type->getValidationBuffer();
        const unsigned char* typeWriteMask = type->getWriteMaskBuffer();
        // Nested padding stays marked. If an 8-byte class has padding at bytes 5 to 7, an array of
        // two leaves 5 to 7 and 13 to 15 at 0xFF. The footprint must not exceed the size of the
        // member class's images.
        for (uint32_t i = 0; i < count; ++i) {
            unsigned char* elementValidation = validation + i * footprint;
            unsigned char* elementWriteMask = writeMask + i * footprint;
            if (typeValidation)
                std::memcpy(elementValidation, typeValidation, footprint);
            else
                std::memset(elementValidation, 0, footprint);
            if (typeWriteMask)
                std::memcpy(elementWriteMask, typeWriteMask, footprint);
            else
                std::memset(elementWriteMask, 0xFF, footprint);
        }
    }

    if (allZero(m_validationBuffer, m_size))
        m_flags |= ClassFlags::NoPadding;
    return true;
}

PBase* PClassDescriptor::constructInstance(PBase* handle)
{
    unsigned char* object = reinterpret_cast<unsigned char*>(handle) - m_offsetToBaseInAllocatedBlock;
    // A class first used after engine start has not built its image yet: build it now
    // rather than copy an empty one.
    if (m_defaultBuffer) {
        // No constructor runs on this path; the instance is a byte copy of the image.
        std::memcpy(object, getDefaultBuffer(), m_size);
        return handle;
    }
    if (!constructInPlace(object))
        return nullptr;
    // Class-typed members take their class's default image in place of what their
    // constructors made.
    for (PClassDescriptor* walked = this; walked; walked = walked->m_parent) {
        for (PClassDataMember* member : walked->m_dataMembers) {
            PClassDescriptor* type = classOf(member->m_type);
            if (member->isPointer() || member->isElementStoragePointer() || !type)
                continue;
            auto* element = static_cast<unsigned char*>(member->getAddress(handle));
            for (uint32_t i = 0, count = elementCountOf(member); i < count; ++i, element += type->m_size) {
                // Releases what the member's constructor made before the copy overwrites it.
                if (!walked->isDynamic())
                    type->destructInPlace(type->handleOf(element));
                copyClassDefaults(type, element, 1);
            }
        }
    }
    return handle;
}

bool PClassDescriptor::resetPaddingToDefault(PBase* handle, uint32_t count)
{
    // The flag is set only once the masks are built, so a class without images yet goes on to
    // build them.
    if (m_flags & ClassFlags::NoPadding)
        return true;
    ensureBuffers();
    if (!handle || !m_defaultBuffer || !m_validationBuffer)
        return false;
    unsigned char* object = reinterpret_cast<unsigned char*>(handle) - m_offsetToBaseInAllocatedBlock;
    for (uint32_t instance = 0; instance < count; ++instance, object += m_size)
        for (int32_t i = 0; i < m_size; ++i)
            object[i] = (m_validationBuffer[i] & m_defaultBuffer[i]) | (~m_validationBuffer[i] & object[i]);
    return true;
}

void PClassDescriptor::swapEndianness(PBase* handle, bool direction)
{
    for (PClassDescriptor* walked = this; walked; walked = walked->m_parent) {
        PClassDataMember* member = direction ? walked->m_dataMembers.getFirst() : walked->m_dataMembers.getLast();
        for (; member; member = direction ? walked->m_dataMembers.getNext(member)
                                          : walked->m_dataMembers.getPrevious(member)) {
            if (member->isPointer() || member->isElementStoragePointer())
                continue;
            PClassDataMemberArray* array = member->getArrayView();
            bool fixed = array && array->m_arrayKind == ArrayKind::FixedSize;
            bool inlineElement = (member->m_flags & MemberFlags::InlineElement) != 0;
            // If getCount reads a field of the instance, direction decides whether that field has
            // already been swapped by now.
            uint32_t count = array && (fixed || inlineElement) ? array->getCount(handle) : 1;
            // At other counts the word holds a block address, not an element, so there is nothing
            // in place to swap.
            if (inlineElement && count != 1)
                continue;
            auto* data = static_cast<unsigned char*>(fixed ? array->getData(handle) : member->getAddress(handle));
            PType* type = member->getType(handle);
            for (uint32_t i = 0; i < count; ++i, data += type->m_size)
                type->swapEndianness(data, direction);
        }
    }
}

} // namespace Vudad

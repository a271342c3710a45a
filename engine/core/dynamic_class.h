#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/basic_types.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/class_member.h"
#include "engine/core/pstring.h"

namespace Vudad {

class PClassDataMemberDynamic;

// Sizes and alignments of a foreign layout, for placing members the way another program
// would. Nothing in this program passes one.
struct PDynamicLayout
{
    uint32_t size;
    uint32_t alignment;
};

class PIDynamicLayoutProvider
{
public:
    virtual PDynamicLayout getPointerLayout() = 0;
    virtual PDynamicLayout getTypeLayout(PType* type) = 0;

protected:
    ~PIDynamicLayoutProvider() = default;
};

// A class described by data rather than compiled: it derives from a compiled class and
// adds members at run time. Its objects are the parent's object followed by its members;
// a member's m_offset counts from the end of the parent's part, and m_offsetFromParent is
// minus the parent's size, so objects keep the parent's base pointer. It owns its name,
// its members built at run time and its three images.
//
// It belongs to a cluster's namespace, which deletes it (delete, hence the engine
// allocation operators); or it is an object in a cluster's instance list, loaded from a
// file and made live by the list's post-load step.
class PClassDescriptorDynamic final : public PClassDescriptor
{
public:
    // The caller registers the class in its namespace (addToNamespace).
    PClassDescriptorDynamic(PNamespace* nameSpace, const char* name, PClassDescriptor* parent);
    ~PClassDescriptorDynamic() override;

    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;

    // Places a new member after the last one and adds it (the class owns it). Null for a
    // null or taken name, a by-value member whose class is this class, derives from it or
    // is abstract, a member the class refuses (it does not fit) and when memory runs out.
    // Member flag 0x2 makes a pointer member.
    PClassDataMemberDynamic* addDynamicDataMember(const char* name, PType* type, uint32_t flags,
                                                  PIDynamicLayoutProvider* layout = nullptr);
    // The default-instance marker adds nothing (Result::Ok); else the base addition
    // (Result::InvalidArgument, Result::NotInitialized, Result::AlreadyExists), then the counts and
    // images follow.
    PResult addDataMember(PClassDataMember* member, uint32_t footprint) override;
    // Places the remaining members again; the alignment does not shrink, the images stay.
    void removeDataMember(PClassDataMember* member) override;
    // Places and adds a member loaded from a file.
    PResult addLoadedDataMember(PClassDataMemberDynamic* member);

    // Merges an image (m_size bytes from the object's start) into the default image: the
    // bytes of members take the new data, the other bytes keep their default.
    void applyDefaults(const void* data);
    // The matcher's default merge: a scratch copy of the default image is handed to
    // convert (its class part: image + m_offsetToBaseInAllocatedBlock - m_offsetToBase)
    // and merged back. Nothing without a converter (no stored defaults) or for size 0;
    // Result::OutOfMemory when the scratch copy cannot be allocated.
    using PConvertDefaults = void (*)(void* context, void* destination);
    PResult mergeConvertedDefaults(PConvertDefaults convert, void* context);
    // Grows the three storages to the class size and rebuilds the images.
    void rebuildBuffers();
    // Rebuilds the run-time state of a loaded image (stale links, counts, name, images).
    void resetAfterLoad();

    using PClassDescriptor::swapEndianness;
    bool swapEndianness(void* object, bool direction) override;
    void getValueFromScriptContext(lua_State* state, void* destination) override;
    void putValueToScriptContext(lua_State* state, const void* source) override;
    void getPointerFromScriptContext(lua_State* state, void* destination) override;
    void putPointerToScriptContext(lua_State* state, const void* source) override;
    bool constructInPlace(void* memory) override;
    bool destructInPlace(PBase* handle) override;
    void registerMembers() override;
    int pushObjectsOfType(void* container, lua_State* state, const char* className) override;
    PResult postLoadFixup(PInstanceList* instanceList) override;

    uint16_t m_appliedMemberCount = 0;
    uint16_t m_currentMemberCount = 0;
    uint32_t m_actualSize; // end of the last member, before rounding to the alignment
    PArray<PUInt8, 1> m_defaultBufferStorage;
    PArray<PUInt8, 1> m_validationBufferStorage;
    PArray<PUInt8, 1> m_writeMaskBufferStorage;
    PString m_nameAsString;

private:
    uint32_t getParentSize() const;
    // Places a member of the given footprint and alignment after the last; its m_offset.
    int32_t placeMember(uint32_t footprint, uint32_t alignment, uint32_t parentSize);
    void placeAfterLast(PClassDataMember* member);
    void pointBuffersAtStorage();
    void stampComponentType();
};

// A data member built at run time (or loaded with its class); its name field points at its
// own copy. m_flags 0x1 marks a member its class owns and deletes.
class PClassDataMemberDynamic final : public PClassDataMember
{
public:
    // Names the default instance of this class itself: never copied, never added to a class.
    static constexpr const char* kDefaultInstanceName = "PClassDataMemberDynamicDefaultInstance";
    static bool isDefaultInstanceName(const char* name);

    // Adds itself to the class; a member the class refuses exists but is not in it.
    PClassDataMemberDynamic(PClassDescriptor* owner, PType* type, const char* name, int32_t offset, uint32_t flags,
                            uint32_t arrayKind);
    ~PClassDataMemberDynamic() override;

    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;

    // Makes a loaded image live: fresh links, the name from m_nameAsString, not owned.
    void resetAfterLoad();

    PString m_nameAsString;
};

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PClassDescriptorDynamic)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PClassDataMemberDynamic)

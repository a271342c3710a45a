#pragma once

#include <cstdint>

#include "engine/core/annotation.h"
#include "engine/core/class_member.h"
#include "engine/core/simple_double_list.h"
#include "engine/core/type.h"

namespace Vudad {

class PNamespace;
class PInstanceList;
class PIChildClassVisitor;

namespace ClassFlags {
enum : uint32_t
{
    Dynamic = 0x1,                 // built at run time from a stored layout
    Abstract = 0x2,
    Header = 0x4,                  // trailing child data, visited by the child-visiting function
    NoDefaultConstructor = 0x8,
    FixupAfterLoad = 0x10,         // the loader runs the post-load operation on every loaded list of the class
    HasSharedArray = 0x08000000,   // the class or an ancestor has a PSharray member
    NoPadding = 0x10000000,        // the validation image is all zero
    DefaultObjectHandedOut = 0x20000000,
    Registered = 0x40000000,       // registration has run; the class is in its namespace
    DefaultBufferBuilt = 0x80000000,
};
} // namespace ClassFlags

// The run-time description of a class derived from PBase: its place in the hierarchy,
// its members and script methods, and three images of an instance (default object,
// validation mask: 0xFF over padding, write mask: the bits a writer keeps).
//
// Objects are reached by their handle, the address of their PBase part; member offsets
// count from the object's start, so a member lies at handle + offset - m_offsetToBase.
class PClassDescriptor : public PType, public PSimpleDoubleListElement<PClassDescriptor>, public PAnnotatable
{
public:
    // Takes the next class id. The namespace is recorded, not joined.
    PClassDescriptor(PNamespace* nameSpace, const char* name, uint32_t size, uint32_t alignment,
                     PClassDescriptor* parent, int32_t offsetFromParent);
    PClassDescriptor(PNamespace* nameSpace, const char* name, uint32_t size, uint32_t alignment);
    ~PClassDescriptor() override;

    PClassDescriptor* getClassDescriptorView() override;

    // Result::InvalidArgument when the member ends beyond the class, Result::NotInitialized without
    // a name, Result::AlreadyExists for a name the class or an ancestor already has; else appends
    // it.
    virtual PResult addDataMember(PClassDataMember* member, uint32_t footprint);
    virtual void removeDataMember(PClassDataMember* member);
    // Constructs a default instance at memory (the object's start); false when it cannot.
    virtual bool constructInPlace(void* memory);
    // Runs the instance's destructor without freeing.
    virtual bool destructInPlace(PBase* handle) = 0;
    // The class's registration function.
    virtual void registerMembers() = 0;
    // Container classes: pushes every contained object of the named class or a subclass;
    // -1 for classes that are no containers.
    virtual int pushObjectsOfType(void* container, lua_State* state, const char* className);
    virtual PResult postLoadFixup(PInstanceList* instanceList);
    virtual void visitChildren(void* object, PIChildClassVisitor& visitor);

    void setDefaultBuffer(void* buffer) { m_defaultBuffer = static_cast<unsigned char*>(buffer); }
    void setValidationBuffer(void* buffer) { m_validationBuffer = static_cast<unsigned char*>(buffer); }
    void setWriteMaskBuffer(void* buffer) { m_writeMaskBuffer = static_cast<unsigned char*>(buffer); }
    void setReferenceCallbacks(PWriteReferenceCallback write, PResolveReferenceCallback resolve);
    void setInstanceExtraStorage(uint32_t size, uint32_t alignment);

    void addToNamespace();      // joins the namespace and sets the registered flag
    void removeFromNamespace(); // leaves it and clears the flag
    bool isRegistered() const { return (m_flags & ClassFlags::Registered) != 0; }
    bool isDynamic() const { return (m_flags & ClassFlags::Dynamic) != 0; }
    bool isAbstract() const { return (m_flags & ClassFlags::Abstract) != 0; }

    // True when other is this class or one of its ancestors.
    bool isTypeOf(const PClassDescriptor& other) const;
    // This class's members, then each ancestor's; exact names.
    PClassDataMember* findDataMember(const char* name) const;
    // This class's own lists only.
    PClassMethod* findMethod(const char* name) const;
    PClassMethod* findFunction(const char* name) const;
    // Appends a record unless its name is null or already taken in the list.
    void addMethod(PClassMethod* method);
    void addFunction(PClassMethod* function);

    void computeBaseOffsets();

    // The images, built on first need (registering the class first when needed).
    unsigned char* getDefaultBuffer();
    unsigned char* getValidationBuffer();
    unsigned char* getWriteMaskBuffer();
    // The override when set, else the handle of the default image (null without one).
    PBase* getDefaultObject();
    // Makes a default instance in the raw storage of the given handle; null on failure.
    PBase* constructInstance(PBase* handle);
    // Restores the padding bytes of count consecutive instances from the default image.
    bool resetPaddingToDefault(PBase* handle, uint32_t count);
    using PType::swapEndianness;
    // Swaps every member of one instance, this class's first; direction true visits each
    // class's members first to last, false last to first.
    void swapEndianness(PBase* handle, bool direction);

    // Numbers every class of the global namespace in pre-order (engine start); Result::OutOfMemory when
    // the work records cannot be allocated.
    static PResult assignClassIndices();
    static uint32_t getClassCounter();
    // The next class id, kept by the caller (a class rebuilt after a load takes a fresh one).
    static uint32_t takeClassId();
    static uint32_t getIndexedClassCount();

    PClassDescriptor* getParent() const { return m_parent; }
    PNamespace* getNamespace() const { return m_namespace; }
    uint32_t getClassId() const { return m_classId; }
    int32_t getClassIndex() const { return m_classIndex; }
    uint32_t getFlags() const { return m_flags; }
    bool isInNamespaceList() const { return PSimpleDoubleListElement<PClassDescriptor>::isLinked(); }

    // Converts between an instance's start and its handle.
    PBase* handleOf(void* object) const { return reinterpret_cast<PBase*>(static_cast<char*>(object) + m_offsetToBase); }
    void* objectOf(PBase* handle) const { return reinterpret_cast<char*>(handle) - m_offsetToBase; }

    PNamespace* m_namespace;
    PClassDescriptor* m_parent;
    PSimpleDoubleList<PClassDataMember, PClassMember> m_dataMembers;
    PSimpleDoubleList<PClassMethod, PClassMember> m_methods;
    PSimpleDoubleList<PClassMethod, PClassMember> m_functions;
    PSimpleDoubleList<PClassMember> m_fourthList; // kept empty
    unsigned char* m_defaultBuffer = nullptr;
    unsigned char* m_validationBuffer = nullptr;
    unsigned char* m_writeMaskBuffer = nullptr;
    PBase* m_defaultObjectOverride = nullptr;
    uint32_t m_instanceExtraSize = 0;
    uint32_t m_instanceExtraAlignment = 0;
    uint32_t m_classId;
    int32_t m_classIndex = -1;
    int32_t m_offsetFromParent;
    int32_t m_offsetToBase = 0;
    int32_t m_offsetToBaseInAllocatedBlock = 0;
    uint32_t m_flags = 0;

private:
    void ensureBuffers();
    void buildDefaultBuffer();
    bool buildValidationAndWriteMask();
    void copyMemberDefaults();
    void copyInlineMemberDefaults();
    // Where the image byte of a member offset lies.
    int32_t imageOffset(int32_t memberOffset) const
    {
        return memberOffset - m_offsetToBase + m_offsetToBaseInAllocatedBlock;
    }
};

// The descriptor of a reflected class, defined by the class's reflection table. Its
// address is valid from program start; the object exists once constructed.
template <typename T>
PClassDescriptor* getClassDescriptor();
// Builds T's static descriptor (once; later calls do nothing). The static registration
// table calls these in its order, which hands out the class ids.
template <typename T>
void constructClassDescriptor();

// PBase's descriptor, as a type.
template <>
PType* getType<PBase>();

class PString;
struct PTypedObject;

} // namespace Vudad

// Declares T's descriptor getter and constructor next to T. At global scope, with T
// fully qualified.
#define VUDAD_DECLARE_CLASS_DESCRIPTOR(T)                                                                              \
    template <>                                                                                                        \
    ::Vudad::PClassDescriptor* Vudad::getClassDescriptor<T>();                                                         \
    template <>                                                                                                        \
    void Vudad::constructClassDescriptor<T>();

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PBase)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PClassDescriptor)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PClassMember)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PNamespace)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PString)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PTypedObject)

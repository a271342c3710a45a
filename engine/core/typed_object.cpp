#include "engine/core/reflection.h"
#include "engine/core/typed_object.h"

namespace Vudad {

// In place a typed object refers to nothing, as an object of the root class; in scripts
// it is the object it refers to.
template <>
struct PClassHooks<PTypedObject>
{
    static bool construct(void* memory)
    {
        if (memory)
            new (memory) PTypedObject{nullptr, getClassDescriptor<PBase>()};
        return true;
    }
    static void putValue(lua_State* state, const PTypedObject& object) { pushTypedObject(state, object); }
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PTypedObject, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_object, Vudad::MemberFlags::Pointer | Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_classDescriptor, Vudad::MemberFlags::Pointer | Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

#include "engine/core/reflection.h"
#include "engine/core/utility.h"
#include "engine/framework/application_classes.h"
#include "engine/framework/input_classes.h"

namespace Vudad {

// A viewport built through its descriptor covers PApplication's default object. The image
// of an abstract class was never constructed, so it is no application to read from: unless
// a default object was set for the class, there is none.
template <>
struct PClassHooks<PFramework::PApplicationViewport>
{
    static bool construct(void* memory)
    {
        PClassDescriptor* applicationClass = getClassDescriptor<PFramework::PApplication>();
        PBase* application = applicationClass->isAbstract() ? applicationClass->m_defaultObjectOverride
                                                            : applicationClass->getDefaultObject();
        if (!application)
            return false;
        using PFramework::PApplication;
        if (memory)
            new (memory) PFramework::PApplicationViewport(PReflection::fromHandle<PApplication>(application));
        return true;
    }
};

} // namespace Vudad

VUDAD_CLASS_BEGIN(Vudad::PFramework::PApplication, Vudad::PBase, Abstract)
    VUDAD_FUNCTION("GetApplicationForScript", &Class::GetApplicationForScript)
    VUDAD_METHOD("getTotalElapsedTime", &Class::getTotalElapsedTime)
    VUDAD_METHOD("getElapsedTime", &Class::getElapsedTime)
    VUDAD_METHOD("getFrameCount", &Class::getFrameCount)
    VUDAD_MEMBER(m_world, 0)
    VUDAD_METHOD("getInput", &Class::getInput)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PFramework::PApplicationViewport, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

namespace Vudad::PFramework {

PTypedObject PApplication::GetApplicationForScript()
{
    return PTypedObject{PReflection::toHandle(getApplication()), getClassDescriptor<PApplication>()};
}

PResult PApplication::registerClasses()
{
    runClassRegistrations({getClassDescriptor<PApplication>(), getClassDescriptor<PApplicationViewport>()});
    registerInputClasses();
    return Result::Ok;
}

} // namespace Vudad::PFramework

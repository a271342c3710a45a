#include "engine/core/reflection.h"
#include "engine/core/utility.h"
#include "engine/framework/application_classes.h"
#include "engine/framework/input_classes.h"

VUDAD_CLASS_BEGIN(Vudad::PFramework::PApplication, Vudad::PBase, Abstract)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PFramework::PApplicationViewport, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

namespace Vudad::PFramework {

PResult PApplication::registerClasses()
{
    runClassRegistrations({getClassDescriptor<PApplication>(), getClassDescriptor<PApplicationViewport>()});
    registerInputClasses();
    return Result::Ok;
}

} // namespace Vudad::PFramework

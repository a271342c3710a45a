#include "engine/core/reflection.h"
#include "engine/core/script_scheduler.h"

VUDAD_CLASS_BEGIN(Vudad::PScripting::PScriptCallbackHandler, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PScript, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PAsyncProcessHeader, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PScheduler, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PScripting::PClassCallableMethodScript,
                  Vudad::PClassMember, WithoutDefaultConstructor)
VUDAD_CLASS_END()

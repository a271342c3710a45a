#include "engine/core/reflection.h"
#include "engine/core/script.h"
#include "engine/extras/gameplay.h"

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PTrigger, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PQuarryComponent, Vudad::PComponent, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PTriggerReceiverComponent, Vudad::PComponent, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PTriggerReceiverTypeCallbackData, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGameplay::PScriptableComponent, Vudad::PComponent, Abstract)
    VUDAD_MEMBER(m_entryPoint, 0)
    VUDAD_MEMBER(m_script, 0)
VUDAD_CLASS_END()

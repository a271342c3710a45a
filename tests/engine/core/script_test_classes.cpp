/*
 * Gives the reflection system Crate's weight field and its getter.
 */
#include "engine/core/reflection.h"
#include "tests/engine/core/script_test_support.h"

VUDAD_CLASS_BEGIN(ScriptTest::Crate, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_weight, 0)
    VUDAD_METHOD("getWeight", &Class::getWeight)
VUDAD_CLASS_END()

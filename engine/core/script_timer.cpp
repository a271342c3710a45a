/*
 * Gives scripts a clock that counts from engine start, as the difference of two timer values.
 */
#include "engine/core/script_timer.h"

#include "engine/core/reflection.h"
#include "engine/core/timer.h"

namespace Vudad {

double PTimer::GetTime()
{
    return getElapsedSeconds() - getEngineStartTime();
}

} // namespace Vudad

VUDAD_WRAPPER_BEGIN(Vudad::PTimer)
VUDAD_FUNCTION("GetTime", &Class::GetTime)
VUDAD_WRAPPER_END()

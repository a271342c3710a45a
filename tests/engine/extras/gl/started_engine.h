#pragma once

#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"

#include <gtest/gtest.h>

namespace vtest {

// Every class registered as the program registers them, once for the whole process: loaded
// clusters make the pass numbering final, so the engine is never started twice.
inline void startEngineOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Vudad::constructStaticEngineObjects();
    ASSERT_EQ(Vudad::initializeEngine(), Vudad::Result::Ok);
}

} // namespace vtest

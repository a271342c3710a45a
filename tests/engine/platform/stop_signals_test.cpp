#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/stop_signals.h"

namespace {

using namespace Vudad::Platform;

// In a child of its own: the handler stays there.
TEST(StopSignals, TheFirstSignalAsksToStopAndASecondEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            installStopSignalHandler();
            if (stopRequestSignal() != 0)
                _exit(1);
            raise(SIGINT);
            installStopSignalHandler(); // the request made stays
            if (stopRequestSignal() != SIGINT)
                _exit(2);
            raise(SIGTERM);
            _exit(3);
        },
        testing::KilledBySignal(SIGTERM), "");
}

} // namespace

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

// A main loop stuck before it could answer the stop, and one that answered in time.
TEST(StopSignals, AStopThatIsNotAnsweredInTimeEndsTheProcessWithALine)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            installStopSignalHandler(1);
            raise(SIGTERM);
            for (;;)
                pause();
        },
        testing::ExitedWithCode(1), "Stopping on signal 15: the program did not stop within 1 s and ends at once\n");
    EXPECT_EXIT(
        {
            installStopSignalHandler(1);
            raise(SIGTERM);
            answerStopRequest();
            sleep(2);
            _exit(stopRequestSignal() == SIGTERM ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

#pragma once

#include <chrono>
#include <thread>

namespace vtest {

// How long a test watches to show that something does not happen.
constexpr std::chrono::milliseconds kQuietPeriod{30};

// Polls until the condition holds or the time-out passes; returns whether it held. The time-out
// only bounds a failure: a loading thread under the sanitizers on a busy machine has been seen
// to need more than 5 s.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace vtest

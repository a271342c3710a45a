#pragma once

#include <chrono>
#include <thread>

namespace vtest {

// How long a test watches to show that something does not happen.
constexpr std::chrono::milliseconds kQuietPeriod{30};

// Polls until the condition holds or the time-out passes; returns whether it held.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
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

#pragma once

#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "app/steam/steam_workshop.h"
#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"

namespace vtest {

// The Steam stand-in with the Workshop service over it, its item details known: the user's own
// item 77 ("Mine") and someone else's subscribed item 5 ("T"); the user's account text is "1".
class WorkshopStandIn
{
public:
    static constexpr uint64_t kUser = 76561197960265729ull;
    static constexpr uint64_t kOtherUser = 76561197960265999ull;

    WorkshopStandIn()
    {
        EXPECT_TRUE(SteamAPI_Init());
        EXPECT_TRUE(Vudad::Platform::steamStandInAddItem(5, kOtherUser, "T", "N", true));
        EXPECT_TRUE(Vudad::Platform::steamStandInAddItem(77, kUser, "Mine", "Player", false));
        m_workshop = std::make_unique<shell::SteamWorkshop>();
        // The details arrive with the callbacks of the next frames.
        for (int frame = 0; frame < 2; ++frame) {
            SteamAPI_RunCallbacks();
            m_workshop->ReleaseFinishedCalls();
        }
    }
    ~WorkshopStandIn()
    {
        m_workshop.reset();
        SteamAPI_Shutdown();
    }
    WorkshopStandIn(const WorkshopStandIn&) = delete;
    WorkshopStandIn& operator=(const WorkshopStandIn&) = delete;

private:
    std::unique_ptr<shell::SteamWorkshop> m_workshop;
};

} // namespace vtest

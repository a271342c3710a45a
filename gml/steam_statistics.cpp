/*
 * Passes achievement and statistics requests from game code to the Steam client and logs the ones
 * that fail. The set, clear and reset built-ins hand their change as a lambda to changeAndStore,
 * which applies it and then stores; reading and requesting call the client directly.
 */
#include "gml/steam_statistics.h"

#include <string>

#include "engine/core/log.h"
#include "engine/platform/steam/steam_api.h"
#include "gml/crt.h"

namespace gml {

namespace {

std::string achievementName(const GMLVarHandle& name)
{
    // A handle without a value gives the empty name, which still goes to Steam.
    return name.holds_value() ? narrowLowByte(name.as_string()) : std::string();
}

// The change, then the store when the change succeeded; false when either failed.
template <typename Change> bool changeAndStore(Change change)
{
    ISteamUserStats* statistics = SteamUserStats();
    // The && skips StoreStats when the change failed; a failed store is reported to the caller
    // just like a failed change.
    return change(*statistics) && statistics->StoreStats();
}

} // namespace

void steam_request_current_stats()
{
    if (!SteamUserStats()->RequestCurrentStats())
        Vudad::printMessage(Vudad::MessageInfo, "Unable to fetch user stats!\n");
}

GMLVarHandle steam_get_achievement(const GMLVarHandle& name)
{
    bool achieved = false;
    if (!SteamUserStats()->GetAchievement(achievementName(name).c_str(), &achieved)) {
        Vudad::printMessage(Vudad::MessageInfo, "Unable to get achievement status\n");
        // Whatever the failed call left in the variable is dropped, so the answer is 0.
        achieved = false;
    }
    return GMLVarHandle::from_int(achieved ? 1 : 0);
}

void steam_set_achievement(const GMLVarHandle& name)
{
    // Kept in a local because both the call and the failure message use its characters.
    const std::string text = achievementName(name);
    if (!changeAndStore([&](ISteamUserStats& statistics) { return statistics.SetAchievement(text.c_str()); }))
        Vudad::printMessage(Vudad::MessageInfo, "Unable to unlock achievement: %s \n", text.c_str());
}

void steam_clear_achievement(const GMLVarHandle& name)
{
    const std::string text = achievementName(name);
    if (!changeAndStore([&](ISteamUserStats& statistics) { return statistics.ClearAchievement(text.c_str()); }))
        Vudad::printMessage(Vudad::MessageInfo, "Unable to clear achievement: %s \n", text.c_str());
}

void steam_reset_all_stats_achievements()
{
    if (!changeAndStore([](ISteamUserStats& statistics) { return statistics.ResetAllStats(true); }))
        Vudad::printMessage(Vudad::MessageInfo, "Unable to reset steam user stats and achievements!\n");
}

} // namespace gml

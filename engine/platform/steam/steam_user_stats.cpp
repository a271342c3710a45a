#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "engine/platform/file.h"
#include "engine/platform/steam/steam_api.h"
#include "engine/platform/steam/steam_stand_in.h"
#include "engine/platform/steam/steam_stand_in_state.h"

// The user's achievements: defined by the lines of "Steam/stats.txt", each an escaped name, a
// blank and 0 (locked) or 1 (unlocked), and by those of "Steam/achievements.txt", the data set's
// own list in the same form, which the stand-in never writes. A line of another shape is passed
// over. The calls work on the copy that the last delivered RequestCurrentStats read; StoreStats
// writes it back through the checked replace step, and says so when it cannot. A replay reads
// every achievement locked and stores only unlocks, over the file's own.

namespace {

using namespace Vudad::Platform::SteamStandIn;

struct Statistics
{
    std::mutex m_lock;
    bool m_received = false;
    bool m_replay = false;
    std::map<std::string, bool> m_achievements;
};

Statistics& statistics()
{
    static Statistics state;
    return state;
}

// Adds the achievements a file of that form lists, replacing the states of those already there.
void readAchievements(const char* name, std::map<std::string, bool>& achievements)
{
    std::string bytes;
    if (!readKeptFile(folderPath(name), bytes))
        return;
    std::istringstream file(bytes);
    std::string line;
    while (std::getline(file, line)) {
        const size_t blank = line.rfind(' ');
        if (blank == std::string::npos || blank == 0 || blank + 2 != line.size())
            continue;
        const char state = line[blank + 1];
        if (state == '0' || state == '1')
            achievements[unescapeName(line.substr(0, blank))] = state == '1';
    }
}

// The data set's list, each locked, under the user's states: a user's file that was cut or lost
// loses unlocks, never the achievements themselves.
std::map<std::string, bool> readStatisticsFile()
{
    std::map<std::string, bool> achievements;
    readAchievements("achievements.txt", achievements);
    for (auto& achievement : achievements)
        achievement.second = false;
    readAchievements("stats.txt", achievements);
    return achievements;
}

// Changes the achievement of that name when the statistics have arrived and define it.
bool changeAchievement(const char* call, const char* name, bool unlocked)
{
    if (!beginCall(call, name ? name : "") || !name)
        return false;
    Statistics& state = statistics();
    std::lock_guard<std::mutex> lock(state.m_lock);
    const auto achievement = state.m_achievements.find(name);
    if (!state.m_received || achievement == state.m_achievements.end())
        return false;
    achievement->second = unlocked;
    return true;
}

} // namespace

namespace Vudad::Platform::SteamStandIn {

void resetStatistics()
{
    std::lock_guard<std::mutex> lock(statistics().m_lock);
    statistics().m_received = false;
    statistics().m_achievements.clear();
}

} // namespace Vudad::Platform::SteamStandIn

void Vudad::Platform::steamStandInReplayStatistics(bool replay)
{
    std::lock_guard<std::mutex> lock(statistics().m_lock);
    statistics().m_replay = replay;
}

bool ISteamUserStats::RequestCurrentStats()
{
    if (!beginCall("RequestCurrentStats"))
        return false;
    queueCallback(UserStatsReceived_t::k_iCallback, [] {
        std::map<std::string, bool> achievements = readStatisticsFile();
        {
            std::lock_guard<std::mutex> lock(statistics().m_lock);
            if (statistics().m_replay) {
                for (auto& achievement : achievements)
                    achievement.second = false;
            }
            statistics().m_achievements = std::move(achievements);
            statistics().m_received = true;
        }
        return recordBytes(UserStatsReceived_t{0, k_EResultOK, CSteamID(kLocalUserId)});
    });
    return true;
}

bool ISteamUserStats::GetAchievement(const char* name, bool* achieved)
{
    if (!beginCall("GetAchievement", name ? name : "") || !name || !achieved)
        return false;
    std::lock_guard<std::mutex> lock(statistics().m_lock);
    const auto achievement = statistics().m_achievements.find(name);
    if (!statistics().m_received || achievement == statistics().m_achievements.end())
        return false;
    *achieved = achievement->second;
    return true;
}

bool ISteamUserStats::SetAchievement(const char* name)
{
    return changeAchievement("SetAchievement", name, true);
}

bool ISteamUserStats::ClearAchievement(const char* name)
{
    return changeAchievement("ClearAchievement", name, false);
}

bool ISteamUserStats::ResetAllStats(bool achievementsToo)
{
    if (!beginCall("ResetAllStats", achievementsToo ? "1" : "0"))
        return false;
    std::lock_guard<std::mutex> lock(statistics().m_lock);
    if (!statistics().m_received)
        return false;
    if (achievementsToo) {
        for (auto& achievement : statistics().m_achievements)
            achievement.second = false;
    }
    return true;
}

bool ISteamUserStats::StoreStats()
{
    if (!beginCall("StoreStats"))
        return false;
    std::ostringstream text;
    {
        std::lock_guard<std::mutex> lock(statistics().m_lock);
        if (!statistics().m_received)
            return false;
        std::map<std::string, bool> stored = statistics().m_achievements;
        if (statistics().m_replay) {
            for (const auto& [name, unlocked] : readStatisticsFile())
                stored[name] = stored[name] || unlocked;
        }
        for (const auto& [name, unlocked] : stored)
            text << Vudad::Platform::steamStandInEscapeName(name) << ' ' << (unlocked ? '1' : '0') << '\n';
    }
    // Through the checked replace: a kill or a full disk keeps the old list whole.
    const std::string path = folderPath("stats.txt");
    const Vudad::PResult written = Vudad::Platform::replaceFile(path, text.str());
    if (written == Vudad::Result::Ok)
        return true;
    // A folder at the name keeps no old file: it is said as what it is.
    const std::string line = written == Vudad::Result::WrongType
                                 ? Vudad::Platform::notAFileLine(path)
                                 : path + " cannot be written; the old file is kept\n";
    Vudad::Platform::steamStandInWarning(1, ("Steam: " + line).c_str());
    return false;
}

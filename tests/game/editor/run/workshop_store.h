#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/steam/steam_stand_in.h"
#include "game/tables/self.h"

// The Steam stand-in's Workshop store as the editor's runs seed and read it: items written as
// files before the program starts, the stand-in's call log, a global's text.
namespace vtest {

inline constexpr uint64_t kStandInUser = 76561197960265729ull; // the stand-in's local user
inline constexpr uint64_t kStandInOtherUser = 76561197960265730ull;

// An item (by "Ada") with its file "<title>.lvl" holding the bytes.
inline void seedWorkshopItem(uint64_t item, uint64_t owner, const std::string& title, const std::string& bytes,
                             bool subscribed)
{
    const std::filesystem::path folder = "Steam/workshop/" + std::to_string(item);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "item.txt", std::ios::binary)
        << "owner " << owner << "\ntitle " << title << "\nauthor Ada\nfile " << title << ".lvl\n";
    std::ofstream(folder / (title + ".lvl"), std::ios::binary) << bytes;
    if (subscribed)
        std::ofstream("Steam/workshop/subscriptions.txt", std::ios::app) << item << "\n";
}

// The stand-in's calls that start with the name, in order.
inline std::vector<std::string> standInCalls(const std::string& name)
{
    std::vector<std::string> found;
    for (const std::string& call : Vudad::Platform::steamStandInCallLog())
        if (call.starts_with(name))
            found.push_back(call);
    return found;
}

inline std::string globalText(int32_t index)
{
    const std::u16string value = game::global(index).text();
    return std::string(value.begin(), value.end());
}

} // namespace vtest

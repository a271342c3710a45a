#pragma once

#include <string>

// The benchmark's data set, written with the data kit: one atlas of the two sprites, a room for
// the sprite throughput with the driver alone, a room of movers for the main thread, both of
// speed 0 so that nothing paces the frames.
namespace bench {

constexpr int kRoomSprites = 0;
constexpr int kRoomObjects = 1;
constexpr int kObjectDriver = 684;
constexpr int kObjectMovers[3] = {685, 686, 687};

// Writes the tables, the atlas and the archive into folder ("Vellmark.wad", with its files under
// "data"), with the effects and the splash of the demo data in demoFolder. The objects' room
// holds `movers` instances of the three movers, in turn. False, with a line on the standard error
// stream, when a step fails.
bool writeBenchData(const std::string& folder, const std::string& demoFolder, int movers);

} // namespace bench

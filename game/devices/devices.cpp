// The devices module's record: the event rows of its object families, in order, the entry rows it
// fills for the modules below it and its hook for a loaded game.
#include "game/devices/devices.h"

namespace game {
namespace {

void fillEntries(Entries& table)
{
    table.laptop_objective_complete = laptop_objective_complete;
    table.link_undo_forget = link_undo_forget;
}

} // namespace

GameModule devicesModule()
{
    return {.name = "devices",
            .rank = Rank::Devices,
            .events = {deviceModelEvents(), circuitEvents(), descriptionHotspotEvents(), levelGeometryEvents(), stairwellEvents(), lightEvents(),
                        guardGunEvents(), noiseAreaEvents(), sensorEvents(), levelActingDeviceEvents(), cameraEvents(),
                        objectiveEvents(), pickupEvents(), objectivePointerEvents(),
                        glassEvents(), doorEvents(), doorPanelEvents(), alarmVaultEvents(), prewiredDeviceEvents(), sceneryEvents(),
                        elevatorEvents(), sceneryPlaceholderEvents()},
            .roomCodes = {},
            .fillEntries = fillEntries,
            .gameLoaded = level_exits_as_placed};
}

} // namespace game

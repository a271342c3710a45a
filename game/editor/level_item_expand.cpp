// The play pieces of editor-only items: a zone item becomes its lighting zone, noise area and
// (wide) sized marker and leaves; elevator doors gain their shaft and a car its part.
#include <array>

#include "app/objects/instance_builtins.h"
#include "game/editor/level_file.h"

namespace editor {
namespace {

constexpr int32_t kNoPiece = -1;
// The shaft stands one half door to the left of the doors' origin.
constexpr double kShaftOffsetX = -32;

struct Expansion
{
    int32_t item;
    std::array<int32_t, 3> pieces;
    double offsetX;
    bool itemLeaves;
};

// Tested in order; the first match wins.
constexpr Expansion kExpansions[] = {
    {obj::EditorIndoorsArea, {obj::LightingZone57, obj::NoiseArea, kNoPiece}, 0, true},
    {obj::EditorDarkIndoorsArea, {obj::LightingZone, obj::NoiseArea, kNoPiece}, 0, true},
    {obj::EditorWideIndoorsArea, {obj::LightingZone57, obj::NoiseArea, obj::SizedMarker265}, 0, true},
    {obj::EditorWideDarkIndoorsArea, {obj::LightingZone, obj::NoiseArea, obj::SizedMarker265}, 0, true},
    {obj::ElevatorDoors608, {obj::ElevatorShaft, kNoPiece, kNoPiece}, kShaftOffsetX, false},
    {obj::ElevatorCar, {obj::ElevatorPart35, kNoPiece, kNoPiece}, 0, false},
};

} // namespace

void level_item_expand(Self, const LevelRecord& record)
{
    for (const Expansion& expansion : kExpansions) {
        if (expansion.item != record.object)
            continue;
        for (const int32_t piece : expansion.pieces)
            if (piece != kNoPiece)
                gml::instance_create(record.x + expansion.offsetX, record.y, game::object(piece).as_object());
        if (expansion.itemLeaves)
            game::with(expansion.item, [](Self item) { gml::instance_destroy(item.instance(), nullptr); });
        return;
    }
}

} // namespace editor

// The objects the editor's palette offers, in its storage order, by the indices level files store.
#include <algorithm>
#include <iterator>

#include "game/editor/level_file.h"

namespace editor {
namespace {

// These are file values (what a level file holds for each palette entry), kept as the file
// writes them rather than by name: most of them have no other use in the code.
constexpr int32_t kPaletteObjects[] = {
    489, 70,  136, 257, 282,                                  // walls and floors
    214, 53,  55,  54,                                        // doors
    119, 123, 120, 124, 211, 281,                             // windows
    610, 608, 32,                                             // stairs and elevators
    615, 616, 617, 618,                                       // zones
    56,  69,  374, 114, 150, 116, 294, 132, 131, 412,         // electronics
    110, 111, 283, 107, 113, 112, 284, 104,                   // circuits
    6,   76,  169, 290, 166, 167, 356,                        // guards
    72,  173, 215, 606,                                       // objectives
    272, 230, 233, 234, 269, 270, 250, 238, 241, 248, 277, 260, 261, // decor
    216, 620, 252, 243, 363, 372, 490, 495, 497, 493,         // back walls
    513, 612, 613, 614,                                       // equipment
};
static_assert(std::size(kPaletteObjects) == 78);

} // namespace

bool isPaletteObject(int32_t object)
{
    return std::find(std::begin(kPaletteObjects), std::end(kPaletteObjects), object) != std::end(kPaletteObjects);
}

} // namespace editor

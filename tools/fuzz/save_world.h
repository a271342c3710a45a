#pragma once

// The small game of the save tests and of the save-check fuzzer: the fuzzer's corpus is saves
// the tests wrote, and it must read them against the same objects and rooms.
//
// Objects: 10 plain, 30 persistent. Rooms: 20 persistent (instance 100001 of 10, tiles of depths
// 5, 5 and 7); 21 (100002 and 100003 of 10, view 0 of 1024 x 600); 22 empty; 23..31 persistent
// and empty. The order is 21, 20, 22.
#include <vector>

#include "tools/data_kit/asset_tables.h"

namespace SaveWorld {

inline std::vector<Vellmark::DataKit::Object> objects()
{
    return {{.m_index = 10, .m_visible = 1}, {.m_index = 30, .m_persistent = 1}};
}

inline Vellmark::DataKit::RoomTable rooms()
{
    namespace kit = Vellmark::DataKit;
    kit::RoomTable table;
    kit::Room kept{.m_index = 20, .m_width = 640, .m_height = 480, .m_persistent = 1};
    kept.m_instances = {{.m_id = 100001, .m_object = 10, .m_x = 5, .m_y = 5}};
    kept.m_tiles = {{.m_x = 1, .m_width = 8, .m_height = 8, .m_depth = 5},
                    {.m_x = 9, .m_width = 8, .m_height = 8, .m_depth = 5},
                    {.m_y = 3, .m_width = 4, .m_height = 4, .m_depth = 7}};
    table.m_rooms.push_back(kept);
    kit::Room first{.m_index = 21, .m_width = 1024, .m_height = 600, .m_viewsEnabled = 1};
    first.m_views[0] = {.m_visible = 1, .m_wView = 1024, .m_hView = 600, .m_wPort = 1024, .m_hPort = 600};
    first.m_instances = {{.m_id = 100002, .m_object = 10, .m_x = 10, .m_y = 20},
                         {.m_id = 100003, .m_object = 10, .m_x = 30, .m_y = 40}};
    table.m_rooms.push_back(first);
    table.m_rooms.push_back({.m_index = 22, .m_width = 320, .m_height = 240});
    for (int32_t index = 23; index <= 31; ++index)
        table.m_rooms.push_back({.m_index = index, .m_width = 64, .m_height = 64, .m_persistent = 1});
    table.m_order = {21, 20, 22};
    return table;
}

} // namespace SaveWorld

#include "tests/game/guards/game_geometry.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "names/objects.h"
#include "names/sprites.h"
#include "tests/support/program_dir.h"

namespace vtest {

void layGameGeometry(Vellmark::DataKit::DataSet& data)
{
    Vellmark::DataKit::DataSet game;
    const std::string meetings = fromProgram(VELLMARK_GAME_SOURCE) + "/tables/meetings.txt";
    ASSERT_EQ(Vellmark::DataKit::readDataSources({meetings}, game), 0u);
    ASSERT_FALSE(game.m_objects.empty());
    for (Vellmark::DataKit::Object object : game.m_objects) {
        if (object.m_index == obj::WideFloor)
            object.m_sprite = spr::Sprite214;
        const auto same = [&](const Vellmark::DataKit::Object& o) { return o.m_index == object.m_index; };
        const auto found = std::find_if(data.m_objects.begin(), data.m_objects.end(), same);
        if (found == data.m_objects.end())
            data.m_objects.push_back(object);
        else
            *found = object;
    }
}

} // namespace vtest

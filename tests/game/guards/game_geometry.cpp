/*
 * Merges records read from the program's table files into a test's data set, matching them by
 * index. Each function reads its tables into a data set of its own and copies over what it
 * selects. They differ on clashes: the geometry replaces a record or adds it, the shut blocks add
 * objects and pictures only where the index is free, and the sprite function replaces a record
 * that must already be there. A failed ASSERT leaves just the helper, so its caller runs on with
 * the test marked as failed.
 */
#include "tests/game/guards/game_geometry.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "names/objects.h"
#include "names/sprites.h"
#include "tests/support/program_dir.h"

namespace vtest {

void layGameGeometry(Vellmark::DataKit::DataSet& data)
{
    Vellmark::DataKit::DataSet game;
    const std::string tables = fromProgram(VELLMARK_GAME_SOURCE) + "/tables/";
    ASSERT_EQ(Vellmark::DataKit::readDataSources({tables + "meetings.txt", tables + "settled.txt"}, game),
              0u);
    // The families under the aim blocker, which the two tables give whole.
    std::set<int32_t> family{obj::AimBlocker};
    // A child may be listed before its parent, so one pass can miss it. Passes repeat until one
    // adds nothing: with C under B under the aim blocker, listed C then B, the first pass adds B,
    // the second C, and the third ends the loop.
    for (size_t grown = 0; grown != family.size();) {
        grown = family.size();
        for (const Vellmark::DataKit::Object& object : game.m_objects)
            if (family.contains(object.m_parent))
                family.insert(object.m_index);
    }
    ASSERT_TRUE(family.contains(obj::NormalFloor));
    // Taken by value, so that the picture can be changed below before the record is stored.
    for (Vellmark::DataKit::Object object : game.m_objects) {
        if (!family.contains(object.m_index))
            continue;
        if (object.m_index == obj::WideFloor || object.m_index == obj::NarrowFloorPiece)
            object.m_sprite = spr::Sprite214;
        const auto same = [&](const Vellmark::DataKit::Object& o) { return o.m_index == object.m_index; };
        const auto found = std::find_if(data.m_objects.begin(), data.m_objects.end(), same);
        if (found == data.m_objects.end())
            data.m_objects.push_back(object);
        else
            *found = object;
    }
}

void layShutBlocks(Vellmark::DataKit::DataSet& data)
{
    Vellmark::DataKit::DataSet devices;
    const std::string tables = fromProgram(VELLMARK_DEVICES_SOURCE) + "/tables/";
    ASSERT_EQ(Vellmark::DataKit::readDataSources({tables + "objects.txt", tables + "sprites.txt"}, devices), 0u);
    // Two pictures are wanted besides those the chosen objects show.
    std::set<int32_t> sprites{spr::Sprite774, spr::Sprite285};
    for (const Vellmark::DataKit::Object& object : devices.m_objects) {
        if (object.m_index != obj::VaultDoor && object.m_index != obj::VaultDoorSlab &&
            object.m_index != obj::VaultDoorGeometry && object.m_index != obj::TrapdoorFloor)
            continue;
        // Noted even when the data set already has the object, since its picture may still be
        // lacking.
        sprites.insert(object.m_sprite);
        const auto same = [&](const Vellmark::DataKit::Object& o) { return o.m_index == object.m_index; };
        if (std::none_of(data.m_objects.begin(), data.m_objects.end(), same))
            data.m_objects.push_back(object);
    }
    for (const Vellmark::DataKit::Sprite& sprite : devices.m_sprites) {
        const auto same = [&](const Vellmark::DataKit::Sprite& s) { return s.m_index == sprite.m_index; };
        if (sprites.contains(sprite.m_index) && std::none_of(data.m_sprites.begin(), data.m_sprites.end(), same))
            data.m_sprites.push_back(sprite);
    }
    ASSERT_TRUE(devices.m_collisionMasks);
    if (!data.m_collisionMasks)
        data.m_collisionMasks.emplace();
    for (const Vellmark::DataKit::CollisionMask& mask : *devices.m_collisionMasks)
        if (sprites.contains(mask.m_sprite))
            data.m_collisionMasks->push_back(mask);
}

void layGameSprite(Vellmark::DataKit::DataSet& data, int32_t sprite)
{
    Vellmark::DataKit::DataSet game;
    const std::string settled = fromProgram(VELLMARK_GAME_SOURCE) + "/tables/settled.txt";
    ASSERT_EQ(Vellmark::DataKit::readDataSources({settled}, game), 0u);
    const auto index = [sprite](const Vellmark::DataKit::Sprite& s) { return s.m_index == sprite; };
    const auto given = std::find_if(game.m_sprites.begin(), game.m_sprites.end(), index);
    const auto own = std::find_if(data.m_sprites.begin(), data.m_sprites.end(), index);
    // Both searches must have found a record before either iterator is read.
    ASSERT_NE(given, game.m_sprites.end());
    ASSERT_NE(own, data.m_sprites.end());
    ASSERT_EQ(own->m_name, given->m_name); // one picture
    *own = *given;
}

} // namespace vtest

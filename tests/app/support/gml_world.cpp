/*
 * Builds a small game's tables with the data kit, loads them and installs an object manager over
 * them for the length of a test. The asset tables are a member, so they stay installed until the
 * destructor's body has freed the objects.
 */
#include "tests/app/support/gml_world.h"

#include "gml/services.h"
#include "tools/data_kit/asset_tables.h"

namespace vtest {

namespace kit = Vellmark::DataKit;

namespace {

InstalledAssetTables::Tables worldTables()
{
    // The kit's writers give 0 on success. EXPECT is used because ASSERT returns without a value,
    // which a function returning tables cannot do.
    InstalledAssetTables::Tables tables;
    EXPECT_EQ(kit::writeSprites({{.m_index = 3, .m_width = 32, .m_height = 16, .m_frames = 4, .m_name = "Three"}},
                                tables.sprites),
              0u);
    EXPECT_EQ(kit::writeObjects({{.m_index = 10, .m_depth = 7},
                                 {.m_index = 11, .m_parent = 10},
                                 {.m_index = 12, .m_parent = 11},
                                 {.m_index = 20, .m_sprite = 3, .m_pooling = 1},
                                 {.m_index = 30, .m_sprite = 3, .m_mask = 3, .m_solid = 1, .m_persistent = 1},
                                 {.m_index = 40, .m_parent = 99},
                                {.m_index = 7, .m_pooling = 1}},
                                tables.objects),
              0u);
    kit::RoomTable rooms;
    rooms.m_rooms.push_back({.m_index = 5,
                             .m_width = 320,
                             .m_height = 240,
                             .m_instances = {{.m_id = 100001, .m_object = 10, .m_x = 1, .m_y = 2},
                                             {.m_id = 100002, .m_object = 30, .m_x = 3, .m_y = 4},
                                             {.m_id = 100003, .m_object = 11}}});
    rooms.m_rooms.push_back({.m_index = 6, .m_width = 640, .m_height = 480});
    rooms.m_order = {5, 6};
    EXPECT_EQ(kit::writeRooms(rooms, tables.rooms), 0u);
    return tables;
}

} // namespace

GMLWorld::GMLWorld() : assets(worldTables()), manager(std::make_unique<shell::ObjectManager>())
{
    gml::shellServices().objects = manager.get();
}

GMLWorld::~GMLWorld()
{
    // The service pointer is cleared only after the manager is gone, so it stays set while the
    // manager's destructor runs.
    manager.reset();
    gml::shellServices().objects = nullptr;
    gml::freeObjectTable();
    // An instance still listed here outlived both the manager and its object.
    EXPECT_TRUE(gml::AllInstancesList.empty());
}

void GMLWorld::destroy(gml::GMLObjectInstance* instance)
{
    // Fetched first, because the instance must not be touched once its object has destroyed it.
    InstanceRecord* record = instance->record();
    instance->object()->destroyInstance(instance);
    manager->RemoveInstance(record);
}

} // namespace vtest

/*
 * Builds the small GML world the tests run in and takes it down again. It installs tables with one
 * sprite and six objects, then a manager that GML code can reach; the destructor undoes this and
 * checks that no instance is left.
 */
#include "tests/app/objects/gml_world.h"

#include "tools/data_kit/asset_tables.h"

namespace vtest {

namespace kit = Vellmark::DataKit;

namespace {

InstalledAssetTables::Tables worldTables()
{
    InstalledAssetTables::Tables tables;
    EXPECT_EQ(kit::writeSprites({{.m_index = 3, .m_width = 32, .m_height = 16, .m_frames = 4, .m_name = "Three"}},
                                tables.sprites),
              0u);
    // The writers answer 0 on success. Parent 99 of object 40 is deliberately given no entry.
    EXPECT_EQ(kit::writeObjects({{.m_index = 10, .m_depth = 7},
                                 {.m_index = 11, .m_parent = 10},
                                 {.m_index = 12, .m_parent = 11},
                                 {.m_index = 20, .m_sprite = 3, .m_pooling = 1},
                                 {.m_index = 30, .m_sprite = 3, .m_mask = 3, .m_solid = 1, .m_persistent = 1},
                                 {.m_index = 40, .m_parent = 99}},
                                tables.objects),
              0u);
    return tables;
}

} // namespace

GMLWorld::GMLWorld() : assets(worldTables()), manager(std::make_unique<ObjectManager>())
{
    gml::installObjectManager(manager.get());
}

GMLWorld::~GMLWorld()
{
    manager.reset();
    gml::installObjectManager(nullptr);
    gml::freeObjectTable();
    EXPECT_TRUE(gml::AllInstancesList.empty());
}

void GMLWorld::destroy(gml::GMLObjectInstance* instance)
{
    // Fetched first, because the instance may not be read any more once its object has destroyed
    // it.
    InstanceRecord* record = instance->record();
    instance->object()->destroyInstance(instance);
    manager->RemoveInstance(record);
}

} // namespace vtest

#pragma once

#include <gtest/gtest.h>
#include <memory>

#include "app/objects/object_manager.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "tests/app/support/installed_asset_tables.h"

namespace vtest {

// A small game: sprite 3 (4 frames, 32 x 16); object 10 (no sprite, depth 7) with its child 11
// and grandchild 12; pooled object 20 with sprite 3; object 30 with sprite and mask 3, solid,
// persistent; object 40 naming parent 99, which has no record; pooled object 7. Room 5 (320 x
// 240) places 100001 (object 10), 100002 (30) and 100003 (11); room 6 is empty. An object
// manager is installed;
// at the end it goes first, then every object.
struct GMLWorld : testing::Test
{
    GMLWorld();
    ~GMLWorld() override;

    gml::GMLObjectInstance* create(int32_t object, int32_t id = -1)
    {
        return gml::getOrCreateGMLObject(object)->createInstance(id);
    }
    static gml::GMLVarHandle& var(gml::GMLObjectInstance* instance, int32_t n) { return *instance->instanceVar(n); }
    // Destroys the instance through its object and drops its record, as the deferred destroys do.
    void destroy(gml::GMLObjectInstance* instance);

    InstalledAssetTables assets;
    std::unique_ptr<shell::ObjectManager> manager;
};

} // namespace vtest

/*
 * Sets up the scene extras' classes for tests and takes objects on a round trip through a cluster
 * file held in memory. startExtrasClasses has to run before loadThroughCluster, which relies on
 * the registered descriptors and on the loader environment. What it sets up is shared by the whole
 * process, so tests that run later find it in place.
 */
#include "tests/engine/extras/extras_test_support.h"

#include <vector>

#include "engine/core/instance_list.h"
#include "engine/core/script.h"
#include "engine/core/script_async.h"
#include "engine/core/script_method.h"
#include "engine/core/script_scheduler.h"
#include "engine/core/static_registration.h"
#include "engine/extras/camera.h"
#include "engine/extras/entity.h"
#include "engine/extras/gameplay.h"
#include "engine/extras/lod_group.h"
#include "engine/extras/occluder_geometry.h"
#include "engine/extras/scene_node.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/extras/world.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/extras/rendering_extras.h"
#include "engine/rendering/extras_interface.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tools/cluster_writer/cluster_writer.h"
#include "tools/cluster_writer/loader_environment.h"

using namespace Vudad;

namespace ExtrasTest {

namespace {

// Parents before children.
constexpr PStaticClassEntry kExtrasClasses[] = {
    classEntry<PScripting::PScriptCallbackHandler>(),
    classEntry<PScripting::PScript>(),
    classEntry<PScripting::PAsyncProcessHeader>(),
    classEntry<PScripting::PScheduler>(),
    classEntry<PScripting::PClassCallableMethodScript>(),
    classEntry<PWorldMatrix>(),
    classEntry<PCamera>(),
    classEntry<PCameraProjection>(),
    classEntry<PCameraPerspective>(),
    classEntry<PCameraOrthographic>(),
    classEntry<PComponent>(),
    classEntry<PEntity>(),
    classEntry<PInstancesComponent>(),
    classEntry<PNameComponent>(),
    classEntry<PWorld>(),
    classEntry<PScene::PNode>(),
    classEntry<PRendering::PMeshSegmentContext>(),
    classEntry<PRendering::PMeshInstanceSegmentContext>(),
    classEntry<PRendering::PMeshInstanceSegmentStreamBinding>(),
    classEntry<PRendering::PMeshInstance>(),
    classEntry<PLOD::PLODLevel>(),
    classEntry<PLOD::PLODGroup>(),
    classEntry<PGameplay::PTrigger>(),
    classEntry<PGameplay::PQuarryComponent>(),
    classEntry<PGameplay::PTriggerReceiverComponent>(),
    classEntry<PGameplay::PTriggerReceiverTypeCallbackData>(),
    classEntry<POccluderGeometry::POccluderGeometryObject>(),
    classEntry<POccluderGeometry::POccluderGeometryInstance>(),
};

} // namespace

// The StartedScripts fixture calls this for each test object, so it must bear repetition; the
// steps with a condition are skipped once their result exists.
void startExtrasClasses()
{
    PRendering::setExtrasInterface(getRenderingExtras());
    ScriptTest::constructScriptClassDescriptors();
    // The list of LOD types is empty until the first call, and its state stands for the trigger
    // kinds too, because both are registered together here.
    if (!PLOD::PLODMetricType::getFirst()) {
        PLOD::registerLODTypes();
        PGameplay::registerTriggerTypes();
    }
    // Every descriptor exists, as in the program: a mesh instance's default object stands on the
    // mesh class's.
    constructStaticEngineObjects();
    Tools::startClusterLoading(kExtrasClasses);
    // A negative index means none has been assigned yet; PWorld is asked on behalf of all the
    // classes.
    if (getClassDescriptor<PWorld>()->getClassIndex() < 0)
        PClassDescriptor::assignClassIndices();
}

PBase* loadThroughCluster(PClassDescriptor& descriptor, const void* first, uint32_t count, PCluster& cluster)
{
    Tools::PClusterWriter writer;
    writer.addList(descriptor, first, count);
    std::vector<unsigned char> file;
    // Expectations do not end the function, since gtest's fatal checks need a void return type.
    // After a failed write or load the search below still runs, finds no list and reports that
    // too.
    EXPECT_EQ(writer.write(file), Result::Ok);
    // The reader is given file's own bytes, so file must stay alive and unchanged until the load
    // is done.
    PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    EXPECT_EQ(PSerialization::loadClusterFromStream(stream, cluster), Result::Ok);
    for (PInstanceList* list : cluster.getInstanceLists()) {
        // The list is picked by descriptor, not by position. Its first object heads a run of count
        // objects, so a caller that wrote two reaches the second as loaded + 1.
        if (list->m_class == &descriptor)
            return list->m_firstObject;
    }
    ADD_FAILURE() << "nothing of " << descriptor.m_name << " loaded";
    return nullptr;
}

} // namespace ExtrasTest

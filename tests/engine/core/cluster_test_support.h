#pragma once

#include <string>
#include <vector>

#include "engine/core/asset_reference.h"
#include "engine/core/cluster.h"
#include "engine/core/cluster_dependency_list.h"
#include "engine/core/dynamic_class.h"
#include "tests/engine/core/reflection_test_support.h"

namespace ClusterTest {

// The core descriptors and those of clusters, asset references, dependency lists and
// run-time classes, built, registered and given their offsets and images as engine start
// would.
inline void prepareAsAtEngineStart(Vudad::PClassDescriptor* descriptor)
{
    descriptor->computeBaseOffsets(); // parents first
    descriptor->getDefaultBuffer();
}

inline void constructClusterClassDescriptors()
{
    using namespace Vudad;
    ReflectionTest::constructCoreClassDescriptors();
    constructClassDescriptor<PCluster>();
    constructClassDescriptor<PAssetReferenceImport>();
    constructClassDescriptor<PClusterDependencyList>();
    constructClassDescriptor<PAssetReference>();
    constructClassDescriptor<PClassDescriptorDynamic>();
    constructClassDescriptor<PClassDataMemberDynamic>();
    for (PClassDescriptor* descriptor :
         {getClassDescriptor<PClassDescriptor>(), getClassDescriptor<PClassMember>(), getClassDescriptor<PCluster>(),
          getClassDescriptor<PAssetReferenceImport>(), getClassDescriptor<PClusterDependencyList>(),
          getClassDescriptor<PAssetReference>(), getClassDescriptor<PClassDescriptorDynamic>(),
          getClassDescriptor<PClassDataMemberDynamic>()})
        prepareAsAtEngineStart(descriptor);
}

// Writes down what a cluster tells its world, and takes the cluster out as a world does.
class RecordingWorld final : public Vudad::PIClusterWorld
{
public:
    void addInstanceList(Vudad::PInstanceList* list) override { record("add", list); }
    void removeInstanceList(Vudad::PInstanceList* list) override { record("remove", list); }
    void removeCluster(Vudad::PCluster* cluster) override
    {
        if (cluster->getOwnerWorld() != this)
            return;
        events.push_back("removeCluster");
        cluster->getWorldLink().unlink();
        cluster->setOwnerWorld(nullptr);
        for (Vudad::PInstanceList* list : cluster->getInstanceLists())
            removeInstanceList(list);
    }

    std::vector<std::string> events;

private:
    void record(const char* what, Vudad::PInstanceList* list)
    {
        events.push_back(std::string(what) + " " + list->m_class->getName() + " " + std::to_string(list->m_slotCount));
    }
};

} // namespace ClusterTest

/*
 * Brings up the parts of the engine that cluster loading relies on, in a fixed order: classes
 * constructed, members registered, then the asset registry, core types, Serialization module and
 * global namespace. The start runs once per process, while the module can be stopped and started
 * again on its own through the one shared instance.
 */
#include "tools/cluster_writer/loader_environment.h"

#include "engine/core/asset_reference.h"
#include "engine/core/cluster.h"
#include "engine/core/dynamic_class.h"
#include "engine/core/namespace.h"
#include "engine/core/type_registry.h"
#include "engine/core/typed_object.h"
#include "engine/serialization/cluster_header.h"
#include "engine/serialization/utility_serialization.h"

namespace Vudad::Tools {

namespace {

PSerialization::PUtilitySerialization& serializationModule()
{
    // Built on first use and shared by start and stop, so both act on the same module.
    static PSerialization::PUtilitySerialization module;
    return module;
}

// The classes every load may meet, in registration order.
constexpr PStaticClassEntry kCoreClasses[] = {
    classEntry<PBase>(),
    classEntry<PNamespace>(),
    classEntry<PClassMember>(),
    classEntry<PClassDataMemberDynamic>(),
    classEntry<PClassDescriptor>(),
    classEntry<PClassDescriptorDynamic>(),
    classEntry<PCluster>(),
    classEntry<PString>(),
    classEntry<PAssetReference>(),
    classEntry<PAssetReferenceImport>(),
    classEntry<PTypedObject>(),
};

constexpr PStaticClassEntry kHeaderClasses[] = {
    classEntry<PSerialization::PBinary::PClusterHeaderBase>(),
    classEntry<PSerialization::PBinary::PClusterHeaderGL>(),
    classEntry<PSerialization::PBinary::PClusterHeader>(),
    classEntry<PSerialization::PBinary::PInternal::PInstanceListHeader>(),
};

} // namespace

void startClusterLoading(std::span<const PStaticClassEntry> classes)
{
    static bool started = false;
    if (started)
        return;
    // Set before the work begins, so a nested call returns at once.
    started = true;
    // All three tables are constructed before any member is registered, so registration finds
    // every listed class already constructed, whichever table holds it. The header classes are
    // constructed only; the next loop leaves them out.
    for (auto table : {std::span<const PStaticClassEntry>(kCoreClasses), std::span<const PStaticClassEntry>(kHeaderClasses), classes})
        constructStaticClasses(table);
    for (auto table : {std::span<const PStaticClassEntry>(kCoreClasses), classes}) {
        for (const PStaticClassEntry& entry : table)
            entry.get()->registerMembers();
    }
    initialiseAssetRegistry();
    registerCoreTypes();
    registerClassDescriptor(getClassDescriptor<PBase>());
    serializationModule().initialize();
    PNamespace::GetGlobalNamespace().beginInitialisation();
}

// Leaves the started flag alone, so startClusterLoading() will not bring the module back;
// startSerializationModule() does.
void stopSerializationModule()
{
    serializationModule().terminate();
}

void startSerializationModule()
{
    serializationModule().initialize();
}

} // namespace Vudad::Tools

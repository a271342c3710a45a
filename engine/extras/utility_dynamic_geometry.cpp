/*
 * Brings up the modifier-network classes and modifiers, and hands the rendering layer a table of
 * functions for dynamic meshes. The table's entries report sizes, build a segment's blocks in the
 * caller's memory, and run or await its processing. The last two serve modifier-network instances:
 * both rebuild a job context from the instance and render context, then pass it to the mesh behind
 * the instance. No state is kept here between calls.
 */
#include "engine/extras/utility_dynamic_geometry.h"

#include "engine/core/type_registry.h"
#include "engine/extras/modifier.h"
#include "engine/extras/modifier_network_dynamic_mesh.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/mesh_instance.h"

namespace Vudad::PDynamicGeometry {

namespace {

using PGeometry::PDataBlockGL;
using PGeometry::PDynamicMesh;
using PRendering::PModifierNetworkDynamicMeshInstance;
using PRendering::PSegmentRenderContext;

// A modifier-network instance is only ever made for a modifier-network mesh.
PModifierNetworkJobContext jobContext(PModifierNetworkDynamicMeshInstance& instance,
                                      const PSegmentRenderContext& context)
{
    // The result holds the addresses of both arguments, so it must not outlive them. The network
    // instance is picked by the segment index in the context.
    return {&context, &instance, instance.getNetworkInstance(context.m_segmentIndex), 0};
}

// The cast is unchecked and relies on the instance having been made for a modifier-network mesh;
// another kind of dynamic mesh here would be undefined behaviour.
const PModifierNetworkDynamicMesh& networkMesh(const PModifierNetworkDynamicMeshInstance& instance)
{
    return *static_cast<const PModifierNetworkDynamicMesh*>(instance.m_dynamicMesh);
}

} // namespace

// Types and classes go first, the modifiers last.
PResult PUtilityDynamicGeometry::initialize()
{
    registerClassDescriptor(getType<PModifier>());
    runClassRegistrations({getClassDescriptor<PMorphModifierWeightsUserDataObject>()});
    runClassRegistrations({
        getClassDescriptor<PRenderStreamInput>(),
        getClassDescriptor<PModifierNetworkBuffer>(),
        getClassDescriptor<PModifierAndInputs>(),
        getClassDescriptor<PModifierNetworkInfoPacket_ModifierCode>(),
        getClassDescriptor<PModifierNetworkInfoPacket_ModifierInstance>(),
        getClassDescriptor<PModifierNetworkInfoPacket_Buffer>(),
        getClassDescriptor<PModifierNetworkInfoPacket>(),
        getClassDescriptor<PModifierNetwork>(),
        getClassDescriptor<PRenderStream>(),
        getClassDescriptor<PModifierNetworkInstanceInput>(),
        getClassDescriptor<PModifierNetworkInstancePacketInput>(),
        getClassDescriptor<PModifierNetworkInstance>(),
        getClassDescriptor<PModifierNetworkDynamicMeshSegment>(),
        getClassDescriptor<PModifierNetworkDynamicMesh>(),
    });
    // This result alone decides what the module reports; nothing is read back from the
    // registrations above.
    return registerModifiers();
}

// Undoes only the modifier listing; the class registrations are not touched here.
PResult PUtilityDynamicGeometry::terminate()
{
    unregisterModifiers();
    return Result::Ok;
}

// The entries are matched to the interface's members by position, so their order here must follow
// its declaration. The lambdas capture nothing and work purely on their arguments.
PRendering::PDynamicGeometryInterface getDynamicGeometryOperations()
{
    return {
        [](const PDynamicMesh& mesh, uint32_t segment) { return mesh.getSegmentDataBlockCount(segment); },
        [](const PDynamicMesh& mesh, uint32_t segment) {
            // A segment without a description counts as having no indices.
            const PDynamicMesh::PDynamicSegmentDesc* desc = mesh.getSegment(segment);
            return desc ? desc->m_indexCount : 0;
        },
        [](const PDynamicMesh& mesh, uint32_t segment) { return mesh.getSegmentRecordSize(segment); },
        [](const PDynamicMesh& mesh, const PRendering::PShaderStreamDefinition* inputs, uint32_t inputCount,
           uint32_t segment, void* memory) {
            // The vertex blocks are laid from the start of the caller's memory, one every
            // sizeof(PDataBlockGL) bytes, and the index block is then built from the same memory.
            // The memory must therefore stay alive as long as the returned blocks are used.
            const uint32_t count = mesh.buildSegmentDataBlocks(inputs, inputCount, segment, memory, nullptr);
            return PRendering::PSegmentBlocks{static_cast<PDataBlockGL*>(memory), uint32_t(sizeof(PDataBlockGL)),
                                              count, mesh.buildSegmentIndexBlock(segment, memory)};
        },
        [](PDynamicMesh& mesh) { return &mesh.m_busyCount; },
        [](PDynamicMesh& mesh, uint32_t segment, void* job, PDataBlockGL* const* blocks,
           PGeometry::PIndexDataBlockGL* indices) { return mesh.processSegment(segment, job, blocks, indices); },
        [](PDynamicMesh& mesh, void* job) { mesh.waitForSegment(job); },
        [](PModifierNetworkDynamicMeshInstance& instance, const PSegmentRenderContext& context) {
            // Size query and initialisation form their contexts the same way, so pass both the
            // same instance and render context to get a size that fits the job.
            PModifierNetworkJobContext job = jobContext(instance, context);
            return networkMesh(instance).getSegmentJobSize(context.m_segmentIndex, job);
        },
        [](PModifierNetworkDynamicMeshInstance& instance, void* block, const PSegmentRenderContext& context) {
            PModifierNetworkJobContext job = jobContext(instance, context);
            // The block is treated as raw room for a PModifierNetworkJob and must be supplied by
            // the caller.
            return networkMesh(instance).initialiseSegmentJob(context.m_segmentIndex, job,
                                                              static_cast<PModifierNetworkJob*>(block));
        },
    };
}

} // namespace Vudad::PDynamicGeometry

/*
 * Builds a small skinned quad in memory and hands its objects to a cluster writer. The constructor
 * fills the packet and input blocks, then wires everything by address: the dynamic mesh points at
 * the mesh, the network and the input data, and the network points at the packet. A built object
 * therefore has to stay where it is, since a plain copy would still point into the first one. The
 * modifier and the render data type are looked up by name, so they have to be registered before
 * construction.
 */
#pragma once

#include <cstring>

#include "engine/extras/mesh.h"
#include "engine/extras/modifier.h"
#include "engine/extras/modifier_network_dynamic_mesh.h"
#include "tools/cluster_writer/cluster_writer.h"

namespace DynamicGeometryTest {

// A cluster's worth of live objects: a mesh of one segment skinned by two bones, and its
// dynamic mesh, whose "SkinVertex" network turns the quad's four corners into "WorldVertex"
// elements of the segment's one block. The left corners follow bone 0, the right ones bone 1.
struct alignas(16) SkinnedQuad
{
    // The header and its records lie together in one block, because addTo passes the address of
    // the header alone. The four sizes belong to three inputs and one output.
    struct alignas(16) Packet
    {
        Vudad::PDynamicGeometry::PModifierNetworkInfoPacket header;
        Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierCode code;
        Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_ModifierInstance instance;
        Vudad::PDynamicGeometry::PModifierNetworkInfoPacket_Buffer sizes[4];
    };

    SkinnedQuad()
    {
        using namespace Vudad;
        using namespace Vudad::PDynamicGeometry;
        PModifier* skin = PModifier::find("SkinVertex");
        packet.header.m_modifierCodeCount = 1;
        packet.header.m_modifierInstanceCount = 1;
        packet.header.m_inputCount = 3;
        packet.header.m_outputCount = 1;
        // Taken after the four counts are in the header, which describe what follows it.
        packet.header.m_size = uint32_t(packet.header.getTotalSize());
        packet.code.m_modifier = skin;
        packet.code.m_inputCount = 3;
        packet.code.m_outputCount = 1;
        packet.instance.m_persistentStateOffset = 0;
        packet.instance.m_stateBlockOffset = 0;
        packet.instance.m_codeIndex = 0;
        // Clears the whole index array, whatever its length, before the first four entries are
        // set. Buffers 0 to 2 are then the inputs and 3 is the output.
        std::memset(packet.instance.m_inputOutputIndices, 0, sizeof packet.instance.m_inputOutputIndices);
        for (uint8_t i = 0; i < 4; ++i)
            packet.instance.m_inputOutputIndices[i] = i;
        // Bytes per vertex: three floats of position, four floats of weight, four one-byte bone
        // indices, and 12 bytes of output. The arrays below agree, as 48, 64 and 16 bytes over
        // four corners give 12, 16 and 4.
        const uint16_t sizes[4] = {12, 16, 4, 12};
        for (int i = 0; i < 4; ++i)
            packet.sizes[i].m_elementSize = sizes[i];

        network.m_modifiers.resize(1);
        network.m_modifiers.m_els[0].m_modifier = skin;
        network.m_inputs.resize(3);
        network.m_outputs.resize(1);
        network.m_infoPacket = &packet.header;

        // Corners as a strip: bottom left, bottom right, top left, top right.
        const float positions[12] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0};
        // Each corner puts its full weight in the first of four slots. The bone index is repeated
        // in all four, so the slots of zero weight still name an existing bone.
        const float weights[16] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        const uint8_t indices[16] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
        fill(inputs[0], positions, sizeof positions);
        fill(inputs[1], weights, sizeof weights);
        fill(inputs[2], indices, sizeof indices);

        PGeometry::PMeshSegment segment;
        segment.m_primitiveType = 3;
        segment.m_skinBones.resize(2);
        // Bone b uses matrix b in both the hierarchy and the skeleton, so no remapping takes
        // place.
        for (uint16_t b = 0; b < 2; ++b) {
            segment.m_skinBones.m_els[b].m_hierarchyMatrixIndex = b;
            segment.m_skinBones.m_els[b].m_skeletonMatrixIndex = b;
        }
        mesh.m_meshSegments.resize(1);
        mesh.m_meshSegments.m_els[0] = segment;
        mesh.m_defaultPose.resize(2);
        mesh.m_skeletonMatrices.resize(2);
        // Pose and skeleton matrix are both identity, so their product leaves the corners where
        // they are until a pose is changed.
        for (uint32_t b = 0; b < 2; ++b)
            mesh.m_defaultPose.m_els[b] = mesh.m_skeletonMatrices.m_els[b] = identity();

        dynamicMesh.m_mesh = &mesh;
        dynamicMesh.m_dynamicStreams.resize(1);
        dynamicMesh.m_dynamicStreams.m_els[0].m_offset = 0;
        dynamicMesh.m_dynamicStreams.m_els[0].m_renderDataType = PGeometry::findBuiltInRenderDataType("WorldVertex");
        dynamicMesh.m_dynamicStreams.m_els[0].m_type = 2;
        dynamicMesh.m_dynamicStreams.m_els[0].m_streamSet = 0;
        dynamicMesh.m_segments.resize(1);
        dynamicMesh.m_segments.m_els[0] = {{}, 0, 1, 4, 0};
        dynamicMesh.m_modifierNetworkInputs.resize(3);
        // Taken only after the blocks are filled, since a resize may replace the storage these
        // pointers name.
        for (int i = 0; i < 3; ++i)
            dynamicMesh.m_modifierNetworkInputs.m_els[i] = inputs[i].m_data.m_els;
        dynamicMesh.m_modifierNetworkOutputs.resize(1);
        dynamicMesh.m_modifierNetworkOutputs.m_els[0] = 0;
        dynamicMesh.m_segmentInputs.resize(1);
        dynamicMesh.m_segmentInputs.m_els[0].m_modifierNetwork = &network;
    }

    // Elements 0, 5, 10 and 15 are the diagonal in row or column order alike. The others are not
    // written, so this relies on a new PMatrix4 holding zeros there.
    static Vudad::PMatrix4 identity()
    {
        Vudad::PMatrix4 m;
        m.m_elements[0] = m.m_elements[5] = m.m_elements[10] = m.m_elements[15] = 1;
        return m;
    }

    // The size is in bytes. The data is copied because the callers' arrays are locals of the
    // constructor.
    static void fill(Vudad::PGeometry::PDynamicDataBlock& block, const void* data, uint32_t size)
    {
        block.m_data.resize(size);
        std::memcpy(block.m_data.m_els, data, size);
    }

    // Lists the objects that point at one another, with the three input blocks as one list. The
    // modifier found by name is not listed, although the packet and the network point at it.
    void addTo(Vudad::Tools::PClusterWriter& writer)
    {
        using namespace Vudad;
        writer.addList(*getClassDescriptor<PGeometry::PMesh>(), &mesh, 1);
        writer.addList(*getClassDescriptor<PDynamicGeometry::PModifierNetworkInfoPacket>(), &packet.header, 1);
        writer.addList(*getClassDescriptor<PDynamicGeometry::PModifierNetwork>(), &network, 1);
        writer.addList(*getClassDescriptor<PGeometry::PDynamicDataBlock>(), inputs, 3);
        writer.addList(*getClassDescriptor<PDynamicGeometry::PModifierNetworkDynamicMesh>(), &dynamicMesh, 1);
    }

    Packet packet;
    Vudad::PDynamicGeometry::PModifierNetwork network;
    Vudad::PGeometry::PDynamicDataBlock inputs[3];
    Vudad::PGeometry::PMesh mesh;
    Vudad::PDynamicGeometry::PModifierNetworkDynamicMesh dynamicMesh;
};

} // namespace DynamicGeometryTest

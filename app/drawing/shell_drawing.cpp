/*
 * Draws mesh segments one at a time through a single reusable mesh instance, and makes and fills
 * the effect materials they are drawn with. A ShellMesh takes its mesh and material set from the
 * caller's cluster and its material from loadMaterial or setMaterial; draw then lends the caller's
 * segment to the mesh and hands the instance to the renderer. The free functions work on such a
 * material in two steps: a parameter is found by name, and its definition is then passed back with
 * each value.
 */
#include "app/drawing/shell_drawing.h"

#include <cstring>

#include "app/cluster_manager.h"
#include "engine/core/instance_list.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/render_data_type.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/shader_parameter_capture.h"

using namespace Vudad;
using namespace Vudad::PRendering;

namespace shell {

ShellMesh::ShellMesh(PCluster& cluster)
    : m_cluster(cluster), m_mesh(createInCluster<PGeometry::PMesh>(cluster)),
      m_materialSet(createInCluster<PGeometry::PMaterialSet>(cluster)), m_instance(std::make_unique<PMeshInstance>(m_mesh))
{
    if (m_materialSet)
        m_materialSet->m_materials.resize(1);
    m_instance->m_mesh = m_mesh;
    m_instance->m_materialSet = m_materialSet;
    m_instance->m_segmentContext.resize(1);
}

// A failed load also drops the material held before, so draw then does nothing instead of going on
// with the old one.
void ShellMesh::loadMaterial(ClusterManager* clusters, const char* effect)
{
    PCluster* loaded = clusters ? clusters->Load(effect, true) : nullptr;
    setMaterial(loaded ? createEffectMaterial(*loaded, m_cluster) : nullptr);
}

void ShellMesh::setMaterial(PMaterial* material)
{
    m_material = material;
    // The slot exists only if the constructor's resize took effect.
    if (m_materialSet && m_materialSet->m_materials.getCount() == 1)
        m_materialSet->m_materials.getStorage()[0] = m_material;
}

void ShellMesh::setWorldMatrix(PWorldMatrix* matrix)
{
    m_instance->m_localToWorldMatrix = matrix;
}

// Defaulted here because unique_ptr needs the complete PMeshInstance to delete it, and the header
// only declares that class.
ShellMesh::~ShellMesh() = default;

void ShellMesh::draw(PRenderer& renderer, PGeometry::PMeshSegment& segment)
{
    if (!m_mesh || !m_material)
        return;
    // One mesh serves all draws, so this replaces the segment of the draw before.
    m_mesh->m_meshSegments.setExternalStorage(&segment, 1);
    renderer.renderMeshInstance(m_instance.get(), m_materialSet, nullptr, renderer.getPresentedFrameCount());
}

PMaterial* createEffectMaterial(const PCluster& effect, PCluster& into)
{
    PClusterObjectIterator first(effect, getClassDescriptor<PEffect>());
    const auto* found = static_cast<const PEffect*>(first.getObject());
    if (!found || found->m_effectVariants.getCount() == 0 || !found->m_effectVariants.m_els[0])
        return nullptr;
    return found->m_effectVariants.m_els[0]->createMaterial(into);
}

void setNearestClampedSampling(PSamplerState& sampler)
{
    sampler.setMinFilter(PSamplerStateBase::FilterNearest);
    sampler.setMagFilter(PSamplerStateBase::FilterNearest);
    sampler.setWrapS(PSamplerStateBase::WrapClampToEdge);
    sampler.setWrapT(PSamplerStateBase::WrapClampToEdge);
    sampler.setWrapR(PSamplerStateBase::WrapClampToEdge);
    sampler.setMaxLevel(0);
}

const PShaderParameterDefinition* findMaterialParameter(const PMaterial* material, const char* name)
{
    if (!material || !material->m_parameterBuffer)
        return nullptr;
    const PParameterBuffer& buffer = *material->m_parameterBuffer;
    // A linear search by string compare. The result points into the buffer's own definition array,
    // so it can be kept for later calls only while that array stands.
    for (uint32_t i = 0; i < buffer.m_tweakableShaderParameterDefinitions.getCount(); ++i) {
        const PShaderParameterDefinition& definition = buffer.m_tweakableShaderParameterDefinitions.m_els[i];
        const char* text = definition.m_name.c_str();
        if (text && std::strcmp(text, name) == 0)
            return &definition;
    }
    return nullptr;
}

void setMaterialParameter(PMaterial* material, const PShaderParameterDefinition* parameter, const void* value,
                          uint32_t size)
{
    // A value wider than the parameter is accepted: 64 bytes given serve a parameter of 16, while
    // one of 68 is left unset.
    if (!material || !material->m_parameterBuffer || !parameter || parameter->m_bufferLoc.byteSize() > size)
        return;
    PParameterBuffer::setParameter(material->m_parameterBuffer, parameter, value);
}

void setMaterialTexture(PMaterial* material, const PShaderParameterDefinition* parameter, PTexture2D* texture,
                        PSamplerState* sampler)
{
    PShaderParameterCaptureBufferTexture2D capture;
    capture.m_samplerState = sampler;
    capture.m_texture = texture;
    setMaterialParameter(material, parameter, &capture, sizeof(capture));
}

PResult describeVertexStreams(PGeometry::PDataBlockGL& block, uint32_t stride,
                              std::initializer_list<VertexStreamLayout> streams)
{
    // Any result but Ok is nonzero and returns here, before the loop writes the stream entries
    // that setup makes room for.
    if (PResult result = block.setup(stride, 0, uint32_t(streams.size())))
        return result;
    PGeometry::PVertexStream* out = block.m_streams.m_els;
    for (const VertexStreamLayout& stream : streams) {
        // Offsets count bytes from the vertex's start: three floats at 0 take 12 bytes, so two
        // floats follow at 12 and four colour bytes at 20.
        out->m_offset = stream.m_offset;
        out->m_type = stream.m_type;
        out->m_streamSet = 0;
        out->m_renderDataType = PGeometry::findBuiltInRenderDataType(stream.m_name);
        ++out;
    }
    return Result::Ok;
}

} // namespace shell

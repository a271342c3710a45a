#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/core/class_descriptor.h"
#include "engine/core/cluster.h"

namespace Vudad::PGeometry {
class PDataBlockGL;
class PMesh;
class PMeshSegment;
class PMaterialSet;
} // namespace Vudad::PGeometry

namespace Vudad {
class PWorldMatrix;
}

namespace Vudad::PRendering {
class PMaterial;
class PMeshInstance;
class PRenderer;
class PSamplerState;
class PShaderParameterDefinition;
class PTexture2D;
} // namespace Vudad::PRendering

namespace shell {

class ClusterManager;

// What the shell's own drawing (sprites, surfaces, pictures) shares: objects made in a cluster of
// its own, one mesh drawn a segment at a time with a material of an effect, and the values of
// that material by parameter name.

// count objects of T made in the cluster, or null.
template <typename T>
T* createInCluster(Vudad::PCluster& cluster, uint32_t count = 1)
{
    return static_cast<T*>(cluster.create(count, Vudad::getClassDescriptor<T>()));
}

class ShellMesh
{
public:
    // The mesh, its material set and instance in the cluster; no material yet (nothing is drawn).
    explicit ShellMesh(Vudad::PCluster& cluster);
    // The mesh borrows its segment (never owns it), so the cluster may go first.
    ~ShellMesh();
    ShellMesh(const ShellMesh&) = delete;
    ShellMesh& operator=(const ShellMesh&) = delete;

    // The material becomes one made in the cluster from the effect's first variant (none when
    // the effect cannot be loaded).
    void loadMaterial(ClusterManager* clusters, const char* effect);
    void setMaterial(Vudad::PRendering::PMaterial* material);
    Vudad::PRendering::PMaterial* material() const { return m_material; }
    // Where the instance stands; null (the start) is the identity. Not owned.
    void setWorldMatrix(Vudad::PWorldMatrix* matrix);
    // Points the mesh at the segment and records its draw in the renderer's current pass.
    void draw(Vudad::PRendering::PRenderer& renderer, Vudad::PGeometry::PMeshSegment& segment);

private:
    Vudad::PCluster& m_cluster;
    Vudad::PGeometry::PMesh* m_mesh = nullptr;
    Vudad::PGeometry::PMaterialSet* m_materialSet = nullptr;
    std::unique_ptr<Vudad::PRendering::PMeshInstance> m_instance;
    Vudad::PRendering::PMaterial* m_material = nullptr;
};

// A material of the first variant of the effect cluster's first effect, made in the cluster
// into; null when the cluster has no effect with a variant, or the material cannot be made.
// Effect clusters carry no material of their own: each user makes its own.
Vudad::PRendering::PMaterial* createEffectMaterial(const Vudad::PCluster& effect, Vudad::PCluster& into);

// Nearest filtering, clamped to the edge on every axis, the base level only.
void setNearestClampedSampling(Vudad::PRendering::PSamplerState& sampler);

// The material's tweakable parameter of that name, or null (no material, no buffer, no such name).
const Vudad::PRendering::PShaderParameterDefinition* findMaterialParameter(const Vudad::PRendering::PMaterial* material,
                                                                          const char* name);
// Copies the value into the material's buffer; nothing for a null material or parameter, or a
// parameter wider than the size bytes given (it would read past the value).
void setMaterialParameter(Vudad::PRendering::PMaterial* material,
                          const Vudad::PRendering::PShaderParameterDefinition* parameter, const void* value,
                          uint32_t size);
// A 2D texture parameter: the texture and the sampler its unit takes.
void setMaterialTexture(Vudad::PRendering::PMaterial* material,
                        const Vudad::PRendering::PShaderParameterDefinition* parameter,
                        Vudad::PRendering::PTexture2D* texture, Vudad::PRendering::PSamplerState* sampler);

// One interleaved vertex stream: the built-in render data type of that name, its element type
// (kVertexFloat2 ...) and its offset in the vertex.
enum VertexElementType : uint8_t
{
    kVertexFloat2 = 1,
    kVertexFloat3 = 2,
    kVertexFloat4 = 3,
    kVertexUByte4 = 19 // normalised to 0..1
};
struct VertexStreamLayout
{
    const char* m_name;
    VertexElementType m_type;
    uint32_t m_offset;
};
// Lays the block out as vertices of stride bytes carrying the streams, no vertices yet; the
// result of the layout's allocation.
Vudad::PResult describeVertexStreams(Vudad::PGeometry::PDataBlockGL& block, uint32_t stride,
                                     std::initializer_list<VertexStreamLayout> streams);

} // namespace shell

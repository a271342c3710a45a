#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/matrix.h"

namespace Vudad {
class PCaller;
class PCamera;
class PClassDescriptor;
class PType;
class PWorldMatrix;
namespace PLOD {
class PLODLevel;
}
namespace PGeometry {
class PDataBlockBase;
class PIndexDataBlockBase;
class PMaterialSet;
class PMesh;
class PMeshSegment;
class PMeshSegmentBase;
} // namespace PGeometry
namespace PReflection {
template <typename T>
struct PTypeOf;
}
} // namespace Vudad

namespace Vudad::PRendering {

class PMaterial;
class PShaderParameterCaptureBufferTextureBase;

// Element index of an array of the build's own class, whose size only the extras know.
template <typename T> T* elementAt(T* first, uint32_t elementSize, uint32_t index)
{
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(first) + size_t(index) * elementSize);
}

// The values of a camera that drawing reads.
struct PCameraValues
{
    const PMatrix4x3* view;
    const Vectormath::Scalar::Aos::Matrix4* projection;
    const Vectormath::Scalar::Aos::Matrix4* viewProjection;
    const PMatrix4x3* localToWorld; // null: the camera has no placement
    float nearPlane;
    float farPlane;
};

// A mesh's arrays as drawing and mesh instances read them. Segments and vertex blocks are the
// build's own classes, so they are stepped through by their sizes.
struct PMeshArrays
{
    PGeometry::PMeshSegmentBase* segments;
    uint32_t segmentSize;
    uint32_t segmentCount;
    const PMatrix4* defaultPose;
    uint32_t poseCount;
    const int32_t* matrixParents; // poseCount entries when present
    uint32_t parentCount;
    const PMatrix4* skeletonMatrices;
    uint32_t skeletonMatrixCount;
    PGeometry::PMaterialSet* defaultMaterials;

    PGeometry::PMeshSegmentBase* segment(uint32_t index) const { return elementAt(segments, segmentSize, index); }
};

// The vertex and index blocks of one segment.
struct PSegmentBlocks
{
    PGeometry::PDataBlockBase* vertexBlocks;
    uint32_t vertexBlockSize;
    uint32_t vertexBlockCount;
    PGeometry::PIndexDataBlockBase* indexBlock;

    PGeometry::PDataBlockBase* vertexBlock(uint32_t index) const
    {
        return elementAt(vertexBlocks, vertexBlockSize, index);
    }
};

// What rendering needs of the scene extras, which lie above it: the descriptors of extras
// classes that rendering members point to, and the few values the context switches read. The
// framework hands it over before the engine starts (as it does the back end's classes).
struct PExtrasInterface
{
    PClassDescriptor* worldMatrix;
    // The script callers of PLight's world-matrix methods, which hand world matrices over.
    PCaller* lightGetLocalToWorldMatrix;
    PCaller* lightSetLocalToWorldMatrix;
    // Element [3][3] of the camera's projection: at least 0.01 for an orthographic camera.
    float (*projectionW)(const PCamera& camera);
    // The current shader level of detail of the level's group; 0 without a group.
    uint32_t (*shaderLODLevel)(const PLOD::PLODLevel& level);
    // The blend weight of the level's blend entry, or null when it has no such entry.
    const float* (*blendWeight)(const PLOD::PLODLevel& level, uint32_t entry);

    // The descriptors of the extras classes that mesh instances point to.
    PClassDescriptor* mesh;
    PClassDescriptor* materialSet;
    PClassDescriptor* meshSegment;
    PClassDescriptor* lodLevel;
    // The script callers of the mesh instance's methods that hand extras objects over.
    PCaller* meshInstanceGetLocalToWorldMatrix;
    PCaller* meshInstanceGetMesh;
    PCaller* meshInstanceGetMaterialSet;

    PCameraValues (*cameraValues)(const PCamera& camera);
    const PMatrix4x3& (*worldMatrixOf)(const PWorldMatrix& matrix);
    PMeshArrays (*meshArrays)(const PGeometry::PMesh& mesh);
    PSegmentBlocks (*segmentBlocks)(PGeometry::PMeshSegmentBase& segment);
    // The materials of a set and their count.
    PMaterial* const* (*materials)(const PGeometry::PMaterialSet& set, uint32_t* count);
    // The busy counters of a block's buffer, which the render thread lowers after each draw.
    int32_t* (*vertexBusyCount)(PGeometry::PDataBlockBase& block, uint32_t buffer);
    int32_t* (*indexBusyCount)(PGeometry::PIndexDataBlockBase& block, uint32_t buffer);
    // The texture of a texture capture value (types 66 to 68): its current buffer's index and
    // busy counter; 0 and null without a texture.
    uint32_t (*textureBufferIndex)(const PShaderParameterCaptureBufferTextureBase& capture);
    int32_t* (*textureBusyCount)(const PShaderParameterCaptureBufferTextureBase& capture);
};

void setExtrasInterface(const PExtrasInterface& extras);
// Asserted to have been handed over.
const PExtrasInterface& getExtrasInterface();

} // namespace Vudad::PRendering

// Reflected members of rendering classes that point to world matrices.
template <>
struct Vudad::PReflection::PTypeOf<Vudad::PWorldMatrix>
{
    static ::Vudad::PType* get();
};

// A pointer member to one of the extras' classes, inside a reflection table.
#define VUDAD_EXTRAS_POINTER_MEMBER(member, flags, which)                                                          \
    static ::Vudad::PClassDataMember vudad_member_##member(                                                        \
        &vudadDescriptor, ::Vudad::PRendering::getExtrasInterface().which, #member, int32_t(offsetof(Class, member)), \
        (flags) | ::Vudad::MemberFlags::Pointer, ::Vudad::ArrayKind::None);

// A method whose caller the extras give, as its arguments or result are extras classes.
#define VUDAD_EXTRAS_METHOD(name, caller)                                                                              \
    {                                                                                                                  \
        static ::Vudad::PClassMethod vudadRecord(&vudadDescriptor, name, 0);                                           \
        vudadDescriptor.addMethod(&vudadRecord);                                                                       \
        vudadRecord.m_caller = ::Vudad::PRendering::getExtrasInterface().caller;                                       \
    }

/*
 * Builds the table through which rendering reaches cameras, meshes, materials, level-of-detail
 * data and captured textures. The table mixes class descriptors, method callers with static
 * storage, and lambdas that capture nothing and work from their arguments alone. Most of what they
 * hand out points into the object passed in, so that object has to outlive the use of the result.
 * Entries that take a base class cast it to the GL or texture class it is expected to be, without
 * a check at run time.
 */
#include "engine/extras/rendering_extras.h"

#include "engine/core/script_callers.h"
#include "engine/extras/camera.h"
#include "engine/extras/entity.h"
#include "engine/extras/lod_group.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/shader_parameter_capture.h"

namespace Vudad {

namespace {

template <auto method>
PCaller* methodCaller()
{
    // Each method given as template argument gets its own static caller, so the returned pointer
    // stays valid after the call and two different methods never share one.
    static PInternal::PCallerImplementation::PMethodCallerConcrete<decltype(method)> caller;
    caller.setFunction(method);
    return &caller;
}

using PRendering::PShaderParameterCaptureBufferTextureBase;

// The texture of a capture value of a texture kind (66 to 68), or null.
template <typename Visit> auto withCaptureTexture(const PShaderParameterCaptureBufferTextureBase& capture, Visit visit)
{
    // The kind stored in the capture is the only guide to its derived class, so it must agree with
    // the object's real type before the cast. The visitor is instantiated for several texture
    // types and has to return the same type for each.
    switch (capture.m_parameterType) {
    case PRendering::CaptureTexture2D:
        return visit(static_cast<const PRendering::PShaderParameterCaptureBufferTexture2D&>(capture).m_texture);
    case PRendering::CaptureTexture3D:
        return visit(static_cast<const PRendering::PShaderParameterCaptureBufferTexture3D&>(capture).m_texture);
    case PRendering::CaptureTextureCubeMap:
        return visit(static_cast<const PRendering::PShaderParameterCaptureBufferTextureCubeMap&>(capture).m_texture);
    default:
        // Any other kind still calls the visitor, with a typed null, so every visitor passed here
        // must handle null.
        return visit(static_cast<PRendering::PTexture2D*>(nullptr));
    }
}

} // namespace

PRendering::PExtrasInterface getRenderingExtras()
{
    // Entries are matched by position: moving one, or adding one in the middle, shifts all that
    // follow. The camera lambda reading element (3, 3) yields 0 for a usual perspective projection
    // and 1 for an orthographic one.
    return {
        getClassDescriptor<PWorldMatrix>(),
        methodCaller<&PRendering::PLight::getLocalToWorldMatrix>(),
        methodCaller<&PRendering::PLight::setLocalToWorldMatrix>(),
        [](const PCamera& camera) { return camera.m_projectionMatrix.get(3, 3); },
        [](const PLOD::PLODLevel& level) { return level.m_lodGroup ? level.m_lodGroup->m_shaderLODLevel : 0u; },
        [](const PLOD::PLODLevel& level, uint32_t entry) -> const float* {
            // With three states, entries 0 to 2 give a pointer into the level's own storage and
            // entry 3 gives null. The explicit return type is needed because null and a float
            // pointer would not deduce to one type.
            if (entry >= level.m_levelStates.getCount())
                return nullptr;
            return &level.m_levelStates.getStorage()[entry].m_blendWeight;
        },
        getClassDescriptor<PGeometry::PMesh>(),
        getClassDescriptor<PGeometry::PMaterialSet>(),
        getClassDescriptor<PGeometry::PMeshSegment>(),
        getClassDescriptor<PLOD::PLODLevel>(),
        methodCaller<&PRendering::PMeshInstance::getLocalToWorldMatrix>(),
        methodCaller<&PRendering::PMeshInstance::getMesh>(),
        methodCaller<&PRendering::PMeshInstance::getMaterialSet>(),
        [](const PCamera& camera) {
            // The matrices are passed by address, not copied. A camera without a world matrix
            // object gives null in that place.
            return PRendering::PCameraValues{
                &camera.m_viewMatrix, &camera.m_projectionMatrix, &camera.m_viewProjectionMatrix,
                camera.m_localToWorldMatrix ? &camera.m_localToWorldMatrix->m_matrix : nullptr, camera.m_nearPlane,
                camera.m_farPlane};
        },
        [](const PWorldMatrix& matrix) -> const PMatrix4x3& { return matrix.m_matrix; },
        [](const PGeometry::PMesh& mesh) {
            // The segments and default materials are handed out as mutable although the mesh
            // arrives const, so writes through the result change the mesh itself.
            auto& mutableMesh = const_cast<PGeometry::PMesh&>(mesh);
            // The segment size goes along as a stride, which lets a reader step through the
            // segments without knowing their type.
            return PRendering::PMeshArrays{mutableMesh.m_meshSegments.m_els,
                                           sizeof(PGeometry::PMeshSegment),
                                           mesh.m_meshSegments.getCount(),
                                           mesh.m_defaultPose.m_els,
                                           mesh.m_defaultPose.getCount(),
                                           mesh.m_matrixParents.m_els,
                                           mesh.m_matrixParents.getCount(),
                                           mesh.m_skeletonMatrices.m_els,
                                           mesh.m_skeletonMatrices.getCount(),
                                           &mutableMesh.m_defaultMaterials};
        },
        [](PGeometry::PMeshSegmentBase& base) {
            // Valid only for segments created as the GL class; the block size is again the stride
            // of the array.
            auto& segment = static_cast<PGeometry::PMeshSegmentGL&>(base);
            return PRendering::PSegmentBlocks{segment.m_vertexData.m_els, sizeof(PGeometry::PDataBlockGL),
                                              segment.m_vertexData.getCount(), &segment.m_indexData};
        },
        [](const PGeometry::PMaterialSet& set, uint32_t* count) -> PRendering::PMaterial* const* {
            *count = set.m_materials.getCount();
            return set.m_materials.getStorage();
        },
        [](PGeometry::PDataBlockBase& block, uint32_t buffer) {
            auto& glBlock = static_cast<PGeometry::PDataBlockGL&>(block);
            // A buffer index at or past the block's buffer count gives null instead of a counter.
            return buffer < glBlock.getBufferCount() ? glBlock.busyCountOf(buffer) : nullptr;
        },
        [](PGeometry::PIndexDataBlockBase& block, uint32_t buffer) {
            auto& glBlock = static_cast<PGeometry::PIndexDataBlockGL&>(block);
            return buffer < glBlock.getBufferCount() ? glBlock.busyCountOf(buffer) : nullptr;
        },
        [](const PShaderParameterCaptureBufferTextureBase& capture) {
            // 0 is the answer for a missing texture as well as for a texture whose first buffer is
            // current.
            return withCaptureTexture(capture, [](auto* texture) { return texture ? texture->m_currentBufferIndex : 0u; });
        },
        [](const PShaderParameterCaptureBufferTextureBase& capture) {
            return withCaptureTexture(capture, [](auto* texture) -> int32_t* {
                // Null covers both a missing texture and a current index outside the buffer array,
                // for example index 0 with no buffers.
                if (!texture || texture->m_currentBufferIndex >= texture->m_buffers.getCount())
                    return nullptr;
                return &texture->m_buffers.getStorage()[texture->m_currentBufferIndex].m_busyCount;
            });
        },
    };
}

} // namespace Vudad

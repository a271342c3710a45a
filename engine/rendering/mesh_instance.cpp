/*
 * Fits mesh instances to their meshes and registers the instance classes with reflection. setMesh
 * reads a mesh's counts, default pose and materials through the extras interface and replaces the
 * instance's arrays only once all new storage is had; the pose accessors then check their index
 * against that pose array. The modifier-network instance forwards both of its job calls to a table
 * of operations kept in one global, which must be installed through setDynamicGeometryInterface
 * before the first such call. The construct hooks build objects on top of other classes' default
 * objects and fail when one of those does not exist.
 */
#include "engine/rendering/mesh_instance.h"

#include <cstring>
#include <new>

#include "engine/core/maths_reflection.h"
#include "engine/core/reflection.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/dynamic_geometry_interface.h"
#include "engine/rendering/extras_interface.h"
#include "engine/rendering/render_data_type.h"

namespace Vudad::PRendering {

namespace {

PDynamicGeometryInterface g_dynamicGeometry = {};

} // namespace

// Copies the whole table, so the caller's object need not outlive the call. No lock guards the
// assignment, so it must not run while another thread reads the table.
void setDynamicGeometryInterface(const PDynamicGeometryInterface& operations)
{
    g_dynamicGeometry = operations;
}

const PDynamicGeometryInterface& getDynamicGeometryInterface()
{
    // Only processSegment is tested, on behalf of the whole table, so whoever installs one must
    // fill in the other operations too.
    VUDAD_ASSERT_MSG(g_dynamicGeometry.processSegment, "the dynamic geometry is handed over before the engine starts");
    return g_dynamicGeometry;
}

// Replaces the base's fixed 0, which stands for no job. The instance goes along with the context
// so that the operations can reach the network instance of the segment.
uint32_t PModifierNetworkDynamicMeshInstance::getJobSize(const PSegmentRenderContext& context)
{
    return getDynamicGeometryInterface().getSegmentJobSize(*this, context);
}

PResult PModifierNetworkDynamicMeshInstance::initialiseJob(void* job, const PSegmentRenderContext& context)
{
    return getDynamicGeometryInterface().initialiseSegmentJob(*this, job, context);
}

namespace {

// Hands the storage of `from` over to `to`, whose old storage is released.
template <typename T> void adopt(PArray<T>& to, PArray<T>& from)
{
    to.setStorage(from.m_els, from.m_count);
    // Without this both arrays would claim the same elements, and the source's destructor would
    // free what the target now uses.
    from.m_els = nullptr;
    from.m_count = 0;
}

} // namespace

PMeshInstance::PMeshInstance(PGeometry::PMesh* mesh) : m_mesh(mesh)
{
    if (!mesh)
        return;
    // The mesh and its materials are in place before setMesh, which may return early for lack of
    // memory; the instance then still names both, with empty arrays.
    m_materialSet = getExtrasInterface().meshArrays(*mesh).defaultMaterials;
    setMesh(*mesh);
}

PResult PMeshInstance::setMesh(PGeometry::PMesh& mesh)
{
    const PMeshArrays arrays = getExtrasInterface().meshArrays(mesh);
    // Both arrays are had before either is installed, so a failure changes nothing and no
    // instance is drawn with fewer contexts than its mesh has segments.
    PArray<PMeshInstanceSegmentContext> contexts;
    // An equal count keeps the existing contexts together with their cached variants and stream
    // bindings. Going from a mesh of 3 segments to another of 3 keeps them; going to one of 5
    // makes five fresh ones.
    const bool newContexts = arrays.segmentCount != m_segmentContext.getCount();
    if (newContexts && contexts.resize(arrays.segmentCount) != Result::Ok)
        return Result::OutOfMemory;
    PArray<PMatrix4> pose;
    const bool newPose = arrays.poseCount != m_currentPose.getCount();
    // If this second allocation fails, the new contexts are still held only by the local array,
    // which goes away on return, and the members have not been touched.
    if (newPose && pose.resize(arrays.poseCount) != Result::Ok)
        return Result::OutOfMemory;
    // Nothing from here on can fail, so the arrays, the mesh and the materials change together.
    if (newContexts)
        adopt(m_segmentContext, contexts);
    if (newPose)
        adopt(m_currentPose, pose);
    // This also runs when the pose count is unchanged, so the instance takes the new mesh's
    // default pose instead of keeping its old matrices. The test keeps null pointers away from
    // memcpy when there are no poses or no default pose.
    if (m_currentPose.m_els && arrays.defaultPose)
        std::memcpy(static_cast<void*>(m_currentPose.m_els), arrays.defaultPose, sizeof(PMatrix4) * arrays.poseCount);
    m_mesh = &mesh;
    // This overwrites whatever set the instance had, so a caller who wants other materials must
    // assign them after setMesh.
    m_materialSet = arrays.defaultMaterials;
    return Result::Ok;
}

void PMeshInstance::setVisibilityFromAnimation(const Vectormath::Scalar::Aos::Vector4* visibility)
{
    // The back pointer in the bounds serves as the visibility flag; the instance itself keeps its
    // bounds either way. An x of 0.5 sets the pointer, while 0.0, a negative value or a NaN clears
    // it, and the other components are not looked at.
    if (visibility && m_bounds)
        m_bounds->m_meshInstance = visibility->getX() > 0.0f ? this : nullptr;
}

const PMatrix4& PMeshInstance::getPoseTransform(uint32_t index) const
{
    // The function returns a reference, so the fallback has to outlive the call; one constant
    // matrix serves all out-of-range requests.
    static const PMatrix4 identity{Vectormath::Scalar::Aos::Matrix4::identity()};
    // The reference points into the pose array, so it must not be kept across a setMesh that
    // changes the pose count.
    return index < m_currentPose.getCount() ? m_currentPose.m_els[index] : identity;
}

void PMeshInstance::setPoseTransform(uint32_t index, const PMatrix4& matrix)
{
    // The index is unsigned, so a caller's -1 arrives as 4294967295 and is dropped by this same
    // test.
    if (index < m_currentPose.getCount())
        m_currentPose.m_els[index] = matrix;
}

} // namespace Vudad::PRendering

template <>
struct Vudad::PClassHooks<Vudad::PRendering::PMeshInstance>
{
    // Over the mesh class's default object; without one nothing is written.
    static bool construct(void* memory)
    {
        PClassDescriptor* meshClass = PRendering::getExtrasInterface().mesh;
        PBase* handle = meshClass->getDefaultObject();
        if (!handle)
            return false;
        // With null memory the call only answers whether an object could be built, and constructs
        // nothing.
        if (memory)
            new (memory) PRendering::PMeshInstance(static_cast<PGeometry::PMesh*>(meshClass->objectOf(handle)));
        return true;
    }
};

// The class has no default constructor because its constructor takes a mesh, so the construct hook
// above supplies one. The last argument of an extras pointer member names an entry of the extras
// interface, such as the mesh entry that the hook reads.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstance, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_EXTRAS_POINTER_MEMBER(m_mesh, Vudad::MemberFlags::Attribute08, mesh)
    VUDAD_MEMBER(m_localToWorldMatrix, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_currentPose, Vudad::MemberFlags::Attribute08)
    VUDAD_EXTRAS_POINTER_MEMBER(m_materialSet, Vudad::MemberFlags::Attribute08, materialSet)
    VUDAD_EXTRAS_POINTER_MEMBER(m_instanceSegment, Vudad::MemberFlags::Attribute08, meshSegment)
    VUDAD_MEMBER(m_dynamicMeshInstance, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_bounds, Vudad::MemberFlags::Attribute08)
    VUDAD_EXTRAS_POINTER_MEMBER(m_lodLevel, Vudad::MemberFlags::Attribute08, lodLevel)
    VUDAD_MEMBER(m_segmentContext, Vudad::MemberFlags::Attribute08)
    VUDAD_METHOD("setVisibilityFromAnimation", &Class::setVisibilityFromAnimation)
    VUDAD_EXTRAS_METHOD("getLocalToWorldMatrix", meshInstanceGetLocalToWorldMatrix)
    VUDAD_METHOD("getBounds", &Class::getBounds)
    VUDAD_METHOD("setBounds", &Class::setBounds)
    VUDAD_EXTRAS_METHOD("getMesh", meshInstanceGetMesh)
    VUDAD_EXTRAS_METHOD("getMaterialSet", meshInstanceGetMaterialSet)
    VUDAD_METHOD("getPoseTransform", &Class::getPoseTransform)
    VUDAD_METHOD("setPoseTransform", &Class::setPoseTransform)
VUDAD_CLASS_END()

template <>
struct Vudad::PClassHooks<Vudad::PRendering::PMeshInstanceAttachPoint>
{
    // From the default objects of the world-matrix and mesh-instance classes.
    static bool construct(void* memory)
    {
        PClassDescriptor* matrixClass = PRendering::getExtrasInterface().worldMatrix;
        PBase* destination = matrixClass->getDefaultObject();
        PBase* source = getClassDescriptor<PRendering::PMeshInstance>()->getDefaultObject();
        // Both handles are checked before anything is built, because the constructor stores its
        // two pointers without testing them.
        if (!destination || !source)
            return false;
        if (memory)
            new (memory) PRendering::PMeshInstanceAttachPoint(static_cast<PWorldMatrix*>(matrixClass->objectOf(destination)),
                                                              PReflection::fromHandle<PRendering::PMeshInstance>(source));
        return true;
    }
};

// m_sourceMatrixIndex is no constructor argument and starts at 0, so a newly built attach point
// refers to the first matrix of the pose.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstanceAttachPoint, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_destination, 0)
    VUDAD_MEMBER(m_source, 0)
    VUDAD_MEMBER(m_sourceMatrixIndex, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstanceBounds, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_meshInstance, 0)
    VUDAD_MEMBER(m_worldMatrix, 0)
    VUDAD_MEMBER(m_min, 0)
    VUDAD_MEMBER(m_size, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstanceSegmentStreamBinding, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_renderDataType, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_name, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_nameHash, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_index, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_inputSet, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshSegmentContext, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMeshInstanceSegmentContext,
                  Vudad::PRendering::PMeshSegmentContext, Concrete)
    VUDAD_MEMBER(m_streamBindings, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PDynamicMeshInstance, Vudad::PBase, WithoutDefaultConstructor)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PModifierNetworkDynamicMeshInstance,
                  Vudad::PRendering::PDynamicMeshInstance, WithoutDefaultConstructor)
VUDAD_CLASS_END()

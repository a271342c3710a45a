/*
 * Sets up the layout of vertex data blocks and registers the basic geometry classes with
 * reflection. A block's stream list is either sized by setup or taken from the caller by
 * setStreams, and setup leaves a list that already has the right count alone.
 */
#include "engine/rendering/geometry_base.h"

#include "engine/core/reflection.h"

namespace Vudad::PGeometry {

// After setStreams with 3 streams, a setup for 3 keeps the caller's list, while a setup for 4
// resizes it. The streams themselves are not filled in here.
PResult PDataBlockBase::setup(uint32_t stride, uint32_t elementCount, uint32_t streamCount)
{
    // A list of the same count stays as it is, also when it is the caller's storage.
    const PResult result = streamCount == m_streams.getCount() ? Result::Ok : m_streams.resize(streamCount);
    // Stored whatever the resize returned, so a failing result does not mean the block is
    // unchanged.
    m_stride = stride;
    m_elementCount = elementCount;
    return result;
}

PResult PDataBlockBase::setStreams(PVertexStream* streams, int32_t count)
{
    // Rejected before the list is touched, so the block keeps its earlier streams. A count of 0 is
    // accepted.
    if (count < 0)
        return Result::InvalidArgument;
    // The block works on the caller's storage, which must stay alive as long as the block uses it.
    m_streams.setExternalStorage(streams, count);
    return Result::Ok;
}

} // namespace Vudad::PGeometry

// These tables name the members that reflection sees, so a member added to one of the classes
// stays unknown to it until it is listed here.
VUDAD_CLASS_BEGIN(Vudad::PGeometry::PVertexStream, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_type, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_offset, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_renderDataType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_streamSet, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PDataBlockBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_memoryType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_stride, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_elementCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_streams, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PIndexDataBlockBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_memoryType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_elementCount, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_type, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_minimumIndex, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_maximumIndex, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PSkinBoneRemap, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_hierarchyMatrixIndex, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_skeletonMatrixIndex, Vudad::MemberFlags::Attribute10)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMeshSegmentBase, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_materialIndex, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_matrixIndex, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_skinBones, Vudad::MemberFlags::Attribute10)
    VUDAD_ENUM_MEMBER(m_primitiveType, Vudad::MemberFlags::Attribute10, 6)
VUDAD_CLASS_END()

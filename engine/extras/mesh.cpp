/*
 * Gives access to a mesh's materials by index and to its skeleton matrices by name, and can empty
 * a mesh's arrays. Material access is checked against the set's count, which these methods never
 * change. The reflection entries at the end expose the data and the lookups under their member
 * names.
 */
#include "engine/extras/mesh.h"

#include <cstring>

#include "engine/core/reflection.h"
#include "engine/rendering/effect.h"

namespace Vudad::PGeometry {

// Replaces an existing slot only and never grows the set: with 3 materials, index 2 is accepted
// and index 3 gives OutOfRange. A null material is stored like any other.
PResult PMaterialSet::setMaterial(uint32_t index, PRendering::PMaterial* material)
{
    if (index >= m_materials.getCount())
        return Result::OutOfRange;
    m_materials.getStorage()[index] = material;
    return Result::Ok;
}

// Null can mean an index past the end or a slot that holds null; callers cannot tell the two
// apart.
PRendering::PMaterial* PMaterialSet::getMaterial(uint32_t index) const
{
    return index < m_materials.getCount() ? m_materials.getStorage()[index] : nullptr;
}

// A linear, case-sensitive search that returns the position in m_matrixNames. With duplicate names
// the lowest index wins, and -1 stands for a null or unknown name.
int32_t PMesh::findMatrix(const char* name) const
{
    if (!name)
        return -1;
    for (uint32_t i = 0; i < m_matrixNames.getCount(); ++i) {
        const char* text = m_matrixNames.m_els[i].c_str();
        // An entry without text is passed over but still counts, so later indices do not shift.
        if (text && std::strcmp(text, name) == 0)
            return int32_t(i);
    }
    return -1;
}

// Indices obtained from findMatrix or used with the default materials before this call no longer
// refer to anything afterwards.
void PMesh::clear()
{
    m_meshSegments.reset();
    m_skeletonMatrices.reset();
    m_defaultPose.reset();
    m_matrixParents.reset();
    m_matrixNames.reset();
    m_defaultMaterials.m_materials.reset();
}

} // namespace Vudad::PGeometry

// The segment registers no members of its own and names PMeshSegmentGL as its base class.
VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMeshSegment, Vudad::PGeometry::PMeshSegmentGL, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMesh, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_meshSegments, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_skeletonMatrices, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_skeletonBounds, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_defaultPose, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_matrixNames, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_matrixParents, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_defaultMaterials, Vudad::MemberFlags::Attribute08)
    VUDAD_METHOD("findMatrix", &Class::findMatrix)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PMaterialSet, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_materials, Vudad::MemberFlags::Attribute08)
    VUDAD_RESULT_METHOD("setMaterial", &Class::setMaterial)
    VUDAD_METHOD("getMaterial", &Class::getMaterial)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PShape, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_indices, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_indexFormat, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_indexCount, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_vertexData, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_vertexFormat, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_vertexCount, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PGeometry::PSkeletonJointBounds, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_min, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_size, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_hierarchyMatrixIndex, Vudad::MemberFlags::Attribute08)
    VUDAD_MEMBER(m_pad, Vudad::MemberFlags::Attribute08)
VUDAD_CLASS_END()

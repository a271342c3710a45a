/*
 * Skins vertices on the CPU in two steps. An initialise function first fills a palette with one
 * matrix per bone of the segment, in world space or relative to another matrix; a code function
 * then runs over the vertices, blending positions by four weights and turning directions by one
 * bone. The entry points at the end differ only in the palette's space or in how many directions
 * follow the position. The palette must be complete before the vertices are processed, as the code
 * functions only read it.
 */
#include <cstring>

#include "engine/core/matrix.h"
#include "engine/extras/mesh.h"
#include "engine/extras/modifier_code.h"
#include "engine/extras/modifier_network.h"
#include "engine/platform/assertion.h"
#include "engine/rendering/mesh_instance.h"

// Matrices here are four columns of four floats (x axis, y axis, z axis, translation).
namespace Vudad::PDynamicGeometry {

namespace {

struct PColumns
{
    // Indexed [column][row], so c[3] is the translation.
    float c[4][4];
};
// columnsOf copies a PMatrix4 byte for byte, which holds only while the two sizes match.
static_assert(sizeof(PColumns) == sizeof(PMatrix4));

PColumns columnsOf(const PMatrix4& matrix)
{
    PColumns m;
    std::memcpy(&m, matrix.m_elements, sizeof m);
    return m;
}

PColumns multiply(const PColumns& a, const PColumns& b)
{
    // The brackets fix the order of the additions; regrouping them can change the last bits of a
    // float result.
    PColumns r;
    for (int j = 0; j < 4; ++j)
        for (int row = 0; row < 4; ++row)
            r.c[j][row] = ((a.c[0][row] * b.c[j][0] + a.c[1][row] * b.c[j][1]) + a.c[2][row] * b.c[j][2]) +
                          a.c[3][row] * b.c[j][3];
    return r;
}

// The upper 3x4 part inverted; bottom row 0, 0, 0, 1.
PColumns affineInverse(const PColumns& m)
{
    auto at = [&](int row, int column) { return m.c[column][row]; };
    const float c00 = at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
    const float c01 = at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2);
    const float c02 = at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0);
    const float determinant = at(0, 0) * c00 + at(0, 1) * c01 + at(0, 2) * c02;
    // The upper 3x3 part must be invertible, since its determinant is the divisor. The three
    // cofactors above serve both the determinant and the first column of the inverse.
    const float s = 1.0f / determinant;
    float inverse[3][3]; // [row][column]
    inverse[0][0] = c00 * s;
    inverse[1][0] = c01 * s;
    inverse[2][0] = c02 * s;
    inverse[0][1] = (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) * s;
    inverse[1][1] = (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) * s;
    inverse[2][1] = (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) * s;
    inverse[0][2] = (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) * s;
    inverse[1][2] = (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) * s;
    inverse[2][2] = (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) * s;
    PColumns r{};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            r.c[column][row] = inverse[row][column];
    // The new translation is the old one taken through the inverted 3x3 part and negated: a scale
    // of 2 with translation 6 gives -(0.5 * 6) = -3.
    for (int row = 0; row < 3; ++row)
        r.c[3][row] = -(inverse[row][0] * m.c[3][0] + inverse[row][1] * m.c[3][1] + inverse[row][2] * m.c[3][2]);
    r.c[3][3] = 1.0f;
    return r;
}

uint32_t initialisePalette(void* destination, PModifierNetworkJobContext* context, bool local)
{
    const PRendering::PSegmentRenderContext* draw = context->m_segmentContext;
    VUDAD_ASSERT_MSG(draw && draw->m_segment, "a skinned segment's job knows its draw");
    const PArray<PGeometry::PSkinBoneRemap, 2>& bones = draw->m_segment->m_skinBones;
    // One 64-byte matrix per bone, so 3 bones need 192 bytes.
    const uint32_t size = 64 * bones.getCount();
    // A null destination asks for the size only. That is answered before the mesh and pose are
    // looked at, so they need not be present yet.
    if (!destination || size == 0)
        return size;
    VUDAD_ASSERT(draw->m_meshInstance && draw->m_meshInstance->m_mesh && draw->m_poseMatrices);
    const PGeometry::PMesh& mesh = *draw->m_meshInstance->m_mesh;
    const PMatrix4* pose = draw->m_poseMatrices;
    // The local form reads the matrix stored just before the pose array, so the pose pointer must
    // have one in front of it. The world form never touches it.
    const PColumns toLocal = local ? affineInverse(columnsOf(pose[-1])) : PColumns{};
    auto* palette = static_cast<PColumns*>(destination);
    const PGeometry::PSkinBoneRemap* remaps = bones.m_els;
    for (uint32_t b = 0; b < bones.getCount(); ++b) {
        // A remap holds two separate indices, one into the pose and one into the mesh's skeleton
        // matrices. The palette follows the order of the segment's own bones, which is what the
        // vertices' bone indices count in.
        PColumns bone = columnsOf(pose[remaps[b].m_hierarchyMatrixIndex]);
        if (local)
            bone = multiply(toLocal, bone);
        // The skeleton matrix stands on the right and so acts on the vertex first, before the
        // bone's pose.
        palette[b] = multiply(bone, columnsOf(mesh.m_skeletonMatrices.m_els[remaps[b].m_skeletonMatrixIndex]));
    }
    return size;
}

struct PVector3
{
    float x, y, z;
};

PVector3 load3(const void* elements, uint32_t e)
{
    PVector3 v;
    // Elements are packed 12 bytes apart, element 5 starting at byte 60; copying bytes puts no
    // alignment demand on the stream.
    std::memcpy(&v, static_cast<const uint8_t*>(elements) + 12 * size_t(e), 12);
    return v;
}

void store3(void* elements, uint32_t e, const PVector3& v)
{
    std::memcpy(static_cast<uint8_t*>(elements) + 12 * size_t(e), &v, 12);
}

// ((col0 x p.x + col3) + col1 x p.y) + col2 x p.z
PVector3 transformPoint(const PColumns& m, const PVector3& p)
{
    PVector3 r;
    float* out = &r.x;
    for (int row = 0; row < 3; ++row)
        out[row] = ((m.c[0][row] * p.x + m.c[3][row]) + m.c[1][row] * p.y) + m.c[2][row] * p.z;
    return r;
}

// Leaves out the translation column, so moving a bone does not alter a normal or tangent.
PVector3 transformDirection(const PColumns& m, const PVector3& d)
{
    PVector3 r;
    float* out = &r.x;
    for (int row = 0; row < 3; ++row)
        out[row] = (m.c[0][row] * d.x + m.c[1][row] * d.y) + m.c[2][row] * d.z;
    return r;
}

// Inputs: position, [normal, [tangent,]] weights, indices; outputs in the same order.
void skinElements(const void* state, uint32_t count, const void* const* inputs, void* const* outputs,
                  uint32_t directions)
{
    const auto* palette = static_cast<const PColumns*>(state);
    // The directions push these streams back: with one, weights are input 2 and indices input 3;
    // with two, inputs 3 and 4.
    const auto* weights = static_cast<const uint8_t*>(inputs[1 + directions]);
    const auto* indices = static_cast<const uint8_t*>(inputs[2 + directions]);
    for (uint32_t e = 0; e < count; ++e) {
        float w[4];
        std::memcpy(w, weights + 16 * size_t(e), sizeof w);
        // Four byte-sized indices per vertex. All four matrices are read even where the weight is
        // 0, so unused indices must also lie inside the palette.
        const uint8_t* i = indices + 4 * size_t(e);
        PVector3 terms[4];
        for (int k = 0; k < 4; ++k) {
            const PVector3 p = transformPoint(palette[i[k]], load3(inputs[0], e));
            // Weights are used as they come, without normalising: 0.75 and 0.25 on x values 4 and
            // 8 give 3 + 2 = 5, while weights adding up to less than 1 pull the vertex towards the
            // origin.
            terms[k] = {w[k] * p.x, w[k] * p.y, w[k] * p.z};
        }
        const PVector3 position{((terms[1].x + terms[0].x) + terms[2].x) + terms[3].x,
                                ((terms[1].y + terms[0].y) + terms[2].y) + terms[3].y,
                                ((terms[1].z + terms[0].z) + terms[2].z) + terms[3].z};
        store3(outputs[0], e, position);
        // Directions follow the first bone alone, unblended, and are not brought back to unit
        // length, so a scaled bone scales them too.
        for (uint32_t d = 1; d <= directions; ++d)
            store3(outputs[d], e, transformDirection(palette[i[0]], load3(inputs[d], e)));
    }
}

} // namespace

// Uses the pose matrices as they stand, leaving the skinned vertices in the pose's own space.
uint32_t skinInitialiseStateWorld(void* destination, PModifierNetworkJobContext* context)
{
    return initialisePalette(destination, context, false);
}

// Takes the bones through the inverse of the matrix before the pose, giving vertices relative to
// it.
uint32_t skinInitialiseStateLocal(void* destination, PModifierNetworkJobContext* context)
{
    return initialisePalette(destination, context, true);
}

// One direction: inputs are position, normal, weights, indices; outputs are position and normal.
void skinCode(const void* palette, uint32_t count, const void* const* inputs, void* const* outputs, void*)
{
    skinElements(palette, count, inputs, outputs, 1);
}

// Two directions: the tangent follows the normal in both inputs and outputs.
void skinCodeTangent(const void* palette, uint32_t count, const void* const* inputs, void* const* outputs, void*)
{
    skinElements(palette, count, inputs, outputs, 2);
}

// No directions: weights directly follow the position, and only positions are written.
void skinCodeVertex(const void* palette, uint32_t count, const void* const* inputs, void* const* outputs, void*)
{
    skinElements(palette, count, inputs, outputs, 0);
}

} // namespace Vudad::PDynamicGeometry

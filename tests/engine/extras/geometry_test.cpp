/*
 * Pins down the layout, registered members, defaults and ownership rules of the mesh classes.
 * Sizes and offsets are compared with literal tables, so moving a field or registering it in
 * another place makes a comparison fail. The other tests fill meshes, segments and material sets
 * by hand, then check that copies own their storage, that lookups cope with misses, and what clear
 * leaves behind. The fixture starts the engine first, because the tables are read from the
 * registered descriptors.
 */
#include "engine/extras/dynamic_mesh.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/effect.h"
#include "extras_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::PGeometry;
using extras_test::memberTable;
using extras_test::methodNames;
using Table = std::vector<std::string>;

namespace {

// Adds nothing to its base but the suite name; the engine is started once, before the first test
// of the suite.
class Geometry : public extras_test::StartedEngine
{
};

PSkinBoneRemap bone(uint16_t hierarchy, uint16_t skeleton)
{
    PSkinBoneRemap remap;
    remap.m_hierarchyMatrixIndex = hierarchy;
    remap.m_skeletonMatrixIndex = skeleton;
    return remap;
}

// A null in the list is a valid entry: it takes up its place, so the names after it keep the index
// they have in the argument list.
PMesh meshWithNames(std::initializer_list<const char*> names)
{
    PMesh mesh;
    EXPECT_EQ(mesh.m_matrixNames.resize(uint32_t(names.size())), Result::Ok);
    uint32_t i = 0;
    for (const char* name : names)
        EXPECT_EQ(mesh.m_matrixNames.m_els[i++].assign(name), Result::Ok);
    return mesh;
}

} // namespace

// Native sizes: arrays and the material set are a count word and an 8-byte pointer or slot.
TEST_F(Geometry, ClassesRegisterTheirMembersInOrderWithTheirFlags)
{
    // These are checked at compile time, so a changed size stops the build before any table of
    // offsets is compared.
    static_assert(sizeof(PSkinBoneRemap) == 4 && alignof(PSkinBoneRemap) == 2);
    static_assert(sizeof(PSkeletonJointBounds) == 32);
    static_assert(sizeof(PMaterialSet) == 16);
    // Six arrays and the material set at 16 bytes each: 7 x 16 = 112, which is also why the
    // offsets of PMesh below rise in steps of 16.
    static_assert(sizeof(PMesh) == 112);
    static_assert(sizeof(PShape) == 56);
    static_assert(sizeof(PDynamicDataBlock) == 40);
    // Each entry is name, decimal offset and hexadecimal flags. The order is that of registration,
    // not of memory: m_type at 16 comes before m_offset at 0.
    EXPECT_EQ(memberTable<PVertexStream>(),
              (Table{"m_type:16:10", "m_offset:0:10", "m_renderDataType:8:12", "m_streamSet:17:10"}));
    EXPECT_EQ(memberTable<PSkinBoneRemap>(), (Table{"m_hierarchyMatrixIndex:0:10", "m_skeletonMatrixIndex:2:10"}));
    EXPECT_EQ(memberTable<PMeshSegmentBase>(),
              (Table{"m_materialIndex:0:10", "m_matrixIndex:4:10", "m_skinBones:8:10", "m_primitiveType:24:30"}));
    // memberTable reads one descriptor without its ancestors, so the inherited members do not
    // appear here. The vertex and index data that PMeshSegment adds are not registered.
    EXPECT_TRUE(memberTable<PMeshSegment>().empty());
    // The index and the pad occupy the last four bytes of the two 16-byte halves, at 12 and 28,
    // behind m_min and m_size.
    EXPECT_EQ(memberTable<PSkeletonJointBounds>(),
              (Table{"m_min:0:8", "m_size:16:8", "m_hierarchyMatrixIndex:12:8", "m_pad:28:8"}));
    EXPECT_EQ(memberTable<PMesh>(), (Table{"m_meshSegments:0:8", "m_skeletonMatrices:16:8", "m_skeletonBounds:32:8",
                                          "m_defaultPose:48:8", "m_matrixNames:64:8", "m_matrixParents:80:8",
                                          "m_defaultMaterials:96:8"}));
    EXPECT_EQ(methodNames<PMesh>(), (Table{"findMatrix"}));
    EXPECT_EQ(memberTable<PMaterialSet>(), (Table{"m_materials:0:8"}));
    EXPECT_EQ(methodNames<PMaterialSet>(), (Table{"setMaterial", "getMaterial"}));
    EXPECT_EQ(memberTable<PShape>(), (Table{"m_indices:8:8", "m_indexFormat:49:8", "m_indexCount:0:8",
                                           "m_vertexData:32:8", "m_vertexFormat:48:8", "m_vertexCount:24:8"}));
    EXPECT_EQ(memberTable<PDynamicDataBlock>(),
              (Table{"m_stride:0:10", "m_elementCount:4:10", "m_streams:8:10", "m_data:24:10"}));
    // Container classes are found by the exact spelling of their type, including the space in
    // "PMaterial *" and the count in "PUInt8,4", so these strings must match the registered names
    // to the character.
    for (const char* container : {"PArray<PSkinBoneRemap>", "PArray<PMeshSegment>", "PArray<PMatrix4>",
                                  "PArray<PSkeletonJointBounds>", "PArray<PString>", "PArray<PInt32>",
                                  "PSharray<PMaterial *>", "PArray<PVertexStream>", "PArray<PUInt8,4>", "PArray<PUInt8>"})
        EXPECT_NE(PNamespace::GetGlobalNamespace().getClassDescriptor(container), nullptr) << container;
}

TEST_F(Geometry, NewObjectsTakeTheirDefaults)
{
    const PMeshSegment segment;
    EXPECT_EQ(segment.m_materialIndex, 0u);
    EXPECT_EQ(segment.m_matrixIndex, -1);
    EXPECT_EQ(segment.m_skinBones.getCount(), 0u);
    EXPECT_EQ(segment.m_primitiveType, 6);
    EXPECT_EQ(segment.m_vertexData.getCount(), 0u);
    EXPECT_EQ(segment.m_indexData.m_type, 52);
    EXPECT_EQ(segment.m_indexData.m_elementCount, 0u);

    const PVertexStream stream;
    EXPECT_EQ(stream.m_offset, 0u);
    EXPECT_EQ(stream.m_renderDataType, nullptr);
    EXPECT_EQ(stream.m_type, 52);
    EXPECT_EQ(stream.m_streamSet, 255);

    const PShape shape;
    EXPECT_EQ(shape.m_indexFormat, 52);
    EXPECT_EQ(shape.m_vertexFormat, 52);
    // The four counts are added so that one check covers them all; a single stray count shows in
    // the sum.
    EXPECT_EQ(shape.m_indexCount + shape.m_vertexCount + shape.m_indices.getCount() + shape.m_vertexData.getCount(), 0u);

    // The descriptors' default objects agree with construction.
    const auto* defaultStream = static_cast<const PVertexStream*>(
        getClassDescriptor<PVertexStream>()->objectOf(getClassDescriptor<PVertexStream>()->getDefaultObject()));
    EXPECT_EQ(defaultStream->m_type, 52);
    EXPECT_EQ(defaultStream->m_streamSet, 255);
    const PSkeletonJointBounds bounds;
    // Compared as raw bytes, so the index and the pad have to be zero along with the bounds. The
    // 32 is the size asserted in the layout test.
    EXPECT_EQ(std::memcmp(&bounds, std::string(32, '\0').data(), 32), 0);
}

TEST_F(Geometry, ASegmentCopyOwnsIndependentBonesAndBlocks)
{
    // On the heap so that the source can be ended before the copy. If the copy shared any storage,
    // the reads after reset() would touch freed memory.
    auto source = std::make_unique<PMeshSegment>();
    source->m_materialIndex = 2;
    source->m_matrixIndex = 5;
    source->m_primitiveType = 3;
    ASSERT_EQ(source->m_skinBones.resize(3), Result::Ok);
    for (uint16_t i = 0; i < 3; ++i)
        source->m_skinBones.m_els[i] = bone(i, uint16_t(10 + i));
    ASSERT_EQ(source->m_vertexData.resize(2), Result::Ok);
    source->m_vertexData.m_els[1].m_stride = 20;
    source->m_indexData.m_elementCount = 6;

    const auto copy = std::make_unique<PMeshSegment>(*source);
    EXPECT_EQ(copy->m_materialIndex, 2u);
    EXPECT_EQ(copy->m_matrixIndex, 5);
    EXPECT_EQ(copy->m_primitiveType, 3);
    ASSERT_EQ(copy->m_skinBones.getCount(), 3u);
    EXPECT_NE(copy->m_skinBones.m_els, source->m_skinBones.m_els);
    // The third bone was made as bone(2, 10 + 2), hence 12.
    EXPECT_EQ(copy->m_skinBones.m_els[2].m_skeletonMatrixIndex, 12);
    ASSERT_EQ(copy->m_vertexData.getCount(), 2u);
    EXPECT_NE(copy->m_vertexData.m_els, source->m_vertexData.m_els);
    EXPECT_EQ(copy->m_vertexData.m_els[1].m_stride, 20u);
    EXPECT_EQ(copy->m_indexData.m_elementCount, 6u);

    source.reset();
    EXPECT_EQ(copy->m_skinBones.m_els[1].m_hierarchyMatrixIndex, 1);
    EXPECT_EQ(copy->m_vertexData.m_els[1].m_stride, 20u);
}

// Storage in a loaded cluster is the cluster's: freeing it would be caught by the sanitizer.
TEST_F(Geometry, BorrowedArraysAreNeverFreedButCopiesOwnTheirs)
{
    PSkinBoneRemap bones[2] = {bone(1, 2), bone(3, 4)};
    PMatrix4 matrices[2] = {};
    matrices[1].m_elements[12] = 7.0f;
    PSkeletonJointBounds joints[1];
    joints[0].m_size[1] = 2.0f;
    alignas(2) static const char root[] = "root";
    PString names[1];
    ASSERT_EQ(names[0].setExternalBuffer(root, 0), Result::Ok);
    int32_t parents[2] = {-1, 0};
    PMeshSegment segments[1];
    // A borrowed array inside a borrowed array: copying the mesh has to go down both levels, which
    // the check on the copy's m_skinBones confirms.
    segments[0].m_skinBones.setExternalStorage(bones, 2);
    PRendering::PMaterial materials[2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    PRendering::PMaterial* materialList[2] = {&materials[0], &materials[1]};

    // Declared outside the block so that it outlives the mesh it is copied from. Ending that mesh
    // must leave the local arrays above alone, as they are not its own to free.
    PMesh copy;
    {
        PMesh loaded;
        loaded.m_meshSegments.setExternalStorage(segments, 1);
        loaded.m_skeletonMatrices.setExternalStorage(matrices, 2);
        loaded.m_skeletonBounds.setExternalStorage(joints, 1);
        loaded.m_defaultPose.setExternalStorage(matrices, 2);
        loaded.m_matrixNames.setExternalStorage(names, 1);
        loaded.m_matrixParents.setExternalStorage(parents, 2);
        loaded.m_defaultMaterials.m_materials.setExternalStorage(materialList, 2);
        // This is assignment to a mesh that already exists, not copy construction, so it is the
        // assignment operator that has to turn borrowed arrays into owned ones.
        copy = loaded;
        EXPECT_EQ(copy.findMatrix("root"), 0);
    }
    // Ownership is a flag bit inside the count word, so the raw m_count is read here; an element
    // count taken from it directly would be wrong for a borrowed array.
    for (uint32_t countWord : {copy.m_meshSegments.m_count, copy.m_skeletonMatrices.m_count,
                               copy.m_skeletonBounds.m_count, copy.m_defaultPose.m_count, copy.m_matrixNames.m_count,
                               copy.m_matrixParents.m_count, copy.m_defaultMaterials.m_materials.m_count})
        EXPECT_EQ(countWord & kArrayNotOwned, 0u);
    // A different address shows that the storage is new, and the values planted above, such as the
    // 7.0f in element 12, show that the contents came along.
    EXPECT_NE(copy.m_skeletonMatrices.m_els, matrices);
    EXPECT_EQ(copy.m_defaultPose.m_els[1].m_elements[12], 7.0f);
    EXPECT_EQ(copy.m_skeletonBounds.m_els[0].m_size[1], 2.0f);
    EXPECT_NE(copy.m_meshSegments.m_els[0].m_skinBones.m_els, bones);
    EXPECT_EQ(copy.m_meshSegments.m_els[0].m_skinBones.m_els[1].m_hierarchyMatrixIndex, 3);
    EXPECT_NE(copy.m_matrixNames.m_els[0].c_str(), names[0].c_str());
    EXPECT_EQ(copy.m_matrixParents.m_els[0], -1);
    // The array of pointers is duplicated but the materials are not, so entry 1 still leads to the
    // same material.
    EXPECT_EQ(copy.m_defaultMaterials.getMaterial(1), &materials[1]);
    EXPECT_NE(copy.m_defaultMaterials.m_materials.getStorage(), materialList);
}

TEST_F(Geometry, MatricesAreFoundByTheirExactName)
{
    const PMesh mesh = meshWithNames({"root", "arm", "Arm"});
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // arm and Arm are separate entries, and ARM matches neither. A null name is a miss as well,
    // not an error.
    for (const Case& c : {Case{"Arm", 2}, Case{"arm", 1}, Case{"ARM", -1}, Case{"root", 0}, Case{nullptr, -1}})
        EXPECT_EQ(mesh.findMatrix(c.name), c.index) << (c.name ? c.name : "null");

    PMesh gaps = meshWithNames({nullptr, "hand", "hand"});
    // The unset name at index 0 has to be passed over without being read, and of two equal names
    // the first wins: 1, not 2.
    EXPECT_EQ(gaps.findMatrix("hand"), 1);
    EXPECT_EQ(PMesh().findMatrix("hand"), -1);
}

TEST_F(Geometry, ClearEmptiesAllButTheSkeletonBounds)
{
    PMesh mesh = meshWithNames({"root", "arm"});
    ASSERT_EQ(mesh.m_meshSegments.resize(2), Result::Ok);
    ASSERT_EQ(mesh.m_skeletonMatrices.resize(2), Result::Ok);
    ASSERT_EQ(mesh.m_skeletonBounds.resize(3), Result::Ok);
    ASSERT_EQ(mesh.m_defaultPose.resize(2), Result::Ok);
    ASSERT_EQ(mesh.m_matrixParents.resize(2), Result::Ok);
    ASSERT_EQ(mesh.m_defaultMaterials.m_materials.resize(3), Result::Ok);
    mesh.clear();
    for (uint32_t count : {mesh.m_meshSegments.getCount(), mesh.m_skeletonMatrices.getCount(),
                           mesh.m_defaultPose.getCount(), mesh.m_matrixNames.getCount(),
                           mesh.m_matrixParents.getCount(), mesh.m_defaultMaterials.m_materials.getCount()})
        EXPECT_EQ(count, 0u);
    // The bounds outlast clear, so code that refills a cleared mesh must resize or overwrite them
    // itself, or the old three remain.
    EXPECT_EQ(mesh.m_skeletonBounds.getCount(), 3u);
}

TEST_F(Geometry, MaterialSetsNeverGrowThroughTheirMethods)
{
    PRendering::PMaterial first(nullptr, nullptr), second(nullptr, nullptr), third(nullptr, nullptr),
        replacement(nullptr, nullptr);
    PMaterialSet two;
    // The array is sized directly because setMaterial writes only within the existing count.
    ASSERT_EQ(two.m_materials.resize(2), Result::Ok);
    EXPECT_EQ(two.setMaterial(0, &first), Result::Ok);
    EXPECT_EQ(two.setMaterial(1, &second), Result::Ok);
    // With a count of 2, index 2 is one past the end. The call is refused and the count stays 2,
    // rather than the set growing to fit.
    EXPECT_EQ(two.setMaterial(2, &replacement), Result::OutOfRange);
    EXPECT_EQ(two.m_materials.getCount(), 2u);
    EXPECT_EQ(two.getMaterial(1), &second);

    PMaterialSet three = two;
    // Growing is done on the array itself, and it keeps the earlier entries: material 0 is still
    // first at the end of this block.
    ASSERT_EQ(three.m_materials.resize(3), Result::Ok);
    EXPECT_EQ(three.setMaterial(2, &third), Result::Ok);
    // A slot that is already filled can be set again, and the new material takes the place of
    // third.
    EXPECT_EQ(three.setMaterial(2, &replacement), Result::Ok);
    EXPECT_EQ(three.getMaterial(2), &replacement);
    EXPECT_EQ(three.getMaterial(0), &first);

    PMaterialSet one;
    ASSERT_EQ(one.m_materials.resize(1), Result::Ok);
    ASSERT_EQ(one.setMaterial(0, &first), Result::Ok);
    EXPECT_EQ(one.getMaterial(0), &first);
    EXPECT_EQ(one.getMaterial(1), nullptr);
    const PMaterialSet empty;
    // In an empty set even index 0 is out of range. The largest index would read as -1 in a signed
    // comparison and slip under the count, so it checks that the bound is unsigned.
    for (uint32_t index : {0u, 1u, 0xFFFFFFFFu})
        EXPECT_EQ(empty.getMaterial(index), nullptr);
}

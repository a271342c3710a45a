/*
 * Checks how a mesh instance follows its mesh and how the renderer's scene-wide parameter blocks
 * are handed out. The instance tests build small meshes, bind instances to them, and compare
 * segment contexts, pose and material set after a mesh change, a failed change, animation calls
 * and Lua calls. The block tests drive one camera, scene and renderer through a ring of sixteen
 * blocks that lives in shared static state, so a block's position depends on earlier updates. The
 * last test follows the camera's matrices into the renderer, where setting a camera also drops the
 * current block.
 */
#include "engine/extras/camera.h"
#include "engine/extras/mesh.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/scene_wide_parameter_buffer.h"
#include "tests/engine/extras/extras_scripts.h"
#include "tests/engine/extras/extras_test_support.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Vudad;
using namespace Vudad::PRendering;
using Vectormath::Scalar::Aos::Matrix4;
using Vectormath::Scalar::Aos::Vector4;

namespace {

class MeshInstances : public extras_test::StartedEngine
{
protected:
    // A mesh of `segments` segments and `poses` pose matrices, matrix i translated by i in x.
    static void shape(PGeometry::PMesh& mesh, uint32_t segments, uint32_t poses)
    {
        // A failing ASSERT returns from this helper alone, and the calling test carries on with a
        // mesh that is only partly shaped.
        ASSERT_EQ(mesh.m_meshSegments.resize(segments), Result::Ok);
        ASSERT_EQ(mesh.m_defaultPose.resize(poses), Result::Ok);
        for (uint32_t i = 0; i < poses; ++i) {
            mesh.m_defaultPose.m_els[i] = PMatrix4(Matrix4::identity());
            // Element 12 is the x translation of the column-major matrix, so pose matrix 1 is
            // recognised later by the value 1.
            mesh.m_defaultPose.m_els[i].m_elements[12] = float(i);
        }
    }

    // Instances hold plain pointers to their mesh. As fixture members these meshes outlive the
    // instances declared inside the tests.
    PGeometry::PMesh three, two;
};

} // namespace

TEST_F(MeshInstances, SetMeshKeepsContextsOfTheSameCountAndReplacesOthers)
{
    shape(three, 3, 2);
    shape(two, 2, 0);
    // The constructor sizes the contexts by the segment count, three here, and copies the default
    // pose of two matrices.
    PMeshInstance instance(&three);
    ASSERT_EQ(instance.m_segmentContext.getCount(), 3u);
    EXPECT_EQ(instance.m_segmentContext.m_els[2].m_cachedVariantIndex, -1);
    ASSERT_EQ(instance.m_currentPose.getCount(), 2u);
    EXPECT_EQ(instance.m_currentPose.m_els[1].m_elements[12], 1.0f);
    EXPECT_EQ(instance.m_materialSet, &three.m_defaultMaterials);

    PMeshInstanceSegmentStreamBinding binding;
    // This reference survives setMesh only if the context array stays where it is, which is what
    // the address check after the call establishes.
    PMeshInstanceSegmentContext& context = instance.m_segmentContext.m_els[1];
    context.m_cachedVariantIndex = 7;
    ASSERT_EQ(context.m_streamBindings.resize(1), Result::Ok);
    context.m_streamBindings.getStorage()[0] = &binding;
    PGeometry::PMaterialSet own;
    // A replaced material set does not outlast setMesh: the instance goes back to the new mesh's
    // defaults even when its contexts are kept.
    instance.m_materialSet = &own;
    PGeometry::PMesh alsoThree;
    shape(alsoThree, 3, 2);
    // Three segments meet three existing contexts, so the array is kept in place with its cached
    // variant 7 and its binding.
    ASSERT_EQ(instance.setMesh(alsoThree), Result::Ok);
    EXPECT_EQ(instance.m_mesh, &alsoThree);
    EXPECT_EQ(&instance.m_segmentContext.m_els[1], &context);
    EXPECT_EQ(context.m_cachedVariantIndex, 7);
    EXPECT_EQ(context.m_streamBindings.getStorage()[0], &binding);
    EXPECT_EQ(instance.m_materialSet, &alsoThree.m_defaultMaterials);

    // Going from three segments to two replaces the contexts. The new ones start with variant -1
    // and no bindings, and the pose becomes empty because this mesh has no default pose.
    ASSERT_EQ(instance.setMesh(two), Result::Ok);
    ASSERT_EQ(instance.m_segmentContext.getCount(), 2u);
    EXPECT_EQ(instance.m_segmentContext.m_els[1].m_cachedVariantIndex, -1);
    EXPECT_EQ(instance.m_segmentContext.m_els[1].m_streamBindings.getCount(), 0u);
    EXPECT_EQ(instance.m_currentPose.getCount(), 0u);
}

// Either array it cannot have leaves the instance as it was, so no instance draws with fewer
// contexts than its mesh has segments or with another mesh's pose.
TEST_F(MeshInstances, ASetMeshThatCannotHaveItsArraysLeavesTheInstanceUnchanged)
{
    shape(two, 2, 1);
    PMeshInstance instance(&two);
    // The raw array addresses are remembered as well as the counts, so a reallocation to the same
    // size would be noticed too.
    const PMeshInstanceSegmentContext* contexts = instance.m_segmentContext.m_els;
    const PMatrix4* pose = instance.m_currentPose.m_els;
    // Borrowed storage claiming a count no memory holds; only the count is read.
    PGeometry::PMeshSegment segment;
    PMatrix4 matrix;
    // In the second round the three contexts can be allocated and only the pose fails, so setMesh
    // must not adopt new contexts before it has storage for both arrays.
    for (const bool segmentsFail : {true, false}) {
        SCOPED_TRACE(segmentsFail ? "contexts" : "pose");
        PGeometry::PMesh forged;
        // Counts of 3 and 3 differ from the instance's 2 and 1, so neither of the existing arrays
        // could simply be reused.
        shape(forged, 3, 3);
        if (segmentsFail)
            forged.m_meshSegments.setExternalStorage(&segment, int(kArrayCountMask));
        else
            forged.m_defaultPose.setExternalStorage(&matrix, int(kArrayCountMask));
        EXPECT_EQ(instance.setMesh(forged), Result::OutOfMemory);
        EXPECT_EQ(instance.m_mesh, &two);
        EXPECT_EQ(instance.m_segmentContext.m_els, contexts);
        EXPECT_EQ(instance.m_segmentContext.getCount(), 2u);
        EXPECT_EQ(instance.m_currentPose.m_els, pose);
        EXPECT_EQ(instance.m_currentPose.getCount(), 1u);
        EXPECT_EQ(instance.m_materialSet, &two.m_defaultMaterials);
    }
}

TEST_F(MeshInstances, PoseTransformsOutsideThePoseAreIgnoredOrReadAsTheIdentity)
{
    // Two pose matrices make 0 and 1 the valid indices, and 2 the first one outside.
    shape(three, 1, 2);
    PMeshInstance instance(&three);
    PMatrix4 moved{Matrix4::identity()};
    moved.m_elements[13] = 5.0f;
    instance.setPoseTransform(2, moved);
    instance.setPoseTransform(0, moved);
    EXPECT_EQ(instance.getPoseTransform(0).m_elements[13], 5.0f);
    // Had the write to index 2 been clamped to the last matrix, this would read 0, because `moved`
    // has no x translation.
    EXPECT_EQ(instance.getPoseTransform(1).m_elements[12], 1.0f);
    // An outside index still yields a reference to a full matrix, so callers need no null check;
    // its sixteen elements are compared with the identity.
    const PMatrix4& outside = instance.getPoseTransform(2);
    const PMatrix4 identity{Matrix4::identity()};
    EXPECT_EQ(std::vector<float>(outside.m_elements, outside.m_elements + 16),
              std::vector<float>(identity.m_elements, identity.m_elements + 16));
}

TEST_F(MeshInstances, VisibilityFromAnimationLinksTheBoundsWhilePositive)
{
    shape(three, 1, 0);
    PMeshInstance instance(&three);
    // The two vectors differ only in x: 0.25 counts as visible and 0 as hidden.
    const Vector4 shown(0.25f, 0, 0, 0), hidden(0.0f, 0, 0, 0);
    instance.setVisibilityFromAnimation(&shown); // no bounds: nothing
    PMeshInstanceBounds bounds;
    const float minimum[3] = {1, 2, 3}, maximum[3] = {4, 6, 8};
    // Bounds are kept as a minimum and a size, not as two corners: (4, 6, 8) minus (1, 2, 3) gives
    // (3, 4, 5).
    bounds.setFromCorners(minimum, maximum);
    EXPECT_EQ(std::vector<float>(bounds.m_min, bounds.m_min + 3), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(std::vector<float>(bounds.m_size, bounds.m_size + 3), (std::vector<float>{3, 4, 5}));
    instance.setBounds(&bounds);
    instance.setVisibilityFromAnimation(&shown);
    EXPECT_EQ(bounds.m_meshInstance, &instance);
    // A null value carries no visibility, so the link made by the previous call stays.
    instance.setVisibilityFromAnimation(nullptr);
    EXPECT_EQ(bounds.m_meshInstance, &instance);
    instance.setVisibilityFromAnimation(&hidden);
    EXPECT_EQ(bounds.m_meshInstance, nullptr);
}

TEST_F(MeshInstances, TheDescriptorBuildsAnInstanceOverTheMeshClassDefaultObject)
{
    PClassDescriptor* descriptor = getClassDescriptor<PMeshInstance>();
    // The default object is handed out as a PBase handle, and objectOf turns that handle back into
    // the address of the instance.
    PBase* handle = descriptor->getDefaultObject();
    ASSERT_NE(handle, nullptr);
    auto* instance = static_cast<PMeshInstance*>(descriptor->objectOf(handle));
    EXPECT_NE(instance->m_mesh, nullptr);
    EXPECT_EQ(instance->m_materialSet, &instance->m_mesh->m_defaultMaterials);
    EXPECT_EQ(extras_test::methodNames<PMeshInstance>(),
              (std::vector<std::string>{"setVisibilityFromAnimation", "getLocalToWorldMatrix", "getBounds", "setBounds",
                                        "getMesh", "getMaterialSet", "getPoseTransform", "setPoseTransform"}));
}

namespace {

class MeshInstanceScripts : public ExtrasTest::Scripts
{
protected:
    // gtest calls this once before the first test of the suite. The static engine objects have to
    // be constructed before initializeEngine uses them.
    static void SetUpTestSuite()
    {
        constructStaticEngineObjects();
        ASSERT_EQ(initializeEngine(), Result::Ok);
    }
};

} // namespace

TEST_F(MeshInstanceScripts, ScriptsReadCopiesOfThePoseAndReachTheMeshAndItsMaterials)
{
    PGeometry::PMesh mesh;
    ASSERT_EQ(mesh.m_meshSegments.resize(1), Result::Ok);
    ASSERT_EQ(mesh.m_defaultPose.resize(2), Result::Ok);
    mesh.m_defaultPose.m_els[0] = mesh.m_defaultPose.m_els[1] = PMatrix4(Matrix4::identity());
    mesh.m_defaultPose.m_els[1].m_elements[12] = 1.0f;
    PMeshInstance instance(&mesh);
    setGlobal("instance", &instance);
    // Lua indexes the matrix elements from 1, so p[13] is m_elements[12], while pose indices stay
    // zero-based. Index 2 is past the pose and its write is ignored; index 7 reads the identity,
    // whose translation is 0. The nil comparisons become 1 or 0 so that they can be read back as
    // numbers.
    ASSERT_EQ(lua.run("p = instance:getPoseTransform(1)\n"
                      "x = p[13]\n"
                      "instance:setPoseTransform(0, p)\n"
                      "instance:setPoseTransform(2, p)\n"
                      "outside = instance:getPoseTransform(7)[13]\n"
                      "meshes = instance:getMesh():findMatrix('none')\n"
                      "hasSet = instance:getMaterialSet() ~= nil and 1 or 0\n"
                      "noBounds = instance:getBounds() == nil and 1 or 0\n"
                      "noPlace = instance:getLocalToWorldMatrix() == nil and 1 or 0\n"),
              "");
    EXPECT_EQ(lua.number("x"), 1);
    // The script's write to index 0 reached the instance itself: matrix 0 started as the identity
    // and now has matrix 1's translation.
    EXPECT_EQ(instance.m_currentPose.m_els[0].m_elements[12], 1.0f);
    EXPECT_EQ(lua.number("outside"), 0);
    EXPECT_EQ(lua.number("meshes"), -1);
    EXPECT_EQ(lua.number("hasSet"), 1);
    EXPECT_EQ(lua.number("noBounds"), 1);
    EXPECT_EQ(lua.number("noPlace"), 1);
}

namespace {

class SceneWideParameters : public extras_test::StartedEngine
{
protected:
    // Camera, scene and renderer are the same on each call, so a test that changes only m_time
    // controls whether the inputs differ.
    PSceneWideParameterBuffer* update() { return PSceneWideParameterBuffer::update(camera, &scene, renderer); }

    PCameraOrthographic camera;
    PSceneContext scene;
    // Members are constructed in declaration order, so the scene exists before the renderer takes
    // its address.
    PRenderer renderer{&scene};
};

} // namespace

TEST_F(SceneWideParameters, TheSameInputsReturnTheSameBlockAndAChangeTakesTheNextOne)
{
    scene.m_time = 1.0f;
    PSceneWideParameterBuffer* first = update();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(update(), first);
    EXPECT_EQ(first->m_parameterBufferSize, PSceneWideParameterBuffer::getSharedState().m_blockSize);

    scene.m_time = 2.0f;
    PSceneWideParameterBuffer* second = update();
    const uint32_t blockSize = PSceneWideParameterBuffer::getSharedState().m_blockSize;
    // The ring may stand at any of its sixteen blocks when the test starts. The next block is one
    // block size higher, or, when `first` was the last block, fifteen block sizes lower at the
    // ring's start.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(second) - reinterpret_cast<uint8_t*>(first) ==
                  std::ptrdiff_t(blockSize) ||
                  reinterpret_cast<uint8_t*>(first) - reinterpret_cast<uint8_t*>(second) ==
                      std::ptrdiff_t(15 * blockSize),
              true);

    // Sixteen changes come back to the block, which is rewritten only once the draws using it
    // have been executed.
    second->m_busyCount = 1;
    // Fifteen different times, 3 to 17, use up the other fifteen blocks, so the sixteenth change
    // lands on `second` again.
    for (int i = 0; i < 15; ++i) {
        scene.m_time = 3.0f + float(i);
        EXPECT_NE(update(), second);
    }
    std::atomic<bool> released{false};
    // `released` is set before the busy count drops to 0, so an update that waited for the count
    // must find it true. The sleep gives update() time to reach its wait first.
    std::thread renderThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        released = true;
        std::atomic_ref<int32_t>(second->m_busyCount).store(0);
    });
    scene.m_time = 100.0f;
    EXPECT_EQ(update(), second);
    EXPECT_TRUE(released);
    // The checks before this are EXPECTs, which do not return early. Leaving the test with the
    // thread still joinable would call std::terminate.
    renderThread.join();

    // The values: the time, and the near and far planes.
    const auto& state = PSceneWideParameterBuffer::getSharedState();
    for (uint32_t i = 0; i < state.m_definitions.getCount(); ++i) {
        const PShaderParameterDefinition& definition = state.m_definitions.m_els[i];
        // A definition's offset is counted in bytes from the start of the block, header included.
        const float* value = reinterpret_cast<const float*>(reinterpret_cast<uint8_t*>(second) +
                                                            definition.m_bufferLoc.m_offset);
        if (definition.m_name == "Time") {
            EXPECT_EQ(value[0], 100.0f);
        }
        if (definition.m_name == "NearFarPlane") {
            EXPECT_EQ(std::vector<float>(value, value + 2), (std::vector<float>{camera.m_nearPlane, camera.m_farPlane}));
        }
    }
}

// Blocks that cannot be had are reported; the constant buffers that exist stay set up, and no
// block is handed out until a start that gets its memory.
TEST_F(SceneWideParameters, AStartWithoutMemoryForItsBlocksReportsItAndHandsOutNoBlock)
{
    // This is a reference to the shared state, so the checks below see what each initialize call
    // leaves behind.
    auto& state = PSceneWideParameterBuffer::getSharedState();
    const uint32_t buffers = state.m_constantBufferCount;
    ASSERT_NE(buffers, 0u);
    EXPECT_EQ(PSceneWideParameterBuffer::initialize(0xFFFFFFF0u), Result::OutOfMemory);
    EXPECT_EQ(state.m_blocks, nullptr);
    EXPECT_EQ(state.m_blockCount, 0u);
    EXPECT_EQ(state.m_constantBufferCount, buffers);
    EXPECT_EQ(update(), nullptr);

    // A failed start can be followed by another one, which brings update() back to handing out
    // blocks.
    ASSERT_EQ(PSceneWideParameterBuffer::initialize(16), Result::Ok);
    EXPECT_NE(update(), nullptr);
}

TEST_F(SceneWideParameters, TheCameraSetsItsPlacementAndViewAndForgetsTheBlock)
{
    PWorldMatrix place;
    place.m_matrix = PMatrix4x3(Matrix4::identity()).setTranslation({1.0f, 2.0f, 3.0f});
    camera.m_localToWorldMatrix = &place;
    // The view matrix is derived from the placement here, so this has to precede setCamera. A
    // camera at x = 1 gives a view translation of -1.
    camera.updateViewMatrices();
    renderer.setCamera(&camera);
    EXPECT_EQ(renderer.getCamera(), &camera);
    EXPECT_EQ(renderer.getCameraToWorld().toMatrix4().get(3, 2), 3.0f);
    EXPECT_EQ(renderer.getView().toMatrix4().get(3, 0), -1.0f);

    // Without a placement the camera stands where its view matrix says.
    camera.m_localToWorldMatrix = nullptr;
    // The view matrix is now written directly, and the renderer inverts it: a view translation of
    // -4 in y places the camera at y = 4.
    camera.m_viewMatrix = PMatrix4x3(Matrix4::identity()).setTranslation({0.0f, -4.0f, 0.0f});
    renderer.setCamera(&camera);
    EXPECT_EQ(renderer.getCameraToWorld().toMatrix4().get(3, 1), 4.0f);
    EXPECT_EQ(renderer.getSceneWideParameterBlock(), nullptr);
}

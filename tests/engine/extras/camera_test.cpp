/*
 * Checks how camera parameters become a projection, how a placement becomes a view, and how the
 * two combine. Writing a field changes no matrix by itself: updateProjectionMatrix recomputes the
 * projection, and updateViewMatrices must follow before the view-projection agrees with it. The
 * plane setters do the projection step themselves. The last tests reach the same cameras and
 * placements through class descriptors and Lua scripts.
 */
#include "engine/core/class_member.h"
#include "engine/core/camera_matrices.h"
#include "engine/core/maths_reflection.h"
#include "engine/core/script_vector.h"
#include "engine/extras/camera.h"
#include "tests/engine/core/matrix_expect.h"
#include "tests/engine/extras/extras_test_support.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::Vectormath::Scalar::Aos;

namespace {

PWorldMatrix placedAt(float x, float y, float z)
{
    PWorldMatrix placement;
    // Only the translation is written; the axes stay as a default placement has them.
    placement.m_matrix.setTranslation(Vector3(x, y, z));
    return placement;
}

// Takes a world point to normalised coordinates by dividing by the fourth clip element, which is 1
// for an orthographic camera and the distance in front of a perspective one. It reads the combined
// matrix, so updateViewMatrices must have run after the last change.
Vector4 projected(const PCamera& camera, float x, float y, float z)
{
    const Vector4 clip = camera.m_viewProjectionMatrix.transformPoint(x, y, z);
    return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / clip[3], 1};
}

// The application's first camera for a 1024 x 600 window.
PCameraOrthographic applicationCamera()
{
    PCameraOrthographic camera;
    camera.m_nearPlane = 1;
    camera.updateProjectionMatrix();
    camera.m_farPlane = 40000;
    camera.updateProjectionMatrix();
    // m_height is half the visible height: 300 spans y from -300 to 300. Times the aspect of 1024
    // / 600 it gives 512, half the window's width.
    camera.m_height = 600 * 0.5f;
    camera.updateProjectionMatrix();
    camera.m_aspect = 1024.0f / 600.0f;
    camera.updateProjectionMatrix();
    // Has to come last, because it multiplies the view with whatever projection is current.
    camera.updateViewMatrices();
    return camera;
}

} // namespace

TEST(Camera, AFreshOrthographicCameraProjectsTheUnitBoxAndSeesFromTheOrigin)
{
    PCameraOrthographic camera;
    EXPECT_EQ(camera.m_nearPlane, 0.1f);
    EXPECT_EQ(camera.m_farPlane, 10000.0f);
    EXPECT_EQ(camera.m_aspect, 1.0f);
    EXPECT_EQ(camera.m_height, 1.0f);
    EXPECT_EQ(camera.m_localToWorldMatrix, nullptr);
    const float n = 0.1f, f = 10000.0f;
    expectElementsNear(camera.m_projectionMatrix,
                       Matrix4({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2 * (1 / (n - f)), 0}, {0, 0, (n + f) * (1 / (n - f)), 1}));
    expectElementsNear(camera.m_viewMatrix, PMatrix4x3(Matrix4::identity()));
    // The constructor fills in the projection but not the product, which remains the identity
    // until the first view update.
    expectElementsNear(camera.m_viewProjectionMatrix, Matrix4::identity());

    // With no placement set, the pointer is null and the view is taken from the origin.
    camera.updateViewMatrices();
    expectElementsNear(camera.m_viewMatrix, PMatrix4x3(Matrix4::identity()));
    expectElementsNear(camera.m_viewProjectionMatrix, camera.m_projectionMatrix);
}

TEST(Camera, TheApplicationsCameraMapsTheWindowAndItsDepthRangeOntoTheUnitCube)
{
    const PCameraOrthographic camera = applicationCamera();
    // The near plane of 1 lies at z = -1 and maps to depth -1. In the third case 256 / 512 = 0.5
    // and -150 / 300 = -0.5.
    expectElementsNear(projected(camera, -512, -300, -1), Vector4(-1, -1, -1, 1), 1e-6f);
    expectElementsNear(projected(camera, 512, 300, -40000), Vector4(1, 1, 1, 1), 1e-6f);
    expectElementsNear(projected(camera, 256, -150, -1), Vector4(0.5f, -0.5f, -1, 1), 1e-6f);
}

TEST(Camera, AParameterWrittenWithoutAnUpdateLeavesTheProjection)
{
    PCameraOrthographic camera = applicationCamera();
    const Matrix4 before = camera.m_projectionMatrix;
    camera.m_height = 10;
    camera.m_aspect = 3;
    expectElementsNear(camera.m_projectionMatrix, before);

    // The projection update leaves the view-projection stale until the view update.
    camera.updateProjectionMatrix();
    // With a half height of 10 the y scale is 1 / 10.
    EXPECT_EQ(camera.m_projectionMatrix.get(1, 1), 0.1f);
    expectElementsNear(camera.m_viewProjectionMatrix, before);
    camera.updateViewMatrices();
    expectElementsNear(camera.m_viewProjectionMatrix, camera.m_projectionMatrix);
}

TEST(Camera, APlacedCameraViewsFromItsPlacement)
{
    PCameraOrthographic camera;
    PWorldMatrix placement = placedAt(10, 20, 0);
    camera.m_localToWorldMatrix = &placement;
    camera.updateViewMatrices();
    // The view is the inverse of the placement, so an unturned camera at (10, 20, 0) moves the
    // world by (-10, -20, 0).
    expectElementsNear(camera.m_viewMatrix.toMatrix4(),
                       Matrix4({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-10, -20, 0, 1}));
    // The point is one unit above the camera and one in front, giving x = 0 and y = 1. Its depth
    // is the z scale times -1 plus the z translation.
    expectElementsNear(projected(camera, 10, 21, -1), Vector4(0, 1, camera.m_projectionMatrix.get(3, 2) +
                                                                         -camera.m_projectionMatrix.get(2, 2),
                                                            1),
                       1e-6f);
}

TEST(Camera, AFreshPerspectiveCameraSeesAQuarterTurnVertically)
{
    PCameraPerspective camera;
    // The angle is in radians and covers the full vertical view: pi / 4, or 45 degrees. The scale
    // is the reciprocal of the tangent of half of it, 1 / tan(pi / 8) = 2.4142.
    EXPECT_EQ(camera.m_FOV, 0.7853982f);
    EXPECT_EQ(camera.m_aspect, 1.0f);
    EXPECT_EQ(camera.m_projectionMatrix.get(0, 0), 2.4142139f);
    EXPECT_EQ(camera.m_projectionMatrix.get(1, 1), 2.4142139f);
    // Together with the 0 in the last element this makes the fourth clip element equal to -z, so a
    // point at z = -100 is divided by 100.
    EXPECT_EQ(camera.m_projectionMatrix.get(2, 3), -1.0f);
    EXPECT_EQ(camera.m_projectionMatrix.get(3, 3), 0.0f);

    // The near plane maps to depth -1 and the far plane to +1; the aspect narrows x.
    camera.m_aspect = 2;
    // The setter recomputes the projection from all fields, which also brings in the aspect
    // written directly above.
    camera.setNearPlane(1);
    camera.setFarPlane(100);
    camera.updateViewMatrices();
    expectElementsNear(projected(camera, 0, 0, -1), Vector4(0, 0, -1, 1), 1e-6f);
    expectElementsNear(projected(camera, 0, 0, -100), Vector4(0, 0, 1, 1), 1e-5f);
    EXPECT_FLOAT_EQ(camera.m_projectionMatrix.get(0, 0), 2.4142139f / 2);
}

TEST(Camera, LookingAtATargetTurnsTheMinusZAxisToItAndKeepsThePosition)
{
    struct Case
    {
        Vector3 eye, target, x, y, z;
    };
    // The z axis points away from the target and y stays up, so x follows as y cross z. For a
    // target along plus x, z is (-1, 0, 0) and x is (0, 0, 1).
    for (const Case& test : {
             Case{{0, 0, 0}, {0, 0, -5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
             Case{{0, 0, 0}, {5, 0, 0}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
             Case{{1, 2, 3}, {1, 2, 10}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
         }) {
        SCOPED_TRACE(testing::Message() << "to " << test.target[0] << ", " << test.target[1] << ", "
                                        << test.target[2]);
        PWorldMatrix placement = placedAt(test.eye[0], test.eye[1], test.eye[2]);
        placement.lookAtWorldMatrix(placedAt(test.target[0], test.target[1], test.target[2]));
        const Matrix4 turned = placement.m_matrix.toMatrix4();
        expectElementsNear(turned.getCol(0), Vector4(test.x[0], test.x[1], test.x[2], 0), 1e-6f);
        expectElementsNear(turned.getCol(1), Vector4(test.y[0], test.y[1], test.y[2], 0), 1e-6f);
        expectElementsNear(turned.getCol(2), Vector4(test.z[0], test.z[1], test.z[2], 0), 1e-6f);
        expectElementsNear(turned.getCol(3), Vector4(test.eye[0], test.eye[1], test.eye[2], 1));
    }

    PWorldMatrix placement;
    // The direction to the target has length zero, and normalising it divides 0 by 0. The result
    // is not a number, so a caller must keep the target apart from the eye.
    placement.lookAtWorldMatrix(placement); // a target at the eye
    EXPECT_TRUE(std::isnan(placement.m_matrix.m_elements[3]));
}

TEST(Camera, DescriptorsConstructTheCamerasButNotTheAbstractProjection)
{
    ExtrasTest::startExtrasClasses();
    // Raw bytes, so no destructor runs on its own: a camera constructed here has to be ended with
    // destructInPlace.
    alignas(16) unsigned char storage[sizeof(PCameraOrthographic)];
    // The refusal for the abstract class comes first, while the storage is still unused.
    EXPECT_FALSE(getClassDescriptor<PCameraProjection>()->constructInPlace(storage));
    PClassDescriptor* orthographic = getClassDescriptor<PCameraOrthographic>();
    ASSERT_TRUE(orthographic->constructInPlace(storage));
    auto* camera = reinterpret_cast<PCameraOrthographic*>(storage);
    EXPECT_EQ(camera->m_projectionMatrix.get(0, 0), 1.0f);
    EXPECT_EQ(camera->m_projectionMatrix.get(2, 2), 2 * (1 / (0.1f - 10000.0f)));
    EXPECT_TRUE(orthographic->destructInPlace(orthographic->handleOf(storage)));

    // The projection part starts with its function table, then the camera; every member is flagged 0x10.
    EXPECT_EQ(getClassDescriptor<PCameraProjection>()->m_offsetFromParent, int32_t(sizeof(void*)));
    EXPECT_EQ(getClassDescriptor<PCameraProjection>()->getParent(), getClassDescriptor<PCamera>());
    struct Member
    {
        PClassDescriptor* descriptor;
        const char* name;
        uint32_t flags;
    };
    // m_localToWorldMatrix, the one pointer in this table, has the bit 0x02 set as well.
    for (const Member& member : {Member{getClassDescriptor<PWorldMatrix>(), "m_matrix", 0x10},
                                 Member{getClassDescriptor<PCamera>(), "m_localToWorldMatrix", 0x12},
                                 Member{getClassDescriptor<PCamera>(), "m_farPlane", 0x10},
                                 Member{getClassDescriptor<PCameraProjection>(), "m_aspect", 0x10},
                                 Member{getClassDescriptor<PCameraOrthographic>(), "m_height", 0x10},
                                 Member{getClassDescriptor<PCameraPerspective>(), "m_FOV", 0x10}}) {
        SCOPED_TRACE(member.name);
        const PClassDataMember* found = member.descriptor->findDataMember(member.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getFlags(), member.flags);
    }
}

namespace {

// The script globals refer to the fixture's own objects, not to copies, so what a script sets can
// be read back from the C++ members.
class CameraScripts : public ExtrasTest::StartedScripts
{
protected:
    void SetUp() override
    {
        setGlobal("camera", &camera);
        setGlobal("placement", &placement);
        setGlobal("target", &target);
    }

    PCameraOrthographic camera;
    // The target differs from the placement by 5 along x only, which makes the turned axes easy to
    // predict.
    PWorldMatrix placement = placedAt(1, 2, 3);
    PWorldMatrix target = placedAt(6, 2, 3);
};

} // namespace

TEST_F(CameraScripts, ScriptsSetThePlanesAndTheAnimatedAttributesWithOneUpdateEach)
{
    // The first element is the height and the second the aspect.
    PScripting::pushScriptVector(lua.L, 300, 2, 0, 0);
    lua_setglobal(lua.L, "animated");
    // The call with nil leaves the attributes from the call before it in place, so height 300 and
    // aspect 2 are still expected. No placement is set yet, so the getter returns nil.
    ASSERT_EQ(lua.run("camera:setNearPlane(1)\n"
                      "camera:setFarPlane(41)\n"
                      "camera:setOrthoAttributesFromAnimation(animated)\n"
                      "camera:setOrthoAttributesFromAnimation(nil)\n"
                      "placed = camera:getLocalToWorldMatrix()\n"),
              "");
    EXPECT_EQ(camera.m_nearPlane, 1.0f);
    EXPECT_EQ(camera.m_farPlane, 41.0f);
    EXPECT_EQ(camera.m_height, 300.0f);
    EXPECT_EQ(camera.m_aspect, 2.0f);
    // Nothing in this test updates the projection from C++, so a match shows that the setters
    // called by the script did.
    expectElementsNear(camera.m_projectionMatrix, orthographicCameraProjection(2, 300, 1, 41));
    EXPECT_EQ(lua.number("placed"), 0); // nil

    camera.m_localToWorldMatrix = &placement;
    // Lua counts from 1 and the elements run column by column, so 13 is the first of the last
    // column: the x position.
    ASSERT_EQ(lua.run("x = camera:getLocalToWorldMatrix():getMatrix()[13]"), "");
    EXPECT_EQ(lua.number("x"), 1);
}

TEST_F(CameraScripts, ScriptsReadSetAndTurnWorldMatrices)
{
    ASSERT_EQ(lua.run("m = placement:getMatrix()\n"
                      "t = m[13] + m[14] * 10 + m[15] * 100 + m[16] * 1000\n"
                      "placement:lookAtWorldMatrix(target)\n"),
              "");
    // The weights pack four elements into one number: 1 + 2 * 10 + 3 * 100 + 1 * 1000. The final 1
    // is the corner element of the bottom row.
    EXPECT_EQ(lua.number("t"), 1321);
    // The target lies along plus x, and the z axis points away from it.
    expectElementsNear(placement.m_matrix.toMatrix4().getCol(2), Vector4(-1, 0, 0, 0), 1e-6f);

    // The 4x4 form drops its bottom row; the packed form copies all twelve floats.
    PScripting::pushScriptMatrix(lua.L, Matrix4({1, 2, 3, 9}, {4, 5, 6, 9}, {7, 8, 9, 9}, {10, 11, 12, 9}));
    lua_setglobal(lua.L, "square");
    ASSERT_EQ(lua.run("placement:setMatrix(square)"), "");
    // The 9s are gone: widening back to 4x4 supplies 0, 0, 0, 1 as the bottom row.
    expectElementsNear(placement.m_matrix.toMatrix4(),
                       Matrix4({1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}));
    setGlobal("packed", &target.m_matrix);
    ASSERT_EQ(lua.run("placement:setMatrix4x3(packed)"), "");
    // The target was only looked at, never turned or moved, so the placement now takes over its
    // position (6, 2, 3) as well as its axes.
    expectElementsNear(placement.m_matrix, target.m_matrix);
}

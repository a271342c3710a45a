/*
 * Checks that the reflection data of the pass-state classes and the default values of a new state
 * object agree with fixed expectations. The test first builds and registers the class descriptors,
 * since the member lists are read from them, then compares each list of names, and last inspects a
 * default-constructed state. Descriptors outlive a single call, so registration is guarded against
 * repetition.
 */
#include "engine/core/class_descriptor.h"
#include "engine/core/class_member.h"
#include "engine/core/namespace.h"
#include "engine/core/pstring.h"
#include "engine/core/typed_object.h"
#include "engine/rendering/gl/shader_gl.h"

#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

using namespace Vudad;
using namespace Vudad::PRendering;

namespace {

// The comma fold runs left to right, so descriptors are constructed in the order of the template
// arguments.
template <typename... T> void construct()
{
    (constructClassDescriptor<T>(), ...);
}

// The descriptors built as static start-up would, then the pass-state classes registered.
void registerPassStateClasses()
{
    construct<PBase, PClassDescriptor, PClassMember, PNamespace, PString, PTypedObject, PShaderPassStateBase,
              PStencilSideStateGL, PShaderPassStateGL>();
    for (PClassDescriptor* descriptor : {getClassDescriptor<PBase>(), getClassDescriptor<PShaderPassStateBase>(),
                                         getClassDescriptor<PStencilSideStateGL>(),
                                         getClassDescriptor<PShaderPassStateGL>()}) {
        // Skips a descriptor that is already registered, so calling this helper again does not
        // register its members twice.
        if (!descriptor->isRegistered())
            descriptor->registerMembers();
    }
}

// The reflected members in registration order; every one carries flag 0x10.
template <typename T> std::vector<std::string> reflectedMembers()
{
    std::vector<std::string> names;
    for (PClassDataMember* member : getClassDescriptor<T>()->m_dataMembers) {
        // A missing flag is a non-fatal failure that names the member; the loop goes on and the
        // full list is still returned.
        EXPECT_TRUE(member->m_flags & 0x10) << member->getName();
        names.push_back(member->getName());
    }
    return names;
}

} // namespace

// The current render-state record is an instance of the one reflected pass-state class.
TEST(PassState, TheCurrentRecordIsTheReflectedClassWithItsDefaults)
{
    // Checked at compile time: decltype yields the declared type, so a derived class, a reference
    // or a const object would fail too.
    static_assert(std::is_same_v<decltype(g_currentRenderState), PShaderPassStateGL>);
    registerPassStateClasses();
    // Vector equality covers order and count, so adding, removing or moving a reflected member
    // means updating this list.
    EXPECT_EQ(reflectedMembers<PShaderPassStateGL>(),
              (std::vector<std::string>{"m_alphaFunc", "m_alphaFuncRefValue", "m_blendSourceColor",
                                        "m_blendDestinationColor", "m_blendSourceAlpha", "m_blendDestinationAlpha",
                                        "m_blendColor", "m_blendEquationColor", "m_blendEquationAlpha",
                                        "m_depthTestFunc", "m_cullFaceMode", "m_faceMode", "m_stencilMode",
                                        "m_stencilStateFront", "m_stencilStateBack", "m_polygonOffsetFactor",
                                        "m_polygonOffsetUnits", "m_lineWidth", "m_pointSize", "m_pointTexCoordMask",
                                        "m_polygonModeMode", "m_flags"}));
    // The base's member is listed here and not among the derived class's, so each descriptor holds
    // only its own class's members.
    EXPECT_EQ(reflectedMembers<PShaderPassStateBase>(), (std::vector<std::string>{"m_importantState"}));
    EXPECT_EQ(reflectedMembers<PStencilSideStateGL>(),
              (std::vector<std::string>{"m_stencilFunc", "m_stencilFuncRef", "m_stencilFuncMask", "m_stencilOpFail",
                                        "m_stencilOpZFail", "m_stencilOpZPass", "m_stencilMask"}));

    // A fresh local object shows the defaults whatever has been written to g_currentRenderState.
    const PShaderPassStateGL state;
    EXPECT_EQ(state.m_importantState, 0u);
    // 0x18F sets bits 0 to 3, 7 and 8.
    EXPECT_EQ(state.m_flags, 0x18Fu);
    EXPECT_EQ(state.m_blendSourceColor, 1);
    EXPECT_EQ(state.m_cullFaceMode, 1);
    EXPECT_EQ(state.m_polygonModeMode, 2);
    EXPECT_EQ(state.m_stencilStateBack.m_stencilOpZPass, 0x1E00);
    EXPECT_EQ(state.m_stencilStateBack.m_stencilFuncMask, 0xFF);
    EXPECT_EQ(state.m_lineWidth, 1.0f);
}

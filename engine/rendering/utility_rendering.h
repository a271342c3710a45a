#pragma once

#include "engine/core/utility.h"

namespace Vudad {
class PClassDescriptor;
}

namespace Vudad::PRendering {

// The classes of this build that derive from the back end's classes (PTexture2D from
// PTexture2DGL and so on). The back end lies above this library, so it hands them over before
// the engine starts; the module registers them among its own classes, in its order.
struct PBackEndClasses
{
    PClassDescriptor* texture2D;
    PClassDescriptor* texture3D;
    PClassDescriptor* textureCubeMap;
    PClassDescriptor* samplerState;
    PClassDescriptor* shaderPass;
    PClassDescriptor* shaderVertexProgram;
    PClassDescriptor* shaderFragmentProgram;
    PClassDescriptor* renderTarget;
    PClassDescriptor* constantBuffer;
    PClassDescriptor* structuredBuffer;
    PClassDescriptor* shader; // its passes are the back end's
};

// What the back end handed over; all null before. Reflection tables of this library type their
// members that point at the build's classes by it, so they are registered after the hand-over.
const PBackEndClasses& backEndClasses();

// A pointer member to one of the build's back-end classes, inside a reflection table.
#define VUDAD_BACK_END_POINTER_MEMBER(member, flags, which)                                                        \
    static ::Vudad::PClassDataMember vudad_member_##member(                                                        \
        &vudadDescriptor, ::Vudad::PRendering::backEndClasses().which, #member, int32_t(offsetof(Class, member)),  \
        (flags) | ::Vudad::MemberFlags::Pointer, ::Vudad::ArrayKind::None);

// The "Rendering" module: the render mutex, the rendering classes, the texture formats and the
// named-semantic types; its stop drops the pass types and context switches made on demand.
class PUtilityRendering final : public PUtility
{
public:
    PUtilityRendering() : PUtility("Rendering", 255) {}

    static void setBackEndClasses(const PBackEndClasses& classes);

    PResult initialize() override;
    PResult terminate() override;
};

} // namespace Vudad::PRendering

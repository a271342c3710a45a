/*
 * Builds the engine's class descriptors, modules, context switches and registered types at
 * start-up from constant tables. constructStaticEngineObjects drives the whole run: classes first,
 * then modules, then the back end and interfaces handed to the rendering side, then the remaining
 * registrations. A program with pass types of its own installs one function pointer beforehand,
 * and the run reads it once, just ahead of the text and engine pass types. The flag g_constructed
 * links the functions: it stops a second run, answers whether construction has begun, and guards
 * against a pointer installed too late. Reordering a table or the calls changes class ids or the
 * order of the lists.
 */
#include "engine/framework/static_engine_objects.h"

#include <iterator>

#include "engine/core/asset_reference.h"
#include "engine/core/cluster.h"
#include "engine/core/cluster_dependency_list.h"
#include "engine/core/dynamic_class.h"
#include "engine/core/maths_reflection.h"
#include "engine/core/namespace.h"
#include "engine/core/script_scheduler.h"
#include "engine/core/static_object.h"
#include "engine/core/utility_scripting.h"
#include "engine/extras/bitmap_font.h"
#include "engine/extras/camera.h"
#include "engine/extras/dynamic_mesh.h"
#include "engine/extras/entity.h"
#include "engine/extras/gameplay.h"
#include "engine/extras/lod_group.h"
#include "engine/extras/mesh.h"
#include "engine/extras/modifier_network_dynamic_mesh.h"
#include "engine/extras/occluder_geometry.h"
#include "engine/extras/rendering_extras.h"
#include "engine/extras/scene_node.h"
#include "engine/extras/sprite.h"
#include "engine/extras/utility_dynamic_geometry.h"
#include "engine/extras/utility_geometry.h"
#include "engine/extras/utility_lod.h"
#include "engine/extras/utility_scene.h"
#include "engine/extras/utility_sprite.h"
#include "engine/extras/utility_text.h"
#include "engine/extras/world.h"
#include "engine/framework/application_classes.h"
#include "engine/framework/input_classes.h"
#include "engine/rendering/context_switch.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/cg_binding_gl.h"
#include "engine/rendering/gl/gl_classes.h"
#include "engine/rendering/gl/gpu_buffer_gl.h"
#include "engine/rendering/gl/render_target_gl.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/scene_wide_parameter_buffer.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/shader.h"
#include "engine/rendering/shader_parameter_capture.h"
#include "engine/rendering/utility_rendering.h"
#include "engine/serialization/cluster_header.h"
#include "engine/serialization/utility_serialization.h"

// The one place that decides the order in which the engine's static objects come into being.
// A descriptor takes its class id when it is built, so this table fixes every class id.

namespace Vudad {

namespace {

// An entry's position is its class id, counted from 0 across the group comments. PCluster is 0 and
// PClassDescriptor, the 22nd entry, is 21, so the PFramework group starts at 22, PRendering at 49,
// PGeometry at 134, PDynamicGeometry at 152 and the last group at 167. Inserting an entry in the
// middle shifts the id of each entry after it; one appended at the end takes the next free id and
// leaves the others alone. Being constexpr, the table is complete before any dynamic initialiser
// runs.
constexpr PStaticClassEntry kStaticClasses[] = {
    // Vudad
    classEntry<PCluster>(),
    classEntry<PAssetReferenceImport>(),
    classEntry<PInstancesComponent>(),
    classEntry<PClusterDependencyList>(),
    classEntry<PString>(),
    classEntry<PCameraOrthographic>(),
    classEntry<PCameraPerspective>(),
    classEntry<PCamera>(),
    classEntry<PWorldMatrix>(),
    classEntry<PComponent>(),
    classEntry<PEntity>(),
    classEntry<PClassMember>(),
    classEntry<PAssetReference>(),
    classEntry<PNameComponent>(),
    classEntry<PTypedObject>(),
    classEntry<PClassDescriptorDynamic>(),
    classEntry<PClassDataMemberDynamic>(),
    classEntry<PWorld>(),
    classEntry<PNamespace>(),
    classEntry<PCameraProjection>(),
    classEntry<PBase>(),
    classEntry<PClassDescriptor>(),

    // Vudad::PFramework
    classEntry<PFramework::PInputSourceTouchRotate>(),
    classEntry<PFramework::PInputSourceTouchPinch>(),
    classEntry<PFramework::PInputSourceTouchDragX>(),
    classEntry<PFramework::PInputSourceTouchDragY>(),
    classEntry<PFramework::PInputSourceTouchTwoFingerDragX>(),
    classEntry<PFramework::PInputSourceTouchTwoFingerDragY>(),
    classEntry<PFramework::PInputSourceMotionQuatX>(),
    classEntry<PFramework::PInputSourceMotionQuatY>(),
    classEntry<PFramework::PInputSourceMotionQuatZ>(),
    classEntry<PFramework::PInputSourceMotionQuatW>(),
    classEntry<PFramework::PInputSourceMotionAngularVelocityX>(),
    classEntry<PFramework::PInputSourceMotionAngularVelocityY>(),
    classEntry<PFramework::PInputSourceMotionAngularVelocityZ>(),
    classEntry<PFramework::PInputSourceMotionLinearAccelerationX>(),
    classEntry<PFramework::PInputSourceMotionLinearAccelerationY>(),
    classEntry<PFramework::PInputSourceMotionLinearAccelerationZ>(),
    classEntry<PFramework::PInputMapper>(),
    classEntry<PFramework::PApplicationViewport>(),
    classEntry<PFramework::PInputSourceKey>(),
    classEntry<PFramework::PInputSourceJoypadButton>(),
    classEntry<PFramework::PInputSourceJoypadAxis>(),
    classEntry<PFramework::PInputSourceMouseButton>(),
    classEntry<PFramework::PInputSourceMouseDeltaX>(),
    classEntry<PFramework::PInputSourceMouseDeltaY>(),
    classEntry<PFramework::PInputAction>(),
    classEntry<PFramework::PApplication>(),
    classEntry<PFramework::PInputSource>(),

    // Vudad::PRendering
    classEntry<PRendering::PTexture2DBase>(),
    classEntry<PRendering::PTexture2D>(),
    classEntry<PRendering::PShaderPassGL>(),
    classEntry<PRendering::PStencilSideStateGL>(),
    classEntry<PRendering::PShaderPassStateGL>(),
    classEntry<PRendering::PShaderParameterDefinitionGL>(),
    classEntry<PRendering::PShaderProgramParamsAndStreamsGL>(),
    classEntry<PRendering::PCgParameterGL>(),
    classEntry<PRendering::PCgBindingGL>(),
    classEntry<PRendering::PCgBindingVpGL>(),
    classEntry<PRendering::PCgBindingFpGL>(),
    classEntry<PRendering::PTextureBufferGL>(),
    classEntry<PRendering::PTexture2DGL>(),
    classEntry<PRendering::PTexture3DGL>(),
    classEntry<PRendering::PTextureCubeMapGL>(),
    classEntry<PRendering::PSamplerStateGL>(),
    classEntry<PRendering::PStructuredBufferGL>(),
    classEntry<PRendering::PConstantBufferGL>(),
    classEntry<PRendering::PSceneRenderPass>(),
    classEntry<PRendering::PShaderPassInfo>(),
    classEntry<PRendering::PContextVariantFoldingTable>(),
    classEntry<PRendering::PMaterialSwitch>(),
    classEntry<PRendering::PMeshInstanceSegmentStreamBinding>(),
    classEntry<PRendering::PMeshInstanceSegmentContext>(),
    classEntry<PRendering::PTextureCommonBase>(),
    classEntry<PRendering::PSamplerStateBase>(),
    classEntry<PRendering::PSamplerState>(),
    classEntry<PRendering::PConstantBufferBase>(),
    classEntry<PRendering::PConstantBuffer>(),
    classEntry<PRendering::PShaderParameterCaptureBufferStream>(),
    classEntry<PRendering::PShaderParameterCaptureConstantBuffer>(),
    classEntry<PRendering::PShaderParameterCaptureBufferTexture2D>(),
    classEntry<PRendering::PShaderParameterCaptureBufferTexture3D>(),
    classEntry<PRendering::PShaderParameterCaptureBufferTextureCubeMap>(),
    classEntry<PRendering::PShaderParameterCaptureBufferSampler>(),
    classEntry<PRendering::PShaderParameterCaptureBufferStructuredBuffer>(),
    classEntry<PRendering::PShaderParameterCaptureBufferRWStructuredBuffer>(),
    classEntry<PRendering::PShaderProgramParamsAndStreams>(),
    classEntry<PRendering::PShaderProgramBase>(),
    classEntry<PRendering::PShaderStreamDefinition>(),
    classEntry<PRendering::PShaderPassParameterLocationTypesBase>(),
    classEntry<PRendering::PShaderPassParameterLocationTypes>(),
    classEntry<PRendering::PShaderPassParameterLocationTypesConstantBuffer>(),
    classEntry<PRendering::PShaderPassBase>(),
    classEntry<PRendering::PShaderPass>(),
    classEntry<PRendering::PShaderPassStateBase>(),
    classEntry<PRendering::PTexture3DBase>(),
    classEntry<PRendering::PTexture3D>(),
    classEntry<PRendering::PTextureCubeMapBase>(),
    classEntry<PRendering::PTextureCubeMap>(),
    classEntry<PRendering::PStructuredBufferBase>(),
    classEntry<PRendering::PStructuredBuffer>(),
    classEntry<PRendering::PSceneWideParameterBuffer>(),
    classEntry<PRendering::PLight>(),
    classEntry<PRendering::PEffect>(),
    classEntry<PRendering::PMeshSegmentContext>(),
    classEntry<PRendering::PShadowCaster>(),
    classEntry<PRendering::PMeshInstanceBounds>(),
    classEntry<PRendering::PShaderParameterCaptureBufferLocation>(),
    classEntry<PRendering::PShaderParameterCaptureBufferLocationSize>(),
    classEntry<PRendering::PShaderParameterCaptureBufferLocationType>(),
    classEntry<PRendering::PShaderParameterCaptureBufferLocationTypeConstantBuffer>(),
    classEntry<PRendering::PShaderParameterDefinition>(),
    classEntry<PRendering::PShader>(),
    classEntry<PRendering::PNodeContext>(),
    classEntry<PRendering::PRenderTarget>(),
    classEntry<PRendering::PShaderVertexProgramGL>(),
    classEntry<PRendering::PShaderFragmentProgramGL>(),
    classEntry<PRendering::PMaterial>(),
    classEntry<PRendering::PMeshInstance>(),
    classEntry<PRendering::PEffectVariant>(),
    classEntry<PRendering::PShaderParameterCaptureBufferTextureBase>(),
    classEntry<PRendering::PShaderSource>(),
    classEntry<PRendering::PShaderVertexProgram>(),
    classEntry<PRendering::PShaderFragmentProgram>(),
    classEntry<PRendering::PShaderGeometryProgram>(),
    classEntry<PRendering::PShaderComputeProgram>(),
    classEntry<PRendering::PModifierNetworkDynamicMeshInstance>(),
    classEntry<PRendering::PDynamicMeshInstance>(),
    classEntry<PRendering::PMeshInstanceAttachPoint>(),
    classEntry<PRendering::PRenderTargetBase>(),
    classEntry<PRendering::PRenderTargetGL>(),
    classEntry<PRendering::PParameterBufferBase>(),
    classEntry<PRendering::PParameterBuffer>(),
    classEntry<PRendering::PShadowCaster::PShadowSplit>(),

    // Vudad::PGeometry
    classEntry<PGeometry::PMeshSegmentGL>(),
    classEntry<PGeometry::PIndexDataBlockBufferGL>(),
    classEntry<PGeometry::PIndexDataBlockGL>(),
    classEntry<PGeometry::PDataBlockBufferGL>(),
    classEntry<PGeometry::PDataBlockGL>(),
    classEntry<PGeometry::PDataBlockBase>(),
    classEntry<PGeometry::PIndexDataBlockBase>(),
    classEntry<PGeometry::PSkinBoneRemap>(),
    classEntry<PGeometry::PMeshSegmentBase>(),
    classEntry<PGeometry::PMeshSegment>(),
    classEntry<PGeometry::PSkeletonJointBounds>(),
    classEntry<PGeometry::PMesh>(),
    classEntry<PGeometry::PVertexStream>(),
    classEntry<PGeometry::PShape>(),
    classEntry<PGeometry::PMaterialSet>(),
    classEntry<PGeometry::PDynamicDataBlock>(),
    classEntry<PGeometry::PDynamicMesh>(),
    classEntry<PGeometry::PDynamicMesh::PDynamicSegmentDesc>(),

    // Vudad::PDynamicGeometry
    classEntry<PDynamicGeometry::PModifierNetworkInstanceInput>(),
    classEntry<PDynamicGeometry::PModifierNetworkInstancePacketInput>(),
    classEntry<PDynamicGeometry::PModifierNetworkInstance>(),
    classEntry<PDynamicGeometry::PModifierNetworkDynamicMeshSegment>(),
    classEntry<PDynamicGeometry::PModifierNetworkDynamicMesh>(),
    classEntry<PDynamicGeometry::PMorphModifierWeightsUserDataObject>(),
    classEntry<PDynamicGeometry::PRenderStreamInput>(),
    classEntry<PDynamicGeometry::PRenderStream>(),
    classEntry<PDynamicGeometry::PModifierNetworkBuffer>(),
    classEntry<PDynamicGeometry::PModifierAndInputs>(),
    classEntry<PDynamicGeometry::PModifierNetworkInfoPacket_ModifierCode>(),
    classEntry<PDynamicGeometry::PModifierNetworkInfoPacket_ModifierInstance>(),
    classEntry<PDynamicGeometry::PModifierNetworkInfoPacket_Buffer>(),
    classEntry<PDynamicGeometry::PModifierNetwork>(),
    classEntry<PDynamicGeometry::PModifierNetworkInfoPacket>(),

    // Cluster headers, scripting, sprites, text, scene, level of detail, gameplay, random
    // numbers; the occluder geometry comes last.
    classEntry<PSerialization::PBinary::PClusterHeaderBase>(),
    classEntry<PSerialization::PBinary::PClusterHeader>(),
    classEntry<PSerialization::PBinary::PClusterHeaderGL>(),
    classEntry<PSerialization::PBinary::PInternal::PInstanceListHeader>(),
    classEntry<PScripting::PScriptCallbackHandler>(),
    classEntry<PScripting::PScript>(),
    classEntry<PScripting::PAsyncProcessHeader>(),
    classEntry<PScripting::PScheduler>(),
    classEntry<PScripting::PClassCallableMethodScript>(),
    classEntry<PSprite::PSpriteAttributes>(),
    classEntry<PSprite::PSpriteCollection>(),
    classEntry<PSprite::PSubTextureInfo>(),
    classEntry<PSprite::PTextureAtlasInfo>(),
    classEntry<PSprite::PSpriteAnimationInfo>(),
    classEntry<PSprite::PSpriteAnimationInfoInstance>(),
    classEntry<PText::PBitmapFontCharInfo>(),
    classEntry<PText::PBitmapFont>(),
    classEntry<PScene::PNode>(),
    classEntry<PLOD::PLODLevel>(),
    classEntry<PLOD::PLODGroup>(),
    classEntry<PGameplay::PTrigger>(),
    classEntry<PGameplay::PQuarryComponent>(),
    classEntry<PGameplay::PTriggerReceiverComponent>(),
    classEntry<PGameplay::PTriggerReceiverTypeCallbackData>(),
    classEntry<PGameplay::PScriptableComponent>(),
    classEntry<PRandom::PRandomGenerator>(),
    classEntry<POccluderGeometry::POccluderGeometryInstance>(),
    classEntry<POccluderGeometry::POccluderGeometryObject>(),
};
// Pins the size, and with it the id range: 195 entries give ids 0 to 194. Adding or dropping an
// entry stops the build until this number is changed as well, which makes a shift of ids a
// deliberate act. Two entries that swap places keep the count, so the check does not notice them.
static_assert(std::size(kStaticClasses) == 195);

// Each module goes to the head of the module list, so the list runs in reverse.
constexpr PStaticObjectConstructor kModules[] = {
    &PStaticObject<PText::PUtilityText>::construct,
    &PStaticObject<PSprite::PUtilitySprite>::construct,
    &PStaticObject<PScene::PUtilityScene>::construct,
    &PStaticObject<PSerialization::PUtilitySerialization>::construct,
    &PStaticObject<PGeometry::PUtilityGeometry>::construct,
    &PStaticObject<PRendering::PUtilityRendering>::construct,
    &PStaticObject<PLOD::PUtilityLOD>::construct,
    &PStaticObject<PDynamicGeometry::PUtilityDynamicGeometry>::construct,
    &PStaticObject<PScripting::PUtilityScripting>::construct,
};

// Held apart from kModules because the two are built at different moments: the rendering module,
// its back end and both interfaces are in place before the first of these switches is constructed.
// A new switch belongs in this table, at the position where it should be constructed.
constexpr PStaticObjectConstructor kContextSwitches[] = {
    &PStaticObject<PRendering::PContextSwitchLights>::construct,
    &PStaticObject<PRendering::PContextSwitchLODBlend>::construct,
    &PStaticObject<PRendering::PContextSwitchInstancing>::construct,
    &PStaticObject<PRendering::PContextSwitchShaderLODLevel>::construct,
    &PStaticObject<PRendering::PContextSwitchShaderOrthoCamera>::construct,
};

// Light types, then shadow caster types, each in index order.
constexpr PStaticObjectConstructor kLightAndShadowCasterTypes[] = {
    &PRendering::registerLightTypes,
    &PRendering::registerShadowCasterTypes,
};

// The extras' semantic values: level-of-detail metrics and blends, trigger kinds.
constexpr PStaticObjectConstructor kExtrasTypes[] = {
    &PLOD::registerLODTypes,
    &PGameplay::registerTriggerTypes,
};

// Scene render pass types, each listed at the head: the program's, the text renderer's, then the
// engine's own, so the list reads "NULL", "Opaque", the text types, then the program's, each
// family in reverse.
PStaticObjectConstructor g_programSceneRenderPassTypes = nullptr;
// The program's registration is not in this table, since its pointer is known only at run time and
// may be null; constructStaticEngineObjects calls it just before walking these two. Because new
// types go to the head, the family registered last is read first. Moving the engine's entry ahead
// of the text entry would therefore put the text types in front of "NULL" and "Opaque".
constexpr PStaticObjectConstructor kSceneRenderPassTypes[] = {
    &PText::registerTextRenderPassTypes,
    &PRendering::registerEngineSceneRenderPassTypes,
};

// Goes from false to true once and is not reset here, so one process gets one construction. It is
// a plain bool without a lock: the first call has to come before a second thread could make the
// same call.
bool g_constructed = false;

} // namespace

// Takes no arguments and reports nothing; what it builds is decided by the tables and by the one
// pointer the program may have installed. The steps lean on each other from top to bottom, so a
// new step has to go after whatever it reads.
void constructStaticEngineObjects()
{
    // A repeated call leaves everything as it is, including the back end and interfaces set below.
    // Without this test the tables would be walked again and the descriptors constructed a second
    // time.
    if (g_constructed)
        return;
    // Set before the work rather than after it, so a constructor that led back into this function
    // would return at the test above instead of starting the tables over. The price is that the
    // flag means "begun", not "finished".
    g_constructed = true;
    // Comes first because descriptors take their ids in the order they are built. A descriptor
    // built earlier by anything else would take an id of its own and push the table's entries away
    // from their positions.
    constructStaticClasses(kStaticClasses);
    // As each module goes to the head of the list, the table's last entry ends up first:
    // afterwards the list starts with PUtilityScripting and the nine end with PUtilityText. To
    // have a module come earlier in the list, move it further down the table.
    constructStaticObjects(kModules);
    // Needs the line above, which constructs the PUtilityRendering object that get() returns here.
    // This is also the point where OpenGL is chosen as the back end; the GL classes' descriptors
    // already exist, since they are ordinary entries of the class table.
    PStaticObject<PRendering::PUtilityRendering>::get().setBackEndClasses(PRendering::glBackEndClasses());
    // The rendering code receives the extras and the dynamic geometry through these two
    // interfaces, set here from outside. Both are installed before any context switch, light type
    // or pass type is registered.
    PRendering::setExtrasInterface(getRenderingExtras());
    PRendering::setDynamicGeometryInterface(PDynamicGeometry::getDynamicGeometryOperations());
    constructStaticObjects(kContextSwitches);
    // Two registration functions rather than object constructors, but they have the same pointer
    // type, so the same helper runs them. Light types are complete before the first shadow caster
    // type is added.
    constructStaticObjects(kLightAndShadowCasterTypes);
    // Null means the program brought no pass types, and the step is skipped. Running it ahead of
    // the next line is what puts the program's types at the far end: if it registers A and then B,
    // the finished list closes with B, A, after the engine's and the text renderer's.
    if (g_programSceneRenderPassTypes)
        g_programSceneRenderPassTypes();
    constructStaticObjects(kSceneRenderPassTypes);
    // Runs after the pass types although its table stands above theirs. The sequence of calls in
    // this function sets the order, not the sequence in which the tables are declared.
    constructStaticObjects(kExtrasTypes);
}

// Stores the pointer and runs nothing; the call itself happens inside
// constructStaticEngineObjects. A program must therefore install it before that function is
// entered.
void setProgramSceneRenderPassTypes(PStaticObjectConstructor registration)
{
    // A pointer stored after construction would never be called, because later calls of
    // constructStaticEngineObjects return at their first test. The pass types would be absent
    // without any other sign, hence the message.
    VUDAD_ASSERT_MSG(!g_constructed, "pass types installed after the static objects were built");
    // There is one slot, so a second installation replaces the first instead of adding to it. A
    // program with several families has to register them all from one function. Passing null takes
    // an earlier registration back.
    g_programSceneRenderPassTypes = registration;
}

// True from the moment construction starts, so code that runs inside one of the constructors
// already sees true while later tables are still waiting.
bool areStaticEngineObjectsConstructed()
{
    return g_constructed;
}

// The span looks at the constant array itself, so it owns nothing, stays valid for the whole run
// and can be read before construction too. It holds 195 entries, and the index of an entry is the
// class id its descriptor gets, provided nothing else built a descriptor first.
std::span<const PStaticClassEntry> getStaticClassTable()
{
    return kStaticClasses;
}

} // namespace Vudad

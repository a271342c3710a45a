/*
 * Checks the engine's statically built class descriptors, and the linked lists of modules and
 * context switches, against tables written out here. The fixture constructs the static objects
 * before each test; the tests then walk the class table in order or look descriptors up by name.
 * Ids, order, flags, alignments, parents and list order are compared exactly, so adding, removing
 * or moving a static class means changing the expected order, the class count and the tally of
 * kinds together. The descriptors are shared by the whole process, so what one test does to them
 * is still there for the next.
 */
#include "engine/core/class_descriptor.h"
#include "engine/core/utility.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/context_switch.h"
#include "tests/engine/core/reflection_test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Vudad;

namespace {

// The statically built classes in their order of construction: within each namespace the
// concrete, then the classes without default constructor, then the abstract ones and the
// rest; PCluster first and the occluder geometry last.
const char* const kExpectedOrder[] = {
    "PCluster",
    "PAssetReferenceImport",
    "PInstancesComponent",
    "PClusterDependencyList",
    "PString",
    "PCameraOrthographic",
    "PCameraPerspective",
    "PCamera",
    "PWorldMatrix",
    "PComponent",
    "PEntity",
    "PClassMember",
    "PAssetReference",
    "PNameComponent",
    "PTypedObject",
    "PClassDescriptorDynamic",
    "PClassDataMemberDynamic",
    "PWorld",
    "PNamespace",
    "PCameraProjection",
    "PBase",
    "PClassDescriptor",
    "PInputSourceTouchRotate",
    "PInputSourceTouchPinch",
    "PInputSourceTouchDragX",
    "PInputSourceTouchDragY",
    "PInputSourceTouchTwoFingerDragX",
    "PInputSourceTouchTwoFingerDragY",
    "PInputSourceMotionQuatX",
    "PInputSourceMotionQuatY",
    "PInputSourceMotionQuatZ",
    "PInputSourceMotionQuatW",
    "PInputSourceMotionAngularVelocityX",
    "PInputSourceMotionAngularVelocityY",
    "PInputSourceMotionAngularVelocityZ",
    "PInputSourceMotionLinearAccelerationX",
    "PInputSourceMotionLinearAccelerationY",
    "PInputSourceMotionLinearAccelerationZ",
    "PInputMapper",
    "PApplicationViewport",
    "PInputSourceKey",
    "PInputSourceJoypadButton",
    "PInputSourceJoypadAxis",
    "PInputSourceMouseButton",
    "PInputSourceMouseDeltaX",
    "PInputSourceMouseDeltaY",
    "PInputAction",
    "PApplication",
    "PInputSource",
    "PTexture2DBase",
    "PTexture2D",
    "PShaderPassGL",
    "PStencilSideStateGL",
    "PShaderPassStateGL",
    "PShaderParameterDefinitionGL",
    "PShaderProgramParamsAndStreamsGL",
    "PCgParameterGL",
    "PCgBindingGL",
    "PCgBindingVpGL",
    "PCgBindingFpGL",
    "PTextureBufferGL",
    "PTexture2DGL",
    "PTexture3DGL",
    "PTextureCubeMapGL",
    "PSamplerStateGL",
    "PStructuredBufferGL",
    "PConstantBufferGL",
    "PSceneRenderPass",
    "PShaderPassInfo",
    "PContextVariantFoldingTable",
    "PMaterialSwitch",
    "PMeshInstanceSegmentStreamBinding",
    "PMeshInstanceSegmentContext",
    "PTextureCommonBase",
    "PSamplerStateBase",
    "PSamplerState",
    "PConstantBufferBase",
    "PConstantBuffer",
    "PShaderParameterCaptureBufferStream",
    "PShaderParameterCaptureConstantBuffer",
    "PShaderParameterCaptureBufferTexture2D",
    "PShaderParameterCaptureBufferTexture3D",
    "PShaderParameterCaptureBufferTextureCubeMap",
    "PShaderParameterCaptureBufferSampler",
    "PShaderParameterCaptureBufferStructuredBuffer",
    "PShaderParameterCaptureBufferRWStructuredBuffer",
    "PShaderProgramParamsAndStreams",
    "PShaderProgramBase",
    "PShaderStreamDefinition",
    "PShaderPassParameterLocationTypesBase",
    "PShaderPassParameterLocationTypes",
    "PShaderPassParameterLocationTypesConstantBuffer",
    "PShaderPassBase",
    "PShaderPass",
    "PShaderPassStateBase",
    "PTexture3DBase",
    "PTexture3D",
    "PTextureCubeMapBase",
    "PTextureCubeMap",
    "PStructuredBufferBase",
    "PStructuredBuffer",
    "PSceneWideParameterBuffer",
    "PLight",
    "PEffect",
    "PMeshSegmentContext",
    "PShadowCaster",
    "PMeshInstanceBounds",
    "PShaderParameterCaptureBufferLocation",
    "PShaderParameterCaptureBufferLocationSize",
    "PShaderParameterCaptureBufferLocationType",
    "PShaderParameterCaptureBufferLocationTypeConstantBuffer",
    "PShaderParameterDefinition",
    "PShader",
    "PNodeContext",
    "PRenderTarget",
    "PShaderVertexProgramGL",
    "PShaderFragmentProgramGL",
    "PMaterial",
    "PMeshInstance",
    "PEffectVariant",
    "PShaderParameterCaptureBufferTextureBase",
    "PShaderSource",
    "PShaderVertexProgram",
    "PShaderFragmentProgram",
    "PShaderGeometryProgram",
    "PShaderComputeProgram",
    "PModifierNetworkDynamicMeshInstance",
    "PDynamicMeshInstance",
    "PMeshInstanceAttachPoint",
    "PRenderTargetBase",
    "PRenderTargetGL",
    "PParameterBufferBase",
    "PParameterBuffer",
    "PShadowSplit",
    "PMeshSegmentGL",
    "PIndexDataBlockBufferGL",
    "PIndexDataBlockGL",
    "PDataBlockBufferGL",
    "PDataBlockGL",
    "PDataBlockBase",
    "PIndexDataBlockBase",
    "PSkinBoneRemap",
    "PMeshSegmentBase",
    "PMeshSegment",
    "PSkeletonJointBounds",
    "PMesh",
    "PVertexStream",
    "PShape",
    "PMaterialSet",
    "PDynamicDataBlock",
    "PDynamicMesh",
    "PDynamicSegmentDesc",
    "PModifierNetworkInstanceInput",
    "PModifierNetworkInstancePacketInput",
    "PModifierNetworkInstance",
    "PModifierNetworkDynamicMeshSegment",
    "PModifierNetworkDynamicMesh",
    "PMorphModifierWeightsUserDataObject",
    "PRenderStreamInput",
    "PRenderStream",
    "PModifierNetworkBuffer",
    "PModifierAndInputs",
    "PModifierNetworkInfoPacket_ModifierCode",
    "PModifierNetworkInfoPacket_ModifierInstance",
    "PModifierNetworkInfoPacket_Buffer",
    "PModifierNetwork",
    "PModifierNetworkInfoPacket",
    "PClusterHeaderBase",
    "PClusterHeader",
    "PClusterHeaderGL",
    "PInstanceListHeader",
    "PScriptCallbackHandler",
    "PScript",
    "PAsyncProcessHeader",
    "PScheduler",
    "PClassCallableMethodScript",
    "PSpriteAttributes",
    "PSpriteCollection",
    "PSubTextureInfo",
    "PTextureAtlasInfo",
    "PSpriteAnimationInfo",
    "PSpriteAnimationInfoInstance",
    "PBitmapFontCharInfo",
    "PBitmapFont",
    "PNode",
    "PLODLevel",
    "PLODGroup",
    "PTrigger",
    "PQuarryComponent",
    "PTriggerReceiverComponent",
    "PTriggerReceiverTypeCallbackData",
    "PScriptableComponent",
    "PRandomGenerator",
    "POccluderGeometryInstance",
    "POccluderGeometryObject",
};

// Gives each test the constructed static objects and a lookup by class name.
class StaticRegistration : public testing::Test
{
protected:
    // Runs once per test in the same process, so it relies on a repeated construction being
    // harmless, which the first test checks through the class counter.
    void SetUp() override { constructStaticEngineObjects(); }

    // Maps each class name to its descriptor. The map holds plain pointers into the static table,
    // so they stay good after the map is gone. Two entries of one name would collapse into the
    // later one. Indexing the result with an unknown name inserts and returns a null pointer,
    // which is why callers check before they dereference.
    static std::map<std::string, PClassDescriptor*> byName()
    {
        std::map<std::string, PClassDescriptor*> descriptors;
        for (const PStaticClassEntry& entry : getStaticClassTable())
            descriptors[entry.get()->getName()] = entry.get();
        return descriptors;
    }
};

// The bits that make up a class's kind. They can combine: the tally of kinds below has the key 12
// for a class that is both a header (4) and without default constructor (8). FixupAfterLoad is
// left out because it may be added to different kinds and is checked on its own.
constexpr uint32_t kKindFlags = ClassFlags::Abstract | ClassFlags::Header | ClassFlags::NoDefaultConstructor;

} // namespace

// Ties three things together: a class's place in the table, its id and its name. PCluster at index
// 0 must have id 0, PString at index 4 id 4, and so on up to POccluderGeometryObject with id 194.
TEST_F(StaticRegistration, DescriptorsHoldDenseIdsInTheirOrderAndTheNextClassContinues)
{
    std::span<const PStaticClassEntry> table = getStaticClassTable();
    // Asserted rather than expected because the loop uses the table's index on kExpectedOrder too;
    // a longer table would read past the end of the array.
    ASSERT_EQ(table.size(), std::size(kExpectedOrder));
    for (uint32_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(kExpectedOrder[i]);
        EXPECT_EQ(table[i].get()->getClassId(), i);
        EXPECT_STREQ(table[i].get()->getName(), kExpectedOrder[i]);
        // Constructing a descriptor does not register it; that is a separate, later step.
        EXPECT_FALSE(table[i].get()->isRegistered());
    }
    // Ids start at 0, so the counter equals the number of classes built and is also the next id to
    // be given. The exact value holds only if nothing else in the process has taken an id before
    // this point.
    EXPECT_EQ(PClassDescriptor::getClassCounter(), 195u);

    constructStaticEngineObjects(); // a second run builds nothing
    EXPECT_EQ(PClassDescriptor::getClassCounter(), 195u);
    // A descriptor made outside the static table draws from the same counter, so its id follows
    // directly on the last static one, with no gap and no overlap.
    ReflectionTest::TestDescriptor next(&PNamespace::GetGlobalNamespace(), "NextClass", 4,
                                        getClassDescriptor<PBase>());
    EXPECT_EQ(next.getClassId(), 195u);
}

// Works in three passes: PBase alone, then a tally over the whole table, then single classes whose
// alignment or flags are worth pinning down by name.
TEST_F(StaticRegistration, KindsLeaveTheirFlagsAndAbstractKindsRegisterAlignment16)
{
    PClassDescriptor* base = getClassDescriptor<PBase>();
    // PBase is the root: no size, the smallest alignment and no parent. Its flags are 0, so the
    // tally below counts it together with the concrete classes.
    EXPECT_EQ(base->getSize(), 0u);
    EXPECT_EQ(base->getAlignment(), 1u);
    EXPECT_EQ(base->getParent(), nullptr);
    EXPECT_EQ(base->getFlags(), 0u);

    std::map<uint32_t, int> kinds;
    std::set<std::string> fixedUpAfterLoad;
    for (const PStaticClassEntry& entry : getStaticClassTable()) {
        PClassDescriptor* descriptor = entry.get();
        SCOPED_TRACE(descriptor->getName());
        // Clearing the known bits must leave nothing, so a class with any other flag fails here
        // under its own name instead of only upsetting the tally.
        EXPECT_EQ(descriptor->getFlags() & ~(kKindFlags | ClassFlags::FixupAfterLoad), 0u);
        // The fixup bit is masked off first, so a component that needs fixing up still counts
        // under its plain kind. A key seen for the first time starts at 0.
        ++kinds[descriptor->getFlags() & kKindFlags];
        if (descriptor->getFlags() & ClassFlags::FixupAfterLoad)
            fixedUpAfterLoad.insert(descriptor->getName());
        if (descriptor->isAbstract()) {
            EXPECT_EQ(descriptor->getAlignment(), 16u);
        }
    }
    // Concrete and PBase; without default constructor; abstract and PClassDescriptor; the
    // header without default constructor; the headers.
    const std::map<uint32_t, int> expected = {{0, 145}, {8, 36}, {2, 11}, {12, 1}, {4, 2}};
    // Comparing whole maps also catches a combination that is not listed, such as 10 for abstract
    // without default constructor. The counts add up to the size of the table: 145 + 36 + 11 + 1 +
    // 2 = 195.
    EXPECT_EQ(kinds, expected);
    // The components, which take their class from their loaded list, the parameter buffers,
    // which take their variant's count word, the effect variants, which build their pass lookup,
    // and the modifier-network meshes, whose segments' network data is checked.
    EXPECT_EQ(fixedUpAfterLoad, (std::set<std::string>{"PComponent", "PInstancesComponent", "PNameComponent",
                                                         "PQuarryComponent", "PTriggerReceiverComponent",
                                                         "PScriptableComponent", "PParameterBuffer",
                                                         "PEffectVariant", "PModifierNetworkDynamicMesh"}));

    auto descriptors = byName();
    // A sample that covers the alignments 1, 2, 4, 8 and 16, including classes that are not
    // abstract but still have 16.
    const std::pair<const char*, uint32_t> alignments[] = {
        {"PStencilSideStateGL", 2},
        {"PShaderPassParameterLocationTypesBase", 2},
        {"PSkinBoneRemap", 2},
        {"PShaderParameterCaptureBufferLocation", 2},
        {"PShaderParameterCaptureBufferLocationSize", 2},
        {"PShaderParameterCaptureBufferLocationType", 2},
        {"PModifierNetworkInfoPacket_Buffer", 2},
        {"PRandomGenerator", 1},
        {"PSpriteAnimationInfoInstance", 8},
        {"PModifierNetworkInfoPacket_ModifierCode", 16},
        {"PModifierNetworkInfoPacket_ModifierInstance", 16},
        {"PModifierNetworkInfoPacket", 16},
        {"POccluderGeometryObject", 16},
        {"PShaderParameterCaptureBufferLocationTypeConstantBuffer", 4},
        {"PTexture2D", 8}, // its format and render-target pointers: native alignment
        {"PNamespace", 16},
        {"PCluster", 16},
        {"PClassDescriptor", 16},
    };
    for (const auto& [name, alignment] : alignments) {
        SCOPED_TRACE(name);
        // Stops the test at a missing name, since the lookup on the next line would otherwise
        // insert a null pointer and call through it.
        ASSERT_TRUE(descriptors.count(name));
        EXPECT_EQ(descriptors[name]->getAlignment(), alignment);
    }
    // Compares the full flags, fixup bit included. This is the one class the tally counts under
    // 12, where that bit was masked off.
    EXPECT_EQ(descriptors["PParameterBuffer"]->getFlags(),
              ClassFlags::Header | ClassFlags::NoDefaultConstructor | ClassFlags::FixupAfterLoad);
    // A plain header: neither a missing default constructor nor a fixup is flagged.
    EXPECT_EQ(descriptors["POccluderGeometryObject"]->getFlags(), uint32_t(ClassFlags::Header));
}

// A child may be built before its parent: PCameraOrthographic has id 5, its parent
// PCameraProjection 19 and PBase itself 20. The links must be right all the same, which is checked
// first for every chain as a whole and then for chosen pairs by name.
TEST_F(StaticRegistration, ParentsAreNamedWhateverTheOrderOfConstructionAndChainsEndAtPBase)
{
    auto descriptors = byName();
    PClassDescriptor* base = getClassDescriptor<PBase>();
    for (const PStaticClassEntry& entry : getStaticClassTable()) {
        SCOPED_TRACE(entry.get()->getName());
        PClassDescriptor* at = entry.get();
        int steps = 0;
        // Climbs at most 8 links, so a cycle ends the loop and fails the comparison below instead
        // of hanging the test. PTexture2D needs four: PTexture2DGL, PTexture2DBase,
        // PTextureCommonBase, PBase. PBase has no parent and takes none.
        while (at->getParent() && steps++ < 8)
            at = at->getParent();
        // Compares addresses, not names: every chain must reach the very descriptor that
        // getClassDescriptor returns, so a second PBase descriptor would fail.
        EXPECT_EQ(at, base);
    }
    const std::pair<const char*, const char*> parents[] = {
        {"PTexture2D", "PTexture2DGL"},
        {"PTexture2DGL", "PTexture2DBase"},
        {"PTexture2DBase", "PTextureCommonBase"},
        {"PTextureCommonBase", "PBase"},
        {"PTextureCubeMap", "PTextureCubeMapGL"},
        {"PRenderTarget", "PRenderTargetGL"},
        {"PRenderTargetGL", "PRenderTargetBase"},
        {"PShaderVertexProgram", "PShaderVertexProgramGL"},
        {"PShaderVertexProgramGL", "PShaderProgramBase"},
        {"PSamplerState", "PSamplerStateGL"},
        {"PConstantBuffer", "PConstantBufferGL"},
        {"PStructuredBuffer", "PStructuredBufferGL"},
        {"PShaderPass", "PShaderPassGL"},
        {"PMeshSegment", "PMeshSegmentGL"},
        {"PMeshSegmentGL", "PMeshSegmentBase"},
        {"PClusterHeader", "PClusterHeaderGL"},
        {"PClusterHeaderGL", "PClusterHeaderBase"},
        {"PShaderParameterCaptureBufferRWStructuredBuffer", "PShaderParameterCaptureBufferTextureBase"},
        {"PShaderParameterCaptureBufferStream", "PBase"},
        {"PShaderParameterCaptureBufferLocationTypeConstantBuffer", "PShaderParameterCaptureBufferLocation"},
        {"PParameterBuffer", "PParameterBufferBase"},
        {"PModifierNetworkDynamicMesh", "PDynamicMesh"},
        {"PModifierNetworkDynamicMeshInstance", "PDynamicMeshInstance"},
        {"PModifierNetworkInstanceInput", "PRenderStreamInput"},
        {"PScriptableComponent", "PComponent"},
        {"PNameComponent", "PComponent"},
        {"PCameraOrthographic", "PCameraProjection"},
        {"PCameraProjection", "PCamera"},
        {"PClassCallableMethodScript", "PClassMember"},
        {"PClassDataMemberDynamic", "PClassMember"},
        {"PClassDescriptorDynamic", "PClassDescriptor"},
        {"PClassDescriptor", "PBase"},
        {"PShadowSplit", "PBase"},
        {"PDynamicSegmentDesc", "PBase"},
        {"PInputSourceTouchRotate", "PInputSource"},
        {"PInputSourceMouseDeltaY", "PInputSource"},
        {"PInputAction", "PBase"},
        {"PApplication", "PBase"},
    };
    for (const auto& [child, parent] : parents) {
        SCOPED_TRACE(child);
        ASSERT_TRUE(descriptors.count(child));
        // A root has no parent to ask for its name, so a null link ends the test here.
        ASSERT_NE(descriptors[child]->getParent(), nullptr);
        EXPECT_STREQ(descriptors[child]->getParent()->getName(), parent);
    }
}

// The list is linked through the modules themselves, and its head is the one built last: Text, at
// the end, was built first and Scripting last.
TEST_F(StaticRegistration, ModulesAreListedInReverseOfTheirConstruction)
{
    std::vector<std::string> names;
    for (PUtility* module = PUtility::getFirst(); module; module = module->next) {
        names.push_back(module->name);
        // The priority is the same for all of them, so it cannot be what sets the order expected
        // below.
        EXPECT_EQ(module->priority, 255u);
    }
    const std::vector<std::string> expected = {"Scripting", "DynamicGeometry", "LOD",
                                               "Rendering", "Geometry",        "Serialization",
                                               "Scene",     "Sprite",          "Text"};
    EXPECT_EQ(names, expected);
}

// Walks the list from its newest entry and compares names and key words as pairs, so a right name
// with a wrong width fails as well as a wrong order.
TEST_F(StaticRegistration, TheFiveContextSwitchesAreListedNewestFirstWithTheirKeyWords)
{
    std::vector<std::pair<std::string, uint32_t>> switches;
    for (PRendering::PContextSwitch* entry = PRendering::PContextSwitch::getFirst(); entry;
         entry = entry->getNext())
        switches.emplace_back(entry->m_name, entry->m_keyWords);
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"ORTHO_CAMERA", 1}, {"SHADER_LOD_LEVEL", 1}, {"INSTANCING_ENABLED", 1},
        {"LOD_BLEND", 1},    {"NUM_LIGHTS", 3},
    };
    EXPECT_EQ(switches, expected);
    // The running total must agree with the entries: 1 + 1 + 1 + 1 + 3 = 7. A switch added to the
    // list changes both this sum and the expected table.
    EXPECT_EQ(PRendering::PContextSwitch::getTotalKeyWords(), 7u);
}

// Looks at two members of one class as the reflection data describes them: the class each member
// refers to, and whether it is held as a pointer.
TEST_F(StaticRegistration, ScriptableComponentsNameTheirScriptAndEntryPoint)
{
    // The temporary map is gone after this line, but the descriptor it pointed to belongs to the
    // static table. A missing name gives null, caught by the assertion.
    PClassDescriptor* component = byName()["PScriptableComponent"];
    ASSERT_NE(component, nullptr);
    // Construction leaves descriptors unregistered, as the first test checks, so the members are
    // registered here before they are looked up by name.
    component->registerMembers();
    const PClassDataMember* entryPoint = component->findDataMember("m_entryPoint");
    const PClassDataMember* script = component->findDataMember("m_script");
    ASSERT_NE(entryPoint, nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(entryPoint->m_type->getName(), "PString");
    EXPECT_STREQ(script->m_type->getName(), "PScript");
    // The type names only the class, PScript; that the member is a pointer to one shows in the
    // flags alone. The entry point has no flags, so its PString is not marked as a pointer.
    EXPECT_EQ(script->m_flags, uint32_t(MemberFlags::Pointer));
    EXPECT_EQ(entryPoint->m_flags, 0u);
}

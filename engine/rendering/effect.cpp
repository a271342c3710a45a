/*
 * Chooses the shaders for a draw and makes materials. An effect's switches write a key of words,
 * and a binary search over the sorted variant keys turns that key into an index. Separately, an
 * effect variant finds its record for a pass type through a table of pointers indexed by the
 * type's number. Those tables need an order of calls: pass types are numbered first, then each
 * loaded list of variants gets its tables, and from then on renumbering is refused until the
 * release. Two file-wide variables hold that state. Construction hooks and reflection tables for
 * the classes follow at the end.
 */
#include "engine/rendering/effect.h"

#include <cstring>
#include <new>

#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "engine/rendering/context_switch.h"
#include "engine/rendering/light.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/rendering/scene_render_pass_type.h"

namespace Vudad::PRendering {

namespace {

// Entries in one variant's lookup table, and so the step from one variant's table to the next in a
// list's block. It is 0 before the numbering and after the release.
uint32_t s_sceneRenderPassTypeCount = 0;
// Set by the first fixup and cleared by the release. While it is set the types must keep their
// numbers, because tables already filled are indexed by them.
bool s_sceneRenderPassLookupBuilt = false;

// Keys of effects with up to this many words are built on the stack.
constexpr uint32_t kStackKeyWords = 64;

} // namespace

// Length decides before any word does: a stored {9} sorts before {1, 1}. The effect's stored keys
// must be sorted in this same order, or the binary search in findContextVariant misses keys that
// are present.
int PNodeContext::compare(const uint32_t* key, uint32_t length) const
{
    const uint32_t count = m_packedSwitches.getCount();
    if (count != length)
        return count < length ? -1 : 1;
    const uint32_t* stored = m_packedSwitches.getStorage();
    for (uint32_t i = 0; i < count; ++i) {
        if (stored[i] != key[i])
            return stored[i] < key[i] ? -1 : 1;
    }
    return 0;
}

PResult PEffect::evaluateContextSwitches(const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                                         uint32_t*& cursor, PMeshSegmentContext& segmentContext,
                                         const PParameterContext* drawState) const
{
    // The order of the switches fixes which words of the key each one fills, so reordering them no
    // longer matches the stored keys. The cursor is passed by reference, letting each switch go on
    // where the one before it stopped.
    for (uint32_t i = 0; i < m_contextSwitches.getCount(); ++i) {
        PContextSwitch* contextSwitch = m_contextSwitches.m_els[i];
        if (!contextSwitch)
            continue;
        // Ok is zero, so any other result ends the loop and the later switches write nothing.
        if (PResult result =
                contextSwitch->computeValue(*this, meshInstance, sceneContext, cursor, segmentContext, drawState))
            return result;
    }
    return Result::Ok;
}

int32_t PEffect::findContextVariant(const PMeshInstance* meshInstance, const PSceneContext& sceneContext,
                                    PMeshSegmentContext& segmentContext, const PParameterContext* drawState) const
{
    const uint32_t count = m_contextVariantSwitches.getCount();
    if (count == 0)
        return -1;
    // Room for what this effect's switches write: one word each, three for the lights. A
    // switch whose name was taken counts no key words in the process-wide total but still
    // writes, so the total alone is no safe bound.
    uint32_t words = 0;
    // Switches with m_keyWords of 3, 1 and 0 reserve 3 + 1 + 1 = 5 words. Null entries reserve
    // nothing, as evaluateContextSwitches skips them too.
    for (uint32_t i = 0; i < m_contextSwitches.getCount(); ++i) {
        if (const PContextSwitch* contextSwitch = m_contextSwitches.m_els[i])
            words += contextSwitch->m_keyWords > 1 ? contextSwitch->m_keyWords : 1;
    }
    uint32_t stackKey[kStackKeyWords];
    uint32_t* key = stackKey;
    // Only a key that could exceed 64 words, 256 bytes, goes to the heap. If that allocation fails
    // the result is -1, the same as for a key that matches no variant.
    if (words > kStackKeyWords) {
        key = static_cast<uint32_t*>(engineAllocate(words * sizeof(uint32_t), 4));
        if (!key)
            return -1;
    }
    uint32_t* cursor = key;
    evaluateContextSwitches(meshInstance, sceneContext, cursor, segmentContext, drawState);
    // The words really written, which can be fewer than were reserved. Only stored keys of exactly
    // this length can match.
    const uint32_t length = uint32_t(cursor - key);

    int32_t found = -1;
    int32_t lo = 0;
    int32_t hi = int32_t(count) - 1;
    // With 5 variants the first probe is index 2; if its key sorts before the wanted one, lo
    // becomes 3 and the next probe is (3 + 4) / 2 = 3. The bounds are signed because hi reaches -1
    // when the wanted key sorts before the first.
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const int c = m_contextVariantSwitches.m_els[mid].compare(key, length);
        if (c == 0) {
            found = mid;
            break;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (key != stackKey)
        engineFree(key);
    return found;
}

// A new record points at the null pass type object rather than holding a null pointer.
PSceneRenderPass::PSceneRenderPass() : m_passType(&g_sceneRenderPassTypeNull) {}

// Linear search in stored order, so the first of several records of one type wins. It needs no
// numbering and therefore also works before any table is built.
PSceneRenderPass* PEffectVariant::findSceneRenderPass(const PSceneRenderPassType* type) const
{
    for (uint32_t i = 0; i < m_sceneRenderPasses.getCount(); ++i) {
        if (m_sceneRenderPasses.m_els[i].m_passType == type)
            return &m_sceneRenderPasses.m_els[i];
    }
    return nullptr;
}

PSceneRenderPass* PEffectVariant::getSceneRenderPass(const PSceneRenderPassType* type) const
{
    const int32_t index = type ? type->m_index : -1;
    // A null type, a type numbered -1 and a number outside this variant's table all skip the
    // table. They end in the linear search, as does a null entry.
    if (index != -1 && uint32_t(index) < m_sceneRenderPassLookup.getCount()) {
        if (PSceneRenderPass* record = m_sceneRenderPassLookup.m_els[index])
            return record;
    }
    return findSceneRenderPass(type);
}

PMaterial* PEffectVariant::createMaterial(PCluster& cluster)
{
    const uint32_t size = m_tweakableParameterBufferSize;
    PClassDescriptor* bufferClass = getClassDescriptor<PParameterBuffer>();
    const uint32_t header = bufferClass->getSize();
    // Stored offsets place values after the header; a smaller block would put the header past it.
    if (size != 0 && size < header) {
        printMessage(MessageError, "Parameter buffer size %u is smaller than its %u-byte header\n", size, header);
        return nullptr;
    }
    // The instance size already covers the header, so only the rest is asked for as extra room:
    // with a 32-byte header, a size of 80 would ask for 48. The check above keeps this unsigned
    // subtraction from wrapping round.
    PInstanceList* buffers = cluster.allocateInstances(1, bufferClass, size ? size - header : 0);
    if (!buffers || !buffers->m_firstObject)
        return nullptr;
    // Clears header and values together, and has to come before the constructor, whose fields it
    // would otherwise wipe.
    std::memset(bufferClass->objectOf(buffers->m_firstObject), 0, size ? size : header);
    PBase* buffer = buffers->m_firstObject;
    new (bufferClass->objectOf(buffer)) PParameterBuffer(this);
    PClassDescriptor* materialClass = getClassDescriptor<PMaterial>();
    PInstanceList* materials = cluster.allocateInstances(1, materialClass);
    if (!materials || !materials->m_firstObject) {
        // Takes the buffer back out, since no material will ever refer to it.
        cluster.removeObject(buffer);
        return nullptr;
    }
    return new (materialClass->objectOf(materials->m_firstObject))
        PMaterial(this, PReflection::fromHandle<PParameterBuffer>(buffer));
}

// The result points into the variant's own array, so it holds only while that array keeps its
// storage. Definitions without a name are passed over, as strcmp must not be given null.
PShaderParameterDefinition* PEffectVariant::findParameterDefinition(const char* name)
{
    if (!name)
        return nullptr;
    for (PArray<PShaderParameterDefinition>* definitions :
         {&m_tweakableShaderParameterDefinitions, &m_untweakableShaderParameterDefinitions}) {
        for (uint32_t i = 0; i < definitions->getCount(); ++i) {
            const char* candidate = definitions->m_els[i].m_name.c_str();
            if (candidate && std::strcmp(candidate, name) == 0)
                return &definitions->m_els[i];
        }
    }
    return nullptr;
}

PResult PEffectVariant::initializeSceneRenderPassLookup()
{
    if (s_sceneRenderPassLookupBuilt)
        return Result::AlreadyExists;
    for (PSceneRenderPassType* type = PSceneRenderPassType::getFirst(); type; type = type->getNext())
        type->m_index = -1;
    uint32_t count = 0;
    for (PSceneRenderPassType* type = PSceneRenderPassType::getFirst(); type; type = type->getNext())
        type->m_index = int32_t(count++);
    s_sceneRenderPassTypeCount = count;
    // Reserves one pointer per type for each variant: 12 types take 96 bytes with 8-byte pointers.
    // This has to be declared before variant lists are created, as the fixup expects to find the
    // room in the list.
    getClassDescriptor<PEffectVariant>()->setInstanceExtraStorage(uint32_t(sizeof(PSceneRenderPass*)) * count,
                                                                  alignof(PSceneRenderPass*));
    return Result::Ok;
}

// The types keep their old m_index until the next numbering, so no variant with a filled table may
// still be in use here.
void PEffectVariant::releaseSceneRenderPassLookup()
{
    s_sceneRenderPassLookupBuilt = false;
    s_sceneRenderPassTypeCount = 0;
}

uint32_t PEffectVariant::getSceneRenderPassTypeCount()
{
    return s_sceneRenderPassTypeCount;
}

PResult PEffectVariant::fixupSceneRenderPassLookup(PInstanceList* list)
{
    // Set before anything can fail, so even a list that gets no tables locks the numbering.
    s_sceneRenderPassLookupBuilt = true;
    const uint32_t count = s_sceneRenderPassTypeCount;
    if (count == 0) {
        // Without numbered types each variant gets an empty table, replacing whatever pointer was
        // loaded, and getSceneRenderPass falls back to its search.
        for (uint32_t i = 0; i < list->m_slotCount; ++i) {
            if (PBase* object = list->getObject(i))
                PReflection::fromHandle<PEffectVariant>(object)->m_sceneRenderPassLookup.setStorage(nullptr,
                                                                                                    kArrayNotOwned);
        }
        return Result::Ok;
    }
    auto* tables = reinterpret_cast<PSceneRenderPass**>(list->m_instanceExtraData);
    if (!tables)
        return Result::InsufficientInformation;
    for (uint32_t i = 0; i < list->m_slotCount; ++i) {
        // Tables are placed by slot, empty slots included: with 5 types, slot 3 starts at entry
        // 15.
        PSceneRenderPass** table = tables + uint64_t(i) * count;
        PBase* object = list->getObject(i);
        if (!object)
            continue;
        PEffectVariant& variant = *PReflection::fromHandle<PEffectVariant>(object);
        variant.m_sceneRenderPassLookup.setStorage(table, count | kArrayNotOwned);
        // Types the variant has no record for must read as null, which sends getSceneRenderPass to
        // its search.
        std::memset(table, 0, count * sizeof(PSceneRenderPass*));
        // A later record of a type overwrites an earlier one.
        for (uint32_t r = 0; r < variant.m_sceneRenderPasses.getCount(); ++r) {
            PSceneRenderPass& record = variant.m_sceneRenderPasses.m_els[r];
            const int32_t index = record.m_passType ? record.m_passType->m_index : -1;
            // The table points straight at the records, so m_sceneRenderPasses must not be moved
            // or resized afterwards.
            if (index != -1 && uint32_t(index) < count)
                table[index] = &record;
        }
    }
    return Result::Ok;
}

} // namespace Vudad::PRendering

// The class has no default constructor, so this hook supplies the effect argument. With null
// memory it builds nothing and only tells whether the default effect can be had.
template <>
struct Vudad::PClassHooks<Vudad::PRendering::PEffectVariant>
{
    // A blank variant of the default effect.
    static bool construct(void* memory)
    {
        PBase* effect = getClassDescriptor<PRendering::PEffect>()->getDefaultObject();
        if (!effect)
            return false;
        if (memory)
            new (memory) PRendering::PEffectVariant(PReflection::fromHandle<PRendering::PEffect>(effect));
        return true;
    }
    // Stored lookup tables hold the writing process's numbering; every loaded list builds its own.
    static constexpr bool kFixupAfterLoad = true;
    static PResult postLoadFixup(PInstanceList* list)
    {
        return PRendering::PEffectVariant::fixupSceneRenderPassLookup(list);
    }
};

// Works like the hook above but needs two default objects, and the default variant in turn depends
// on the default effect. Both are checked before anything is built.
template <>
struct Vudad::PClassHooks<Vudad::PRendering::PMaterial>
{
    // A material of the default variant and parameter buffer.
    static bool construct(void* memory)
    {
        PBase* variant = getClassDescriptor<PRendering::PEffectVariant>()->getDefaultObject();
        PBase* buffer = getClassDescriptor<PRendering::PParameterBuffer>()->getDefaultObject();
        if (!variant || !buffer)
            return false;
        if (memory)
            new (memory) PRendering::PMaterial(PReflection::fromHandle<PRendering::PEffectVariant>(variant),
                                               PReflection::fromHandle<PRendering::PParameterBuffer>(buffer));
        return true;
    }
};

// Members are registered by name and offset, so renaming one here also changes its reflected name.
// The m_unreflected words of the classes below are left out on purpose of their name.
VUDAD_CLASS_BEGIN(Vudad::PRendering::PEffect, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_supportedLightMask, 0)
    VUDAD_MEMBER(m_supportedShadowCasterMask, 0)
    VUDAD_MEMBER(m_effectFile, 0)
    VUDAD_MEMBER(m_effectSource, 0)
    VUDAD_MEMBER(m_effectVariants, 0)
    VUDAD_MEMBER(m_supportedLightTypes, 0)
    VUDAD_MEMBER(m_supportedShadowCasterTypes, 0)
    VUDAD_MEMBER(m_contextSwitches, 0)
    VUDAD_MEMBER(m_contextVariantSwitches, 0)
    VUDAD_MEMBER(m_maxLightCount, 0)
    VUDAD_MEMBER(m_numSupportedShaderLODLevels, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PEffectVariant, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_effect, 0)
    VUDAD_MEMBER(m_switches, 0)
    VUDAD_MEMBER(m_sceneRenderPasses, 0)
    VUDAD_MEMBER(m_sceneRenderPassLookup, 0)
    VUDAD_MEMBER(m_largestShaderPassCount, 0)
    VUDAD_MEMBER(m_tweakableShaderParameterDefinitions, 0)
    VUDAD_MEMBER(m_untweakableShaderParameterDefinitions, 0)
    VUDAD_MEMBER(m_tweakableParameterBufferSize, 0)
    VUDAD_MEMBER(m_untweakableParameterBufferSize, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMaterial, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_effectVariant, 0)
    VUDAD_MEMBER(m_parameterBuffer, 0)
    VUDAD_MEMBER(m_remapFrom, 0)
    VUDAD_MEMBER(m_remapTo, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PMaterialSwitch, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_name, 0)
    VUDAD_MEMBER(m_value, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PSceneRenderPass, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_passType, 0)
    VUDAD_MEMBER(m_shaders, 0)
    VUDAD_MEMBER(m_entryPoints, 0)
    VUDAD_MEMBER(m_variantsFoldingTable, 0)
    VUDAD_MEMBER(m_platforms, 0)
    VUDAD_MEMBER(m_platformsAreInclude, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PShaderPassInfo, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_vertexEntryPoint, 0)
    VUDAD_MEMBER(m_vertexProfile, 0)
    VUDAD_MEMBER(m_fragmentEntryPoint, 0)
    VUDAD_MEMBER(m_fragmentProfile, 0)
    VUDAD_MEMBER(m_geometryEntryPoint, 0)
    VUDAD_MEMBER(m_geometryProfile, 0)
    VUDAD_MEMBER(m_computeEntryPoint, 0)
    VUDAD_MEMBER(m_computeProfile, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PContextVariantFoldingTable, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_contextVariantIndex, 0)
    VUDAD_MEMBER(m_contextVariantVpIndex, 0)
    VUDAD_MEMBER(m_contextVariantFpIndex, 0)
    VUDAD_MEMBER(m_contextVariantGsIndex, 0)
    VUDAD_MEMBER(m_contextVariantCsIndex, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PRendering::PNodeContext, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_packedSwitches, 0x8)
VUDAD_CLASS_END()

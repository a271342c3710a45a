/*
 * Turns the state of a draw into key words that select a shader variant, and turns such words back
 * into compiler defines. A switch has three sides: computeValue writes its words for the current
 * draw, enumerateValues lists the values an effect can meet, and getDefines reads words back. They
 * have to agree on the word layout, and both cursors must advance by the same number of words. The
 * light switch is the involved one: it packs a sorted list of light and shadow types and also
 * hands the chosen lights to the segment context.
 */
#include "engine/rendering/context_switch.h"

#include <algorithm>
#include <cstring>

#include "engine/rendering/effect.h"
#include "engine/rendering/extras_interface.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/text_buffer.h"

namespace Vudad::PRendering {

namespace {

// Sum of the key words of the switches that entered the list: enterList adds, the destructor
// subtracts.
uint32_t g_totalKeyWords = 0;

// A packed light list: 4 bits of count, then per light 10 bits (type index low 5, shadow
// caster type index high 5), least significant bit first across the words.
constexpr uint32_t kLightCodeBits = 10;
constexpr uint32_t kMaxUnpackedLights = 8; // 4 + 8 * 10 bits fill at most three words
constexpr uint32_t kMaxPackedWords = 8;

constexpr uint32_t packedWords(uint32_t lights)
{
    // This is 4 + 10 * lights bits rounded up to whole words: 2 lights need 24 bits and one word,
    // 3 need 34 bits and two words.
    return (kLightCodeBits * lights + 35) / 32;
}

// Only sets bits, so the target words must be cleared beforehand. Going bit by bit lets a field
// cross a word border: the third light's code covers bits 24 to 33, so its top two bits land in
// the second word.
void putBits(uint32_t* words, uint32_t position, uint32_t width, uint32_t value)
{
    for (uint32_t bit = 0; bit < width; ++bit, ++position) {
        if (value >> bit & 1)
            words[position / 32] |= 1u << (position % 32);
    }
}

uint32_t getBits(const uint32_t* words, uint32_t position, uint32_t width)
{
    uint32_t value = 0;
    for (uint32_t bit = 0; bit < width; ++bit, ++position)
        value |= (words[position / 32] >> (position % 32) & 1) << bit;
    return value;
}

// Clears and packs count codes (count <= 4) at words.
void packLights(uint32_t* words, const uint32_t* codes, uint32_t count)
{
    // Clearing also zeroes the unused high bits of the last word, so equal light lists are equal
    // word for word and can be compared with memcmp.
    std::memset(words, 0, packedWords(count) * sizeof(uint32_t));
    putBits(words, 0, 4, count);
    for (uint32_t j = 0; j < count; ++j)
        putBits(words, 4 + kLightCodeBits * j, kLightCodeBits, codes[j]);
}

// The segment context has four light slots, so no effect takes more lights than that.
uint32_t maxLights(const PEffect& effect)
{
    return std::min(effect.m_maxLightCount, PMeshSegmentContext::kLightSlots);
}

// An owned one-word value per element of `words`.
PResult fillOneWordValues(PSwitchValues& values, uint32_t count)
{
    if (PResult result = values.resize(count))
        return result;
    // Element i holds the single word i, so a count of 2 gives the values 0 and 1.
    for (uint32_t i = 0; i < count; ++i) {
        if (PResult result = values.m_els[i].resize(1))
            return result;
        values.m_els[i].m_els[0] = i;
    }
    return Result::Ok;
}

// "-D" or a longer prefix, then the rest and the value.
PResult writeDefine(PString& define, const char* prefix, const char* name, int32_t index, const char* value,
                    int32_t number)
{
    // A negative index is left out and a null value is replaced by the number: prefix "-D", index
    // -1 and number 3 give "-D", the name and "=3", while prefix "-DLIGHTTYPE_", an empty name and
    // index 0 give "-DLIGHTTYPE_0=" and the value.
    PTextBuffer text(prefix);
    text.appendText(name);
    if (index >= 0)
        text.appendInteger(index);
    text.appendText("=");
    if (value)
        text.appendText(value);
    else
        text.appendInteger(number);
    return define.assign(text.c_str());
}

} // namespace

PContextSwitch::~PContextSwitch()
{
    removeFromList(this);
    g_totalKeyWords -= m_keyWords;
}

uint32_t PContextSwitch::getTotalKeyWords()
{
    return g_totalKeyWords;
}

bool PContextSwitch::enterList(uint32_t keyWords)
{
    // The words are counted only once the switch is in the list; m_keyWords remembers the amount
    // so that the destructor takes off the same number.
    if (add(this) != Result::Ok)
        return false;
    g_totalKeyWords += keyWords;
    m_keyWords = keyWords;
    return true;
}

// The cursor is passed by reference and ends one past the written word, ready for whatever follows
// in the key.
PResult PContextSwitch::writeFlag(uint32_t*& cursor, bool on)
{
    *cursor++ = on ? 1 : 0;
    return Result::Ok;
}

PResult PContextSwitch::enumerateValues(const PEffect&, PSwitchValues& values)
{
    // The two values, 0 and 1, are the ones writeFlag can produce.
    return fillOneWordValues(values, 2);
}

PResult PContextSwitch::computeValue(const PEffect&, const PMeshInstance*, const PSceneContext&, uint32_t*& cursor,
                                     PMeshSegmentContext&, const PParameterContext*)
{
    return writeFlag(cursor, m_value != 0);
}

PResult PContextSwitch::getDefines(const uint32_t*& cursor, PArray<PString>& defines)
{
    // The word is consumed before the test, so the cursor moves on even when a 0 yields no define
    // and leaves the array as it was.
    const uint32_t value = *cursor++;
    if (value == 0)
        return Result::Ok;
    if (PResult result = defines.resize(1))
        return result;
    return writeDefine(defines.m_els[0], "-D", m_name, -1, nullptr, int32_t(value));
}

PResult PContextSwitchInstancing::computeValue(const PEffect&, const PMeshInstance*, const PSceneContext&,
                                               uint32_t*& cursor, PMeshSegmentContext&,
                                               const PParameterContext* drawState)
{
    return writeFlag(cursor, drawState && drawState->m_instanceSegment);
}

PResult PContextSwitchShaderOrthoCamera::computeValue(const PEffect&, const PMeshInstance*, const PSceneContext&,
                                                      uint32_t*& cursor, PMeshSegmentContext&,
                                                      const PParameterContext* drawState)
{
    // A NaN is not less than 0.01, so it counts as orthographic.
    const bool ortho = drawState && drawState->m_camera &&
                       !(getExtrasInterface().projectionW(*drawState->m_camera) < 0.01f);
    return writeFlag(cursor, ortho);
}

PResult PContextSwitchShaderLODLevel::enumerateValues(const PEffect& effect, PSwitchValues& values)
{
    return fillOneWordValues(values, effect.m_numSupportedShaderLODLevels);
}

PResult PContextSwitchShaderLODLevel::computeValue(const PEffect& effect, const PMeshInstance* meshInstance,
                                                   const PSceneContext&, uint32_t*& cursor, PMeshSegmentContext&,
                                                   const PParameterContext*)
{
    const PLOD::PLODLevel* level = meshInstance ? meshInstance->m_lodLevel : nullptr;
    const uint32_t current = level ? getExtrasInterface().shaderLODLevel(*level) : 0;
    // The zero case is split off because levels - 1 would wrap around. With 3 levels, a mesh
    // asking for level 5 gets 2.
    const uint32_t levels = effect.m_numSupportedShaderLODLevels;
    *cursor++ = levels == 0 ? 0 : std::min(current, levels - 1);
    return Result::Ok;
}

PResult PContextSwitchLODBlend::computeValue(const PEffect&, const PMeshInstance* meshInstance,
                                             const PSceneContext& sceneContext, uint32_t*& cursor,
                                             PMeshSegmentContext&, const PParameterContext*)
{
    const PLOD::PLODLevel* level = meshInstance ? meshInstance->m_lodLevel : nullptr;
    if (!level || !sceneContext.m_ditherNoiseTexture)
        return writeFlag(cursor, false);
    // An entry index past the level's entries reads no weight: the level is not blending.
    const float* weight = getExtrasInterface().blendWeight(*level, sceneContext.m_lodBlendEntryIndex);
    // The flag is set only strictly off the two end weights: 0.4 sets it, exactly 0 or 1 does not.
    return writeFlag(cursor, weight && *weight != 0.0f && *weight != 1.0f);
}

// The chosen lights are the n smallest codes among every qualifying light (n >= 2), or the
// first qualifying light in list order (n = 1); ties among equal codes may go either way.
PResult PContextSwitchLights::computeValue(const PEffect& effect, const PMeshInstance*,
                                           const PSceneContext& sceneContext, uint32_t*& cursor,
                                           PMeshSegmentContext& segmentContext, const PParameterContext*)
{
    // Light and code move together through the insertion, so the segment context's light order
    // matches the key's.
    struct Choice
    {
        PLight* light;
        uint32_t code;
    };
    const uint32_t limit = maxLights(effect);
    Choice chosen[PMeshSegmentContext::kLightSlots];
    uint32_t qualifying = 0;
    uint32_t kept = 0;
    const PArray<PLight*>& lights = sceneContext.m_lights;
    // A limit of 0 skips the loop and ends in the no-lights word below.
    for (uint32_t i = 0; i < lights.getCount() && limit > 0; ++i) {
        PLight* light = lights.m_els[i];
        if (!light || !light->m_lightType || !(light->m_lightType->m_mask & effect.m_supportedLightMask))
            continue;
        // A caster the effect does not support leaves the light in the list without a shadow; 0
        // means no shadow, and getDefines relies on that.
        uint32_t shadow = 0;
        const PShadowCaster* caster = light->m_shadowCaster;
        if (caster && caster->m_shadowCasterType &&
            (caster->m_shadowCasterType->m_mask & effect.m_supportedShadowCasterMask))
            shadow = caster->m_shadowCasterType->m_index;
        // Shadow index 2 and light type index 3 give 2 * 32 + 3 = 67. The shadow sits in the high
        // bits, so lights without one sort first and are the last to be dropped at the limit.
        const Choice choice = {light, shadow << 5 | light->m_lightType->m_index};
        ++qualifying;
        if (limit == 1) {
            if (kept == 0)
                chosen[kept++] = choice;
            continue;
        }
        // Insert in code order, dropping whatever falls past the limit.
        uint32_t at = kept;
        // With limit 2 and codes 3 and 67 kept, a new 5 stops at position 1 and replaces the 67; a
        // new 70 stops at 2, past the limit, and is skipped.
        while (at > 0 && chosen[at - 1].code > choice.code)
            --at;
        if (at >= limit)
            continue;
        if (kept < limit)
            ++kept;
        for (uint32_t j = kept - 1; j > at; --j)
            chosen[j] = chosen[j - 1];
        chosen[at] = choice;
    }
    const uint32_t count = std::min(qualifying, limit);
    // This returns before the segment context is touched, so its light count stays as the caller
    // set it.
    if (count == 0) {
        *cursor++ = 0;
        return Result::Ok;
    }
    uint32_t codes[PMeshSegmentContext::kLightSlots];
    for (uint32_t j = 0; j < count; ++j) {
        codes[j] = chosen[j].code;
        segmentContext.m_lights[j] = chosen[j].light;
    }
    segmentContext.m_lightCount = count;
    // Codes 3 and 67 pack to 2 | 3 << 4 | 67 << 14, which is 1097778 in one word.
    packLights(cursor, codes, count);
    cursor += packedWords(count);
    return Result::Ok;
}

PResult PContextSwitchLights::getDefines(const uint32_t*& cursor, PArray<PString>& defines)
{
    // Keys written here never hold more than four lights; a forged count stops at eight.
    const uint32_t count = std::min(getBits(cursor, 0, 4), kMaxUnpackedLights);
    uint32_t types[kMaxUnpackedLights];
    uint32_t shadows[kMaxUnpackedLights];
    for (uint32_t i = 0; i < count; ++i) {
        types[i] = getBits(cursor, 4 + kLightCodeBits * i, 5);
        shadows[i] = getBits(cursor, 9 + kLightCodeBits * i, 5);
    }
    // The same size as packedWords gives, so reading ends where writing did; a count of 0 still
    // takes one word.
    cursor += (4 + kLightCodeBits * count + 31) / 32;

    // Room for the count and two defines per light. Lights without a shadow write one less, and
    // the final resize trims the rest: two lights with one shadow use 4 of 5.
    if (PResult result = defines.resize(2 * count + 1))
        return result;
    uint32_t written = 0;
    if (PResult result = writeDefine(defines.m_els[written++], "-D", m_name, -1, nullptr, int32_t(count)))
        return result;
    for (uint32_t i = 0; i < count; ++i) {
        // An index without a registered type names no type ("NULL Pointer"), so that
        // variant's compile fails visibly.
        const PLightType* type = PLightType::getByIndex(types[i]);
        if (PResult result = writeDefine(defines.m_els[written++], "-DLIGHTTYPE_", "", int32_t(i),
                                         type ? type->m_name : nullptr, 0))
            return result;
        if (shadows[i] == 0)
            continue;
        const PShadowCasterType* shadow = PShadowCasterType::getByIndex(shadows[i]);
        if (PResult result = writeDefine(defines.m_els[written++], "-DSHADOWTYPE_", "", int32_t(i),
                                         shadow ? shadow->m_name : nullptr, 0))
            return result;
    }
    return defines.resize(written);
}

// Tries each assignment of light types and shadow choices for 1 to maxCount lights, drops
// incompatible pairs, and sorts and packs the rest as computeValue does. Without that shared
// order, a key computed for a draw could be absent from this list.
PResult PContextSwitchLights::enumerateValues(const PEffect& effect, PSwitchValues& values)
{
    constexpr uint32_t kMaxChoices = NamedSemantic::kIndexCount;
    // Light types sorted by mask; shadow choices: none, then the effect's in its order.
    const PLightType* lightTypes[kMaxChoices];
    uint32_t lightCount = 0;
    for (uint32_t i = 0; i < effect.m_supportedLightTypes.getCount() && lightCount < kMaxChoices; ++i) {
        if (effect.m_supportedLightTypes.m_els[i])
            lightTypes[lightCount++] = effect.m_supportedLightTypes.m_els[i];
    }
    std::sort(lightTypes, lightTypes + lightCount,
              [](const PLightType* a, const PLightType* b) { return a->m_mask < b->m_mask; });
    const PShadowCasterType* shadows[kMaxChoices + 1] = {nullptr};
    uint32_t shadowCount = 1;
    for (uint32_t i = 0; i < effect.m_supportedShadowCasterTypes.getCount() && shadowCount <= kMaxChoices; ++i) {
        if (effect.m_supportedShadowCasterTypes.m_els[i])
            shadows[shadowCount++] = effect.m_supportedShadowCasterTypes.m_els[i];
    }

    const uint32_t maxCount = maxLights(effect);
    // Room for every combination (an upper bound), as the count cannot be known before.
    uint64_t slots = 1;
    uint64_t combinations = 1;
    // The starting 1 in slots is for the no-lights value. Two light types, two shadow choices and
    // up to two lights give 1 + 4 + 16 = 21 slots. The loop stops once the sum passes the array
    // limit.
    for (uint32_t k = 1; k <= maxCount && slots <= kArrayCountMask; ++k) {
        combinations *= uint64_t(lightCount) * shadowCount;
        slots += combinations;
    }
    if (slots > kArrayCountMask)
        return Result::OutOfMemory;
    if (PResult result = values.resize(uint32_t(slots)))
        return result;

    uint32_t produced = 0;
    for (uint32_t k = 1; k <= maxCount; ++k) {
        // Duplicates are searched only from here: lists of another length differ in their count
        // bits and cannot match.
        const uint32_t first = produced;
        // The first k digits choose light types, the next k the shadow choice of the same light.
        uint32_t digits[2 * PMeshSegmentContext::kLightSlots] = {};
        while (digits[0] < lightCount) {
            bool valid = true;
            uint32_t codes[PMeshSegmentContext::kLightSlots];
            for (uint32_t light = 0; light < k && valid; ++light) {
                const PLightType* type = lightTypes[digits[light]];
                const PShadowCasterType* shadow = shadows[digits[k + light]];
                valid = !shadow || isShadowCompatible(type, shadow);
                codes[light] = (shadow ? shadow->m_index << 5 : 0) | type->m_index;
            }
            if (valid) {
                // Sorting makes the orders (A, B) and (B, A) one value, so two light types without
                // shadows leave three pairs out of four.
                std::sort(codes, codes + k);
                uint32_t packed[kMaxPackedWords];
                packLights(packed, codes, k);
                const uint32_t words = packedWords(k);
                bool seen = false;
                for (uint32_t v = first; v < produced && !seen; ++v)
                    seen = std::memcmp(values.m_els[v].m_els, packed, words * sizeof(uint32_t)) == 0;
                if (!seen) {
                    if (PResult result = values.m_els[produced].resize(words))
                        return result;
                    std::memcpy(values.m_els[produced++].m_els, packed, words * sizeof(uint32_t));
                }
            }
            // The odometer: the last digit turns fastest and carries into the one before.
            for (uint32_t d = 2 * k; d-- > 0;) {
                const uint32_t limit = d < k ? lightCount : shadowCount;
                // Digit 0 is never reset: reaching lightCount there ends the enclosing loop. For k
                // = 1 with two types and two shadow choices the digits run 00, 01, 10, 11, then 20
                // stops.
                if (++digits[d] < limit || d == 0)
                    break;
                digits[d] = 0;
            }
        }
    }
    // The value without lights comes last, as the single 0 word computeValue writes when no light
    // qualifies. The final resize cuts off slots that incompatible or repeated combinations left
    // unused.
    if (PResult result = values.m_els[produced].resize(1))
        return result;
    values.m_els[produced++].m_els[0] = 0;
    return values.resize(produced);
}

} // namespace Vudad::PRendering

VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PContextSwitch, PNamedSemanticDescriptorForDynamicType,
                                 "PContextSwitch")

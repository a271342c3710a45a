/*
 * Fills a draw's parameter block from lists of definitions, each naming a parameter type and a
 * place in the block. Both writers walk their list, switch on the type, build the value in a
 * zeroed PValue and copy it to its place; matrix arrays and shadow split transforms go straight
 * into the block instead. writeInstanceValues covers the types that depend on the model, camera,
 * skeleton and pose and leaves other types' bytes untouched, while writeShaderValues covers
 * lights, shadows and LOD blending and writes zeros for types it does not know. The only state
 * kept between calls is the flags that limit messages to one print.
 */
#include "engine/rendering/draw_parameters.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/core/log.h"
#include "engine/rendering/extras_interface.h"
#include "engine/rendering/geometry_base.h"
#include "engine/rendering/light.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/shader_parameter_capture.h"

namespace Vudad::PRendering {

using Vectormath::Scalar::Aos::Matrix4;
using Vectormath::Scalar::Aos::Vector4;

namespace {

constexpr uint8_t kDataMatrix3x4 = 48;
constexpr uint8_t kDataMatrix4x4 = DataTypeFloat4x4;
constexpr float kAngleEpsilon = 1e-6f;
constexpr float kMissingSplitDistance = 100000.0f;
// Written as raw bits over the first float of the matrix after the last bone, to mark where a
// partly filled bone array ends.
constexpr uint32_t kEndOfBones = 0xFFFFFFFF;
// A light definition's m_size carries the light slot in the bits from 13 up: 0x4010 >> 13 gives
// slot 2.
constexpr uint32_t kLightSlotShift = 13;
constexpr uint32_t kShadowSplitSlots = 4;

// A definition's value: room for one 4x4 matrix or one capture record.
struct alignas(16) PValue
{
    // Starts zeroed, so a case that sets nothing, or sets just the first bytes, still yields
    // defined contents. Capture records are built in place here, so they must fit in these bytes
    // and the 16-byte alignment.
    unsigned char bytes[sizeof(Matrix4)] = {};

    void set(const Vector4& vector) { std::memcpy(bytes, &vector, sizeof(vector)); }
    void set(const Matrix4& matrix) { std::memcpy(bytes, &matrix, sizeof(matrix)); }
    // Filling four components lets the same value serve a definition of one float or of a whole
    // vector.
    void splat(float value) { set(Vector4(value, value, value, value)); }
};

// The definition's place in the block, or null when it does not lie inside it.
uint8_t* placeOf(uint8_t* block, uint32_t blockSize, const PShaderParameterDefinition& definition)
{
    const uint32_t offset = definition.m_bufferLoc.m_offset;
    // Offsets 0 to 3 count as having no place. The end may touch the block's end: offset 16 with
    // 64 bytes fits a block of 80 but not one of 79.
    if (offset < 4 || offset + definition.m_bufferLoc.byteSize() > blockSize)
        return nullptr;
    return block + offset;
}

void place(uint8_t* block, uint32_t blockSize, const PShaderParameterDefinition& definition, const PValue& value)
{
    // The copy takes the smaller of the definition's size and the value's, so a float receives
    // just the first component, and a definition larger than a matrix keeps its remaining bytes as
    // they were.
    if (uint8_t* at = placeOf(block, blockSize, definition))
        std::memcpy(at, value.bytes, std::min<uint32_t>(definition.m_bufferLoc.byteSize(), sizeof(value.bytes)));
}

// Each message once per process.
void printOnce(std::atomic<bool>& printed, const char* format, uint32_t value)
{
    // The exchange hands the old flag to exactly one caller as false, so threads racing here still
    // print one line. Later calls with a different value stay silent too.
    if (!printed.exchange(true))
        printMessage(1, format, value);
}

Vector4 normalized3(const Vector4& v)
{
    // The length must not be zero, as it is divided by. The fourth component is left out of the
    // length and comes back as 0, which marks a direction.
    const float inverseLength = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return Vector4(v[0] * inverseLength, v[1] * inverseLength, v[2] * inverseLength, 0.0f);
}

// A matrix as three rows of four floats (data type 48) or whole (49); the bytes it took.
uint32_t writeMatrix(uint8_t* at, const Matrix4& matrix, uint8_t dataType)
{
    // The two layouts differ in order as well as size: the 3x4 form is written row by row and
    // drops the fourth row, while the other form copies the matrix as stored, column by column.
    // Any data type other than 48 takes the whole form.
    if (dataType == kDataMatrix3x4) {
        float rows[12];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                rows[row * 4 + column] = matrix.get(column, row);
        std::memcpy(at, rows, sizeof(rows));
        return sizeof(rows);
    }
    std::memcpy(at, &matrix, sizeof(matrix));
    return sizeof(matrix);
}

// Writes one matrix per bone of the mesh segment, the bone's pose matrix times its skeleton
// matrix, straight into the block. The capacity comes from the definition's size, and placeOf has
// checked that size against the block, so the loop needs no further bounds test.
void writeSkinMatrices(uint8_t* block, uint32_t blockSize, const PShaderParameterDefinition& definition,
                       const PParameterContext& context, const PMeshArrays& mesh, const PMatrix4* pose,
                       uint32_t poseCount)
{
    static std::atomic<bool> unknownTypePrinted{false};
    const uint32_t size = definition.m_bufferLoc.byteSize();
    uint32_t capacity;
    if (definition.m_dataType == kDataMatrix3x4) {
        // Rounds down to whole matrices: 480 bytes hold 10, and so do 500.
        capacity = size / 48;
    } else if (definition.m_dataType == kDataMatrix4x4) {
        capacity = (size >> 6) & 0x7f;
    } else {
        printOnce(unknownTypePrinted, "Could not process skeleton matrices of unknown PTypeID:%d\n",
                  definition.m_dataType);
        return;
    }
    uint8_t* at = placeOf(block, blockSize, definition);
    if (!at || !context.m_meshSegment)
        return;
    const PGeometry::PMeshSegmentBase& segment = *context.m_meshSegment;
    const uint32_t bones = std::min(segment.m_skinBones.getCount(), capacity);
    for (uint32_t j = 0; j < bones; ++j) {
        // pose[0] is the instance's own matrix and the hierarchy starts at pose[1], so pose must
        // hold poseCount + 1 entries. With a poseCount of 20, index 19 reads pose[20] and index 20
        // falls back to pose[0].
        const PGeometry::PSkinBoneRemap& bone = segment.m_skinBones.m_els[j];
        // Indices past the pose or the skeleton read the instance's matrix and the identity.
        const uint32_t hierarchy = bone.m_hierarchyMatrixIndex < poseCount ? bone.m_hierarchyMatrixIndex + 1u : 0u;
        const Matrix4 skeleton = bone.m_skeletonMatrixIndex < mesh.skeletonMatrixCount
                                     ? mesh.skeletonMatrices[bone.m_skeletonMatrixIndex].toMatrix4()
                                     : Matrix4::identity();
        at += writeMatrix(at, pose[hierarchy].toMatrix4() * skeleton, definition.m_dataType);
    }
    // With room for 10 matrices and 7 bones, the marker lands at the start of the eighth. A full
    // array carries no marker, since it would fall outside the definition.
    if (bones < capacity)
        std::memcpy(at, &kEndOfBones, sizeof(kEndOfBones));
}

// The light in the definition's slot of the segment's lights, or null.
const PLight* lightOf(const PShaderParameterDefinition& definition, const PMeshSegmentContext& lights)
{
    const uint32_t slot = definition.m_bufferLoc.m_size >> kLightSlotShift;
    return slot < lights.m_lightCount && slot < PMeshSegmentContext::kLightSlots ? lights.m_lights[slot] : nullptr;
}

Matrix4 lightWorldMatrix(const PLight& light)
{
    // A light without a matrix thus sits at the origin and points along +Z.
    if (!light.m_localToWorldMatrix)
        return Matrix4::identity();
    return getExtrasInterface().worldMatrixOf(*light.m_localToWorldMatrix).toMatrix4();
}

bool hasRange(const PLight* light)
{
    // Light types are told apart by the address of their global type object. The light must not be
    // null.
    return light->m_lightType == &g_lightTypePoint || light->m_lightType == &g_lightTypeSpot;
}

// The attenuation and spot coefficients of every light of the context, component i for light i.
struct PCombinedCoefficients
{
    // These defaults make both ramps a constant 1, so empty slots and lights without range or cone
    // are not attenuated.
    Vector4 x0{0, 0, 0, 0}, x1{1, 1, 1, 1}, s0{0, 0, 0, 0}, s1{1, 1, 1, 1};

    explicit PCombinedCoefficients(const PMeshSegmentContext& lights)
    {
        // The light index doubles as a vector component, so kLightSlots must not exceed 4.
        const uint32_t count = std::min(lights.m_lightCount, PMeshSegmentContext::kLightSlots);
        for (uint32_t i = 0; i < count; ++i) {
            const PLight* light = lights.m_lights[i];
            if (!light)
                continue;
            if (hasRange(light)) {
                // Gives a ramp over squared distance, x0 * d * d + x1, that is 1 at the inner
                // range and 0 at the outer. Ranges 1 and 3 give a span of 8, x0 = -0.125 and x1 =
                // 1.125: d = 1 yields 1 and d = 3 yields 0.
                const float inner = light->m_innerRange * light->m_innerRange;
                const float span = light->m_outerRange * light->m_outerRange - inner;
                x0[i] = -1.0f / span;
                x1[i] = 1.0f + inner / span;
            }
            if (light->m_lightType == &g_lightTypeSpot) {
                // The same kind of ramp over the cosine of the angle, s0 * c + s1. Cosines of 0.5
                // inner and 0 outer give s0 = 2 and s1 = 0, so 1 at the inner cone and 0 at the
                // outer. The epsilon moves the two angles apart, so that equal cone angles do not
                // by themselves make the divisor zero.
                const float cosInner = std::cos(light->m_innerConeAngle - kAngleEpsilon);
                const float cosOuter = std::cos(light->m_outerConeAngle + kAngleEpsilon);
                s0[i] = -1.0f / (cosOuter - cosInner);
                s1[i] = cosOuter / (cosOuter - cosInner);
            }
        }
    }
};

bool isLargestFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Compares the bits of the largest finite float, so only that exact value matches; infinity
    // does not.
    return bits == 0x7F7FFFFF;
}

// The shadow-map texture value of split s: without a map the texture stays null.
void shadowMapValue(PValue& value, const PShadowCaster* caster, uint32_t split)
{
    static std::atomic<bool> noMapPrinted{false};
    // Builds the record inside the value's bytes, which place() then copies raw into the block.
    // The sampler state it points to belongs to the caster, so the caster must outlive the use of
    // the block.
    auto* capture = new (value.bytes) PShaderParameterCaptureBufferTexture2D();
    if (!caster)
        return;
    // The caster's storage holds the back end's sampler state, whose base sits at its start.
    capture->m_samplerState =
        const_cast<PSamplerState*>(reinterpret_cast<const PSamplerState*>(&caster->getSamplerState()));
    if (split < caster->m_splits.getCount())
        printOnce(noMapPrinted, "Error: shadow caster has no shadow map for this split.\n", 0);
}

} // namespace

bool isTextureParameter(uint32_t parameterType)
{
    // The range 217 to 220 is 0xd9 to 0xdc, the four shadow map types for which writeShaderValues
    // writes a capture record.
    return parameterType == 18 || (parameterType >= CaptureTexture2D && parameterType <= CaptureTextureCubeMap) ||
           (parameterType >= 217 && parameterType <= 220);
}

void writeInstanceValues(uint8_t* block, uint32_t size, const PArray<PShaderParameterDefinition>& definitions,
                         const PDrawMatrices& m, const PParameterContext& context, const PMeshArrays& mesh,
                         const PMatrix4* pose, uint32_t poseCount)
{
    for (uint32_t i = 0; i < definitions.getCount(); ++i) {
        const PShaderParameterDefinition& definition = definitions.m_els[i];
        PValue value;
        switch (definition.m_parameterType) {
        case 0x80:
            // Column 2 is the camera's Z axis and column 3, used by the next case, its position;
            // the model's inverse brings both into model space.
            value.set(m.m_modelInverse.transform(m.m_cameraToWorld.getCol(2)));
            break;
        case 0x81:
            value.set(m.m_modelInverse.transform(m.m_cameraToWorld.getCol(3)));
            break;
        case 0x82:
            value.set(m.m_model);
            break;
        case 0x83:
            value.set(m.m_view * m.m_model);
            break;
        case 0x84:
            value.set(m.m_viewProjection * m.m_model);
            break;
        case 0x85:
            value.set(m.m_modelInverse);
            break;
        case 0x86:
            // This is the inverse of the model-view matrix without inverting anything here,
            // provided m_cameraToWorld is the inverse of m_view.
            value.set(m.m_modelInverse * m.m_cameraToWorld);
            break;
        case 0x87:
            value.set(Vectormath::Scalar::Aos::inverse(m.m_viewProjection * m.m_model));
            break;
        case 0x88:
            // The inverse transpose keeps normals perpendicular under uneven scale: a model
            // stretched by 2 along X scales a normal's X by 0.5.
            value.set(Vectormath::Scalar::Aos::transpose(m.m_modelInverse));
            break;
        case 0x89:
            value.set(Vectormath::Scalar::Aos::transpose(m.m_modelInverse * m.m_cameraToWorld));
            break;
        case 0x8a:
            value.set(Vectormath::Scalar::Aos::transpose(
                Vectormath::Scalar::Aos::inverse(m.m_viewProjection * m.m_model)));
            break;
        case 0x8b:
            value.set(Vectormath::Scalar::Aos::transpose(m.m_model));
            break;
        case 0x8c:
            value.set(Vectormath::Scalar::Aos::transpose(m.m_view * m.m_model));
            break;
        case 0x8d:
            value.set(Vectormath::Scalar::Aos::transpose(m.m_viewProjection * m.m_model));
            break;
        case 0x8e: {
            // The count is stored as a float, not as an integer.
            const float count = static_cast<float>(mesh.skeletonMatrixCount);
            std::memcpy(value.bytes, &count, sizeof(count));
            break;
        }
        case 0x8f:
            writeSkinMatrices(block, size, definition, context, mesh, pose, poseCount);
            // The matrices are already in the block; reaching place() would overwrite the first
            // one with the empty value.
            continue;
        default:
            // Unlike writeShaderValues, an unknown type leaves its bytes alone.
            continue;
        }
        place(block, size, definition, value);
    }
}

void writeShaderValues(uint8_t* block, uint32_t size, const PArray<PShaderParameterDefinition>& definitions,
                       const PDrawMatrices& m, const PParameterContext& context, const PMeshSegmentContext& lights)
{
    const PCombinedCoefficients combined(lights);
    for (uint32_t i = 0; i < definitions.getCount(); ++i) {
        const PShaderParameterDefinition& definition = definitions.m_els[i];
        const uint32_t type = definition.m_parameterType;
        const PLight* light = lightOf(definition, lights);
        const PShadowCaster* caster = light ? light->m_shadowCaster : nullptr;
        // Zero without a caster, so a split index below splitCount also proves that the caster
        // exists.
        const uint32_t splitCount = caster ? caster->m_splits.getCount() : 0;
        PValue value;
        switch (type) {
        case 0xcf:
            value.set(combined.x0);
            break;
        case 0xd0:
            value.set(combined.x1);
            break;
        case 0xd1:
            value.set(combined.s0);
            break;
        case 0xd2:
            value.set(combined.s1);
            break;
        case 0xd3:
        case 0xd4:
        case 0xd5:
        case 0xd6: {
            // The type encodes the split: 0xd5 asks for split 2. A caster with 2 splits then gets
            // the identity and a message; without a light or caster the identity is written
            // silently.
            const uint32_t split = type - 0xd3;
            Matrix4 transform = Matrix4::identity();
            if (caster && split < splitCount)
                transform = caster->m_splits.m_els[split].m_arrayTransform;
            else if (caster)
                printMessage(1, "Shadow split transform %d requested by shader; shadow caster only has %d splits.\n",
                             int(split), int(splitCount));
            if (uint8_t* at = placeOf(block, size, definition))
                writeMatrix(at, transform, definition.m_dataType);
            continue;
        }
        case 0xd7: {
            uint8_t* at = placeOf(block, size, definition);
            // With a caster, elements past its last split keep their old bytes; without one, every
            // element that fits becomes the identity. The loop also stops at the definition's
            // size: 192 bytes take four 3x4 matrices or three 4x4 ones.
            const uint32_t count =
                caster ? std::min<uint32_t>(definition.m_arrayElementCount, splitCount) : definition.m_arrayElementCount;
            const uint32_t matrixBytes = definition.m_dataType == kDataMatrix3x4 ? 48 : 64;
            for (uint32_t s = 0; at && s < count && (s + 1) * matrixBytes <= definition.m_bufferLoc.byteSize(); ++s)
                at += writeMatrix(at, caster ? caster->m_splits.m_els[s].m_arrayTransform : Matrix4::identity(),
                                  definition.m_dataType);
            continue;
        }
        case 0xd8: {
            Vector4 distances;
            // Splits that do not exist get a very distant plane: far planes 10 and 40 yield (10,
            // 40, 100000, 100000).
            for (uint32_t s = 0; s < kShadowSplitSlots; ++s)
                distances[int(s)] = s < splitCount ? caster->m_splits.m_els[s].m_farPlane : kMissingSplitDistance;
            value.set(distances);
            break;
        }
        case 0xd9:
        case 0xda:
        case 0xdb:
        case 0xdc:
            shadowMapValue(value, caster, type - 0xd9);
            break;
        case 0xde: {
            const float* weight = nullptr;
            if (context.m_meshInstance && context.m_meshInstance->m_lodLevel)
                weight = getExtrasInterface().blendWeight(*context.m_meshInstance->m_lodLevel, 0);
            // Without a LOD level or a stored weight the instance counts as fully blended in.
            value.splat(weight ? *weight : 1.0f);
            break;
        }
        default:
            // An empty light slot leaves the value zeroed, and it is still placed, so no values of
            // an earlier light remain in the block. Types unknown to the inner switch end up as
            // zeros too, so definitions meant for writeInstanceValues must not be passed here.
            if (!light)
                break;
            const float innerAngle = light->m_innerConeAngle;
            const float outerAngle = light->m_outerConeAngle;
            const Matrix4 world = lightWorldMatrix(*light);
            const Vector4 direction = world.getCol(2);
            const Vector4 position = world.getCol(3);
            switch (type) {
            case 0xc0:
                value.set(light->m_color);
                break;
            case 0xc1:
                value.splat(light->m_intensity);
                break;
            case 0xc2:
                value.set(Vector4(light->m_color[0] * light->m_intensity, light->m_color[1] * light->m_intensity,
                                  light->m_color[2] * light->m_intensity, light->m_color[3] * light->m_intensity));
                break;
            case 0xc3: {
                if (isLargestFloat(light->m_outerRange)) {
                    // An unlimited range gets a slope of 0 and a large negative offset, so the
                    // ramp of the normal case stays far below 0 at any distance, as if inside the
                    // inner range.
                    value.set(Vector4(99999.0f, 100000.0f, 0.0f, -100000.0f));
                    break;
                }
                const float inner = light->m_innerRange;
                // The last two components form the ramp d * t - inner * t, which is 0 at the inner
                // range and 1 at the outer: ranges 2 and 6 give t = 0.25 and an offset of -0.5.
                // The lower bound avoids dividing by zero when the ranges are equal.
                const float t = 1.0f / std::max(light->m_outerRange - inner, kAngleEpsilon);
                value.set(Vector4(inner, light->m_outerRange, t, -inner * t));
                break;
            }
            case 0xc4:
                value.splat(innerAngle - kAngleEpsilon);
                break;
            case 0xc5:
                value.splat(outerAngle + kAngleEpsilon);
                break;
            case 0xc6:
                value.splat(std::cos(innerAngle - kAngleEpsilon));
                break;
            case 0xc7:
                value.splat(std::cos(outerAngle + kAngleEpsilon));
                break;
            case 0xc8: {
                const float cosInner = std::cos(innerAngle);
                const float cosOuter = std::cos(outerAngle);
                // Keeps the outer angle at least 0.001 above the inner, and the outer cosine at
                // least 0.001 below, so a consumer can divide by either difference. Equal angles
                // of 0.5 give 0.5 and 0.501.
                value.set(Vector4(innerAngle, innerAngle + std::max(outerAngle - innerAngle, 0.001f), cosInner,
                                  cosInner - std::max(cosInner - cosOuter, 0.001f)));
                break;
            }
            case 0xc9:
                // The fourth component of 0 keeps translation out of the direction. Normalizing
                // comes last because the model's inverse may scale.
                value.set(normalized3(m.m_modelInverse.transform(Vector4(direction[0], direction[1], direction[2], 0))));
                break;
            case 0xcb:
                value.set(normalized3(direction));
                break;
            case 0xcd:
                value.set(normalized3(m.m_view.transform(Vector4(direction[0], direction[1], direction[2], 0))));
                break;
            case 0xca:
            case 0xcc:
            case 0xce: {
                // Mixing in the temporary identity makes the conditional yield a copy, which the
                // reference keeps alive until the case ends. Type 0xcc takes the identity, so its
                // point stays in world space.
                const Matrix4& into = type == 0xca ? m.m_modelInverse : type == 0xce ? m.m_view : Matrix4::identity();
                Vector4 point = into.transformPoint(position[0], position[1], position[2]);
                point[3] = 1.0f;
                value.set(point);
                break;
            }
            default:
                break;
            }
        }
        place(block, size, definition, value);
    }
}

} // namespace Vudad::PRendering

#pragma once

#include <cstdint>

namespace Vudad {
class PCaller;
class PCamera;
class PClassDescriptor;
class PType;
class PWorldMatrix;
namespace PLOD {
class PLODLevel;
}
namespace PReflection {
template <typename T>
struct PTypeOf;
}
} // namespace Vudad

namespace Vudad::PRendering {

// What rendering needs of the scene extras, which lie above it: the descriptors of extras
// classes that rendering members point to, and the few values the context switches read. The
// framework hands it over before the engine starts (as it does the back end's classes).
struct PExtrasInterface
{
    PClassDescriptor* worldMatrix;
    // The script callers of PLight's world-matrix methods, which hand world matrices over.
    PCaller* lightGetLocalToWorldMatrix;
    PCaller* lightSetLocalToWorldMatrix;
    // Element [3][3] of the camera's projection: at least 0.01 for an orthographic camera.
    float (*projectionW)(const PCamera& camera);
    // The current shader level of detail of the level's group; 0 without a group.
    uint32_t (*shaderLODLevel)(const PLOD::PLODLevel& level);
    // The blend weight of the level's blend entry, or null when it has no such entry.
    const float* (*blendWeight)(const PLOD::PLODLevel& level, uint32_t entry);
};

void setExtrasInterface(const PExtrasInterface& extras);
// Asserted to have been handed over.
const PExtrasInterface& getExtrasInterface();

} // namespace Vudad::PRendering

// Reflected members of rendering classes that point to world matrices.
template <>
struct Vudad::PReflection::PTypeOf<Vudad::PWorldMatrix>
{
    static ::Vudad::PType* get();
};

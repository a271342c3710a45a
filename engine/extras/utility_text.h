#pragma once

#include "engine/core/utility.h"

#include <cstdint>

namespace Vudad::PRendering {
class PSceneRenderPassType;
}

namespace Vudad::PText {

// The text renderer's scene render pass types, in this order.
enum class PTextPassType : uint32_t
{
    AlphaBlend,
    AlphaTest,
    HardEdges,
    SoftEdges,
    SoftEdgesAndOutline,
    SoftEdgesAndShadow,
    SoftEdgesAndGlow,
};
constexpr uint32_t kTextPassTypeCount = 7;

// Start-up table step: lists the text renderer's pass types in the order above.
void registerTextRenderPassTypes();

// The "Text" module: registers the bitmap font classes and keeps the text pass types.
class PUtilityText final : public PUtility
{
public:
    PUtilityText();

    PResult initialize() override;

    PRendering::PSceneRenderPassType* getPassType(PTextPassType type) const
    {
        return m_passTypes[uint32_t(type)];
    }

private:
    PRendering::PSceneRenderPassType* m_passTypes[kTextPassTypeCount];
};

} // namespace Vudad::PText

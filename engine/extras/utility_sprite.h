#pragma once

#include "engine/core/utility.h"
#include "engine/extras/mesh.h"

namespace Vudad::PSprite {

// The "Sprite" module: registers the sprite classes and keeps the unit quad mesh that
// sprites are drawn with.
class PUtilitySprite final : public PUtility
{
public:
    PUtilitySprite() : PUtility("Sprite", 255) {}

    PResult initialize() override;
    PResult terminate() override;

    void releaseQuadMesh() { m_quadMesh.clear(); }

private:
    PGeometry::PMesh m_quadMesh;
};

} // namespace Vudad::PSprite

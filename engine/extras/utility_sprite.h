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

    // The unit quad, built with its GL buffers on the first call: one triangle-strip segment of
    // four float2 corners at plus and minus 0.5 ("Vertex", stride 8) and the 16-bit indices 0-3.
    // Null, with a line, when its buffers cannot be made; the next call tries again.
    PGeometry::PMesh* buildSpriteQuad();
    // Empties the quad mesh and gives back its buffers; the next build makes them again.
    void releaseQuadMesh() { m_quadMesh.clear(); }

private:
    PGeometry::PMesh m_quadMesh;
};

} // namespace Vudad::PSprite

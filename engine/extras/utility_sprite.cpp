#include "engine/extras/utility_sprite.h"

#include "engine/extras/sprite.h"

namespace Vudad::PSprite {

PResult PUtilitySprite::initialize()
{
    runClassRegistrations({
        getClassDescriptor<PSpriteCollection>(),
        getClassDescriptor<PSpriteAttributes>(),
        getClassDescriptor<PSubTextureInfo>(),
        getClassDescriptor<PTextureAtlasInfo>(),
        getClassDescriptor<PSpriteAnimationInfo>(),
        getClassDescriptor<PSpriteAnimationInfoInstance>(),
    });
    return Result::Ok;
}

PResult PUtilitySprite::terminate()
{
    releaseQuadMesh();
    return Result::Ok;
}

} // namespace Vudad::PSprite

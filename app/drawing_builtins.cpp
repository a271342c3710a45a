/*
 * Draws GML sprites and background parts as quads of the sprite manager registered with the
 * runtime. A call begins a quad, fills in its place, size, picture and colours, then commits it;
 * when the begin step gives null, the call ends with nothing committed. The two sprite calls share
 * beginFrame for their common half, while the background call does the same steps itself. The
 * manager's setters take no quad argument, so one quad has to be finished before the next is
 * begun.
 */
#include "app/drawing_builtins.h"

#include "app/data/asset_records.h"
#include "app/sprite_manager.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace {

// The quad of the sprite's frame at (x, y), sized and placed as its record says; null when the
// sprite draws nothing.
SpriteQuad* beginFrame(SpriteManager*& manager, gml::ResourceHandle* sprite, int32_t subimg, double x, double y,
                       const LoadedSprite*& loaded)
{
    // Manager and loaded are out-parameters that may be left null or unset on failure, so callers
    // read them only after a non-null quad.
    manager = static_cast<SpriteManager*>(gml::spriteManager());
    if (!manager || !sprite || sprite->index < 0)
        return nullptr;
    loaded = manager->GetSprite(sprite->index, false);
    if (!loaded || !loaded->m_record)
        return nullptr;
    SpriteQuad* quad = manager->BeginSpriteQuad(loaded);
    if (!quad)
        return nullptr;
    manager->SetQuadPosition(static_cast<float>(x), static_cast<float>(y));
    manager->SetQuadFrame(loaded, subimg);
    // The unscaled size of the record goes in here, which lets draw_sprite_ext multiply it in
    // place.
    quad->m_width = static_cast<float>(loaded->m_record->width);
    quad->m_height = static_cast<float>(loaded->m_record->height);
    return quad;
}

} // namespace

void draw_sprite(gml::ResourceHandle* sprite, int32_t subimg, double x, double y)
{
    SpriteManager* manager;
    const LoadedSprite* loaded;
    if (!beginFrame(manager, sprite, subimg, x, y, loaded))
        return;
    manager->SetQuadColor(1.0f, 1.0f, 1.0f, 1.0f);
    manager->CommitQuad();
}

void draw_sprite_ext(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double xscale, double yscale,
                     double rot, const gml::GMLColor& col, double alpha)
{
    SpriteManager* manager;
    const LoadedSprite* loaded;
    SpriteQuad* quad = beginFrame(manager, sprite, subimg, x, y, loaded);
    if (!quad)
        return;
    const float xs = static_cast<float>(xscale);
    const float ys = static_cast<float>(yscale);
    // Size and origin take the same factor, so the origin stays on the same point of the picture:
    // at xscale 0.5 a width of 64 with origin 16 becomes 32 with origin 8. A negative scale flips
    // the sign of both.
    quad->m_width *= xs;
    quad->m_height *= ys;
    quad->m_originX = static_cast<float>(loaded->m_record->xOrigin) * xs;
    quad->m_originY = static_cast<float>(loaded->m_record->yOrigin) * ys;
    manager->SetQuadRotation(rot);
    manager->SetQuadColor(static_cast<float>(col.red), static_cast<float>(col.green), static_cast<float>(col.blue),
                          static_cast<float>(alpha));
    manager->CommitQuad();
}

void draw_background_general(gml::ResourceHandle* back, double left, double top, double width, double height,
                             double x, double y, double xscale, double yscale, double rot, const gml::GMLColor& c1,
                             const gml::GMLColor& c2, const gml::GMLColor& c3, const gml::GMLColor& c4,
                             double alpha)
{
    auto* manager = static_cast<SpriteManager*>(gml::spriteManager());
    if (!manager || !back)
        return;
    // The index is not range-checked here; a null quad is what ends the call.
    SpriteQuad* quad = manager->BeginBackgroundQuad(back->index);
    if (!quad)
        return;
    manager->SetQuadPosition(static_cast<float>(x), static_cast<float>(y));
    manager->SetQuadRotation(rot);
    // The quad gets the scaled size but the part below stays unscaled, which stretches the
    // picture: a part 100 wide at xscale 2 fills a quad 200 wide.
    quad->m_width = static_cast<float>(width * xscale);
    quad->m_height = static_cast<float>(height * yscale);
    manager->SetQuadBackgroundPart(back->index, static_cast<float>(left), static_cast<float>(top),
                                   static_cast<float>(width), static_cast<float>(height));
    // The quad's corners go top-left, bottom-left, top-right, bottom-right.
    float corners[4][4];
    // The parameters run round the rectangle while the quad's corners run down the left side and
    // then the right, so c4 comes before c3.
    const gml::GMLColor* order[4] = {&c1, &c2, &c4, &c3};
    for (int corner = 0; corner < 4; ++corner)
        for (int channel = 0; channel < 4; ++channel)
            corners[corner][channel] = static_cast<float>(channel == 0   ? order[corner]->red
                                                          : channel == 1 ? order[corner]->green
                                                          : channel == 2 ? order[corner]->blue
                                                                         : alpha);
    manager->SetQuadCorners(corners);
    manager->CommitQuad();
}

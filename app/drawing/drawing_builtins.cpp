/*
 * Turns the draw_* calls into quads of the sprite manager and shapes of the shape manager, and
 * answers the sprite_get_* questions from the sprite records. A sprite draw finds the loaded
 * record, begins a quad, sets its position, frame and size, adjusts what the call asks for and
 * commits it. Without the manager or the sprite it needs, a draw leaves the screen as it is. The
 * installed managers and the observer are shared by the whole file, while the current colour and
 * alpha live in the shape manager. Calls that report to the observer do so before those checks, so
 * a draw is recorded even when nothing can be drawn.
 */
#include "app/drawing/drawing_builtins.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/drawing/shape_drawing_manager.h"
#include "app/drawing/sprite_manager.h"
#include "assets/asset_records.h"
#include "assets/gmk_data_manager.h"
#include "gml/arithmetic.h"
#include "gml/asset_tables.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"
#include "gml/value_builtins.h"

using namespace shell;

namespace {

// m_shapes is tested before each use, because a draw call may come while no shape manager is
// installed.
DrawingManagers g_managers;
DrawObserver g_drawObserver = nullptr; // test hook: the draws a test records

SpriteManager* sprites()
{
    // The cast is not checked: the manager registered with gml must be a shell::SpriteManager.
    // Null stays null, and the callers test for it.
    return static_cast<SpriteManager*>(gml::spriteManager());
}

// The sprite's loaded record, or null when the sprite draws nothing.
const LoadedSprite* loadedSprite(SpriteManager* manager, gml::ResourceHandle* sprite)
{
    if (!manager || !sprite || sprite->index < 0)
        return nullptr;
    const LoadedSprite* loaded = manager->GetSprite(sprite->index, false);
    // A sprite without a record counts as not loaded, so callers may read m_record without testing
    // it.
    return loaded && loaded->m_record ? loaded : nullptr;
}

// The quad of the sprite's frame at (x, y), sized and placed as its record says; null when the
// sprite draws nothing.
SpriteQuad* beginFrame(SpriteManager* manager, const LoadedSprite* loaded, int32_t subimg, double x, double y)
{
    // A loaded sprite implies a manager, since loadedSprite returns null without one; that is why
    // manager is not tested here.
    SpriteQuad* quad = loaded ? manager->BeginSpriteQuad(loaded) : nullptr;
    if (!quad)
        return nullptr;
    manager->SetQuadPosition(static_cast<float>(x), static_cast<float>(y));
    manager->SetQuadFrame(loaded, subimg);
    // The size starts as the record's own. Callers that scale or stretch change it after this call
    // and before the commit, because a change made earlier would be overwritten here.
    quad->m_width = static_cast<float>(loaded->m_record->width);
    quad->m_height = static_cast<float>(loaded->m_record->height);
    return quad;
}

void commitWhite(SpriteManager* manager)
{
    // White at full alpha leaves the image's own colours as they are. The colour has to be set
    // before the commit, which ends the quad.
    manager->SetQuadColor(1.0f, 1.0f, 1.0f, 1.0f);
    manager->CommitQuad();
}

// The first column (or row) of a tiling: at 0 for 0, else left of the view by one or two sizes,
// so that the copies meet at position. Single precision, as the quads are placed.
float firstTile(double position, float size)
{
    const float at = static_cast<float>(position);
    // With position 70 and size 32 the remainder is 6 and the first tile lies at -26, so the
    // copies follow at 6, 38 and 70. With -70 the remainder is -6 and the first tile lies at -38.
    // The floor drops fractions, which puts the tiles on whole pixels: 70.5 also gives -26.
    return at == 0.0f ? 0.0f : std::floor(std::fmod(at, size)) - size;
}

ShapeColor shapeColor(const gml::GMLColor& col, float alpha)
{
    // The channels are passed on unscaled; alpha comes separately because each caller takes it
    // from a different place.
    return {static_cast<float>(col.red), static_cast<float>(col.green), static_cast<float>(col.blue), alpha};
}

void drawRectangle(double x1, double y1, double x2, double y2, bool outline)
{
    ShapeDrawingManager* shapes = g_managers.m_shapes;
    if (!shapes)
        return;
    // The corners may come in either order, and both belong to the rectangle, hence the added 1: x
    // from 10 to 14 is 5 pixels wide.
    const float left = static_cast<float>(std::min(x1, x2));
    const float top = static_cast<float>(std::min(y1, y2));
    const float width = static_cast<float>(std::abs(x1 - x2) + 1.0);
    const float height = static_cast<float>(std::abs(y1 - y2) + 1.0);
    if (!outline) {
        shapes->FillRectangle(left, top, width, height);
        return;
    }
    // The outline is four strips one pixel thick, placed inside the same area as the filled form.
    // For x from 10 to 14 the right strip starts at 10 + 5 - 1 = 14.
    shapes->FillRectangle(left, top, width, 1.0f);
    shapes->FillRectangle(left, top, 1.0f, height);
    shapes->FillRectangle(left + width - 1.0f, top, 1.0f, height);
    shapes->FillRectangle(left, top + height - 1.0f, width, 1.0f);
}

// One of a sprite's record fields, 0 for a sprite that is not loaded.
double spriteRecordField(gml::ResourceHandle* sprite, int32_t SpriteRecord::*field)
{
    // The member pointer chooses the field, so the getters share one lookup and one answer for a
    // missing sprite.
    const LoadedSprite* loaded = loadedSprite(sprites(), sprite);
    return loaded ? loaded->m_record->*field : 0.0;
}

} // namespace

void shell::installDrawingManagers(const DrawingManagers& managers)
{
    // The struct is copied, so the caller's own may go away, but the managers it points to must
    // outlive the draw calls.
    g_managers = managers;
}

const DrawingManagers& shell::drawingManagers()
{
    // Refers to the held copy, so a reference kept by a caller also shows managers installed
    // later.
    return g_managers;
}

void shell::installDrawObserver(DrawObserver observer)
{
    // A null observer turns the recording off.
    g_drawObserver = observer;
}

void shell::observeDraw(const DrawCall& call)
{
    if (g_drawObserver)
        g_drawObserver(call);
}

void draw_sprite(gml::ResourceHandle* sprite, int32_t subimg, double x, double y)
{
    // A missing sprite is reported with index -1. The value field carries the alpha, which is 1
    // for a plain draw.
    observeDraw({.kind = DrawCall::Kind::Sprite, .value = 1.0, .x1 = x, .y1 = y, .index = sprite ? sprite->index : -1,
                 .frame = subimg});
    SpriteManager* manager = sprites();
    if (beginFrame(manager, loadedSprite(manager, sprite), subimg, x, y))
        commitWhite(manager);
}

void draw_sprite_ext(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double xscale, double yscale,
                     double rot, const gml::GMLColor& col, double alpha)
{
    observeDraw({.kind = DrawCall::Kind::Sprite,
                 .value = alpha,
                 .x1 = x,
                 .y1 = y,
                 .index = sprite ? sprite->index : -1,
                 .frame = subimg,
                 .xscale = xscale,
                 .yscale = yscale,
                 .angle = rot,
                 .blend = col.toInteger()});
    // From here on the quad starts as in draw_sprite; scale, rotation and colour are then laid
    // over it before the commit.
    SpriteManager* manager = sprites();
    const LoadedSprite* loaded = loadedSprite(manager, sprite);
    SpriteQuad* quad = beginFrame(manager, loaded, subimg, x, y);
    if (!quad)
        return;
    const float xs = static_cast<float>(xscale);
    const float ys = static_cast<float>(yscale);
    quad->m_width *= xs;
    quad->m_height *= ys;
    // The origin is scaled with the size, so the same point of the image stays at the position: a
    // sprite 32 wide with its origin at 16 and a scale of 2 becomes 64 wide with its origin at 32.
    // A negative scale makes both negative, -32 and -16 for a scale of -1.
    quad->m_originX = static_cast<float>(loaded->m_record->xOrigin) * xs;
    quad->m_originY = static_cast<float>(loaded->m_record->yOrigin) * ys;
    manager->SetQuadRotation(rot);
    manager->SetQuadColor(static_cast<float>(col.red), static_cast<float>(col.green), static_cast<float>(col.blue),
                          static_cast<float>(alpha));
    manager->CommitQuad();
}

void draw_sprite_stretched(gml::ResourceHandle* sprite, int32_t subimg, double x, double y, double w, double h)
{
    SpriteManager* manager = sprites();
    SpriteQuad* quad = beginFrame(manager, loadedSprite(manager, sprite), subimg, x, y);
    if (!quad)
        return;
    // The wanted size replaces the record's, and the origin is zeroed so that the sprite's own
    // origin does not shift the stretched image.
    quad->m_width = static_cast<float>(w);
    quad->m_height = static_cast<float>(h);
    quad->m_originX = 0.0f;
    quad->m_originY = 0.0f;
    commitWhite(manager);
}

// The loops step by the sprite's size: a sprite 0 wide or high would never end them, and a
// position that is not finite never enters them.
void draw_sprite_tiled(gml::ResourceHandle* sprite, int32_t subimg, double x, double y)
{
    SpriteManager* manager = sprites();
    const LoadedSprite* loaded = loadedSprite(manager, sprite);
    const GMKDataManager* tables = gml::assetTables();
    // The tiling covers the current room, whose size comes from the asset tables; without tables
    // or a room record nothing is drawn.
    const RoomRecord* room = tables ? tables->GetRoom(gml::BuiltinGlobals::room.to_int()) : nullptr;
    if (!loaded || !room || loaded->m_record->width <= 0 || loaded->m_record->height <= 0)
        return;
    const float w = static_cast<float>(loaded->m_record->width);
    const float h = static_cast<float>(loaded->m_record->height);
    // The room's size is brought to the tables' scale, while the tile size is used as the sprite's
    // record gives it.
    const double areaWidth = room->head.width * tables->GetScale();
    const double areaHeight = room->head.height * tables->GetScale();
    const float x0 = firstTile(x, w);
    // Both loops run one tile beyond the area, so its far edge is covered wherever the tiling
    // starts. With an area 100 wide, a tile of 32 and x at 70, the columns are -26, 6, 38, 70 and
    // 102; 134 is past the limit of 132.
    for (float row = firstTile(y, h); row < areaHeight + h; row += h) {
        for (float column = x0; column < areaWidth + w; column += w) {
            // Each copy is a quad of its own, begun and committed before the next; a copy whose
            // quad cannot be begun is skipped.
            if (beginFrame(manager, loaded, subimg, column, row))
                commitWhite(manager);
        }
    }
}

void draw_background_general(gml::ResourceHandle* back, double left, double top, double width, double height,
                             double x, double y, double xscale, double yscale, double rot, const gml::GMLColor& c1,
                             const gml::GMLColor& c2, const gml::GMLColor& c3, const gml::GMLColor& c4,
                             double alpha)
{
    SpriteManager* manager = sprites();
    if (!manager || !back)
        return;
    SpriteQuad* quad = manager->BeginBackgroundQuad(back->index);
    if (!quad)
        return;
    manager->SetQuadPosition(static_cast<float>(x), static_cast<float>(y));
    manager->SetQuadRotation(rot);
    // Only the size on screen is scaled. The part below is given in the background's unscaled
    // pixels, so a part 40 wide with a scale of 2 covers 80.
    quad->m_width = static_cast<float>(width * xscale);
    quad->m_height = static_cast<float>(height * yscale);
    manager->SetQuadBackgroundPart(back->index, static_cast<float>(left), static_cast<float>(top),
                                   static_cast<float>(width), static_cast<float>(height));
    // The quad's corners go top-left, bottom-left, top-right, bottom-right.
    float corners[4][4];
    const gml::GMLColor* order[4] = {&c1, &c2, &c4, &c3};
    for (int corner = 0; corner < 4; ++corner) {
        // The four corners share one alpha; only their colours differ.
        const ShapeColor colour = shapeColor(*order[corner], static_cast<float>(alpha));
        corners[corner][0] = colour.m_red;
        corners[corner][1] = colour.m_green;
        corners[corner][2] = colour.m_blue;
        corners[corner][3] = colour.m_alpha;
    }
    manager->SetQuadCorners(corners);
    manager->CommitQuad();
}

void draw_surface_stretched(const gml::IndexRecord* surface, double x, double y, double w, double h)
{
    SpriteManager* manager = sprites();
    // A negative index names no surface and is refused before a quad is begun.
    if (!manager || !surface || surface->index < 0)
        return;
    SpriteQuad* quad = manager->BeginSurfaceQuad(surface->index);
    if (!quad)
        return;
    manager->SetQuadPosition(static_cast<float>(x), static_cast<float>(y));
    // The whole surface is fitted to w by h and drawn in white, so the current drawing colour does
    // not tint it.
    quad->m_width = static_cast<float>(w);
    quad->m_height = static_cast<float>(h);
    commitWhite(manager);
}

// This and the getters below read the record in its own units. They answer 0 for a null handle, a
// negative index or a sprite that is not loaded, so a caller cannot tell a missing sprite from an
// offset that really is 0.
double sprite_get_width(gml::ResourceHandle* sprite)
{
    return spriteRecordField(sprite, &SpriteRecord::width);
}

double sprite_get_height(gml::ResourceHandle* sprite)
{
    return spriteRecordField(sprite, &SpriteRecord::height);
}

double sprite_get_xoffset(gml::ResourceHandle* sprite)
{
    return spriteRecordField(sprite, &SpriteRecord::xOrigin);
}

double sprite_get_yoffset(gml::ResourceHandle* sprite)
{
    return spriteRecordField(sprite, &SpriteRecord::yOrigin);
}

double sprite_get_bbox_left(gml::ResourceHandle* sprite)
{
    return spriteRecordField(sprite, &SpriteRecord::boxLeft);
}

void draw_set_color(const gml::GMLColor& col)
{
    // The observer gets the colour packed into one number, the shape manager gets the three
    // channels. Alpha is not touched here; draw_set_alpha sets it on its own.
    observeDraw({.kind = DrawCall::Kind::Color, .value = double(col.toInteger())});
    if (ShapeDrawingManager* shapes = g_managers.m_shapes)
        shapes->SetColor(static_cast<float>(col.red), static_cast<float>(col.green), static_cast<float>(col.blue));
}

void draw_set_alpha(double alpha)
{
    observeDraw({.kind = DrawCall::Kind::Alpha, .value = alpha});
    // Holds for the shapes drawn later. Sprites do not read it: they are committed in white or
    // with the alpha of their own call.
    if (ShapeDrawingManager* shapes = g_managers.m_shapes)
        shapes->SetAlpha(static_cast<float>(alpha));
}

void draw_line(double x1, double y1, double x2, double y2)
{
    observeDraw({.kind = DrawCall::Kind::Line, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2});
    // One pixel wide, with the current colour at both ends.
    if (ShapeDrawingManager* shapes = g_managers.m_shapes)
        shapes->DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                         static_cast<float>(y2), 1.0f, shapes->GetColor(), shapes->GetColor());
}

void draw_line_width_color(double x1, double y1, double x2, double y2, double w, const gml::GMLColor& col1,
                           const gml::GMLColor& col2)
{
    ShapeDrawingManager* shapes = g_managers.m_shapes;
    if (!shapes)
        return;
    // The colours come from the call, but the alpha is the current one, so draw_set_alpha also
    // fades these lines. The current colour itself is left unchanged.
    const float alpha = shapes->GetColor().m_alpha;
    shapes->DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                     static_cast<float>(w), shapeColor(col1, alpha), shapeColor(col2, alpha));
}

void draw_rectangle(double x1, double y1, double x2, double y2, bool outline)
{
    observeDraw({.kind = DrawCall::Kind::Rectangle, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .outline = outline});
    // The observer got the corners as the caller gave them; sorting them and adding the inclusive
    // pixel happens only in drawRectangle.
    drawRectangle(x1, y1, x2, y2, outline);
}

void draw_roundrect(double x1, double y1, double x2, double y2, bool outline)
{
    gml::logStubLine("draw_roundrect");
    observeDraw({.kind = DrawCall::Kind::Rectangle, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .outline = outline});
    drawRectangle(x1, y1, x2, y2, outline);
}

void draw_triangle(double x1, double y1, double x2, double y2, double x3, double y3, bool outline)
{
    if (ShapeDrawingManager* shapes = g_managers.m_shapes)
        shapes->FillTriangle(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                             static_cast<float>(y2), static_cast<float>(x3), static_cast<float>(y3));
}

void draw_set_blend_mode(int32_t mode)
{
    ShapeDrawingManager* shapes = g_managers.m_shapes;
    if (!shapes)
        return;
    switch (mode) {
    case 0:
        shapes->SelectBlendNormal();
        break;
    case 3:
        shapes->SelectBlendAdditive();
        break;
    case 4:
        shapes->SelectBlendSubtractive();
        break;
    // A mode without a case keeps the blending selected before.
    default:
        break;
    }
}

void draw_set_blend_mode_ext(int32_t src, int32_t dest)
{
    gml::logStubLine("draw_set_blend_mode_ext");
}

void draw_clear(const gml::GMLColor& col)
{
    Application* application = Application::GetInstance();
    if (!application)
        return;
    // The colour must be set first, because the clear itself takes none. Its alpha is 0, whatever
    // draw_set_alpha has set.
    application->SetRenderTargetClearColor(static_cast<float>(col.red), static_cast<float>(col.green),
                                           static_cast<float>(col.blue), 0.0f);
    application->ClearRenderTarget();
}

void screen_refresh()
{
    gml::logStubLine("screen_refresh");
}

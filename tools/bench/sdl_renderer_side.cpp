// The one file of the benchmark that includes SDL: its subject is SDL's own 2D renderer.
#include "tools/bench/sdl_renderer_side.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

namespace {

// Owns the SDL objects so that each return after SDL_Init succeeds cleans up. The order matters:
// the texture belongs to the renderer and the renderer to the window, so they go in that order,
// with SDL_Quit last. Null members are skipped, which covers a setup that stopped halfway.
struct SdlObjects
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ~SdlObjects()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// Returns 1, the phase's exit status on failure, so a caller can report and leave in one
// statement.
int fail(const char* what)
{
    std::fprintf(stderr, "SDL side: %s: %s\n", what, SDL_GetError());
    return 1;
}

// Everything queued has been drawn: the counted draws are made and the picture is complete.
void finishDrawing(SDL_Renderer* renderer)
{
    // With batching on, copies wait in SDL's queue; the flush turns them into GL calls, and
    // glFinish then blocks until those are carried out.
    SDL_RenderFlush(renderer);
    if (auto glFinish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish")))
        glFinish();
}

} // namespace

int runSdlRendererSide(const PhaseParameters& parameters)
{
    // The hints are read when the renderer is created, so they come before it. Naming a driver
    // makes SDL turn batching off by default, hence the explicit request for it.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail("SDL_Init");
    SdlObjects sdl;
    sdl.window = SDL_CreateWindow("vellmark-bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
                                  kWindowHeight, SDL_WINDOW_OPENGL);
    if (!sdl.window)
        return fail("SDL_CreateWindow");
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl.renderer)
        return fail("SDL_CreateRenderer");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl.renderer, &info);
    // The driver hint is only a preference: SDL may fall back to another renderer, whose figures
    // would not be comparable.
    if (std::strcmp(info.name, "opengl") != 0) {
        std::fprintf(stderr, "SDL side: the renderer is \"%s\", not \"opengl\"\n", info.name);
        return 1;
    }

    const int side = spriteSide(parameters.m_sprite);
    const std::vector<uint8_t> pixels = spritePixels(side);
    sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, side, side);
    // The pitch is in bytes: four per RGBA pixel, so a side of 32 would give 128 a row.
    if (!sdl.texture || SDL_UpdateTexture(sdl.texture, nullptr, pixels.data(), side * 4) != 0)
        return fail("the sprite texture");
    const SDL_BlendMode blend = parameters.m_blend == "add" ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_SetTextureBlendMode(sdl.texture, blend);

    const auto glFlush = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    if (!glFlush)
        return fail("glFlush");
    // Worked out once before the timing, so the intervals hold drawing only.
    std::vector<SDL_Rect> places;
    for (const auto& [x, y] : spritePositions(parameters.m_sprites, side))
        places.push_back({x, y, side, side});
    const auto drawFrame = [&] {
        SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(sdl.renderer);
        for (const SDL_Rect& place : places)
            SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, &place);
        SDL_RenderPresent(sdl.renderer);
        // An offscreen window's present hands nothing to the rasteriser, as a real window's
        // does: without this flush the frames would pile up undrawn.
        glFlush();
    };

    // The intervals run from the start of one frame to the start of the next, presents included.
    ResultWriter results;
    // With 60 frames of warm-up and 600 measured, 660 are drawn; frames 0 to 59 go unrecorded and
    // 600 intervals are written.
    const int frames = parameters.m_warmUp + parameters.m_frames;
    int64_t start = nowTicks();
    for (int frame = 0; frame < frames; ++frame) {
        drawFrame();
        const int64_t next = nowTicks();
        if (frame >= parameters.m_warmUp)
            results.add("interval", std::to_string(next - start));
        // Taking over the same reading leaves no gap between intervals, so the time spent storing
        // a result counts towards the next frame.
        start = next;
    }

    // One more frame, counted whole and read back.
    finishDrawing(sdl.renderer);
    const int64_t before = drawCount();
    drawFrame();
    finishDrawing(sdl.renderer);
    const int64_t draws = drawCount();
    // A negative count is passed on as -1 instead of a difference; otherwise counts of 700 before
    // and 703 after give 3.
    results.add("draws", before < 0 ? "-1" : std::to_string(draws - before));
    const auto glGetString = reinterpret_cast<const GLubyte* (*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
    results.add("renderer", glGetString ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : "unknown");
    // Three bytes a pixel with no row padding; the parent compares this file with the shell's byte
    // by byte and rejects one of any other size.
    std::vector<uint8_t> image(size_t(kWindowWidth) * kWindowHeight * 3);
    if (SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_RGB24, image.data(), kWindowWidth * 3) != 0)
        return fail("SDL_RenderReadPixels");
    std::ofstream(parameters.m_result + ".rgb", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    results.add("image", std::to_string(kWindowWidth) + " " + std::to_string(kWindowHeight));
    return results.save(parameters.m_result) ? 0 : 1;
}

} // namespace bench

// The per-frame work of the application: the splash and game frames, the render-target and
// viewport stacks, the frame limiter and GML's restart and end requests.
#include <algorithm>
#include <ctime>

#include "app/application.h"
#include "app/collision/collision_manager.h"
#include "app/drawing/frame_capture.h"
#include "app/drawing/shape_drawing_manager.h"
#include "app/drawing/sprite_manager.h"
#include "app/drawing/surface_manager.h"
#include "app/input/input_manager.h"
#include "app/objects/object_manager.h"
#include "app/rooms/room_manager.h"
#include "app/rooms/transition_renderer.h"
#include "app/save/game_save.h"
#include "app/save/replay_state.h"
#include "app/sound/sound_manager.h"
#include "app/splash_screen.h"
#include "app/steam/steam_workshop.h"
#include "app/steam/workshop_builtins.h"
#include "app/text/font_manager.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/thread.h"
#include "engine/core/timer.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/window.h"
#include "engine/platform/clock.h"
#include "engine/platform/heap.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/platform/steam/steam_api.h"
#include "engine/rendering/gl/data_block_gl.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/render_target.h"
#include "engine/rendering/scene_render_pass_type.h"
#include "engine/rendering/vram_allocator.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/payloads.h"
#include "gml/simulation.h"

namespace shell {

namespace {

using Vudad::PRendering::PSceneRenderPassType;

// The frame's events finish before a requested load replaces the game.
constexpr uint32_t kDeferredLoadPause = 250;
// A room change's transition runs this many frames over the picture of the frame before it.
constexpr int32_t kTransitionFrames = 40;
// How far ahead a screenshot may still show a frame's picture: through a transition that starts
// the frame after it, with a margin.
constexpr int32_t kReadReach = kTransitionFrames + 20;

void setPassType(Vudad::PRendering::PRenderer& renderer, const char* name)
{
    renderer.m_currentSceneRenderPassType = PSceneRenderPassType::find(name);
}

bool isTrue(gml::GMLVarHandle& value)
{
    return value.to_int() != 0;
}

} // namespace

void Application::setOrthographicCamera(Vudad::PCameraOrthographic& camera, float nearPlane, float farPlane)
{
    camera.setNearPlane(nearPlane);
    camera.setFarPlane(farPlane);
    fitCameraToFrame(camera);
}

// Half the frame's height, the frame's aspect: one world unit is one frame pixel.
void Application::fitCameraToFrame(Vudad::PCameraOrthographic& camera)
{
    if (m_frameHeight <= 0)
        return; // a minimised window keeps the last fit
    camera.m_height = static_cast<float>(m_frameHeight) * 0.5f;
    camera.updateProjectionMatrix();
    camera.m_aspect = static_cast<float>(m_frameWidth) / static_cast<float>(m_frameHeight);
    camera.updateProjectionMatrix();
}

Vudad::PResult Application::render()
{
    if (HasStartFailed()) {
        setQuit(1);
        return Vudad::Result::Ok;
    }
    if (m_displayChangePending) {
        m_displayChangePending = false;
        getRenderer().submit();
        getRenderer().finish();
        if (Vudad::PResult result = resize())
            return result;
    }
    getRenderer().setCamera(&m_screenCamera);
    if (!GetSplashScreen().IsFinished())
        return renderSplash();
    if (!IsInitializationDone() || m_released)
        return Vudad::Result::Ok;
    return renderGameFrame();
}

Vudad::PResult Application::renderSplash()
{
    Vudad::PRendering::PRenderer& renderer = getRenderer();
    const Vudad::PFramework::PApplicationOptions& options = getOptions();
    setViewportAndScissor({0, 0, options.m_width, options.m_height});
    m_renderTargets.back().m_clearPending = 1;
    ApplyRenderTarget();
    endScene();
    setViewportAndScissor({(options.m_width - m_frameWidth) / 2, (options.m_height - m_frameHeight) / 2,
                           m_frameWidth, m_frameHeight});
    renderer.setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    renderer.beginScene(Vudad::PRendering::ClearColor);
    m_renderTargets.back().m_applied = 1;
    renderer.m_currentSceneRenderPassType = &Vudad::PRendering::g_sceneRenderPassTypeOpaque;
    GetSplashScreen().Draw(renderer);
    if (Vudad::PResult result = renderer.endScene())
        return result;
    m_renderTargets.back().m_applied = 0;
    limitFrameRate(30);
    return Vudad::Result::Ok;
}

Vudad::PResult Application::renderGameFrame()
{
    Vudad::PRendering::PRenderer& renderer = getRenderer();
    // Each mark is the time less the waits for ring space so far, so each part leaves them out.
    const auto mark = [&renderer] { return Vudad::Platform::monotonicTicks() - renderer.getRingWaitTicks(); };
    const int64_t frameStart = mark();
    const int64_t ringWaitBefore = renderer.getRingWaitTicks();
    int64_t viewsDrawn = 0;
    m_shapeDrawingManager->ResetFrame();
    m_spriteManager->SwapFrame();
    m_gameCamera.updateViewMatrices();

    m_frameDrawnDirect = canDrawFrameDirect();
    dropDrawsIfUnread();
    PushRenderTarget(m_frameDrawnDirect ? nullptr : m_frameTargetBinding, &m_gameCamera, 0, 0, m_frameWidth,
                     m_frameHeight);
    ClearRenderTarget();
    setPassType(renderer, "ZT_BlendNormal");

    setClockBuiltins();

    m_spriteManager->RemovePendingDynamic();
    const bool roomChanged = m_roomManager->LoadRoom();
    // What the rooms before freed, and the driver's threads since, goes back once the new room stands.
    if (roomChanged)
        Vudad::Platform::returnFreedPages();
    gml::processDeferredDestroys();
    confineCursor(m_roomManager->GetCurrentRoomIndex());
    m_roomManager->UpdateBackgrounds();

    if (!(m_transitionRenderer->IsActive() && m_transitionRenderer->HasNewImage())) {
        const double elapsed = getElapsedTime();
        m_surfaceManager->TakeCarriedTarget();
        for (int32_t view = 0; view < 8; ++view) {
            const bool drawn = view == 0 || (isTrue(gml::BuiltinGlobals::view_enabled) &&
                                             gml::BuiltinGlobals::view_visible.element(view).to_int() != 0);
            if (!drawn)
                continue;
            m_roomManager->SetView(view);
            gml::BuiltinGlobals::view_current.assign_int(view);
            m_roomManager->DrawBackgrounds(renderer);
            m_objectManager->Draw(*m_roomManager);
            gml::processDeferredDestroys();
            processRestartAndEnd();
            m_spriteManager->Flush();
            PopViewport();
        }
        viewsDrawn = mark();
        m_roomManager->SetView(0);
        m_inputManager->InputTiming(elapsed);
        m_objectManager->Update(elapsed);
        gml::processDeferredDestroys();
        const bool loaded = gml::BuiltinGlobals::game_load_request.type() == gml::GMLVarKind::String;
        if (loaded) {
            Vudad::PThread::sleep(kDeferredLoadPause);
            gml::processDeferredGameLoad();
        }
        gml::processDeferredDestroys();
        processRestartAndEnd();
        if (!roomChanged && !m_roomManager->IsRoomChangePending())
            m_collisionManager->DetectCollisions(elapsed);
        m_inputManager->Update();
        gml::processDeferredDestroys();
        if (IStepCheck* check = GetStepCheck())
            check->stepped(logFrame(), roomChanged, loaded);
    } else {
        viewsDrawn = mark();
        m_roomManager->SetView(0);
    }
    m_surfaceManager->CarryTargetOver();
    const int64_t updated = mark();
    m_screenCamera.updateViewMatrices();
    PopRenderTarget();
    PopViewport();

    composeFrame(roomChanged);

    RenderTargetEntry& top = m_renderTargets.back();
    if (top.m_applied) {
        top.m_applied = 0;
        m_sceneDepth = 0;
        renderer.endScene();
    }
    m_finishedFrameDrawnDirect = m_frameDrawnDirect;
    m_finishedFrameUnread = m_frameUnread;
    FlushPendingUnmaps();
    m_vramAllocator->nextFrame();
    m_surfaceManager->ResetDrawIndex();
    m_lastFrameSplit = {viewsDrawn - frameStart, updated - viewsDrawn, mark() - updated,
                        renderer.getRingWaitTicks() - ringWaitBefore};
    const int32_t speed = gml::BuiltinGlobals::room_speed.to_int();
    if (speed > 0)
        limitFrameRate(speed);
    m_surfaceManager->Tick();
    m_fontManager->ExpireCache();
    if (m_replayCheck)
        m_replayCheck->MarkGameFrame();
    return renderer.setDepthStencilTarget(nullptr);
}

// A frame no one reads (a run told to draw only what its screenshots show) is recorded and run
// as any other, but the driver is spared rasterising its picture, the bulk of a software-drawn
// frame; what it draws into surfaces, which later frames show, is still drawn.
void Application::dropDrawsIfUnread()
{
    // The game reads its own picture too: a Workshop preview's capture is known a frame ahead.
    const bool unread = isFrameUnread(kReadReach) && !gml::workshop_preview_may_be_captured();
    if (unread == m_frameUnread)
        return;
    m_frameUnread = unread;
    // A heap report is compared with those taken under the same drawing (a drawn frame holds the
    // driver's memory for its picture), so the log says where the drawing changes.
    Vudad::printMessage(Vudad::MessageTrace, "Frame pictures %s from step %d\n", unread ? "not drawn" : "drawn",
                        getFrameStepCount());
    using Vudad::PRendering::PRenderInterface;
    getRenderer().recordCallback(unread ? &PRenderInterface::dropUnreadFrameDraws : &PRenderInterface::runAllDraws,
                                 m_frameTargetBinding ? m_frameTargetBinding->m_renderTarget : nullptr);
}

void Application::setClockBuiltins()
{
    if (getFixedTimeStep() > 0.0f) {
        // A tick count that starts with the run's first frame, and its seconds.
        const double total = getTotalElapsedTime();
        gml::BuiltinGlobals::current_time.assign_int(static_cast<int32_t>(static_cast<int64_t>(total * 1000.0)));
        gml::BuiltinGlobals::current_second.assign_int(static_cast<int32_t>(static_cast<int64_t>(total) % 60));
        return;
    }
    gml::BuiltinGlobals::current_time.assign_int(static_cast<int32_t>(Vudad::Platform::millisecondClock()));
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    gml::BuiltinGlobals::current_second.assign_int(local.tm_sec);
}

// The frame texture holds the frame only for what composing it does besides the copy: the
// transitions, which capture and blend it. A frame that starts with none of them pending is drawn
// straight into the back buffer, which then holds the very pixels the copy would have put there
// (the frame fills the back buffer, texel for pixel). A multisampled back buffer would smooth
// edges the frame texture keeps sharp.
bool Application::canDrawFrameDirect()
{
    return getOptions().m_msaaSamples == 0 && !isLetterboxed() && !m_transitionRenderer->IsActive() &&
           !m_roomManager->IsRoomChangePending() && !getQuit();
}

void Application::composeFrame(bool roomChanged)
{
    Vudad::PRendering::PRenderer& renderer = getRenderer();
    const Vudad::PFramework::PApplicationOptions& options = getOptions();
    TransitionRenderer& transition = *m_transitionRenderer;
    const int32_t kind = gml::BuiltinGlobals::transition_kind.to_int();
    const bool busy = roomChanged || m_roomManager->IsRoomChangePending() || getQuit() || transition.IsActive();
    if (!busy) {
        // A frame drawn straight into the back buffer is there already; the quads' effect is
        // still loaded where the copy would have loaded it, so the log reads as before. The
        // opaque copy of the frame texture covers the whole back buffer: no clear before it.
        if (m_frameDrawnDirect) {
            m_surfaceManager->LoadMaterial();
        } else {
            static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
            PushViewport(0, 0, options.m_width, options.m_height);
            if (isLetterboxed()) {
                SetRenderTargetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                ClearRenderTarget();
            }
            pushFrameViewport();
            EnsureRenderTargetApplied();
            renderer.m_currentSceneRenderPassType = &Vudad::PRendering::g_sceneRenderPassTypeOpaque;
            m_surfaceManager->DrawTexturedQuad({m_frameTexture, -m_frameCentreX, m_frameCentreY, m_frameRectWidth,
                                                m_frameRectHeight, 0.0f, 0.0f, 1.0f, 1.0f, kWhite});
            PopViewport();
            PopViewport();
        }
    } else if (roomChanged && kind != 0 && !transition.IsActive()) {
        // The back buffer still shows the old room: it becomes the old image.
        CaptureBackBuffer(m_frameTexture);
        renderer.m_currentSceneRenderPassType = &Vudad::PRendering::g_sceneRenderPassTypeOpaque;
        transition.CaptureOldImage(m_frameTexture);
        transition.Start(kind, kTransitionFrames);
    } else if (transition.IsActive() && !transition.HasNewImage()) {
        renderer.m_currentSceneRenderPassType = &Vudad::PRendering::g_sceneRenderPassTypeOpaque;
        transition.CaptureNewImage(m_frameTexture);
    } else if (transition.IsActive()) {
        transition.SetDestination(-m_frameCentreX, m_frameCentreY, m_frameRectWidth, m_frameRectHeight);
        PushViewport(0, 0, options.m_width, options.m_height);
        ClearRenderTarget();
        EnsureRenderTargetApplied();
        pushFrameViewport();
        setPassType(renderer, "ZT_BlendNormal");
        if (transition.Step())
            gml::BuiltinGlobals::transition_kind.assign_int(0);
        PopViewport();
        PopViewport();
    } else {
        EnsureRenderTargetApplied();
        renderer.m_currentSceneRenderPassType = &Vudad::PRendering::g_sceneRenderPassTypeOpaque;
    }
}

Vudad::PResult Application::animate()
{
    if (IsInitializationDone()) {
        SteamAPI_RunCallbacks();
        if (m_steamWorkshop)
            m_steamWorkshop->ReleaseFinishedCalls();
        if (m_soundManager) {
            m_soundManager->SetGameClock(getFixedTimeStep() > 0.0f);
            m_soundManager->Update(getElapsedTime());
        }
    }
    CSplashScreen& splash = GetSplashScreen();
    if (!splash.IsFinished())
        splash.Tick();
    // Only a run that asks for them (a soak watching for leaks): 46 lines a minute bury the rest.
    const int heapSteps = Vudad::PFramework::commandLineSettings().m_heapReportSteps;
    if (heapSteps > 0 && getFrameStepCount() % heapSteps == 0)
        Vudad::printMessage(Vudad::MessageTrace, "Heap in use at step %d: %lld KiB\n", getFrameStepCount(),
                            Vudad::Platform::heapBytesInUse() / 1024);
    return Vudad::Result::Ok;
}

Vudad::PResult Application::resize()
{
    const Vudad::PResult result = PApplication::resize();
    FitFrameToWindow();
    return result;
}

void Application::focusGained()
{
    confineCursor(m_roomManager && m_roomManager->HasCurrentRoom() ? m_roomManager->GetCurrentRoomIndex() : -1);
}

void Application::focusLost()
{
    if (Vudad::Platform::Window* window = Vudad::PFramework::getMainWindow())
        Vudad::Platform::confineCursor(window, nullptr);
}

void Application::FitFrameToWindow()
{
    const int32_t windowWidth = getOptions().m_width, windowHeight = getOptions().m_height;
    m_frameWidth = m_gameWidth > 0 ? m_gameWidth : windowWidth;
    m_frameHeight = m_gameHeight > 0 ? m_gameHeight : windowHeight;
    // A minimised window keeps the last rectangle.
    if (windowWidth > 0 && windowHeight > 0 && m_frameWidth > 0 && m_frameHeight > 0) {
        m_frameScale = std::min(static_cast<float>(windowWidth) / static_cast<float>(m_frameWidth),
                                static_cast<float>(windowHeight) / static_cast<float>(m_frameHeight));
        const auto scaled = [this](int32_t size) {
            return static_cast<int32_t>(static_cast<float>(size) * m_frameScale + 0.5f);
        };
        const int32_t width = std::min(scaled(m_frameWidth), windowWidth);
        const int32_t height = std::min(scaled(m_frameHeight), windowHeight);
        m_frameRect = {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
    }
    m_frameCentreX = static_cast<float>(m_frameWidth / 2);
    m_frameCentreY = static_cast<float>(m_frameHeight / 2);
    m_frameRectWidth = static_cast<float>(m_frameWidth);
    m_frameRectHeight = static_cast<float>(m_frameHeight);
    if (m_frameTexture)
        setFrameTextureSize();
    fitCameraToFrame(m_gameCamera);
    fitCameraToFrame(m_screenCamera);
    m_screenCamera.updateViewMatrices();
}

std::array<double, 2> Application::WindowToFrame(double x, double y) const
{
    if (m_frameRect.m_width <= 0 || m_frameRect.m_height <= 0)
        return {x, y};
    return {(x - m_frameRect.m_x) * m_frameWidth / m_frameRect.m_width,
            (y - m_frameRect.m_y) * m_frameHeight / m_frameRect.m_height};
}

bool Application::isLetterboxed()
{
    return m_frameWidth != getOptions().m_width || m_frameHeight != getOptions().m_height;
}

// The frame's rectangle as the renderer counts it: from the back buffer's bottom.
Application::ViewportRect Application::frameViewport()
{
    return {m_frameRect.m_x, getOptions().m_height - m_frameRect.m_y - m_frameRect.m_height, m_frameRect.m_width,
            m_frameRect.m_height};
}

void Application::pushFrameViewport()
{
    const ViewportRect rect = frameViewport();
    PushViewport(rect.m_x, rect.m_y, rect.m_width, rect.m_height);
}

void Application::endScene()
{
    if (m_sceneDepth > 0) {
        --m_sceneDepth;
        getRenderer().endScene();
    }
}

void Application::setViewportAndScissor(const ViewportRect& rect)
{
    getRenderer().setViewport(rect.m_x, rect.m_y, rect.m_width, rect.m_height);
    getRenderer().setScissor(rect.m_x, rect.m_y, rect.m_width, rect.m_height);
}

void Application::ApplyRenderTarget()
{
    Vudad::PRendering::PRenderer& renderer = getRenderer();
    RenderTargetEntry& entry = m_renderTargets.back();
    // A colour given for the clear (draw_clear) holds even when no scene is open, as right
    // after a surface target was left.
    if (m_sceneDepth < 1 && !entry.m_clearColorGiven) {
        if (m_transitionRenderer && m_transitionRenderer->IsActive()) {
            entry.m_clearColor[0] = entry.m_clearColor[1] = entry.m_clearColor[2] = entry.m_clearColor[3] = 0.0f;
        } else {
            // A value that is not yet a colour counts as black.
            const gml::GMLColor* colour = gml::BuiltinGlobals::background_color.as_color();
            entry.m_clearColor[0] = colour ? static_cast<float>(colour->red) : 0.0f;
            entry.m_clearColor[1] = colour ? static_cast<float>(colour->green) : 0.0f;
            entry.m_clearColor[2] = colour ? static_cast<float>(colour->blue) : 0.0f;
            entry.m_clearColor[3] = 1.0f;
        }
    } else {
        endScene(); // none open: nothing to end
    }
    renderer.setColorTarget(entry.m_target, 0);
    renderer.setCamera(entry.m_camera);
    if (entry.m_clearPending) {
        entry.m_clearPending = 0;
        entry.m_clearColorGiven = 0;
        renderer.setClearColor(entry.m_clearColor[0], entry.m_clearColor[1], entry.m_clearColor[2],
                               entry.m_clearColor[3]);
        renderer.beginScene(Vudad::PRendering::ClearColor);
    } else {
        renderer.beginScene(0);
    }
    entry.m_applied = 1;
    ++m_sceneDepth;
}

void Application::EnsureRenderTargetApplied()
{
    if (!m_renderTargets.back().m_applied)
        ApplyRenderTarget();
}

void Application::ClearRenderTarget()
{
    m_renderTargets.back().m_clearPending = 1;
    ApplyRenderTarget();
}

void Application::SetRenderTargetClearColor(float red, float green, float blue, float alpha)
{
    float* colour = m_renderTargets.back().m_clearColor;
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    colour[3] = alpha;
    m_renderTargets.back().m_clearColorGiven = 1;
}

void Application::PushRenderTarget(const Vudad::PRendering::PRenderTargetBinding* binding,
                                   Vudad::PCameraOrthographic* camera, int32_t x, int32_t y, int32_t width,
                                   int32_t height)
{
    m_renderTargets.push_back({binding, camera, 0, 0, 0, {0.0f, 0.0f, 0.0f, 0.0f}});
    FlushPendingUnmaps();
    PushViewport(x, y, width, height);
}

void Application::PopRenderTarget()
{
    VUDAD_ASSERT_MSG(m_renderTargets.size() > 1, "the back buffer's entry is never popped");
    Vudad::PRendering::PRenderer& renderer = getRenderer();
    RenderTargetEntry& entry = m_renderTargets.back();
    // A target left before anything was drawn into or cleared on it never ended the scene of the
    // target below, which stays applied (a surface set and reset at once, or carried over).
    const bool belowEnded = entry.m_applied || entry.m_clearPending;
    if (entry.m_applied) {
        endScene();
    } else if (entry.m_clearPending) {
        // A target that was cleared but never drawn to is still cleared.
        entry.m_clearPending = 0;
        endScene();
        renderer.setColorTarget(entry.m_target, 0);
        renderer.setClearColor(entry.m_clearColor[0], entry.m_clearColor[1], entry.m_clearColor[2],
                               entry.m_clearColor[3]);
        renderer.beginScene(Vudad::PRendering::ClearColor);
        renderer.endScene();
    }
    m_renderTargets.pop_back();
    if (belowEnded)
        m_renderTargets.back().m_applied = 0;
    FlushPendingUnmaps();
    PopViewport();
}

void Application::PushViewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_viewports.push_back({x, y, width, height});
    setViewportAndScissor(m_viewports.back());
}

void Application::PopViewport()
{
    if (m_viewports.empty())
        return;
    m_viewports.pop_back();
    if (!m_viewports.empty())
        setViewportAndScissor(m_viewports.back());
}

void Application::QueueVertexUnmap(Vudad::PGeometry::PBufferMapping* mapping, Vudad::PGeometry::PDataBlockGL* block)
{
    m_vertexUnmaps.push_back({mapping, block});
}

void Application::QueueIndexUnmap(Vudad::PGeometry::PBufferMapping* mapping,
                                  Vudad::PGeometry::PIndexDataBlockGL* block)
{
    m_indexUnmaps.push_back({mapping, block});
}

void Application::FlushPendingUnmaps()
{
    const auto flush = [](auto& queue) {
        for (auto& pending : queue) {
            pending.m_block->unmapNextBuffer();
            delete pending.m_mapping;
        }
        queue.clear();
    };
    flush(m_vertexUnmaps);
    flush(m_indexUnmaps);
}

void Application::SendRecordedDrawing()
{
    if (m_spriteManager)
        m_spriteManager->Flush();
    FlushPendingUnmaps();
    getRenderer().submit();
}

// An unread frame's picture was never drawn: a read of it would be taken for the frame.
bool Application::IsPictureDrawn(const char* reader, bool lastFrame) const
{
    if (!(lastFrame ? m_finishedFrameUnread : m_frameUnread))
        return true;
    Vudad::printMessage(Vudad::MessageWarning, "%s: the picture of step %d was not drawn (-draw=read): nothing read\n",
                        reader, getFrameStepCount() - (lastFrame ? 1 : 0));
    return false;
}

// The frame texture holds several records that frames take in turn: until this frame's drawing
// has run, the record it draws into still shows an older frame.
void Application::SaveFrameTexture(const char* name)
{
    if (!IsPictureDrawn("SaveFrameTexture", false))
        return;
    // A frame drawn straight into the back buffer has its drawing there.
    if (m_frameDrawnDirect) {
        uint32_t width = 0, height = 0;
        if (uint8_t* image = CaptureFrame(&width, &height)) {
            saveImageBmp(image, width, height, name);
            Vudad::engineFree(image);
        }
        return;
    }
    SendRecordedDrawing();
    saveTextureBmp(getRenderer(), *m_frameTexture, name);
}

uint8_t* Application::CaptureFrame(uint32_t* width, uint32_t* height)
{
    if (!IsPictureDrawn("CaptureFrame", false))
        return nullptr;
    // What the frame has drawn so far is part of the picture: it is sent first, and read from the
    // target it went to over the whole frame, whatever view's port is set at the moment.
    SendRecordedDrawing();
    return readBackBufferRect({0, 0, getOptions().m_width, getOptions().m_height}, width, height);
}

// The reader reads what the renderer's viewport covers. The render thread is idle from the
// finish on, so the rectangles set here go back unseen.
uint8_t* Application::readBackBufferRect(const ViewportRect& rect, uint32_t* width, uint32_t* height)
{
    using Vudad::PRendering::PRectangle;
    using Vudad::PRendering::PRenderInterface;
    Vudad::PRendering::PRenderer& renderer = getRenderer();
    renderer.finish();
    PRenderInterface& device = PRenderInterface::getInstance();
    PRectangle viewport, scissor;
    {
        Vudad::PRenderContextLock lock;
        viewport = device.getViewport();
        scissor = device.getScissor();
        device.setViewport({rect.m_x, rect.m_y, rect.m_width, rect.m_height});
    }
    uint8_t* image = readBackBufferImage(renderer, width, height);
    {
        Vudad::PRenderContextLock lock;
        device.setViewport(viewport);
        device.setScissor(scissor);
    }
    return image;
}

Vudad::PResult Application::CaptureBackBuffer(Vudad::PRendering::PTexture2D* texture)
{
    using namespace Vudad::PRendering;
    FlushPendingUnmaps();
    // What this frame has recorded runs first: it may draw into the texture filled here (the
    // frame texture is this frame's target), which would overwrite the capture afterwards.
    getRenderer().submit();
    uint32_t width = 0, height = 0;
    // A letterboxed frame is read from its rectangle and scaled back to the frame's size.
    const bool letterboxed = isLetterboxed();
    uint8_t* pixels = letterboxed ? readBackBufferRect(frameViewport(), &width, &height)
                                  : readBackBufferImage(getRenderer(), &width, &height);
    PTextureMapInfo map = {};
    const Vudad::PResult mapped = texture->mapNextBuffer(map);
    if (mapped == Vudad::Result::Ok && pixels)
        CopyBackBufferRows(pixels, width, height, map.m_levels[0].m_data, map.m_levels[0].m_pitch, texture->m_width,
                           texture->m_height, letterboxed ? m_frameScale : 1.0f);
    Vudad::engineFree(pixels);
    return mapped == Vudad::Result::Ok ? texture->unmapNextBuffer(map) : mapped;
}

// A back buffer larger than the texture would write past its mapped rows: only the part that
// both have is copied.
void Application::CopyBackBufferRows(const uint8_t* rgb, uint32_t width, uint32_t height, uint8_t* rgba,
                                     uint32_t pitch, uint32_t textureWidth, uint32_t textureHeight, float scale)
{
    const auto source = [scale](uint32_t texel) { return static_cast<uint32_t>(static_cast<float>(texel) * scale); };
    for (uint32_t row = 0; row < textureHeight && source(row) < height; ++row) {
        const uint8_t* from = rgb + static_cast<size_t>(source(row)) * width * 3;
        uint8_t* to = rgba + static_cast<size_t>(row) * pitch;
        for (uint32_t column = 0; column < textureWidth && source(column) < width; ++column) {
            const uint8_t* pixel = from + static_cast<size_t>(source(column)) * 3;
            to[column * 4 + 0] = pixel[0];
            to[column * 4 + 1] = pixel[1];
            to[column * 4 + 2] = pixel[2];
            to[column * 4 + 3] = 255;
        }
    }
}

bool Application::isFrameRateLimited() const
{
    return getApplicationScript() == nullptr;
}

// The wait sleeps until about a millisecond before the frame's time and yields only for the
// rest, so a waiting game does not keep a processor busy.
void Application::limitFrameRate(int32_t framesPerSecond)
{
    if (framesPerSecond <= 0 || !isFrameRateLimited())
        return;
    const auto now = [] { return Vudad::getElapsedSeconds() - Vudad::getEngineStartTime(); };
    double current = now();
    if (m_frameTargetTime < 0.0)
        m_frameTargetTime = current;
    double next = m_frameTargetTime + 1.0 / framesPerSecond;
    if (next > current) {
        for (; current < next; current = now()) {
            const double remaining = next - current;
            Vudad::PThread::sleep(remaining > 0.002 ? static_cast<uint32_t>((remaining - 0.001) * 1000.0) : 0);
        }
    } else {
        next = current;
    }
    m_frameTargetTime = next;
}

void Application::processRestartAndEnd()
{
    if (isTrue(gml::BuiltinGlobals::game_restart_request)) {
        gml::BuiltinGlobals::game_restart_request.assign_int(0);
        gml::createGlobalVariableTable();
        gml::initGlobalDefaults();
        if (m_roomManager) {
            m_roomManager->Restart();
            m_roomManager->RequestRoom(1);
        }
        if (m_objectManager)
            m_objectManager->ClearDeactivated();
        if (m_spriteManager)
            m_spriteManager->QueueAllDynamicForRemoval();
        if (m_soundManager)
            m_soundManager->StopAllSounds();
    }
    if (isTrue(gml::BuiltinGlobals::game_end_request)) {
        gml::BuiltinGlobals::game_end_request.assign_int(0);
        setQuit(1);
    }
}

void Application::confineCursor(int32_t room)
{
    Vudad::Platform::Window* window = Vudad::PFramework::getMainWindow();
    if (!window || !Vudad::PFramework::isMainWindowFocused())
        return;
    if (m_roomManager && !RoomManager::IsFrontEndRoom(room)) {
        Vudad::Platform::Rect rect;
        Vudad::PFramework::getWindowClientRect(window, &rect, 1);
        Vudad::Platform::confineCursor(window, &rect);
    } else {
        Vudad::Platform::confineCursor(window, nullptr);
    }
}

} // namespace shell

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/input/input_manager.h"
#include "engine/core/cluster.h"
#include "engine/extras/camera.h"
#include "engine/platform/file.h"
#include "engine/framework/application.h"

class ArchiveManager;
class LocalisationTable;
class FileManager;
class GMKDataManager;

namespace Vudad::PGeometry {
class PDataBlockGL;
class PIndexDataBlockGL;
struct PBufferMapping;
} // namespace Vudad::PGeometry

namespace Vudad::PRendering {
class PTexture2D;
class PRenderTarget;
struct PRenderTargetBinding;
class VRAMAllocator;
} // namespace Vudad::PRendering

namespace shell {

class AtlasManager;
class ClusterManager;
class CollisionManager;
class FontManager;
struct FontManagerContext;
class ObjectManager;
class ReplayStateCheck;
struct RoomBackgroundContext;
class RoomManager;
class ShapeDrawingManager;
class SoundManager;
class SpriteManager;
struct SpriteManagerContext;
class SteamWorkshop;
class SurfaceManager;
class TickManager;
class TransitionRenderer;

// The texts of the current language: a global object of its own, loaded by the start-up.
LocalisationTable& GetLocalisationTable();

// A check the program runs after every game frame's update while the command line asks for it
// (-watch=1): the program owns it and what it remembers from step to step, which is no part of
// the game's state. Main thread only.
class IStepCheck
{
public:
    virtual ~IStepCheck() = default;
    // The frame's steps, collisions and input events have run. frame: the number the input log
    // gives the step (its state hash line's); roomEntered: a room was entered at the frame's
    // start; gameLoaded: a saved game was asked to replace the running one in it.
    virtual void stepped(int frame, bool roomEntered, bool gameLoaded) = 0;
    // A test's own hand places instances between the two calls, within a frame's steps: what it
    // moves is placed, not carried by play.
    virtual void placingBegins() = 0;
    virtual void placingEnds() = 0;
};

// The game's engine application: the one object the framework starts, steps and stops. It owns
// every manager of the shell, opens the data archive at construction, loads the asset tables on
// "LoadingThread" behind the splash screen and draws every game frame through its frame target.
// One exists at a time (a second is an asserted error); the program's lives in static storage.
class Application : public Vudad::PFramework::PApplication, private FrameMapping
{
public:
    // The working folder must hold the game's data ("Vellmark.wad", or "GL/..." on disk).
    Application();
    ~Application() override;

    static Application* GetInstance();

    // Framework phases.
    void focusGained() override;
    void focusLost() override;
    void handleStructuredException(uint32_t code, void* exceptionPointers) override;
    Vudad::PResult registerClasses() override { return Vudad::Result::Ok; }
    // The log starts (the previous one kept as debug.1.log); Result::FileNotFound, with one line
    // and no log written, when the working folder holds no "Vellmark.wad", and Result::CorruptData
    // the same way when its directory is damaged or the file is cut short of its entries.
    Vudad::PResult beginRun() override;
    // Result::Ok, or Result::UnknownError when the loading thread cannot start.
    Vudad::PResult initApplication(char** arguments, int count) override;
    Vudad::PResult initScene() override;
    Vudad::PResult animate() override;
    Vudad::PResult exitScene() override { return Vudad::Result::Ok; }
    Vudad::PResult exitApplication() override;
    Vudad::PResult preAnimate() override { return Vudad::Result::Ok; }
    Vudad::PResult render() override;
    Vudad::PResult resize() override;

    // The loading thread's body: creates the managers and loads the tables, testing the quit
    // request between steps. A table or manager that fails logs a line naming it and requests
    // quit. The initialisation-done flag is set however it ends.
    void initializeManagers();

    // Stores the line as the last status line (cut to 255 bytes) and logs it with "\n" at level 2.
    static void LogStatus(const char* text);

    ClusterManager* GetClusterManager() const { return m_clusterManager; }
    RoomManager* GetRoomManager() const { return m_roomManager; }
    GMKDataManager* GetGMKDataManager() const { return m_gmkDataManager; }
    ObjectManager* GetObjectManager() const { return m_objectManager; }
    SpriteManager* GetSpriteManager() const { return m_spriteManager; }
    InputManager* GetInputManager() const { return m_inputManager; }
    SurfaceManager* GetSurfaceManager() const { return m_surfaceManager; }
    CollisionManager* GetCollisionManager() const { return m_collisionManager; }
    ShapeDrawingManager* GetShapeDrawingManager() const { return m_shapeDrawingManager; }
    FontManager* GetFontManager() const { return m_fontManager; }
    TickManager* GetTickManager() const { return m_tickManager; }
    SoundManager* GetSoundManager() const { return m_soundManager; }
    FileManager* GetFileManager() const { return m_fileManager; }
    AtlasManager* GetAtlasManager() const { return m_atlasManager; }
    TransitionRenderer* GetTransitionRenderer() const { return m_transitionRenderer; }
    ArchiveManager* GetArchiveManager() const { return m_archiveManager; }
    Vudad::PRendering::VRAMAllocator* GetVRAMAllocator() const { return m_vramAllocator; }
    SteamWorkshop* GetSteamWorkshop() const { return m_steamWorkshop; }

    int32_t GetFrameWidth() const { return m_frameWidth; }
    int32_t GetFrameHeight() const { return m_frameHeight; }
    // Where the frame shows in the window as {left, top, width, height} (pixels, y downward): the
    // whole window, or the largest rectangle of the frame's aspect centred in it, black around.
    std::array<int32_t, 4> GetFrameRect() const
    {
        return {m_frameRect.m_x, m_frameRect.m_y, m_frameRect.m_width, m_frameRect.m_height};
    }
    // A point of the window (pixels, y downward) in frame pixels, through that rectangle; outside
    // it, beyond the frame's edges.
    std::array<double, 2> WindowToFrame(double x, double y) const override;
    std::array<int32_t, 2> FrameSizeShown() const override
    {
        return m_frameRect.m_width > 0 ? std::array<int32_t, 2>{m_frameWidth, m_frameHeight}
                                       : std::array<int32_t, 2>{0, 0};
    }
    bool IsQuitRequested() const { return m_quitRequested.load(std::memory_order_acquire) != 0; }
    bool IsInitializationDone() const { return m_initializationDone.load(std::memory_order_acquire) != 0; }
    bool IsReleased() const { return m_released != 0; }
    // A table or manager of the start failed, or the loading thread could not start: the program
    // ends with an error.
    bool HasStartFailed() const { return m_startFailed.load(std::memory_order_acquire) != 0; }
    // A run that a script or an input log drives, or whose input is logged: one that can be
    // replayed, so nothing it computes may depend on the clock or on other threads' progress.
    bool IsReplayRun() const;
    // Playback met a state hash that this run's frame does not have: the program ends with 3.
    bool HasReplayMismatch() const;
    void RequestQuit() { m_quitRequested.store(1, std::memory_order_release); }
    // The check run after every game frame's update while -watch=1 asks for it; null: none. The
    // program's object outlives the run.
    void SetStepCheck(IStepCheck* check) { m_stepCheck = check; }
    // The check while -watch=1 asks for it; null: none.
    IStepCheck* GetStepCheck() const;
    bool IsLanguageNotEnglish() const;
    // Stores the size as the frame's (the game's picture) and changes the display mode to it with
    // the full-screen flag; a window or screen of another size shows the frame letterboxed.
    void SetWindowSize(int32_t width, int32_t height);
    // Stores the flag; leaving full screen while the desktop size differs from the stored size
    // changes the display mode to the stored size, windowed.
    void SetFullscreen(uint8_t fullscreen);
    bool IsFullscreen() const { return m_fullscreen != 0; }
    // The framework window's display-mode change (nothing without a window), and the window's
    // record of whether it is now in full screen.
    void ChangeDisplayMode(int32_t width, int32_t height, uint8_t fullscreen);
    // Presentation waits for vertical sync, or not: the options' swap interval and, with a
    // context, the context's.
    void SetVSync(bool on);
    // The desktop size recorded when the application was made.
    int32_t GetDesktopWidth() const { return m_desktopWidth; }
    int32_t GetDesktopHeight() const { return m_desktopHeight; }
    std::string GetLastStatusLine() const;

    // The render-target stack: the bottom entry is the window's back buffer with the screen
    // camera. An entry is bound, and a scene opened for it, only when something applies it.
    void PushRenderTarget(const Vudad::PRendering::PRenderTargetBinding* binding, Vudad::PCameraOrthographic* camera,
                          int32_t x, int32_t y, int32_t width, int32_t height);
    void PopRenderTarget();
    void ApplyRenderTarget();
    void EnsureRenderTargetApplied();
    void ClearRenderTarget();
    void SetRenderTargetClearColor(float red, float green, float blue, float alpha);
    void PushViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void PopViewport();
    Vudad::PCameraOrthographic* GetTopRenderTargetCamera() const { return m_renderTargets.back().m_camera; }
    int32_t GetSceneDepth() const { return m_sceneDepth; }
    size_t GetRenderTargetDepth() const { return m_renderTargets.size(); }
    size_t GetViewportDepth() const { return m_viewports.size(); }
    // The top of the viewport stack as {x, y, width, height}; all 0 when the stack is empty.
    std::array<int32_t, 4> GetTopViewport() const
    {
        return m_viewports.empty() ? std::array<int32_t, 4>{}
                                   : std::array<int32_t, 4>{m_viewports.back().m_x, m_viewports.back().m_y,
                                                            m_viewports.back().m_width, m_viewports.back().m_height};
    }

    // Text and shape drawing hand over the unmap of a block they mapped and filled; the mapping
    // record is the caller's heap allocation, freed by the flush.
    void QueueVertexUnmap(Vudad::PGeometry::PBufferMapping* mapping, Vudad::PGeometry::PDataBlockGL* block);
    void QueueIndexUnmap(Vudad::PGeometry::PBufferMapping* mapping, Vudad::PGeometry::PIndexDataBlockGL* block);
    void FlushPendingUnmaps();
    // The sprite batch flushed, pending unmaps finished and what the renderer recorded sent.
    void SendRecordedDrawing();

    void FitFrameToWindow();
    // The frame as drawn so far: the sprite batch flushed, pending buffer unmaps finished, what
    // the renderer recorded sent and executed, then the whole frame read from the target the
    // frame draws into (the frame texture during a game frame, else the window's back buffer);
    // engine memory. Null when the size query, the allocation or the read-back fails.
    uint8_t* CaptureFrame(uint32_t* width, uint32_t* height);
    // This frame's drawing so far (in the frame texture, or in the back buffer of a frame drawn
    // straight into it), written to the file as a 24-bit BMP (nothing when the file cannot be
    // opened): what the frame recorded is sent and executed first.
    void SaveFrameTexture(const char* name);
    // Copies the window's back buffer into the texture (at most the texture's own size), once the
    // render thread has executed everything submitted. 0, or the map's or unmap's error; a failed
    // read-back or map leaves the texture as it was.
    Vudad::PResult CaptureBackBuffer(Vudad::PRendering::PTexture2D* texture);
    // The copy of CaptureBackBuffer: tightly packed RGB rows (3 x width bytes apart) into RGBA
    // rows pitch bytes apart, alpha 255; texel (c, r) takes pixel (c, r) x scale (truncated),
    // within width and height of both.
    static void CopyBackBufferRows(const uint8_t* rgb, uint32_t width, uint32_t height, uint8_t* rgba,
                                   uint32_t pitch, uint32_t textureWidth, uint32_t textureHeight, float scale);
    // Paces the frames: returns once 1/fps seconds have passed since the previous call's target.
    // A run driven by a script or by input playback never waits.
    void limitFrameRate(int32_t framesPerSecond);
    // The target the last paced frame waited for, in seconds since the engine start; negative before
    // the first paced frame.
    double frameTargetTime() const { return m_frameTargetTime; }
    // The game-restart and game-end requests of GML.
    void processRestartAndEnd();
    // Clips the cursor to the window in game rooms while the window has the focus.
    void confineCursor(int32_t room);

    // The main thread's time in the last game frame up to the limiter, in nanoseconds: drawing the
    // views (commands recorded, the sprite batch flushed), the update (steps, collisions, input),
    // the composition with the frame's end, each without the waits for the render thread to free
    // room in the renderer's rings; and those waits.
    struct FrameSplit
    {
        int64_t m_drawing = 0;
        int64_t m_update = 0;
        int64_t m_composition = 0;
        int64_t m_ringWait = 0;
    };
    const FrameSplit& GetLastFrameSplit() const { return m_lastFrameSplit; }

    Vudad::PRendering::PTexture2D* GetFrameTexture() const { return m_frameTexture; }
    // Whether the last finished game frame was drawn straight into the back buffer rather than
    // into the frame texture: where its picture is to be read (during a frame, the one before).
    bool WasFrameDrawnDirect() const { return m_finishedFrameDrawnDirect; }
    // Whether the picture a reader of the game's reads was drawn: this frame's so far, or the last
    // finished one's (lastFrame). A frame not drawn (-draw=read) says so in a line naming reader.
    bool IsPictureDrawn(const char* reader, bool lastFrame) const;
    Vudad::PCameraOrthographic& GetGameCamera() { return m_gameCamera; }
    Vudad::PCameraOrthographic& GetScreenCamera() { return m_screenCamera; }

private:
    struct RenderTargetEntry
    {
        const Vudad::PRendering::PRenderTargetBinding* m_target; // null: the window's back buffer
        Vudad::PCameraOrthographic* m_camera;
        uint8_t m_applied;
        uint8_t m_clearPending;
        uint8_t m_clearColorGiven; // the next clear takes m_clearColor, not the room's colour
        float m_clearColor[4];
    };

    struct ViewportRect
    {
        int32_t m_x;
        int32_t m_y;
        int32_t m_width;
        int32_t m_height;
    };

    template <typename Block>
    struct PendingUnmap
    {
        Vudad::PGeometry::PBufferMapping* m_mapping;
        Block* m_block;
    };

    std::string windowSizeLine();
    Vudad::PResult renderSplash();
    Vudad::PResult renderGameFrame();
    // current_time and current_second: the clocks of the machine, or in a run with a fixed time
    // step the game's own time, which a replay repeats.
    void setClockBuiltins();
    // Step 12 of the game frame: the frame texture into the window, or a transition's capture or
    // step, or nothing while the room changes or the game quits.
    void composeFrame(bool roomChanged);
    // At a frame's start: tells the render thread whether this frame's picture goes unread.
    void dropDrawsIfUnread();
    // Whether this frame can be drawn into the back buffer with no frame texture between.
    bool canDrawFrameDirect();
    // The frame and the back buffer differ in size: the frame shows scaled in its rectangle.
    bool isLetterboxed();
    ViewportRect frameViewport();
    void pushFrameViewport();
    // A rectangle of the back buffer (from its bottom) as readBackBufferImage reads an image.
    uint8_t* readBackBufferRect(const ViewportRect& rect, uint32_t* width, uint32_t* height);
    void endScene();
    void setViewportAndScissor(const ViewportRect& rect);
    // A table load or a manager that could not be made: the start ends.
    void stopLoading(const char* what);
    void setFrameTextureSize();
    bool isFrameRateLimited() const;
    void setOrthographicCamera(Vudad::PCameraOrthographic& camera, float nearPlane, float farPlane);
    void fitCameraToFrame(Vudad::PCameraOrthographic& camera);
    SpriteManagerContext spriteManagerContext();
    FontManagerContext fontManagerContext();
    RoomBackgroundContext roomBackgroundContext();

    Vudad::PCameraOrthographic m_gameCamera;

    ClusterManager* m_clusterManager = nullptr;
    RoomManager* m_roomManager = nullptr;
    GMKDataManager* m_gmkDataManager = nullptr;
    ObjectManager* m_objectManager = nullptr;
    SpriteManager* m_spriteManager = nullptr;
    InputManager* m_inputManager = nullptr;
    SurfaceManager* m_surfaceManager = nullptr;
    CollisionManager* m_collisionManager = nullptr;
    ShapeDrawingManager* m_shapeDrawingManager = nullptr;
    FontManager* m_fontManager = nullptr;
    TickManager* m_tickManager = nullptr;
    SoundManager* m_soundManager = nullptr;
    FileManager* m_fileManager = nullptr;
    AtlasManager* m_atlasManager = nullptr;
    TransitionRenderer* m_transitionRenderer = nullptr;
    ArchiveManager* m_archiveManager = nullptr;
    Vudad::PRendering::VRAMAllocator* m_vramAllocator = nullptr;

    // The loading thread sets initialisation done (release) once every manager it made is
    // complete; the main thread reads it (acquire) before touching them.
    uint8_t m_released = 0;
    std::atomic<uint8_t> m_initializationDone{0};
    std::atomic<uint8_t> m_quitRequested{0};
    std::atomic<uint8_t> m_startFailed{0};
    Vudad::PResult m_archiveOpened = Vudad::Result::Ok; // what opening "Vellmark.wad" answered
    // The working folder's lock, held from the run's start to the application's end.
    Vudad::Platform::PFileHandle m_folderLock = Vudad::Platform::kInvalidFileHandle;

    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    float m_frameCentreX = 0.0f;
    float m_frameCentreY = 0.0f;
    float m_frameRectWidth = 0.0f;
    float m_frameRectHeight = 0.0f;
    float m_frameScale = 1.0f;
    ViewportRect m_frameRect = {0, 0, 0, 0}; // window pixels, y downward
    // The size the game asked for with SetWindowSize: the frame keeps it whatever the window
    // becomes. 0 until then: the frame follows the back buffer.
    int32_t m_gameWidth = 0;
    int32_t m_gameHeight = 0;
    bool m_displayChangePending = false; // the game changed the display mode: resize first
    int32_t m_sceneDepth = 0;
    bool m_frameDrawnDirect = false;         // the frame under way
    bool m_finishedFrameDrawnDirect = false; // the last one finished
    bool m_frameUnread = false;              // its draws into the frame's targets are dropped
    bool m_finishedFrameUnread = false;      // the last one finished
    int32_t m_windowWidth = 1024;
    int32_t m_windowHeight = 600;
    uint8_t m_fullscreen = 0;
    int32_t m_desktopWidth = 0;
    int32_t m_desktopHeight = 0;

    std::deque<RenderTargetEntry> m_renderTargets;
    std::deque<ViewportRect> m_viewports;
    std::vector<PendingUnmap<Vudad::PGeometry::PDataBlockGL>> m_vertexUnmaps;
    std::vector<PendingUnmap<Vudad::PGeometry::PIndexDataBlockGL>> m_indexUnmaps;
    Vudad::PCluster m_cluster;
    Vudad::PCameraOrthographic m_screenCamera;
    Vudad::PRendering::PTexture2D* m_frameTexture = nullptr;             // in m_cluster
    std::unique_ptr<Vudad::PRendering::PRenderTarget> m_frameTarget;
    Vudad::PRendering::PRenderTargetBinding* m_frameTargetBinding = nullptr; // owned
    SteamWorkshop* m_steamWorkshop = nullptr;
    std::unique_ptr<ReplayStateCheck> m_replayCheck; // only in a replay run
    IStepCheck* m_stepCheck = nullptr;               // the program's

    // The limiter's target time in seconds since the engine start; negative before the first call.
    double m_frameTargetTime = -1.0;
    FrameSplit m_lastFrameSplit;
};

} // namespace shell

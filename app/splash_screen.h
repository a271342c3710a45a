#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/core/cluster.h"
#include "engine/core/thread.h"

namespace Vudad {
class PWorldMatrix;
}
namespace Vudad::PGeometry {
class PMaterialSet;
class PMesh;
} // namespace Vudad::PGeometry
namespace Vudad::PRendering {
class PMaterial;
class PMeshInstance;
class PRenderer;
class PSamplerState;
class PTexture2D;
} // namespace Vudad::PRendering

namespace shell {

// A picture over the whole frame: the first texture of an image cluster, drawn on the sprite
// module's unit quad with a material of the effect "Shaders/Icon.cgfx". An image whose cluster
// is missing stays empty: it draws nothing and its size is 0 x 0. Main thread.
class FullScreenImage
{
public:
    // The cluster "<path>.png"; needs the GL device (the quad and the sampler are made here).
    explicit FullScreenImage(const char* path);
    // Gives the image cluster back to the cluster manager and the quad back to the sprite module.
    ~FullScreenImage();
    FullScreenImage(const FullScreenImage&) = delete;
    FullScreenImage& operator=(const FullScreenImage&) = delete;

    // Frame pixels, origin top-left, y down.
    void SetPosition(float x, float y);
    void Draw(Vudad::PRendering::PRenderer& renderer);
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    bool HasTexture() const { return m_texture != nullptr; }
    // In the screen camera's coordinates: origin at the frame centre, y up.
    const float* GetPosition() const { return m_position; }

private:
    void makeDrawing();

    Vudad::PCluster m_cluster; // what the image makes for itself: material, sampler, material set, world matrix
    Vudad::PCluster* m_imageCluster = nullptr; // the cluster manager's
    Vudad::PRendering::PTexture2D* m_texture = nullptr;
    Vudad::PRendering::PMaterial* m_material = nullptr;
    Vudad::PRendering::PSamplerState* m_sampler = nullptr;
    Vudad::PGeometry::PMesh* m_quad = nullptr; // the sprite module's
    Vudad::PGeometry::PMaterialSet* m_materialSet = nullptr;
    std::unique_ptr<Vudad::PRendering::PMeshInstance> m_instance;
    Vudad::PWorldMatrix* m_worldMatrix = nullptr; // in m_cluster
    float m_position[3] = {};
};

// The splash screen: shows the image "Assets/GL/splash.png" from start-up until the loading
// thread has finished and the current 360-frame period has ended, and runs that thread.
class CSplashScreen
{
public:
    static constexpr int32_t kScreenCount = 1;
    static constexpr int32_t kFramesPerScreen = 360;

    // Makes the image.
    void Initialize();
    // Starts "LoadingThread" running Application::initializeManagers: whatever that thread reads
    // of the application must be set before. Result::Ok, or Result::UnknownError when the thread
    // cannot start (the splash is then over).
    Vudad::PResult StartLoadingThread();
    // Once per frame while not finished: counts the frame, and at the end of a period releases
    // the image when loading is over (in a scripted or recorded run, once it is over). Joins the
    // loading thread once it has ended.
    void Tick();
    void Draw(Vudad::PRendering::PRenderer& renderer);
    void Release();
    // Waits for the loading thread when it was started and not yet joined.
    void JoinLoadingThread();

    bool IsLoading() const { return m_loading.load(std::memory_order_acquire) != 0; }
    bool IsFinished() const { return m_finished != 0; }
    int32_t GetFrameCounter() const { return m_frameCounter; }
    FullScreenImage* GetImage() const { return m_screens[0]; }

private:
    static uint32_t runLoadingThread(void* argument);
    // A script drives the run or a fixed time step records it.
    static bool AreFramesReplayed();

    int32_t m_currentScreen = 0;
    FullScreenImage* m_screens[kScreenCount] = {};
    int32_t m_frameCounter = 0;
    // Written by the loading thread as it ends (release); the main thread reads it (acquire).
    std::atomic<uint8_t> m_loading{0};
    // Written by the main thread only, so the loading thread's end cannot undo a release.
    uint8_t m_finished = 1;
    Vudad::PThread m_thread;
    uint8_t m_threadRunning = 0;
};

// The program's one splash screen.
CSplashScreen& GetSplashScreen();

} // namespace shell

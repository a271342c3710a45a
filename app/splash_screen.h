#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/cluster.h"
#include "engine/core/thread.h"

namespace Vudad::PRendering {
class PRenderer;
class PTexture2D;
} // namespace Vudad::PRendering

// A picture over the whole frame: the first texture of an image cluster, drawn as one quad with
// the effect "Shaders/Icon.cgfx". An image whose cluster is missing stays empty: it draws
// nothing and its size is 0 x 0.
class FullScreenImage
{
public:
    // The cluster "<path>.png"; main thread.
    explicit FullScreenImage(const char* path);
    ~FullScreenImage(); // gives the image cluster back to the cluster manager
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
    Vudad::PCluster* m_imageCluster = nullptr; // the cluster manager's
    Vudad::PCluster* m_effectCluster = nullptr; // the cluster manager's, shared
    Vudad::PRendering::PTexture2D* m_texture = nullptr;
    Vudad::PCluster m_cluster; // what the image makes for itself
    float m_position[3] = {};
};

// The splash screen: shows the image "Assets/GL/splash.png" from start-up until the loading
// thread has finished and the current 360-frame period has ended, and runs that thread.
class CSplashScreen
{
public:
    static constexpr int32_t kScreenCount = 1;
    static constexpr int32_t kFramesPerScreen = 360;

    // Makes the image and starts "LoadingThread" running Application::initializeManagers.
    // Result::Ok, or Result::UnknownError when the thread cannot start (the splash is then over).
    Vudad::PResult Initialize();
    // Once per frame while not finished: counts the frame, and at the end of a period releases
    // the image when loading is over. Joins the loading thread once it has ended.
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

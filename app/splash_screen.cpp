#include "app/splash_screen.h"

#include <cstdio>

#include "app/application.h"
#include "app/cluster_manager.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/rendering/gl/texture_gl.h"

FullScreenImage::FullScreenImage(const char* path)
{
    Application* application = Application::GetInstance();
    ClusterManager* clusters = application->GetClusterManager();
    char fileName[260];
    std::snprintf(fileName, sizeof(fileName), "%s.%s", path, "png");
    m_imageCluster = clusters->Load(fileName, true, false, nullptr);
    m_effectCluster = clusters->Load("Shaders/Icon.cgfx", true, false, nullptr);
    if (m_imageCluster) {
        Vudad::PClusterObjectIterator first(*m_imageCluster,
                                            Vudad::getClassDescriptor<Vudad::PRendering::PTexture2D>());
        m_texture = static_cast<Vudad::PRendering::PTexture2D*>(first.getObject());
    }
    m_position[0] = -application->GetFrameWidth() / 2.0f;
    m_position[1] = application->GetFrameHeight() / 2.0f;
}

FullScreenImage::~FullScreenImage()
{
    if (Application* application = Application::GetInstance()) {
        if (ClusterManager* clusters = application->GetClusterManager())
            clusters->Release(m_imageCluster);
    }
    m_cluster.deleteAllInstances();
}

void FullScreenImage::SetPosition(float x, float y)
{
    const Application* application = Application::GetInstance();
    m_position[0] = x - application->GetFrameWidth() / 2.0f;
    m_position[1] = application->GetFrameHeight() / 2.0f - y;
    m_position[2] = 0.0f;
}

// The quad needs the Icon effect's material and the sprite module's quad mesh; until the image
// has both, drawing only makes sure the target is bound, so the splash shows the cleared frame.
void FullScreenImage::Draw(Vudad::PRendering::PRenderer&)
{
    Application::GetInstance()->EnsureRenderTargetApplied();
}

uint32_t FullScreenImage::GetWidth() const
{
    return m_texture ? m_texture->m_width : 0;
}

uint32_t FullScreenImage::GetHeight() const
{
    return m_texture ? m_texture->m_height : 0;
}

CSplashScreen& GetSplashScreen()
{
    static CSplashScreen splash;
    return splash;
}

uint32_t CSplashScreen::runLoadingThread(void* argument)
{
    Application::GetInstance()->initializeManagers();
    static_cast<CSplashScreen*>(argument)->m_loading.store(0, std::memory_order_release);
    return 0;
}

Vudad::PResult CSplashScreen::Initialize()
{
    Vudad::printMessage(Vudad::MessageInfo, "CSplashScreen::Initialize\n");
    m_loading.store(0, std::memory_order_release);
    m_finished = 0;
    char path[64];
    std::snprintf(path, sizeof(path), "Assets/%s/%s", "GL", "splash");
    m_screens[0] = new FullScreenImage(path);
    m_currentScreen = 0;
    m_frameCounter = 0;
    m_loading.store(1, std::memory_order_release);
    Vudad::PThreadDescription description(runLoadingThread);
    description.m_stackSize = 0;
    description.m_argument = this;
    description.m_priority = Vudad::ThreadPriorityBelowNormal;
    description.m_name = "LoadingThread";
    if (Vudad::PResult result = m_thread.create(description)) {
        m_loading.store(0, std::memory_order_release);
        Release();
        m_finished = 1;
        return result;
    }
    m_threadRunning = 1;
    return Vudad::Result::Ok;
}

void CSplashScreen::JoinLoadingThread()
{
    if (!m_threadRunning)
        return;
    m_thread.join(nullptr);
    m_thread.terminate();
    m_threadRunning = 0;
}

void CSplashScreen::Tick()
{
    if (m_finished)
        return;
    if (!IsLoading())
        JoinLoadingThread();
    if (++m_frameCounter < kFramesPerScreen)
        return;
    if (m_currentScreen + 1 != kScreenCount) {
        ++m_currentScreen;
    } else if (!IsLoading()) {
        Release();
        m_finished = 1;
    }
    if (!m_finished)
        m_frameCounter = 0;
}

void CSplashScreen::Draw(Vudad::PRendering::PRenderer& renderer)
{
    if (m_currentScreen != 0) {
        Vudad::printMessage(Vudad::MessageInfo, "m_eCurrentScreen >= eScreen_NumberOf\n");
        return;
    }
    FullScreenImage* image = m_screens[0];
    if (!image)
        return;
    const Application* application = Application::GetInstance();
    image->SetPosition(static_cast<float>((application->GetFrameWidth() - static_cast<int32_t>(image->GetWidth())) / 2),
                       static_cast<float>((application->GetFrameHeight() - static_cast<int32_t>(image->GetHeight())) / 2));
    image->Draw(renderer);
}

void CSplashScreen::Release()
{
    Vudad::printMessage(Vudad::MessageInfo, "CSplashScreen::Release\n");
    delete m_screens[0];
    m_screens[0] = nullptr;
}

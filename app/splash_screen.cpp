/*
 * Shows an image while a second thread sets up the application's managers, and decides when the
 * image may go. Initialize makes the image and clears the state, then StartLoadingThread raises
 * m_loading and starts the worker, which lowers the flag as its last act. Tick counts frames on
 * the main thread and releases the image at the end of a period, while Draw centres and renders it
 * until then. The image itself is a textured quad whose parts are built once and whose position
 * and shader parameters are set again for each draw.
 */
#include "app/splash_screen.h"

#include <cstdio>

#include "app/application.h"
#include "app/cluster_manager.h"
#include "app/drawing/shell_drawing.h"
#include "engine/core/instance_list.h"
#include "engine/core/log.h"
#include "engine/core/static_object.h"
#include "engine/extras/camera.h"
#include "engine/extras/mesh.h"
#include "engine/extras/utility_sprite.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/mesh_instance.h"
#include "engine/rendering/renderer.h"

using Vudad::PRendering::PMeshInstance;
using Vudad::PRendering::PRenderer;
using Vudad::PRendering::PSamplerState;
using Vudad::PRendering::PSamplerStateBase;
using Vudad::PRendering::PTexture2D;

namespace shell {

// Each stage needs the one before it: cluster, texture, material, drawing. When one fails the
// later ones are left out and m_instance stays null, which is what Draw tests.
FullScreenImage::FullScreenImage(const char* path)
{
    Application* application = Application::GetInstance();
    ClusterManager* clusters = application->GetClusterManager();
    char fileName[260];
    std::snprintf(fileName, sizeof(fileName), "%s.%s", path, "png");
    m_imageCluster = clusters->Load(fileName, true);
    Vudad::PCluster* effect = clusters->Load("Shaders/Icon.cgfx", true);
    if (m_imageCluster) {
        Vudad::PClusterObjectIterator first(*m_imageCluster, Vudad::getClassDescriptor<PTexture2D>());
        m_texture = static_cast<PTexture2D*>(first.getObject());
    }
    if (m_texture && effect)
        m_material = createEffectMaterial(*effect, m_cluster);
    if (m_material)
        makeDrawing();
    // The same place as SetPosition(0, 0): the top-left corner of the frame, for instance (-640,
    // 360) in a 1280 x 720 frame.
    m_position[0] = -application->GetFrameWidth() / 2.0f;
    m_position[1] = application->GetFrameHeight() / 2.0f;
}

// The unit quad under a mesh instance of the image's own, with the one material; the texture
// bound to the material with a linear, clamped sampler of the base level.
void FullScreenImage::makeDrawing()
{
    m_quad = Vudad::PStaticObject<Vudad::PSprite::PUtilitySprite>::get().buildSpriteQuad();
    m_materialSet = createInCluster<Vudad::PGeometry::PMaterialSet>(m_cluster);
    m_worldMatrix = createInCluster<Vudad::PWorldMatrix>(m_cluster);
    m_sampler = createInCluster<PSamplerState>(m_cluster);
    // Leaving here keeps m_instance null, so nothing is drawn. The parts already made are not
    // undone at this point: the destructor returns the quad and empties m_cluster whether or not
    // the instance exists.
    if (!m_quad || !m_materialSet || !m_worldMatrix || !m_sampler ||
        m_materialSet->m_materials.resize(1) != Vudad::Result::Ok)
        return;
    m_materialSet->m_materials.getStorage()[0] = m_material;
    m_instance = std::make_unique<PMeshInstance>(m_quad);
    m_instance->m_localToWorldMatrix = m_worldMatrix;
    m_instance->m_materialSet = m_materialSet;
    m_sampler->setMinFilter(PSamplerStateBase::FilterLinear);
    m_sampler->setMagFilter(PSamplerStateBase::FilterLinear);
    m_sampler->setWrapS(PSamplerStateBase::WrapClampToEdge);
    m_sampler->setWrapT(PSamplerStateBase::WrapClampToEdge);
    m_sampler->setWrapR(PSamplerStateBase::WrapClampToEdge);
    m_sampler->setMaxLevel(0);
    m_sampler->create();
    setMaterialTexture(m_material, findMaterialParameter(m_material, "TextureSampler"), m_texture, m_sampler);
}

// The mesh instance points at the quad, the material set and the world matrix, so it goes before
// the quad is returned and before m_cluster deletes what it holds. The application and its cluster
// manager are tested first because either may be absent by now.
FullScreenImage::~FullScreenImage()
{
    if (Application* application = Application::GetInstance()) {
        if (ClusterManager* clusters = application->GetClusterManager())
            clusters->Release(m_imageCluster);
    }
    m_instance.reset();
    if (m_quad)
        Vudad::PStaticObject<Vudad::PSprite::PUtilitySprite>::get().releaseQuadMesh();
    m_cluster.deleteAllInstances();
}

// Moves the origin from the frame's corner to its centre and turns y round. In a 1280 x 720 frame
// (640, 360) becomes (0, 0), and (384, 232) becomes (-256, 128).
void FullScreenImage::SetPosition(float x, float y)
{
    const Application* application = Application::GetInstance();
    m_position[0] = x - application->GetFrameWidth() / 2.0f;
    m_position[1] = application->GetFrameHeight() / 2.0f - y;
    m_position[2] = 0.0f;
}

void FullScreenImage::Draw(PRenderer& renderer)
{
    // Done before the test below, so the render target is applied even when the image is empty.
    Application::GetInstance()->EnsureRenderTargetApplied();
    if (!m_instance)
        return;
    // m_texture needs no test here: an instance exists only if the constructor found a texture.
    const float size[2] = {static_cast<float>(m_texture->m_width), static_cast<float>(m_texture->m_height)};
    const float coordinates[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    setMaterialParameter(m_material, findMaterialParameter(m_material, "Size"), size, sizeof(size));
    setMaterialParameter(m_material, findMaterialParameter(m_material, "TextureCoordinates"), coordinates,
                         sizeof(coordinates));
    // The matrix carries the translation alone. The quad's extent in pixels reaches the effect
    // through the "Size" parameter set above.
    Vudad::PMatrix4x3 placement(Vudad::Vectormath::Scalar::Aos::Matrix4::identity());
    placement.setTranslation(Vudad::Vectormath::Scalar::Aos::Vector3(m_position[0], m_position[1], m_position[2]));
    m_worldMatrix->setMatrix4x3(placement);
    renderer.renderMeshInstance(m_instance.get(), m_materialSet, nullptr, renderer.getPresentedFrameCount());
}

uint32_t FullScreenImage::GetWidth() const
{
    return m_texture ? m_texture->m_width : 0;
}

uint32_t FullScreenImage::GetHeight() const
{
    return m_texture ? m_texture->m_height : 0;
}

// Constructed on the first call; the language makes that safe even if two threads arrive together.
CSplashScreen& GetSplashScreen()
{
    static CSplashScreen splash;
    return splash;
}

// Runs on the loading thread. The release store comes after the managers are set up, so a thread
// that reads 0 through IsLoading also sees what initializeManagers wrote.
uint32_t CSplashScreen::runLoadingThread(void* argument)
{
    Application::GetInstance()->initializeManagers();
    static_cast<CSplashScreen*>(argument)->m_loading.store(0, std::memory_order_release);
    return 0;
}

// Must come before StartLoadingThread, since it clears m_loading. Until it runs m_finished is 1
// and Tick does nothing.
void CSplashScreen::Initialize()
{
    Vudad::printMessage(Vudad::MessageInfo, "CSplashScreen::Initialize\n");
    m_loading.store(0, std::memory_order_release);
    m_finished = 0;
    char path[64];
    std::snprintf(path, sizeof(path), "Assets/%s/%s", "GL", "splash");
    m_screens[0] = new FullScreenImage(path);
    m_currentScreen = 0;
    m_frameCounter = 0;
}

Vudad::PResult CSplashScreen::StartLoadingThread()
{
    // Raised before the thread exists. A short load could end before create returns, and raising
    // the flag afterwards would then overwrite the worker's 0 and leave the splash loading for
    // good.
    m_loading.store(1, std::memory_order_release);
    Vudad::PThreadDescription description(runLoadingThread);
    description.m_stackSize = 0;
    description.m_argument = this;
    description.m_priority = Vudad::ThreadPriorityBelowNormal;
    description.m_name = "LoadingThread";
    // A nonzero result means failure: no worker will lower the flag, so it is lowered here and the
    // splash ends at once.
    if (Vudad::PResult result = m_thread.create(description)) {
        m_loading.store(0, std::memory_order_release);
        Release();
        m_finished = 1;
        return result;
    }
    m_threadRunning = 1;
    return Vudad::Result::Ok;
}

// Blocks until the worker returns. m_threadRunning makes repeated calls harmless, so Tick can call
// this on each frame after loading has ended.
void CSplashScreen::JoinLoadingThread()
{
    if (!m_threadRunning)
        return;
    m_thread.join(nullptr);
    m_thread.terminate();
    m_threadRunning = 0;
}

bool CSplashScreen::AreFramesReplayed()
{
    const Application* application = Application::GetInstance();
    return application->getApplicationScript() != nullptr || application->getFixedTimeStep() > 0.0f;
}

void CSplashScreen::Tick()
{
    if (m_finished)
        return;
    if (!IsLoading())
        JoinLoadingThread();
    // Frames 1 to 359 of a period return here; the 360th goes on to decide what follows.
    if (++m_frameCounter < kFramesPerScreen)
        return;
    // With kScreenCount at 1 this is 0 + 1 != 1, which is false, so the end of the first period
    // already reaches the cases below.
    if (m_currentScreen + 1 != kScreenCount) {
        ++m_currentScreen;
    } else if (AreFramesReplayed()) {
        // A run that a script drives or that records its input counts its frames for a replay:
        // they must not depend on how long the loading takes, so the last screen's period ends
        // by waiting for the loading thread rather than by showing the image for another one.
        JoinLoadingThread();
        Release();
        m_finished = 1;
    } else if (!IsLoading()) {
        Release();
        m_finished = 1;
    }
    // Loading still runs, so the image stays for another full period. If loading ends at frame
    // 400, the image goes at frame 720, not at once.
    if (!m_finished)
        m_frameCounter = 0;
}

void CSplashScreen::Draw(PRenderer& renderer)
{
    if (m_currentScreen != 0) {
        Vudad::printMessage(Vudad::MessageInfo, "m_eCurrentScreen >= eScreen_NumberOf\n");
        return;
    }
    FullScreenImage* image = m_screens[0];
    if (!image)
        return;
    const Application* application = Application::GetInstance();
    // Worked out anew for each draw, so it follows the frame size. A 512 x 256 image in a 1280 x
    // 720 frame lands at (384, 232). The casts to signed let an image wider than the frame get a
    // negative position and overhang equally on both sides.
    image->SetPosition(static_cast<float>((application->GetFrameWidth() - static_cast<int32_t>(image->GetWidth())) / 2),
                       static_cast<float>((application->GetFrameHeight() - static_cast<int32_t>(image->GetHeight())) / 2));
    image->Draw(renderer);
}

// The pointer is cleared so that Draw finds no image afterwards and a second call deletes nothing.
void CSplashScreen::Release()
{
    Vudad::printMessage(Vudad::MessageInfo, "CSplashScreen::Release\n");
    delete m_screens[0];
    m_screens[0] = nullptr;
}

} // namespace shell

#include "game/demo/demo_trace.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "app/drawing/frame_capture.h"
#include "app/rooms/room_manager.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_context_lock.h"
#include "engine/framework/bmp_image.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/texture_gl.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/resource_handles.h"

namespace demo {

int roomFrame()
{
    static int room = -1;
    static int entered = 0;
    Application* application = Application::GetInstance();
    const int now = application->getFrameCount();
    const int current = application->GetRoomManager()->GetCurrentRoomIndex();
    if (current != room) {
        room = current;
        entered = now;
    }
    return now - entered + 1;
}

bool inRoom(int room)
{
    return Application::GetInstance()->GetRoomManager()->GetCurrentRoomIndex() == room;
}

void goToRoom(int room)
{
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
}

void endTheGame()
{
    gml::BuiltinGlobals::game_end_request.assign_int(1);
}

// The last frame's drawing as a BMP file: the back buffer when that frame was drawn straight into
// it, else the frame texture; read before anything of this frame has run on the render thread
// (its commands are recorded, not yet submitted).
void savePicture(const char* name)
{
    Application* application = Application::GetInstance();
    application->getRenderer().finish();
    const Vudad::PRendering::PTexture2D& texture = *application->GetFrameTexture();
    uint32_t width = texture.m_width, height = texture.m_height;
    const auto pitch = [&width] { return (width * 3 + 3) & ~3u; };
    std::vector<uint8_t> image;
    if (application->WasFrameDrawnDirect()) {
        uint8_t* pixels = readBackBufferImage(application->getRenderer(), &width, &height);
        if (!pixels)
            return;
        image.resize(Vudad::PFramework::kBmpHeaderSize + size_t(pitch()) * height);
        std::memcpy(image.data() + Vudad::PFramework::kBmpHeaderSize, pixels, size_t(width) * 3 * height);
        Vudad::engineFree(pixels);
    } else {
        image.resize(Vudad::PFramework::kBmpHeaderSize + size_t(pitch()) * height);
        Vudad::PRenderContextLock lock;
        using GetTextureImage = void (*)(unsigned, int, unsigned, unsigned, int, void*);
        auto getTextureImage =
            reinterpret_cast<GetTextureImage>(Vudad::Platform::getGLProcAddress("glGetTextureImage"));
        constexpr unsigned kRgb = 0x1907, kUnsignedByte = 0x1401; // packed rows: the pack alignment is 1
        getTextureImage(texture.currentGLName(), 0, kRgb, kUnsignedByte, int(width * 3 * height),
                        image.data() + Vudad::PFramework::kBmpHeaderSize);
    }
    Vudad::PFramework::completeBmpImage(image.data(), width, height, pitch());
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fwrite(image.data(), 1, image.size(), file);
        std::fclose(file);
    }
}

void traceEvent(gml::GMLObjectInstance* self, unsigned type, int sub)
{
    Vudad::printMessage(Vudad::MessageInfo, "EV %d %d %u,%d\n", roomFrame(), self->id(), type, sub);
}

} // namespace demo

#include "game/demo/demo_trace.h"

#include "app/application.h"
#include "app/drawing/frame_capture.h"
#include "app/rooms/room_manager.h"
#include "engine/core/log.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/resource_handles.h"

namespace demo {

int roomFrame()
{
    static int room = -1;
    static int entered = 0;
    shell::Application* application = shell::Application::GetInstance();
    // Frame steps, so that a script run and its replay trace the same frames.
    const int now = application->getFrameStepCount();
    const int current = application->GetRoomManager()->GetCurrentRoomIndex();
    if (current != room) {
        room = current;
        entered = now;
    }
    return now - entered + 1;
}

bool inRoom(int room)
{
    return shell::Application::GetInstance()->GetRoomManager()->GetCurrentRoomIndex() == room;
}

void goToRoom(int room)
{
    gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(room));
}

void endTheGame()
{
    gml::BuiltinGlobals::game_end_request.assign_int(1);
}

// The last frame's drawing: the back buffer when that frame was drawn straight into it, else the
// frame texture. Read before anything of this frame has run on the render thread (its commands are
// recorded, not yet submitted).
void savePicture(const char* name)
{
    shell::Application* application = shell::Application::GetInstance();
    if (!application->IsPictureDrawn("savePicture", true))
        return;
    if (application->WasFrameDrawnDirect())
        shell::saveBackBufferBmp(application->getRenderer(), name);
    else
        shell::saveTextureBmp(application->getRenderer(), *application->GetFrameTexture(), name);
}

void savePictureAsDrawn(const char* name)
{
    shell::Application::GetInstance()->SaveFrameTexture(name);
}

void traceEvent(gml::GMLObjectInstance* self, unsigned type, int sub)
{
    Vudad::printMessage(Vudad::MessageTrace, "EV %d %d %u,%d\n", roomFrame(), self->id(), type, sub);
}

} // namespace demo

// The trace build's event module, linked in place of the game's modules: every event of its
// objects writes "EV <frame> <id> <type>,<sub>" to the log, frames counted from the entry of the
// current room, and a few events act as the end-to-end checks of the frame order need. Its
// objects sit at indices the game never names and have no parents.
#include <png.h>

#include <fstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/room_manager.h"
#include "app/workshop_builtins.h"
#include "engine/core/log.h"
#include "game/tables/event_dispatch.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/resource_handles.h"

namespace {

// The objects of the trace data. Q's index is below P's, so Q's instances update first; R ends
// the run when it is made.
constexpr int kObjectR = 695;
constexpr int kObjectW = 696; // the Workshop publisher of the publish check
constexpr int kObjectQ = 697;
constexpr int kObjectP = 698;
constexpr int kRoomLeft = 21;

// The frame of the current room, 1 for the frame that entered it.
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

void nothing(gml::GMLObjectInstance*) {}

void setAlarmZeroToTwo(gml::GMLObjectInstance* self)
{
    self->instanceVar(gml::builtin::alarm)->element(0).assign_int(2);
}

void leaveRoomInFrameTwo(gml::GMLObjectInstance*)
{
    if (roomFrame() == 2)
        gml::BuiltinGlobals::room.assign_room(gml::GetRoomRef(kRoomLeft));
}

void endTheGame(gml::GMLObjectInstance*)
{
    gml::BuiltinGlobals::game_end_request.assign_int(1);
}

void destroySelf(gml::GMLObjectInstance* self)
{
    gml::destroyInstance(gml::GMLVarHandle::from_instance(self));
}

// The preview in the client's remote storage at five probes (the corners and the centre), as
// "PREVIEW <width>x<height> r,g,b ...".
void logPreviewProbes()
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, "Steam/remote/trace.lvl.png"))
        return;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return;
    const uint32_t w = image.width, h = image.height;
    std::string probes;
    for (const auto& [x, y] : {std::pair{0u, 0u}, {w - 1, 0u}, {w / 2, h / 2}, {0u, h - 1}, {w - 1, h - 1}}) {
        const png_byte* pixel = &pixels[(size_t(y) * w + x) * 3];
        probes += " " + std::to_string(pixel[0]) + "," + std::to_string(pixel[1]) + "," + std::to_string(pixel[2]);
    }
    Vudad::printMessage(Vudad::MessageInfo, "PREVIEW %ux%u%s\n", w, h, probes.c_str());
}

// In its room's third frame W writes the level file "trace.lvl" and publishes it as "trace", the
// edited item (global 58) read from "item_id.txt" when there is one, else "0"; two frames later,
// once the answer has come, the game ends.
void publishLevel(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    const int frame = roomFrame();
    if (frame == 3) {
        std::ifstream idFile("item_id.txt");
        std::string item = "0";
        idFile >> item;
        gml::globalVar(58)->assign_string(std::u16string(item.begin(), item.end()));
        std::ofstream("trace.lvl", std::ios::binary) << "TRACE LEVEL\r\n" << item << "\r\n";
        const std::u16string description = item == "0" ? u"first#run" : u"second#run";
        const gml::GMLVarHandle published = gml::workshop_publish_level(
            nullptr, nullptr, gml::GMLVarHandle::from_cstring(u"trace.lvl"), gml::GMLVarHandle::from_cstring(u"trace"),
            gml::GMLVarHandle::from_string(description));
        Vudad::printMessage(Vudad::MessageInfo, "PUBLISH %d\n", published.to_int());
        logPreviewProbes();
    } else if (frame == 6) {
        endTheGame(nullptr);
    }
}

template <unsigned Type, int Sub, void (*Then)(gml::GMLObjectInstance*) = nothing>
void traced(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    Vudad::printMessage(Vudad::MessageInfo, "EV %d %d %u,%d\n", roomFrame(), self->id(), Type, Sub);
    Then(self);
}

constexpr ObjectEvent kTraceEvents[] = {
    {kObjectR, EventType::Create, 0, traced<EventType::Create, 0, endTheGame>},
    {kObjectQ, EventType::Create, 0, traced<EventType::Create, 0, setAlarmZeroToTwo>},
    {kObjectQ, EventType::Alarm, 0, traced<EventType::Alarm, 0>},
    {kObjectQ, EventType::Step, EventSub::BeginStep, traced<EventType::Step, EventSub::BeginStep>},
    {kObjectQ, EventType::Step, EventSub::NormalStep,
     traced<EventType::Step, EventSub::NormalStep, leaveRoomInFrameTwo>},
    {kObjectQ, EventType::Step, EventSub::EndStep, traced<EventType::Step, EventSub::EndStep>},
    {kObjectQ, EventType::Other, EventSub::OutsideRoom, traced<EventType::Other, EventSub::OutsideRoom>},
    {kObjectQ, EventType::Draw, 0, traced<EventType::Draw, 0>},
    {kObjectP, EventType::Create, 0, traced<EventType::Create, 0>},
    {kObjectP, EventType::Destroy, 0, traced<EventType::Destroy, 0>},
    {kObjectP, EventType::Step, EventSub::BeginStep, traced<EventType::Step, EventSub::BeginStep>},
    {kObjectP, EventType::Step, EventSub::NormalStep, traced<EventType::Step, EventSub::NormalStep>},
    {kObjectP, EventType::Step, EventSub::EndStep, traced<EventType::Step, EventSub::EndStep, destroySelf>},
    {kObjectP, EventType::Other, EventSub::OutsideRoom, traced<EventType::Other, EventSub::OutsideRoom>},
    {kObjectP, EventType::Draw, 0, traced<EventType::Draw, 0>},
    {kObjectW, EventType::Draw, 0, publishLevel},
};

constexpr ObjectEventList kModules[] = {kTraceEvents};

} // namespace

std::span<const ObjectEventList> gameEventModules()
{
    return kModules;
}

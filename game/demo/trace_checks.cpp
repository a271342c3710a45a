// The demo's end-to-end checks of the frame order, collisions, sounds, keys and the Workshop:
// every event of their objects writes its trace line, and a few events act as the checks need.
// Their objects and rooms are the game's names "Trace...", which only the demo data places. The
// frame-order rooms place the first object's instances, whose index is below the second's so
// that they update first; the collider's instances meet in the second room and play the sounds in
// the third. The key object writes "KEY" lines of what its key events see, and traces its mouse
// events.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/drawing/drawing_builtins.h"
#include "app/objects/instance_builtins.h"
#include "app/rooms/room_manager.h"
#include "app/sound/sound_builtins.h"
#include "app/sound/sound_manager.h"
#include "app/steam/workshop_builtins.h"
#include "engine/core/log.h"
#include "game/demo/demo_module.h"
#include "game/demo/demo_trace.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "names/sounds.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace demo {
namespace {

void setAlarmZeroToTwo(gml::GMLObjectInstance* self)
{
    self->instanceVar(gml::builtin::alarm)->element(0).assign_int(2);
}

void leaveRoomInFrameTwo(gml::GMLObjectInstance*)
{
    if (roomFrame() == 2)
        goToRoom(rm::TraceCollisions);
}

void destroySelf(gml::GMLObjectInstance* self)
{
    gml::destroyInstance(gml::GMLVarHandle::from_instance(self));
}

// The pictures of the first room's two frames. The frame that enters a room is not composed into
// the window, nor is one that asks for another room: each is the frame texture, read in the
// frame after it.
void savePictureOfFrameOne(gml::GMLObjectInstance*)
{
    static bool saved = false;
    if (!saved && inRoom(rm::TraceFrameOrder) && roomFrame() == 2) {
        saved = true;
        savePicture("frame1.bmp");
    }
}

void savePictureOfFrameTwo()
{
    static bool saved = false;
    if (!saved && inRoom(rm::TraceCollisions)) {
        saved = true;
        savePicture("frame2.bmp");
    }
}

// The third room plays the one sound and starts a music track; it is left once the sound has
// ended and the track has reported playing, or at once without an audio device.
gml::IndexRecord g_sound{snd::TraceTone};
int32_t g_track = 0;
bool g_trackPlayed = false;

gml::GMLVarHandle extension(gml::ExtensionFunction function, gml::GMLObjectInstance* self,
                            gml::GMLVarHandle value)
{
    using gml::GMLVarHandle;
    return function(self, self, std::move(value), GMLVarHandle(), GMLVarHandle(), GMLVarHandle(),
                    GMLVarHandle(), GMLVarHandle(), GMLVarHandle(), GMLVarHandle());
}

// C's create: the first one of the second room saves the picture of the first room's last
// frame; the third room's plays the sounds.
void enterRoom(gml::GMLObjectInstance* self)
{
    savePictureOfFrameTwo();
    if (!inRoom(rm::TraceSounds))
        return;
    const gml::GMLVarHandle sound = gml::GMLVarHandle::from_sound(&g_sound);
    gml::sound_play(sound);
    g_track =
        extension(gml::ext_FMODSoundAdd, self, gml::GMLVarHandle::from_cstring(u"Music\\trace.ogg")).to_int();
    extension(gml::ext_FMODSoundPlay, self, gml::GMLVarHandle::from_int(g_track));
    Vudad::printMessage(Vudad::MessageTrace, "Sound playing: %d\n", gml::sound_isplaying(sound) ? 1 : 0);
}

// Each step of a C in the collision room asks instance_place about the instances of C and Q, as
// game code does: the query registers the bodies made since the room's start with the grid,
// which the collision pass takes as it stands. The room is left in its third frame.
void meetInCollisionRoom(gml::GMLObjectInstance* self)
{
    if (roomFrame() == 3) {
        goToRoom(rm::TraceSounds);
        return;
    }
    gml::GMLVarHandle objects;
    objects.element(0).assign_object(gml::getOrCreateGMLObject(obj::TraceFirst));
    objects.element(1).assign_object(gml::getOrCreateGMLObject(obj::TraceCollider));
    const gml::GMLVarHandle met = gml::instance_place(gml::GMLVarHandle::from_instance(self),
                                                      self->instanceVar(gml::builtin::x)->to_real(),
                                                      self->instanceVar(gml::builtin::y)->to_real(), objects);
    if (roomFrame() == 2)
        Vudad::printMessage(Vudad::MessageTrace, "Place %d meets %d\n", self->id(), met.to_int());
}

void waitForTheSounds(gml::GMLObjectInstance* self)
{
    if (!g_trackPlayed &&
        extension(gml::ext_FMODInstanceIsPlaying, self, gml::GMLVarHandle::from_int(g_track)).to_int()) {
        g_trackPlayed = true;
        Vudad::printMessage(Vudad::MessageTrace, "Track %d playing\n", g_track);
    }
    const bool audible = shell::Application::GetInstance()->GetSoundManager()->IsAudible();
    const bool soundEnded = !gml::sound_isplaying(gml::GMLVarHandle::from_sound(&g_sound));
    // Frames are not paced: the bound is far beyond the frames a tenth of a second takes.
    constexpr int kFrameBound = 200000;
    if (soundEnded && (g_trackPlayed || !audible))
        endTheGame();
    else if (roomFrame() > kFrameBound) {
        Vudad::printMessage(Vudad::MessageError, "The sounds did not end within %d frames\n", kFrameBound);
        endTheGame();
    }
}

// Not traced: the sound room lasts as long as its sound does.
void driveRooms(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    if (inRoom(rm::TraceCollisions))
        meetInCollisionRoom(self);
    else if (inRoom(rm::TraceSounds))
        waitForTheSounds(self);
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
    Vudad::printMessage(Vudad::MessageTrace, "PREVIEW %ux%u%s\n", w, h, probes.c_str());
}

// In its room's third frame W draws a yellow square about the room's centre, so the preview
// shows this frame's drawing, then writes the level file "trace.lvl" and publishes it as
// "trace", the edited item (global 58) read from "item_id.txt" when there is one, else "0"; two
// frames later, once the answer has come, the game ends. As the editor's publish button does, the
// frame before says that a publish waits (global 57), so a run that draws only the pictures it
// reads draws the preview's frame.
void publishLevel(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    const int frame = roomFrame();
    if (frame == 2)
        gml::globalVar(glb::workshop_publish_busy)->assign_int(1);
    if (frame == 3) {
        draw_set_color(gml::GMLColor{1.0, 1.0, 0.0});
        draw_rectangle(150.0, 110.0, 209.0, 129.0, false);
        std::ifstream idFile("item_id.txt");
        std::string item = "0";
        idFile >> item;
        gml::globalVar(glb::workshop_item_id)->assign_string(std::u16string(item.begin(), item.end()));
        std::ofstream("trace.lvl", std::ios::binary) << "TRACE LEVEL\r\n" << item << "\r\n";
        const std::u16string description = item == "0" ? u"first#run" : u"second#run";
        const gml::GMLVarHandle published = gml::workshop_publish_level(
            nullptr, nullptr, gml::GMLVarHandle::from_cstring(u"trace.lvl"), gml::GMLVarHandle::from_cstring(u"trace"),
            gml::GMLVarHandle::from_string(description));
        Vudad::printMessage(Vudad::MessageTrace, "PUBLISH %d\n", published.to_int());
        logPreviewProbes();
        gml::globalVar(glb::workshop_publish_busy)->assign_int(0);
    } else if (frame == 6) {
        endTheGame();
    }
}

std::string narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// A script's keys reach the room at whatever point of their press and release the loading
// thread let it be entered: K takes the first release it sees as the start, with the typed text
// emptied, and reports the whole press and release of A that follow; then the run ends.
enum class KeyReport
{
    Waiting,
    Reporting,
    Done
};
KeyReport g_keyReport = KeyReport::Waiting;

void reportKeyPress(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    if (g_keyReport == KeyReport::Reporting)
        Vudad::printMessage(Vudad::MessageTrace, "KEY press 65 lastkey %d\n",
                            gml::BuiltinGlobals::keyboard_lastkey.to_int());
}

void reportKeyRelease(gml::GMLObjectInstance*, gml::GMLObjectInstance*)
{
    switch (g_keyReport) {
    case KeyReport::Waiting:
        gml::BuiltinGlobals::keyboard_string.assign_string(u"");
        g_keyReport = KeyReport::Reporting;
        break;
    case KeyReport::Reporting:
        Vudad::printMessage(Vudad::MessageTrace, "KEY release 65 string \"%s\" lastkey %d\n",
                            narrow(gml::BuiltinGlobals::keyboard_string.as_string()).c_str(),
                            gml::BuiltinGlobals::keyboard_lastkey.to_int());
        gml::BuiltinGlobals::game_end_request.assign_int(1);
        g_keyReport = KeyReport::Done;
        break;
    case KeyReport::Done:
        break;
    }
}

// K's mouse events move it to the cursor, so a replay's state hashes see the mouse.
void moveToCursor(gml::GMLObjectInstance* self)
{
    gml::GMLVar x(gml::BuiltinGlobals::mouse_x.to_real());
    gml::GMLVar y(gml::BuiltinGlobals::mouse_y.to_real());
    self->setBuiltin(gml::builtin::x, x);
    self->setBuiltin(gml::builtin::y, y);
}

constexpr int kGlobalLeftPressed = 53;
constexpr int kGlobalLeftReleased = 56;
constexpr int kWheelUp = 60;
constexpr int kWheelDown = 61;

constexpr ObjectEvent kTraceEvents[] = {
    {obj::TraceKeys, EventType::KeyPress, 65, reportKeyPress},
    {obj::TraceKeys, EventType::KeyRelease, 65, reportKeyRelease},
    {obj::TraceKeys, EventType::Mouse, kGlobalLeftPressed, traced<EventType::Mouse, kGlobalLeftPressed, moveToCursor>},
    {obj::TraceKeys, EventType::Mouse, kGlobalLeftReleased, traced<EventType::Mouse, kGlobalLeftReleased, moveToCursor>},
    {obj::TraceKeys, EventType::Mouse, kWheelUp, traced<EventType::Mouse, kWheelUp, moveToCursor>},
    {obj::TraceKeys, EventType::Mouse, kWheelDown, traced<EventType::Mouse, kWheelDown, moveToCursor>},
    {obj::TraceCollider, EventType::Create, 0, traced<EventType::Create, 0, enterRoom>},
    {obj::TraceCollider, EventType::Step, EventSub::NormalStep, driveRooms},
    {obj::TraceCollider, EventType::Collision, obj::TraceCollider, traced<EventType::Collision, obj::TraceCollider>},
    {obj::TraceFirst, EventType::Create, 0, traced<EventType::Create, 0, setAlarmZeroToTwo>},
    {obj::TraceFirst, EventType::Alarm, 0, traced<EventType::Alarm, 0>},
    {obj::TraceFirst, EventType::Step, EventSub::BeginStep, traced<EventType::Step, EventSub::BeginStep>},
    {obj::TraceFirst, EventType::Step, EventSub::NormalStep,
     traced<EventType::Step, EventSub::NormalStep, leaveRoomInFrameTwo>},
    {obj::TraceFirst, EventType::Step, EventSub::EndStep, traced<EventType::Step, EventSub::EndStep>},
    {obj::TraceFirst, EventType::Other, EventSub::OutsideRoom, traced<EventType::Other, EventSub::OutsideRoom>},
    {obj::TraceFirst, EventType::Draw, 0, traced<EventType::Draw, 0, savePictureOfFrameOne>},
    {obj::TraceFirst, EventType::Other, EventSub::RoomStart, traced<EventType::Other, EventSub::RoomStart>},
    {obj::TraceFirst, EventType::Other, EventSub::RoomEnd, traced<EventType::Other, EventSub::RoomEnd>},
    {obj::TraceFirst, EventType::Other, EventSub::AnimationEnd, traced<EventType::Other, EventSub::AnimationEnd>},
    {obj::TraceSecond, EventType::Create, 0, traced<EventType::Create, 0>},
    {obj::TraceSecond, EventType::Destroy, 0, traced<EventType::Destroy, 0>},
    {obj::TraceSecond, EventType::Step, EventSub::BeginStep, traced<EventType::Step, EventSub::BeginStep>},
    {obj::TraceSecond, EventType::Step, EventSub::NormalStep, traced<EventType::Step, EventSub::NormalStep>},
    {obj::TraceSecond, EventType::Step, EventSub::EndStep, traced<EventType::Step, EventSub::EndStep, destroySelf>},
    {obj::TraceSecond, EventType::Other, EventSub::OutsideRoom, traced<EventType::Other, EventSub::OutsideRoom>},
    {obj::TraceSecond, EventType::Draw, 0, traced<EventType::Draw, 0>},
    {obj::TracePublisher, EventType::Draw, 0, publishLevel},
};

} // namespace

ObjectEventList traceCheckEvents()
{
    return kTraceEvents;
}

} // namespace demo

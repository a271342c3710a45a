// The trace build's event module, linked in place of the game's modules: every event of its
// objects writes "EV <frame> <id> <type>,<sub>" to the log, frames counted from the entry of the
// current room, and a few events act as the end-to-end checks need. Its objects sit at indices
// the game never names and have no parents. The key object K writes "KEY" lines of what its key
// events see.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/instance_builtins.h"
#include "app/room_manager.h"
#include "app/sound_builtins.h"
#include "app/sound_manager.h"
#include "app/workshop_builtins.h"
#include "engine/core/log.h"
#include "engine/core/render_context_lock.h"
#include "engine/framework/bmp_image.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/texture_gl.h"
#include "game/tables/event_dispatch.h"
#include "gml/deferred_destroys.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/resource_handles.h"

namespace {

// The objects of the trace data. Q's index is below P's, so Q's instances update first. C's
// instances collide with each other in the second room and play the sounds in the third.
constexpr int kObjectC = 692;
constexpr int kObjectK = 693;
constexpr int kObjectW = 696; // the Workshop publisher of the publish check
constexpr int kObjectQ = 697;
constexpr int kObjectP = 698;
constexpr int kRoomFrameOrder = 20;
constexpr int kRoomCollisions = 21;
constexpr int kRoomSounds = 22;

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

void nothing(gml::GMLObjectInstance*) {}

void setAlarmZeroToTwo(gml::GMLObjectInstance* self)
{
    self->instanceVar(gml::builtin::alarm)->element(0).assign_int(2);
}

void leaveRoomInFrameTwo(gml::GMLObjectInstance*)
{
    if (roomFrame() == 2)
        goToRoom(kRoomCollisions);
}

void destroySelf(gml::GMLObjectInstance* self)
{
    gml::destroyInstance(gml::GMLVarHandle::from_instance(self));
}

// The frame texture as the last frame left it, as a BMP file: read before anything of this frame
// has run on the render thread (its commands are recorded, not yet submitted).
void savePicture(const char* name)
{
    Application* application = Application::GetInstance();
    application->getRenderer().finish();
    const Vudad::PRendering::PTexture2D& texture = *application->GetFrameTexture();
    const uint32_t width = texture.m_width, height = texture.m_height;
    const uint32_t pitch = (width * 3 + 3) & ~3u;
    std::vector<uint8_t> image(Vudad::PFramework::kBmpHeaderSize + size_t(pitch) * height);
    {
        Vudad::PRenderContextLock lock;
        using GetTextureImage = void (*)(unsigned, int, unsigned, unsigned, int, void*);
        auto getTextureImage =
            reinterpret_cast<GetTextureImage>(Vudad::Platform::getGLProcAddress("glGetTextureImage"));
        constexpr unsigned kRgb = 0x1907, kUnsignedByte = 0x1401; // packed rows: the pack alignment is 1
        getTextureImage(texture.currentGLName(), 0, kRgb, kUnsignedByte, int(width * 3 * height),
                        image.data() + Vudad::PFramework::kBmpHeaderSize);
    }
    Vudad::PFramework::completeBmpImage(image.data(), width, height, pitch);
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fwrite(image.data(), 1, image.size(), file);
        std::fclose(file);
    }
}

// The pictures of the first room's two frames. The frame that enters a room is not composed into
// the window, nor is one that asks for another room: each is the frame texture, read in the
// frame after it.
void savePictureOfFrameOne(gml::GMLObjectInstance*)
{
    static bool saved = false;
    if (!saved && inRoom(kRoomFrameOrder) && roomFrame() == 2) {
        saved = true;
        savePicture("frame1.bmp");
    }
}

void savePictureOfFrameTwo()
{
    static bool saved = false;
    if (!saved && inRoom(kRoomCollisions)) {
        saved = true;
        savePicture("frame2.bmp");
    }
}

// The third room plays the one sound and starts a music track; it is left once the sound has
// ended and the track has reported playing, or at once without an audio device.
gml::IndexRecord g_sound{0};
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
    if (!inRoom(kRoomSounds))
        return;
    const gml::GMLVarHandle sound = gml::GMLVarHandle::from_sound(&g_sound);
    gml::sound_play(sound);
    g_track =
        extension(gml::ext_FMODSoundAdd, self, gml::GMLVarHandle::from_cstring(u"Music\\trace.ogg")).to_int();
    extension(gml::ext_FMODSoundPlay, self, gml::GMLVarHandle::from_int(g_track));
    Vudad::printMessage(Vudad::MessageInfo, "Sound playing: %d\n", gml::sound_isplaying(sound) ? 1 : 0);
}

// Each step of a C in the collision room asks instance_place about the instances of C and Q, as
// game code does: the query registers the bodies made since the room's start with the grid,
// which the collision pass takes as it stands. The room is left in its third frame.
void meetInCollisionRoom(gml::GMLObjectInstance* self)
{
    if (roomFrame() == 3) {
        goToRoom(kRoomSounds);
        return;
    }
    gml::GMLVarHandle objects;
    objects.element(0).assign_object(gml::getOrCreateGMLObject(kObjectQ));
    objects.element(1).assign_object(gml::getOrCreateGMLObject(kObjectC));
    const gml::GMLVarHandle met = gml::instance_place(gml::GMLVarHandle::from_instance(self),
                                                      self->instanceVar(gml::builtin::x)->to_real(),
                                                      self->instanceVar(gml::builtin::y)->to_real(), objects);
    if (roomFrame() == 2)
        Vudad::printMessage(Vudad::MessageInfo, "Place %d meets %d\n", self->id(), met.to_int());
}

void waitForTheSounds(gml::GMLObjectInstance* self)
{
    if (!g_trackPlayed &&
        extension(gml::ext_FMODInstanceIsPlaying, self, gml::GMLVarHandle::from_int(g_track)).to_int()) {
        g_trackPlayed = true;
        Vudad::printMessage(Vudad::MessageInfo, "Track %d playing\n", g_track);
    }
    const bool audible = Application::GetInstance()->GetSoundManager()->IsAudible();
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
    if (inRoom(kRoomCollisions))
        meetInCollisionRoom(self);
    else if (inRoom(kRoomSounds))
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
        Vudad::printMessage(Vudad::MessageInfo, "KEY press 65 lastkey %d\n",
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
        Vudad::printMessage(Vudad::MessageInfo, "KEY release 65 string \"%s\" lastkey %d\n",
                            narrow(gml::BuiltinGlobals::keyboard_string.as_string()).c_str(),
                            gml::BuiltinGlobals::keyboard_lastkey.to_int());
        gml::BuiltinGlobals::game_end_request.assign_int(1);
        g_keyReport = KeyReport::Done;
        break;
    case KeyReport::Done:
        break;
    }
}

template <unsigned Type, int Sub, void (*Then)(gml::GMLObjectInstance*) = nothing>
void traced(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    Vudad::printMessage(Vudad::MessageInfo, "EV %d %d %u,%d\n", roomFrame(), self->id(), Type, Sub);
    Then(self);
}

constexpr ObjectEvent kTraceEvents[] = {
    {kObjectK, EventType::KeyPress, 65, reportKeyPress},
    {kObjectK, EventType::KeyRelease, 65, reportKeyRelease},
    {kObjectC, EventType::Create, 0, traced<EventType::Create, 0, enterRoom>},
    {kObjectC, EventType::Step, EventSub::NormalStep, driveRooms},
    {kObjectC, EventType::Collision, kObjectC, traced<EventType::Collision, kObjectC>},
    {kObjectQ, EventType::Create, 0, traced<EventType::Create, 0, setAlarmZeroToTwo>},
    {kObjectQ, EventType::Alarm, 0, traced<EventType::Alarm, 0>},
    {kObjectQ, EventType::Step, EventSub::BeginStep, traced<EventType::Step, EventSub::BeginStep>},
    {kObjectQ, EventType::Step, EventSub::NormalStep,
     traced<EventType::Step, EventSub::NormalStep, leaveRoomInFrameTwo>},
    {kObjectQ, EventType::Step, EventSub::EndStep, traced<EventType::Step, EventSub::EndStep>},
    {kObjectQ, EventType::Other, EventSub::OutsideRoom, traced<EventType::Other, EventSub::OutsideRoom>},
    {kObjectQ, EventType::Draw, 0, traced<EventType::Draw, 0, savePictureOfFrameOne>},
    {kObjectQ, EventType::Other, EventSub::RoomStart, traced<EventType::Other, EventSub::RoomStart>},
    {kObjectQ, EventType::Other, EventSub::RoomEnd, traced<EventType::Other, EventSub::RoomEnd>},
    {kObjectQ, EventType::Other, EventSub::AnimationEnd, traced<EventType::Other, EventSub::AnimationEnd>},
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

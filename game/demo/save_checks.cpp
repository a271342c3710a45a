// The demo's end-to-end check of saved games: the saver object saves the game in its second
// room, moves and goes back to the first, persistent room, loads the save there and finds itself
// back where it was; then a damaged save in the same place is refused and the game goes on in
// that room. The
// frame texture is written as a picture the frame after the save and the frame after the load.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/save/game_save.h"
#include "engine/core/log.h"
#include "game/demo/demo_module.h"
#include "game/demo/demo_trace.h"
#include "names/globals.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "gml/globals.h"
#include "gml/instance.h"

namespace demo {
namespace {

enum class SavePhase
{
    Saving,
    Saved,
    Loading,
    Loaded,
    Refused,
    Done
};
SavePhase g_phase = SavePhase::Saving;
// The saver's steps since its phase began.
int g_steps = 0;

void nextPhase(SavePhase phase)
{
    g_phase = phase;
    g_steps = 0;
}

int currentRoom()
{
    return gml::BuiltinGlobals::room.to_int();
}

// The save with the bytes just before its end marker cut away: its layout no longer reaches it.
void damageSave(const char* name)
{
    std::string bytes;
    {
        std::ifstream in(name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    constexpr size_t kEndMarkerBytes = 29;
    if (bytes.size() > 64 + kEndMarkerBytes)
        bytes.erase(bytes.size() - kEndMarkerBytes - 64, 64);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

void stepSaver(gml::GMLObjectInstance* self, gml::GMLObjectInstance*)
{
    ++g_steps;
    gml::GMLVarHandle& x = *self->instanceVar(gml::builtin::x);
    switch (g_phase) {
    case SavePhase::Saving:
        if (inRoom(rm::TraceSaveFirst) && roomFrame() == 2) {
            goToRoom(rm::TraceSaveSecond);
        } else if (inRoom(rm::TraceSaveSecond) && roomFrame() == 3) {
            // The display the game's options would have chosen: a load fits view 0 to it.
            gml::globalVar(glb::chosen_width)->assign_int(320);
            gml::globalVar(glb::chosen_height)->assign_int(240);
            gml::game_save(u"demo.sav");
            nextPhase(SavePhase::Saved);
        }
        break;
    case SavePhase::Saved:
        // This frame drew the game as it was saved.
        savePictureAsDrawn("saved.bmp");
        std::filesystem::copy_file("demo.sav", "kept.sav", std::filesystem::copy_options::overwrite_existing);
        x.assign_real(200.0);
        goToRoom(rm::TraceSaveFirst);
        nextPhase(SavePhase::Loading);
        break;
    case SavePhase::Loading:
        if (inRoom(rm::TraceSaveFirst) && roomFrame() == 2) {
            gml::game_load(u"demo.sav");
            Vudad::printMessage(Vudad::MessageTrace, "SAVE load asked in room %d: 1426 = %d\n", currentRoom(),
                                gml::globalVar(glb::game_load_failed)->to_int());
            nextPhase(SavePhase::Loaded);
        }
        break;
    case SavePhase::Loaded:
        // The first step after the load ran, then a frame drew the loaded game.
        if (g_steps == 2) {
            savePictureAsDrawn("loaded.bmp");
            Vudad::printMessage(Vudad::MessageTrace, "SAVE loaded in room %d: x %g\n", currentRoom(), x.to_real());
            damageSave("demo.sav");
            gml::game_load(u"demo.sav");
            Vudad::printMessage(Vudad::MessageTrace, "SAVE damaged load in room %d: 1426 = %d\n", currentRoom(),
                                gml::globalVar(glb::game_load_failed)->to_int());
            nextPhase(SavePhase::Refused);
        }
        break;
    case SavePhase::Refused:
        if (g_steps == 3) {
            Vudad::printMessage(Vudad::MessageTrace, "SAVE going on in room %d\n", currentRoom());
            endTheGame();
            nextPhase(SavePhase::Done);
        }
        break;
    case SavePhase::Done:
        break;
    }
}

constexpr ObjectEvent kSaveEvents[] = {
    {obj::TraceSaver, EventType::Step, EventSub::NormalStep, stepSaver},
};

} // namespace

ObjectEventList saveCheckEvents()
{
    return kSaveEvents;
}

} // namespace demo

#include "app/save/game_save.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/input/window_builtins.h"
#include "app/objects/object_manager.h"
#include "app/rooms/room_manager.h"
#include "app/save/room_save.h"
#include "assets/byte_stream.h"
#include "assets/file_manager.h"
#include "engine/core/log.h"
#include "engine/platform/file.h"
#include "gml/crt.h"
#include "gml/deferred_destroys.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "gml/instance.h"
#include "gml/maths.h"
#include "gml/payloads.h"
#include "gml/services.h"
#include "names/globals.h"

namespace shell {

namespace {

constexpr char kBeginMarker[] = "__VELLMARK__182__SAVE__BEGIN__";
constexpr char kEndMarker[] = "__VELLMARK__182__SAVE__END__";
// Each marker is written with its 0 byte.
constexpr int32_t kBeginBytes = sizeof kBeginMarker;
constexpr int32_t kEndBytes = sizeof kEndMarker;
static_assert(kBeginBytes == 31 && kEndBytes == 29);
constexpr uint32_t kEndOfGlobals = 0xDEADBEEF;
// The buffer a save starts with; it grows when the game needs more.
constexpr int32_t kSaveBufferBytes = 2097152;

// The built-in globals of a save, in file order.
const std::array<gml::GMLVarHandle*, 24> kSavedBuiltins = {
    &gml::BuiltinGlobals::room_width,        &gml::BuiltinGlobals::room_height,
    &gml::BuiltinGlobals::room_speed,        &gml::BuiltinGlobals::view_xview,
    &gml::BuiltinGlobals::view_yview,        &gml::BuiltinGlobals::view_wview,
    &gml::BuiltinGlobals::view_hview,        &gml::BuiltinGlobals::view_hport,
    &gml::BuiltinGlobals::view_wport,        &gml::BuiltinGlobals::view_xport,
    &gml::BuiltinGlobals::view_yport,        &gml::BuiltinGlobals::view_object,
    &gml::BuiltinGlobals::view_hspeed,       &gml::BuiltinGlobals::view_vspeed,
    &gml::BuiltinGlobals::view_hborder,      &gml::BuiltinGlobals::view_vborder,
    &gml::BuiltinGlobals::view_visible,      &gml::BuiltinGlobals::view_enabled,
    &gml::BuiltinGlobals::view_current,      &gml::BuiltinGlobals::working_directory,
    &gml::BuiltinGlobals::room,              &gml::BuiltinGlobals::room_persistent,
    &gml::BuiltinGlobals::game_restart_request, &gml::BuiltinGlobals::game_end_request};

SaveGameManagers g_managers;

bool installed()
{
    return g_managers.rooms && g_managers.objects && g_managers.files;
}

Vudad::PResult refuseAt(ByteStreamReader& in, int32_t offset, const char* reason)
{
    in.GetStream()->position = offset;
    return in.Refuse(reason);
}

// What a loaded game takes of each pool of the runtime, as a checking walk counted it, beside
// the blocks the pools hold.
struct PoolDemand
{
    gml::GMLPools::Pool pool;
    const char* name;
    const char* refusal;
};
constexpr PoolDemand kPoolDemands[] = {
    {gml::GMLPools::Values, "values", "its game needs more values than the runtime holds"},
    {gml::GMLPools::RefCounts, "reference counts", "its game needs more reference counts than the runtime holds"},
    {gml::GMLPools::VariableSlots, "variable slots", "its game needs more variable slots than the runtime holds"},
    {gml::GMLPools::Instances, "instances", "its game needs more instances than the runtime holds"},
    {gml::GMLPools::Records, "instance records", "its game needs more instance records than the runtime holds"},
};

// The blocks of a pool that nothing holds.
int64_t freeBlocks(gml::GMLPools::Pool which)
{
    const gml::FixedBlockPool* pool = gml::GMLPools::pool(which);
    return pool ? int64_t(pool->blockCount()) - pool->inUse() : gml::GMLPools::kBlockCounts[which];
}

// The layout of a save file after its markers were checked. A checking reader walks it, builds
// nothing and counts what a load takes; otherwise the globals are replaced, the built-ins,
// counter and rooms read, and the data must have passed the check. The load-failed global is
// the running game's answer about this load, never the saved game's.
Vudad::PResult readGame(ByteStreamReader& in)
{
    const bool building = !in.IsCheckOnly();
    in.GetStream()->position = kBeginBytes;
    if (building)
        gml::createGlobalVariableTable();
    else {
        in.Tally(gml::GMLPools::Values) += gml::kGlobalCount;
        in.Tally(gml::GMLPools::RefCounts) += gml::kGlobalCount;
    }
    for (;;) {
        uint32_t number;
        if (!in.Read(&number, 4))
            return Vudad::Result::InsufficientData;
        if (number == kEndOfGlobals)
            break;
        if (number >= uint32_t(gml::kGlobalCount))
            return in.Refuse("a global number is over 1448");
        gml::GMLVar scratch;
        const bool taken = building && number != uint32_t(glb::game_load_failed);
        if (Vudad::PResult result = taken ? gml::globalVar(int32_t(number))->deserialize(in) : scratch.deserialize(in))
            return result;
    }
    for (gml::GMLVarHandle* builtin : kSavedBuiltins) {
        gml::GMLVar scratch;
        if (Vudad::PResult result = building ? builtin->deserialize(in) : scratch.deserialize(in))
            return result;
    }
    // A save written in the step a quit asked the game to end holds that request: a loaded game
    // never ends unasked (the start that resumes it would end at once, each time).
    if (building && gml::BuiltinGlobals::game_end_request.to_int() != 0)
        gml::BuiltinGlobals::game_end_request.assign_int(0);
    const int32_t counterAt = in.GetStream()->position;
    int32_t counter = 0;
    if (Vudad::PResult result = building ? g_managers.objects->LoadState(in)
                                         : (in.Read(&counter, 4) ? Vudad::Result::Ok : Vudad::Result::InsufficientData))
        return result;
    int32_t largestId = ObjectManager::kIdsBefore;
    if (Vudad::PResult result = readRooms(*g_managers.rooms, in, building ? nullptr : &largestId))
        return result;
    if (in.GetStream()->position != in.GetStream()->size - kEndBytes)
        return in.Refuse("bytes stand between the rooms and the end marker");
    if (building)
        return Vudad::Result::Ok;
    // The counter is the id handed out last: below a saved id, a new instance would take the id
    // of a loaded one.
    if (counter < largestId)
        return refuseAt(in, counterAt, "its instance-id counter is below a saved instance id or the first id");
    for (const PoolDemand& demand : kPoolDemands)
        if (in.Tally(demand.pool) > int64_t(gml::GMLPools::kBlockCounts[demand.pool]))
            return refuseAt(in, in.GetStream()->position, demand.refusal);
    return Vudad::Result::Ok;
}

// The markers, then the layout, checked with a reader of its own.
SaveCheck checkBytes(const ByteStream& bytes)
{
    ByteStream view{bytes.size, 0, bytes.data, 1, 0};
    ByteStreamReader in(view);
    in.SetCheckOnly(true);
    SaveCheck check;
    const std::string_view data(reinterpret_cast<const char*>(bytes.data), size_t(bytes.data ? bytes.size : 0));
    if (data.size() < size_t(kBeginBytes) || data.compare(0, kBeginBytes - 1, kBeginMarker) != 0)
        check.result = refuseAt(in, 0, "it does not start with the begin marker");
    else if (data.size() < size_t(kBeginBytes + kEndBytes) ||
             data.compare(data.size() - kEndBytes, kEndBytes, std::string_view(kEndMarker, kEndBytes)) != 0)
        check.result = refuseAt(in, int32_t(data.size()) - std::min<int32_t>(kEndBytes, int32_t(data.size())),
                                "it does not end with the end marker and its 0 byte");
    else if (data[kBeginBytes - 1] != 0)
        check.result = refuseAt(in, kBeginBytes - 1, "its begin marker lacks its 0 byte");
    else
        check.result = readGame(in);
    if (check.result) {
        check.offset = in.GetRefusalOffset();
        check.reason = in.GetRefusal() ? in.GetRefusal() : "it cannot be read";
    }
    for (const PoolDemand& demand : kPoolDemands)
        check.demand[demand.pool] = in.Tally(demand.pool);
    return check;
}

// The whole file into bytes (an owning stream), with check telling why it was not read. A file
// larger than any save the game writes is refused by its size: nothing is allocated for it.
bool readWholeFile(const std::string& name, ByteStream& bytes, SaveCheck& check)
{
    FileManager& files = *g_managers.files;
    FileSlot* slot = files.OpenFile(name.c_str(), FileManager::kModeReadBinary);
    bool read = false;
    if (slot && slot->IsOpen()) {
        const int32_t size = slot->GetSize();
        if (size > kMostSaveBytes)
            check = {Vudad::Result::OutOfRange, 0, "it is larger than any save the game writes (64 MiB)"};
        else
            read = size >= 0 && !bytes.Allocate(size) && slot->Read(bytes.data, uint32_t(size)) == uint32_t(size);
    }
    if (slot)
        files.CloseFile(slot->GetId());
    return read;
}

// The bytes of a save named by game code, checked; a failure is logged and sets
// glb::game_load_failed.
bool readCheckedSave(const std::string& name, ByteStream& bytes, SaveCheck& check)
{
    check = {Vudad::Result::FileNotFound, 0, "it cannot be read"};
    if (readWholeFile(name, bytes, check))
        check = CheckSaveFile(bytes.data, bytes.size);
    if (!check.result)
        return true;
    Vudad::printMessage(Vudad::MessageError, "Refused the save %s at byte %d: %s\n", name.c_str(), check.offset,
                        check.reason);
    gml::globalVar(glb::game_load_failed)->assign_int(1);
    return false;
}

// The name game code gives, or empty (logged) when it is refused; without its leading "\".
std::string acceptedSaveName(const char* builtin, const std::u16string& path)
{
    std::string name = gml::fileNameBytes(path);
    if (name.empty()) {
        Vudad::printMessage(Vudad::MessageError, "%s: an empty file name is refused\n", builtin);
        return name;
    }
    if (!gml::acceptFileName(name))
        return {};
    if (name.front() == '\\')
        name.erase(0, 1);
    return name;
}

// The shared replace step: the old save stays until the new one is whole on disk.
Vudad::PResult replaceFile(const std::string& name, const ByteStream& bytes)
{
    const Vudad::PResult result =
        gml::replaceWholeFile(*g_managers.files, name, std::string_view(reinterpret_cast<const char*>(bytes.data), size_t(bytes.position)));
    if (result == Vudad::Result::WrongType)
        Vudad::printMessage(Vudad::MessageError, "game_save: %s is not saved: a folder stands at its name\n",
                            name.c_str());
    else if (result)
        Vudad::printMessage(Vudad::MessageError, "game_save: %s cannot be written: %s%s\n", name.c_str(),
                            gml::writeFailureReason(result),
                            g_managers.files->FileExists(name.c_str()) ? "; the save there is kept" : "");
    return result;
}

// Every instance, room and global of the running game released, as a loaded game replaces
// them.
void releaseRunningGame()
{
    gml::processDeferredDestroys();
    g_managers.objects->ReleaseAllInstances();
    g_managers.rooms->ReleaseAllRooms();
    gml::releaseGlobalVariableTable();
}

// The running game's display settings, to be put back over a loaded save's: a save made at
// another window size brought its size back, and every room entered after it was fitted to that
// size, drawn in a corner of the window with the mouse mapped beside what it showed, and every
// later autosave wrote the old size again.
std::vector<gml::GMLVar> displaySettingsHeld()
{
    std::vector<gml::GMLVar> held;
    for (int32_t setting : gml::kDisplaySettings) {
        gml::IGMLVar* value = gml::globalVar(setting)->value();
        held.push_back(value ? gml::GMLVar(*value) : gml::GMLVar());
    }
    return held;
}

void displaySettingsRestore(std::vector<gml::GMLVar>& held)
{
    for (size_t setting = 0; setting < held.size(); ++setting)
        gml::globalVar(gml::kDisplaySettings[setting])->assign_value(held[setting]);
}

// View 0 and its port fitted to the window's size. Where the save's view was of another size, its
// place is the one entering the room gives it: centred over a room narrower (lower) than the view,
// else inside the room; a room that keeps no Player in view (a call, the results) has nothing
// else that would move it from the saved corner.
void fitView0(int32_t width, int32_t height)
{
    using namespace gml::BuiltinGlobals;
    struct Axis
    {
        gml::GMLVarHandle* position;
        gml::GMLVarHandle* view;
        gml::GMLVarHandle* port;
        gml::GMLVarHandle* roomSize;
        int32_t size;
    };
    for (const Axis& axis : {Axis{&view_xview, &view_wview, &view_wport, &room_width, width},
                             Axis{&view_yview, &view_hview, &view_hport, &room_height, height}}) {
        gml::GMLVarHandle view = axis.view->element(0);
        gml::GMLVarHandle port = axis.port->element(0);
        const bool resized = view.to_int() != axis.size;
        for (gml::GMLVarHandle* fitted : {&view, &port})
            if (fitted->to_int() != axis.size)
                fitted->assign_int(axis.size);
        if (!resized)
            continue;
        gml::GMLVarHandle position = axis.position->element(0);
        const double room = axis.roomSize->to_real();
        position.assign_real(room < axis.size ? gml::round((room - axis.size) / 2)
                                              : std::clamp(position.to_real(), 0.0, room - axis.size));
    }
}

} // namespace

void installSaveGameManagers(const SaveGameManagers& managers)
{
    g_managers = managers;
}

Vudad::PResult WriteGameState(ByteStream& bytes)
{
    if (!installed())
        return Vudad::Result::InvalidArgument;
    if (!bytes.owns)
        if (Vudad::PResult result = bytes.Allocate(0))
            return result;
    bytes.position = 0;
    ByteStreamWriter out(bytes);
    out.Write(kBeginMarker, kBeginBytes);
    if (const gml::GMLVarTable* globals = gml::globalVariableTable())
        gml::serializeVarTable(*globals, out); // its end marker is the save's
    else
        out.Write(&kEndOfGlobals, 4);
    for (const gml::GMLVarHandle* builtin : kSavedBuiltins)
        builtin->serialize(out);
    g_managers.objects->SaveState(out);
    if (Vudad::PResult result = writeRooms(*g_managers.rooms, out))
        return result;
    out.Write(kEndMarker, kEndBytes);
    return out.HasError() ? Vudad::Result::OutOfMemory : Vudad::Result::Ok;
}

SaveCheck CheckSaveFile(const uint8_t* data, int32_t size)
{
    if (!installed())
        return {Vudad::Result::InvalidArgument, 0, "nothing is installed to check it against"};
    ByteStream bytes{size, 0, const_cast<uint8_t*>(data), 1, 0};
    return checkBytes(bytes);
}

} // namespace shell

using namespace shell;

namespace gml {

Vudad::PResult game_save(const std::u16string& path)
{
    const std::string name = acceptedSaveName("game_save", path);
    if (name.empty() || !installed())
        return Vudad::Result::FileNotFound;
    ByteStream bytes;
    Vudad::PResult result = bytes.Allocate(kSaveBufferBytes);
    if (!result) {
        // A save is a moment to come back to, not the quit that may be under way in its step.
        const bool ending = BuiltinGlobals::game_end_request.to_int() != 0;
        if (ending)
            BuiltinGlobals::game_end_request.assign_int(0);
        result = WriteGameState(bytes);
        if (ending)
            BuiltinGlobals::game_end_request.assign_int(1);
    }
    if (!result && bytes.position > kMostSaveBytes) {
        Vudad::printMessage(Vudad::MessageError,
                            "game_save: %s is not saved: its %d bytes are over the largest save a load reads (%d)\n",
                            name.c_str(), bytes.position, kMostSaveBytes);
        bytes.Close();
        return Vudad::Result::OutOfRange;
    }
    if (result) {
        Vudad::printMessage(Vudad::MessageError, "game_save: %s is not saved: %s\n", name.c_str(),
                            result == Vudad::Result::OutOfRange ? "a room does not fit the save"
                                                                : "no memory for its bytes");
        bytes.Close();
        return result;
    }
    int32_t first;
    std::memcpy(&first, bytes.data, 4);
    // Every autosave says it: a note for debug.log, not for the terminal.
    Vudad::printMessage(Vudad::MessageTrace, "Saving File: %s - start: 0x%x - end: 0x%x - room %i - first %i\n",
                        fileNameBytes(path).c_str(), 0u, unsigned(bytes.position),
                        g_managers.rooms->GetCurrentRoomIndex(), first);
    result = replaceFile(name, bytes);
    bytes.Close();
    return result;
}

void game_load(const std::u16string& path)
{
    const std::string name = acceptedSaveName("game_load", path);
    if (name.empty() || !installed()) {
        globalVar(glb::game_load_failed)->assign_int(1);
        return;
    }
    ByteStream bytes;
    SaveCheck check;
    if (readCheckedSave(name, bytes, check)) {
        BuiltinGlobals::game_load_request.assign_string(path.front() == u'\\' ? path.substr(1) : path);
        globalVar(glb::game_load_failed)->assign_int(0);
    }
    bytes.Close();
}

void processDeferredGameLoad()
{
    GMLVarHandle& request = BuiltinGlobals::game_load_request;
    if (request.type() != GMLVarKind::String || !installed())
        return;
    const std::string name = fileNameBytes(request.as_string());
    GMLVar none;
    request.assign_value(none);
    ByteStream bytes;
    SaveCheck check;
    if (!readCheckedSave(name, bytes, check)) {
        bytes.Close();
        return;
    }
    const int32_t width = globalVar(glb::chosen_width)->to_int();
    const int32_t height = globalVar(glb::chosen_height)->to_int();
    std::vector<GMLVar> display = displaySettingsHeld();
    releaseRunningGame();
    const char* shortOf = nullptr;
    int64_t needed = 0;
    int64_t free = 0;
    for (const PoolDemand& demand : kPoolDemands) {
        if (check.demand[demand.pool] > freeBlocks(demand.pool)) {
            shortOf = demand.name;
            needed = check.demand[demand.pool];
            free = freeBlocks(demand.pool);
            break;
        }
    }
    if (shortOf) {
        createGlobalVariableTable();
        displaySettingsRestore(display);
        Vudad::printMessage(Vudad::MessageError, "Refused the save %s: its game needs %lld %s and %lld are free\n",
                            name.c_str(), static_cast<long long>(needed), shortOf, static_cast<long long>(free));
        globalVar(glb::game_load_failed)->assign_int(1);
        bytes.Close();
        return;
    }
    Vudad::PResult result;
    {
        InstanceReferenceScope references;
        ByteStreamReader in(bytes);
        result = readGame(in);
        references.Resolve();
    }
    bytes.Close();
    if (result) {
        // Whatever was made goes, so the game can go on into its rooms.
        Vudad::printMessage(Vudad::MessageError, "The save %s could not be loaded whole (%u)\n", name.c_str(), result);
        releaseRunningGame();
        createGlobalVariableTable();
        displaySettingsRestore(display);
        globalVar(glb::game_load_failed)->assign_int(1);
        return;
    }
    displaySettingsRestore(display);
    globalVar(glb::steam_available)->assign_int(1);
    globalVar(glb::steam_client_present)->assign_int(1);
    fitView0(width, height);
    if (const GameLoadedHook loaded = gameExports().gameLoaded)
        loaded();
}

} // namespace gml

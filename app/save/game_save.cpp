#include "app/save/game_save.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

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
#include "gml/payloads.h"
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

// The layout of a save file after its markers were checked. A checking reader walks it and
// builds nothing; otherwise the globals are replaced, the built-ins, counter and rooms read, and
// the data must have passed the check.
Vudad::PResult readGame(ByteStreamReader& in)
{
    const bool building = !in.IsCheckOnly();
    in.GetStream()->position = kBeginBytes;
    if (building)
        gml::createGlobalVariableTable();
    for (;;) {
        uint32_t number;
        if (!in.Read(&number, 4))
            return Vudad::Result::InsufficientData;
        if (number == kEndOfGlobals)
            break;
        if (number >= uint32_t(gml::kGlobalCount))
            return in.Refuse("a global number is over 1448");
        gml::GMLVar scratch;
        if (Vudad::PResult result = building ? gml::globalVar(int32_t(number))->deserialize(in) : scratch.deserialize(in))
            return result;
    }
    for (gml::GMLVarHandle* builtin : kSavedBuiltins) {
        gml::GMLVar scratch;
        if (Vudad::PResult result = building ? builtin->deserialize(in) : scratch.deserialize(in))
            return result;
    }
    if (Vudad::PResult result = building ? g_managers.objects->LoadState(in)
                                         : (in.Skip(4) ? Vudad::Result::Ok : Vudad::Result::InsufficientData))
        return result;
    if (Vudad::PResult result = readRooms(*g_managers.rooms, in))
        return result;
    if (in.GetStream()->position != in.GetStream()->size - kEndBytes)
        return in.Refuse("bytes stand between the rooms and the end marker");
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
    return check;
}

// The whole file into bytes (an owning stream); false when it cannot be read.
bool readWholeFile(const std::string& name, ByteStream& bytes)
{
    FileManager& files = *g_managers.files;
    FileSlot* slot = files.OpenFile(name.c_str(), FileManager::kModeReadBinary);
    bool read = false;
    if (slot && slot->IsOpen()) {
        const int32_t size = slot->GetSize();
        read = size >= 0 && !bytes.Allocate(size) && slot->Read(bytes.data, uint32_t(size)) == uint32_t(size);
    }
    if (slot)
        files.CloseFile(slot->GetId());
    return read;
}

// The bytes of a save named by game code, checked; a failure is logged and sets
// glb::game_load_failed.
bool readCheckedSave(const std::string& name, ByteStream& bytes)
{
    SaveCheck check{Vudad::Result::FileNotFound, 0, "it cannot be read"};
    if (readWholeFile(name, bytes))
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
    std::string name = gml::narrowLowByte(path);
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

// A crash while writing must not cost the old save: the bytes go to "<name>.tmp", reach the
// disk, and only then take the old file's place.
Vudad::PResult replaceFile(const std::string& name, const ByteStream& bytes)
{
    const std::string temporary = name + ".tmp";
    FileManager& files = *g_managers.files;
    FileSlot* slot = files.OpenFile(temporary.c_str(), FileManager::kModeWriteBinary);
    const bool written = slot && slot->IsOpen() && slot->Write(bytes.data, uint32_t(bytes.position)) && slot->Flush();
    if (slot)
        files.CloseFile(slot->GetId());
    Vudad::PResult result = written ? Vudad::Platform::renameFile(temporary, name) : Vudad::Result::UnknownError;
    if (result) {
        Vudad::Platform::removeFile(temporary);
        Vudad::printMessage(Vudad::MessageError, "game_save: %s cannot be written (%u); the save there is kept\n",
                            name.c_str(), result);
    }
    return result;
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
    writeRooms(*g_managers.rooms, out);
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

void game_save(const std::u16string& path)
{
    const std::string name = acceptedSaveName("game_save", path);
    if (name.empty() || !installed())
        return;
    ByteStream bytes;
    Vudad::PResult result = bytes.Allocate(kSaveBufferBytes);
    if (!result)
        result = WriteGameState(bytes);
    if (result) {
        Vudad::printMessage(Vudad::MessageError, "game_save: %s is not saved: no memory for its bytes\n",
                            name.c_str());
        bytes.Close();
        return;
    }
    int32_t first;
    std::memcpy(&first, bytes.data, 4);
    Vudad::printMessage(Vudad::MessageInfo, "Saving File: %s - start: 0x%x - end: 0x%x - room %i - first %i\n",
                        narrowLowByte(path).c_str(), 0u, unsigned(bytes.position),
                        g_managers.rooms->GetCurrentRoomIndex(), first);
    replaceFile(name, bytes);
    bytes.Close();
}

void game_load(const std::u16string& path)
{
    const std::string name = acceptedSaveName("game_load", path);
    if (name.empty() || !installed()) {
        globalVar(glb::game_load_failed)->assign_int(1);
        return;
    }
    ByteStream bytes;
    if (readCheckedSave(name, bytes)) {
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
    const std::string name = narrowLowByte(request.as_string());
    GMLVar none;
    request.assign_value(none);
    ByteStream bytes;
    if (!readCheckedSave(name, bytes)) {
        bytes.Close();
        return;
    }
    processDeferredDestroys();
    g_managers.objects->ReleaseAllInstances();
    const int32_t width = globalVar(glb::chosen_width)->to_int();
    const int32_t height = globalVar(glb::chosen_height)->to_int();
    {
        InstanceReferenceScope references;
        ByteStreamReader in(bytes);
        if (Vudad::PResult result = readGame(in))
            Vudad::printMessage(Vudad::MessageError, "The save %s could not be loaded whole (%u)\n", name.c_str(),
                                result);
        references.Resolve();
    }
    globalVar(glb::steam_available)->assign_int(1);
    globalVar(glb::steam_client_present)->assign_int(1);
    for (auto [array, size] : {std::pair{&BuiltinGlobals::view_wview, width}, {&BuiltinGlobals::view_hview, height},
                               {&BuiltinGlobals::view_wport, width}, {&BuiltinGlobals::view_hport, height}}) {
        GMLVarHandle view0 = array->element(0);
        if (view0.to_int() != size)
            view0.assign_int(size);
    }
    bytes.Close();
}

} // namespace gml

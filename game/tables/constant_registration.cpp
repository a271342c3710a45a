#include "game/tables/constant_registration.h"

#include "assets/gmk_data_manager.h"
#include "game/tables/constants.h"
#include "names/backgrounds.h"
#include "names/fonts.h"
#include "names/objects.h"
#include "names/rooms.h"
#include "names/sounds.h"
#include "names/sprites.h"
#include "gml/asset_tables.h"
#include "gml/object.h"
#include "gml/resource_handles.h"
#include "gml/simulation.h"

#include <span>

namespace {

// A stop released the holders; a start after it in the same process makes them hold a value
// again before binding them.
std::span<const GameConstant> remade(std::span<const GameConstant> constants)
{
    for (const GameConstant& constant : constants)
        if (!constant.holder->holds_value())
            *constant.holder = gml::GMLVarHandle::from_type(gml::GMLVarKind::None);
    return constants;
}

void releaseHolders(std::span<const GameConstant> constants)
{
    for (const GameConstant& constant : constants)
        constant.holder->release();
}

// The table is emptied only when the simulation had started; the holders are released always.
template <class Table>
void releaseWithTable(Table& table, std::span<const GameConstant> constants, bool clear)
{
    if (clear)
        table.clear();
    releaseHolders(constants);
}

// Sprites and backgrounds bind alike. Each named index gets a new handle whose first reference
// is the table's (a background handle is made as a sprite handle is); the constant's value
// takes the second. Named indices get theirs whether or not the asset tables hold them; of the
// rest, only those that exist get an anonymous handle.
template <class Table>
void bindHandles(Table& table, std::span<const GameConstant> constants,
                 gml::GMLVarHandle& (gml::GMLVarHandle::*assign)(gml::ResourceHandle*),
                 bool (GMKDataManager::*exists)(int32_t) const)
{
    table.clear();
    for (const GameConstant& constant : remade(constants)) {
        gml::ResourceHandle* handle = gml::NewSpriteHandle(constant.index);
        table.store(constant.index, handle);
        (constant.holder->*assign)(handle);
    }
    const GMKDataManager* assets = gml::assetTables();
    for (int32_t index = 0; assets && index < Table::kSize; ++index) {
        if (!table.at(index) && (assets->*exists)(index))
            table.store(index, gml::NewSpriteHandle(index));
    }
}

} // namespace

void SpriteConstantsInit()
{
    bindHandles(gml::SpriteHandleTable, spr::kConstants, &gml::GMLVarHandle::assign_sprite,
                &GMKDataManager::SpriteExists);
}

void SpriteConstantsFree(bool clear)
{
    releaseWithTable(gml::SpriteHandleTable, spr::kConstants, clear);
}

void BackgroundConstantsInit()
{
    bindHandles(gml::IndexHandleTable, bg::kConstants, &gml::GMLVarHandle::assign_background,
                &GMKDataManager::BackgroundExists);
}

void BackgroundConstantsFree(bool clear)
{
    releaseWithTable(gml::IndexHandleTable, bg::kConstants, clear);
}

void ObjectHandleRegistry()
{
    gml::freeObjectTable();
    for (const GameConstant& constant : remade(obj::kConstants))
        constant.holder->assign_object(gml::getOrCreateGMLObject(constant.index));
    for (int32_t index = 0; index < gml::GMLObject::kObjectCount; ++index) {
        if (gml::objectExists(index))
            gml::getOrCreateGMLObject(index);
    }
}

// The objects go with their table: nothing refers to them once the holders are released, and
// their variables must go before the value pools do.
void ObjectHandleRegistryFree(bool clear)
{
    if (clear)
        gml::freeObjectTable();
    releaseHolders(obj::kConstants);
}

void InitRoomRefs()
{
    gml::RoomRefTable.clear();
    for (const GameConstant& constant : remade(rm::kConstants)) {
        gml::IndexRecord* record = gml::NewRoomRef(constant.index);
        gml::RoomRefTable.store(constant.index, record);
        constant.holder->assign_room(record);
    }
}

void FreeRoomRefs(bool clear)
{
    releaseWithTable(gml::RoomRefTable, rm::kConstants, clear);
}

gml::GMLVarHandle MakeSoundConstant(int32_t index)
{
    return gml::GMLVarHandle::from_sound(new gml::IndexRecord{index});
}

void SoundConstantsInit()
{
    for (const GameConstant& constant : remade(snd::kConstants)) {
        // The holder's value shares the record; the temporary's going leaves it to the holder.
        gml::GMLVarHandle made = MakeSoundConstant(constant.index);
        constant.holder->assign(made);
        made.release();
    }
}

void SoundConstantsFree()
{
    for (const GameConstant& constant : snd::kConstants) {
        delete constant.holder->as_sound(); // a none value, never bound, has no record
        constant.holder->release();
    }
}

gml::IndexRecord* NewFontRef(int32_t index)
{
    return new gml::IndexRecord{index};
}

void FontConstantsInit()
{
    for (const GameConstant& constant : remade(fnt::kConstants))
        constant.holder->assign_font(NewFontRef(constant.index));
}

void FontConstantsFree()
{
    releaseHolders(fnt::kConstants);
}

const gml::GameRegistrations& GameConstantRegistrations()
{
    static constexpr gml::GameRegistrations kRegistrations = {
        .spriteConstantsInit = SpriteConstantsInit,
        .backgroundConstantsInit = BackgroundConstantsInit,
        .objectHandleRegistry = ObjectHandleRegistry,
        .initRoomRefs = InitRoomRefs,
        .soundConstantsInit = SoundConstantsInit,
        .fontConstantsInit = FontConstantsInit,
        .objectHandleRegistryFree = ObjectHandleRegistryFree,
        .spriteConstantsFree = SpriteConstantsFree,
        .backgroundConstantsFree = BackgroundConstantsFree,
        .freeRoomRefs = FreeRoomRefs,
        .soundConstantsFree = SoundConstantsFree,
        .fontConstantsFree = FontConstantsFree,
    };
    return kRegistrations;
}

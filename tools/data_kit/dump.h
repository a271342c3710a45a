#pragma once

#include <string>

#include "tools/data_kit/asset_tables.h"
#include "tools/data_kit/atlas_table.h"
#include "tools/data_kit/byte_emitter.h"
#include "tools/data_kit/collision_tables.h"
#include "tools/data_kit/room_source.h"

namespace Vellmark::DataKit {

// A data file as text, field by field, for debugging and command-line tests: a save game when
// the bytes begin with its marker (or the name ends in ".sav"), else the kind comes from the
// file's name: an archive ("*.wad": its directory), any table of the kit by its file
// name, a WAV file ("*.wav": its chunks), a font descriptor ("*.fnt": its text as it stands).
// Tables come out in the source language of `vellmark-data build`, so a dumped table builds
// again into the same bytes; notes are "#" comments. Result::NotSupported for a name of no
// known kind; Result::CorruptData, after the text read so far and a line saying where, when
// the bytes end early or lie. A rooms table names the objects the names list (`dump --names`),
// so that it builds again with those names.
PResult dumpData(const std::string& name, const Bytes& bytes, std::string& text, const ObjectNames& names = {});

// One archive entry dumped by its own name. Result::NotFound for a name not in the archive.
PResult dumpArchiveEntry(const Bytes& archive, const std::string& entry, std::string& text,
                         const ObjectNames& names = {});

// One archive entry's bytes. Result::NotFound for a name not in the archive; Result::CorruptData
// for a directory or an entry that passes the end of the file.
PResult readArchiveEntry(const Bytes& archive, const std::string& entry, Bytes& bytes);

// Tables read back into the kit's records (the room map draws from them). Result::CorruptData
// when the bytes end early.
PResult readRoomTable(const Bytes& bytes, RoomTable& rooms);
PResult readObjectTable(const Bytes& bytes, std::vector<Object>& objects);
PResult readSpriteTable(const Bytes& bytes, std::vector<Sprite>& sprites);
PResult readAtlasTable(const Bytes& bytes, AtlasTable& atlases);
PResult readCollisionEvents(const Bytes& bytes, std::vector<CollisionEventList>& lists);

} // namespace Vellmark::DataKit

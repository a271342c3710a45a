#pragma once

#include "tools/data_kit/byte_emitter.h"

#include <string>

namespace Vellmark::DataKit {

// True when the bytes start with the save game's begin marker text.
bool isSaveGame(const Bytes& bytes);

// A save game as text, one line per field (the format is described in save_dump.cpp). A save
// that breaks its layout gives the lines read so far, then "damaged at byte N: <reason>" with
// N the offset where the fault was found, and Result::CorruptData. Never reads past the bytes.
PResult dumpSaveGame(const Bytes& bytes, std::string& text);

} // namespace Vellmark::DataKit

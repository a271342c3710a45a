#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_kit/byte_emitter.h"

namespace Vellmark::DataKit {

struct AtlasTable
{
    std::vector<std::string> m_atlases{};        // atlas names (the cluster "AssetScripts/<name>.ags")
    std::vector<int32_t> m_spriteAtlases{};      // by sprite index; negative: no atlas
    std::vector<int32_t> m_backgroundAtlases{};  // by background index
};

// "vellmark_atlases.bin": u32 a, a x 128-byte zero-terminated names, u32 s, s x i32 atlas
// index per sprite, u32 b, b x i32 atlas index per background. Refused: a name of 128 bytes
// or more (Result::InvalidArgument; 128 exactly when forging).
PResult writeAtlasTable(const AtlasTable& table, Bytes& file, const WriteOptions& options = {});

} // namespace Vellmark::DataKit

/*
 * Writes the atlas table in one pass: the names, each checked before it is padded to its field,
 * then the two index lists; the caller's bytes are replaced only after every name has passed.
 */
#include "tools/data_kit/atlas_table.h"

namespace Vellmark::DataKit {

namespace {

constexpr size_t kAtlasNameSize = 128;

// A word's position is its sprite or background index, so the list 0, -1 becomes 2, 0, -1.
void emitCountedWords(ByteEmitter& out, const std::vector<int32_t>& words)
{
    out.u32(uint32_t(words.size()));
    for (int32_t word : words)
        out.i32(word);
}

} // namespace

PResult writeAtlasTable(const AtlasTable& table, Bytes& file, const WriteOptions& options)
{
    Bytes bytes;
    ByteEmitter out(bytes);
    out.u32(uint32_t(table.m_atlases.size()));
    for (size_t i = 0; i < table.m_atlases.size(); ++i) {
        if (PResult result = checkName(table.m_atlases[i], kAtlasNameSize, "atlas " + std::to_string(i), options))
            return result;
        out.text(table.m_atlases[i], kAtlasNameSize);
    }
    emitCountedWords(out, table.m_spriteAtlases);
    emitCountedWords(out, table.m_backgroundAtlases);
    file = std::move(bytes);
    return Vudad::Result::Ok;
}

} // namespace Vellmark::DataKit

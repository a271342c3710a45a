#pragma once

#include <cstdint>
#include <vector>

namespace Vudad::Tools {

constexpr uint32_t kWriterNoUserFixup = 0xFFFFFFFF;
constexpr uint32_t kWriterMemberOffset = 0x80000000;

// One fix-up as the writer collects it. Pointer fix-ups use every field; array and
// pointer-array fix-ups use m_count and m_offset.
struct PFixupRecord
{
    uint32_t m_member = 0; // member index, or kWriterMemberOffset | byte offset
    uint32_t m_object = 0;
    uint32_t m_targetObject = 0;
    uint32_t m_targetList = 0;
    uint32_t m_targetOffset = 0;
    uint32_t m_arrayIndex = 0;
    uint32_t m_userFixup = kWriterNoUserFixup;
    uint32_t m_count = 0;
    uint32_t m_offset = 0;
};

enum class PFixupTable
{
    Pointer,
    Array, // array and pointer-array tables
};

// Packs one list's records of a table and appends the bytes: records sharing a member form
// a group, packed with the shortest body, or with forcedKind (0 to 6) where it can express
// the group. Kind 5 expresses any group.
void packFixups(std::vector<PFixupRecord> records, uint32_t objectCount, PFixupTable table, int forcedKind,
                std::vector<unsigned char>& out);

} // namespace Vudad::Tools

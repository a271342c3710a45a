#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/file_reader.h"
#include "engine/platform/result.h"

// One data table being read from "GL/<file name>", archive first. Every failure logs one line,
// "Failed to load <path>: <reason>", and gives the code the load returns; counts are checked
// against the bytes left before anything is allocated for them.
class TableInput
{
public:
    explicit TableInput(const char* fileName);

    // Result::FileNotFound when neither the archive (may be null) nor the disk has the table; the
    // file reader's code for a file it refused in its own line (a folder, a file too large).
    Vudad::PResult open(ArchiveManager* archive);
    // Result::InsufficientData when fewer than length bytes are left.
    Vudad::PResult read(void* destination, size_t length);
    Vudad::PResult skip(uint32_t length);
    // Result::InsufficientData when the rest of the file cannot hold count items of itemSize bytes each.
    Vudad::PResult checkFits(uint32_t count, size_t itemSize, const char* what);

    // A 32-bit count of items of itemSize bytes each or more, which the rest of the file must
    // hold (else Result::InsufficientData).
    Vudad::PResult readCount(uint32_t& count, size_t itemSize, const char* what)
    {
        if (Vudad::PResult result = read(&count, sizeof(count)))
            return result;
        return checkFits(count, itemSize, what);
    }

    // count stored items, which the rest of the file must hold.
    template <typename Item>
    Vudad::PResult readArray(std::vector<Item>& items, uint32_t count, const char* what)
    {
        if (Vudad::PResult result = checkFits(count, sizeof(Item), what))
            return result;
        items.resize(count);
        return read(items.data(), count * sizeof(Item));
    }

    // A map count of at most Capacity (else Result::CorruptData) and that many entries; the rest
    // stay as they are.
    template <size_t Capacity>
    Vudad::PResult readMap(std::array<int32_t, Capacity>& map)
    {
        uint32_t count;
        if (Vudad::PResult result = read(&count, sizeof(count)))
            return result;
        if (count > Capacity)
            return fail(Vudad::Result::CorruptData, "map count %u is above %zu", count, Capacity);
        return read(map.data(), count * sizeof(int32_t));
    }

    // Every map entry names one of the records or is -1 (else Result::CorruptData).
    template <size_t Capacity>
    Vudad::PResult checkMap(const std::array<int32_t, Capacity>& map, size_t recordCount)
    {
        for (size_t index = 0; index < Capacity; ++index) {
            if (map[index] != -1 && (map[index] < 0 || size_t(map[index]) >= recordCount))
                return fail(Vudad::Result::CorruptData, "map entry %zu names record %d of %zu", index, map[index],
                            recordCount);
        }
        return Vudad::Result::Ok;
    }

    Vudad::PResult fail(Vudad::PResult code, const char* reasonFormat, ...) __attribute__((format(printf, 3, 4)));

    uint32_t left() const { return uint32_t(m_reader.GetSize() - m_reader.GetPosition()); }
    uint32_t position() const { return uint32_t(m_reader.GetPosition()); }

private:
    std::string m_path;
    FileReader m_reader;
};

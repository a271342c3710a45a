/*
 * Parses the table into local lists and installs them only after the last entry has passed its
 * checks, so a failed load leaves the old contents in use. Get then hands out views into the
 * installed lists without copying, so a span must not be kept across another successful Load.
 */
#include "assets/collision_events.h"

#include "assets/table_input.h"

using namespace Vudad;

PResult CollisionEventTable::Load(const char* fileName, ArchiveManager* archive)
{
    TableInput input(fileName);
    if (PResult result = input.open(archive))
        return result;
    uint32_t count;
    if (PResult result = input.readCount(count, 2 * sizeof(int32_t), "event entries"))
        return result;

    std::array<std::vector<int32_t>, kObjectCapacity> lists;
    for (uint32_t entry = 0; entry < count; ++entry) {
        int32_t header[2]; // object, list length
        if (input.left() < sizeof(header))
            return input.fail(Result::InsufficientData, "entry %u lies beyond the file", entry);
        if (PResult result = input.read(header, sizeof(header)))
            return result;
        const int32_t object = header[0];
        const int32_t length = header[1];
        if (object < 0 || object >= kObjectCapacity)
            return input.fail(Result::CorruptData, "entry %u: object %d is outside 0..%d", entry, object,
                              kObjectCapacity - 1);
        // The object was range-checked above, so an empty entry with a bad object still fails the
        // load. A skipped entry also leaves a list stored earlier for the same object in place.
        if (length <= 0)
            continue;
        // Dividing the bytes left avoids overflow in length x 4, and testing before the allocation
        // keeps a corrupt length from requesting huge memory. With 10 bytes left, 2 objects fit
        // and 3 are refused.
        if (uint32_t(length) > input.left() / sizeof(int32_t))
            return input.fail(Result::InsufficientData,
                              "entry %u (object %d): %d listed objects need more than the %u bytes left",
                              entry, object, length, input.left());
        std::vector<int32_t> others(size_t(length), 0);
        if (PResult result = input.read(others.data(), others.size() * sizeof(int32_t)))
            return result;
        for (int32_t other : others) {
            if (other < 0 || other >= kObjectCapacity)
                return input.fail(Result::CorruptData,
                                  "entry %u (object %d): listed object %d is outside 0..%d", entry, object,
                                  other, kObjectCapacity - 1);
        }
        lists[size_t(object)] = std::move(others);
    }
    m_lists = std::move(lists);
    return Result::Ok;
}

std::span<const int32_t> CollisionEventTable::Get(int32_t object) const
{
    if (object < 0 || object >= kObjectCapacity)
        return {};
    return m_lists[size_t(object)];
}

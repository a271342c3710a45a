/*
 * Holds the size of an open file against the largest its kind may have, and words the line for a
 * refusal. Both take the limit from the header's table with the kind as a direct index, so the
 * table's order is proved at compile time.
 */
#include "engine/platform/file_limits.h"

#include <cstdint>

namespace Vudad::Platform {

namespace {

constexpr bool limitsInOrderAndReadable()
{
    size_t index = 0;
    for (const FileKindLimit& limit : kFileKindLimits) {
        // A limit of exactly INT32_MAX passes and one byte more does not.
        if (size_t(limit.kind) != index++ || limit.mostBytes == 0 || limit.mostBytes > uint64_t(INT32_MAX))
            return false;
    }
    // A missing last row passes every check in the loop and shows only here, as an index one short
    // of Count.
    return index == size_t(FileKind::Count);
}
static_assert(limitsInOrderAndReadable(), "one limit per kind, in order, each under 2 GiB");

} // namespace

std::string tooLargeLine(std::string_view name, FileKind kind, uint64_t size)
{
    return std::string(name) + " is larger than any " + limitOf(kind).what + " (" + std::to_string(size) +
           " bytes, at most " + std::to_string(mostBytesOf(kind)) + "): not read\n";
}

PResult checkFileSize(PFileHandle handle, FileKind kind, uint64_t& size)
{
    size = 0;
    if (!getFileSize(handle, size))
        return Result::UnknownError;
    return size > mostBytesOf(kind) ? Result::OutOfRange : Result::Ok;
}

} // namespace Vudad::Platform

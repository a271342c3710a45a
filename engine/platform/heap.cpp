#include "engine/platform/heap.h"

#include <malloc.h>

namespace Vudad::Platform {

namespace {

constexpr int kOwnPagesFrom = 1 << 20;

} // namespace

void returnFreedLargeBlocks()
{
    // Setting the limit stops the library moving it and the heaps' trim limit (128 KiB).
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
}

void returnFreedPages()
{
    malloc_trim(0);
}

} // namespace Vudad::Platform

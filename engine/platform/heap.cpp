#include "engine/platform/heap.h"

#include <malloc.h>

namespace Vudad::Platform {

namespace {

constexpr int kLargeBlockBytes = 128 * 1024;

} // namespace

void returnFreedHeapMemory()
{
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
}

} // namespace Vudad::Platform

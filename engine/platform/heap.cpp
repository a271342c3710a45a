#include "engine/platform/heap.h"

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its interface header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Vudad::Platform {

namespace {

constexpr int kOwnPagesFrom = 1 << 20;
constexpr int kKeptAtTop = 16 << 20;

} // namespace

void returnFreedLargeBlocks()
{
    // Setting the limit stops the library moving it and the heaps' trim limit, which would stay at
    // 128 KiB: the driver's render thread takes and frees megabytes of vertex data in blocks under
    // 1 MiB at every draw, and a trim at each free made every page of them fault in again at the
    // next draw (half of the render thread's time at 20,000 sprites a frame). Such a frame's data
    // passes 8 MiB now and then, and a limit that low trimmed every third frame or so (a 30 ms
    // frame each time). Twice that is enough; 32 MiB kept the mission rooms' peaks 2-4 MiB higher.
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
}

void returnFreedPages()
{
    malloc_trim(0);
}

long long heapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's allocator replaces the C library's: its count leaves out its quarantine.
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

} // namespace Vudad::Platform

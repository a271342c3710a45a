/*
 * Reduces a display's mode list to distinct 32-bit sizes with printable names, and fits a
 * requested size to such a list or to the limits offered for a display.
 */
#include "engine/framework/display_modes.h"

#include <algorithm>
#include <cstdio>

#include "engine/platform/sdl/display_modes.h"

namespace Vudad::PFramework {

int keepDisplayModes(const Platform::DisplayModeInfo* modes, int count, PDisplayMode* kept)
{
    int keptCount = 0;
    for (int i = 0; i < count; ++i) {
        const Platform::DisplayModeInfo& mode = modes[i];
        if (mode.bitsPerPixel != 32)
            continue;
        bool known = false;
        // The records kept so far serve as the list of sizes already seen.
        for (int k = 0; k < keptCount && !known; ++k)
            known = kept[k].m_width == mode.width && kept[k].m_height == mode.height;
        if (known)
            continue;
        PDisplayMode& record = kept[keptCount++];
        record.m_width = mode.width;
        record.m_height = mode.height;
        record.m_bitsPerPixel = mode.bitsPerPixel;
        // snprintf cuts a name too long for the 16 bytes and still terminates it.
        std::snprintf(record.m_name, sizeof(record.m_name), "%dx%d", mode.width, mode.height);
    }
    return keptCount;
}

PDisplaySize largestOfferedSize(int displayWidth, int displayHeight)
{
    // Each side is compared on its own: 2560 x 1080 gives 2560 x 1200.
    return {std::max(displayWidth, kLargestOfferedWidth), std::max(displayHeight, kLargestOfferedHeight)};
}

void chooseClosestDisplayMode(const PDisplayMode* modes, int count, int* width, int* height)
{
    for (int i = 0; i < count; ++i) {
        if (modes[i].m_width == *width && modes[i].m_height == *height)
            return;
    }
    const PDisplayMode* closest = nullptr;
    int closestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const PDisplayMode& mode = modes[i];
        if (mode.m_width < *width || mode.m_height < *height)
            continue;
        // Smaller modes were skipped, so neither difference is negative. For 1000 x 700, 1280 x
        // 720 adds 300 and 1024 x 768 adds 92, so the latter wins.
        const int distance = (mode.m_width - *width) + (mode.m_height - *height);
        if (!closest || distance < closestDistance) {
            closest = &mode;
            closestDistance = distance;
        }
    }
    if (closest) {
        *width = closest->m_width;
        *height = closest->m_height;
    }
}

} // namespace Vudad::PFramework

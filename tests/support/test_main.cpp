#include <cstdlib>

#include <gtest/gtest.h>

// Programs that open SDL or Mesa link a definition that turns leak detection off.
extern "C" __attribute__((weak, noinline)) bool vtest_detect_leaks()
{
    return true;
}

// Programs whose cases never read a picture back link a definition that says so.
extern "C" __attribute__((weak, noinline)) bool vtest_reads_pixels()
{
    return true;
}

// Allocation-failure paths are under test, so the sanitizer must return null, not abort. A
// request past 4 GB fails at once, whatever the host's overcommit policy: tests provoke failures
// with counts no memory holds. The shadow of a large block is cleared in place rather than handed
// back to the system: the game's runs allocate and free tens of megabytes per case (pools, GL
// buffers), and each hand-back costs a TLB flush and a page fault per shadow page when the block's
// shadow is poisoned again on free. What is poisoned is the same either way.
#define VTEST_ASAN_OPTIONS                                                                                   \
    "allocator_may_return_null=1:max_allocation_size_mb=4096:clear_shadow_mmap_threshold=4294967296"
extern "C" const char* __asan_default_options()
{
    return vtest_detect_leaks() ? VTEST_ASAN_OPTIONS : VTEST_ASAN_OPTIONS ":detect_leaks=0";
}
#undef VTEST_ASAN_OPTIONS

int main(int argc, char** argv)
{
    // Headless defaults; whatever the caller set wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 0);
    // Where no case looks at a pixel, Mesa's no-op driver takes the draws: every GL call is still
    // made and checked by Mesa's own API layer, but nothing is rasterised, which was over half of
    // an in-process game case's processor time (contexts, shader builds, fills).
    if (!vtest_reads_pixels())
        setenv("GALLIUM_NOOP", "1", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

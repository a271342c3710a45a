// SDL and Mesa leave allocations behind at exit that are not ours to free.
extern "C" const bool vtest_detect_leaks = false;

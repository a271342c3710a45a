// SDL and Mesa leave allocations behind at exit that are not ours to free.
extern "C" bool vtest_detect_leaks()
{
    return false;
}

// The draw counter of the benchmark: a stand-in EGL library that SDL loads in place of the
// system's (SDL_VIDEO_EGL_DRIVER). Every EGL function but eglGetProcAddress comes from the system
// library this one links; the GL draw entry points it hands out count their calls first, so both
// the engine and SDL's renderer are counted at the same place, at the moment they call GL.
#include <EGL/egl.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

std::atomic<uint64_t> g_draws{0};

using ProcAddress = __eglMustCastToProperFunctionPointerType (*)(const char*);

ProcAddress systemGetProcAddress()
{
    static const ProcAddress lookup = [] {
        void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<ProcAddress>(dlsym(library, "eglGetProcAddress")) : nullptr;
    }();
    return lookup;
}

// One counting stand-in per draw entry point: the slot holds the real function.
template <int Slot> struct CountedDraw
{
    static inline void* real = nullptr;
    template <typename... Arguments> static void call(Arguments... arguments)
    {
        g_draws.fetch_add(1, std::memory_order_relaxed);
        reinterpret_cast<void (*)(Arguments...)>(real)(arguments...);
    }
};

using Enum = unsigned;
using Int = int;
using Size = int;
using Pointer = const void*;

struct Counted
{
    const char* name;
    void*& real;
    void* standIn;
};

template <int Slot, typename... Arguments> Counted counted(const char* name)
{
    return {name, CountedDraw<Slot>::real, reinterpret_cast<void*>(&CountedDraw<Slot>::template call<Arguments...>)};
}

const Counted kCounted[] = {
    counted<0, Enum, Int, Size>("glDrawArrays"),
    counted<1, Enum, Size, Enum, Pointer>("glDrawElements"),
    counted<2, Enum, unsigned, unsigned, Size, Enum, Pointer>("glDrawRangeElements"),
    counted<3, Enum, unsigned, unsigned, Size, Enum, Pointer>("glDrawRangeElementsEXT"),
    counted<4, Enum, Int, Size, Size>("glDrawArraysInstanced"),
    counted<5, Enum, Int, Size, Size>("glDrawArraysInstancedARB"),
    counted<6, Enum, Size, Enum, Pointer, Size>("glDrawElementsInstanced"),
    counted<7, Enum, Size, Enum, Pointer, Size>("glDrawElementsInstancedARB"),
    counted<8, Enum, Size, Enum, Pointer, Int>("glDrawElementsBaseVertex"),
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) __eglMustCastToProperFunctionPointerType eglGetProcAddress(const char* name)
{
    const ProcAddress lookup = systemGetProcAddress();
    if (!lookup || !name)
        return nullptr;
    const auto function = lookup(name);
    for (const Counted& entry : kCounted) {
        if (function && std::strcmp(name, entry.name) == 0) {
            entry.real = reinterpret_cast<void*>(function);
            return reinterpret_cast<__eglMustCastToProperFunctionPointerType>(entry.standIn);
        }
    }
    return function;
}

// The draws counted so far in this process.
__attribute__((visibility("default"))) uint64_t vellmarkBenchDrawCount()
{
    return g_draws.load(std::memory_order_relaxed);
}
}

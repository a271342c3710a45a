#pragma once

#include <cstdlib>
#include <new>

namespace Vudad {

// Storage for one process-wide engine object that the start-up tables construct in their
// own order (never the order of static initialisers). The object is destroyed at exit,
// after everything registered with atexit later than its construction.
template <typename T> class PStaticObject
{
public:
    static void construct()
    {
        if (s_constructed)
            return;
        new (s_storage) T();
        s_constructed = true;
        std::atexit(&destroy);
    }
    static bool isConstructed() { return s_constructed; }
    // Valid once constructed.
    static T& get() { return *std::launder(reinterpret_cast<T*>(s_storage)); }

private:
    static void destroy()
    {
        get().~T();
        s_constructed = false;
    }

    alignas(T) static inline unsigned char s_storage[sizeof(T)];
    static inline bool s_constructed = false;
};

} // namespace Vudad

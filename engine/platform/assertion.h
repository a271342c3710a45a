#pragma once

// VUDAD_ASSERT checks a caller's contract: a programming error such as the wrong thread, a lock
// that is not held, an index the caller guarantees or a start-order rule. It is active in the test
// and debug builds and compiled out where NDEBUG is defined (the play build); there the condition
// is not evaluated. Anything files, devices or data can cause is a PResult instead, never an assert.
//
// A failed assert writes "Assertion failed: <condition> (<message>) at <file>:<line>" to stderr
// and aborts; under a debugger it stops there first.

#ifdef NDEBUG
#define VUDAD_ASSERTS_ENABLED 0
#else
#define VUDAD_ASSERTS_ENABLED 1
#endif

namespace Vudad::Platform {

[[noreturn]] void assertionFailed(const char* condition, const char* message, const char* file, int line);

} // namespace Vudad::Platform

#if VUDAD_ASSERTS_ENABLED
#define VUDAD_ASSERT_MSG(condition, message)                                                    \
    ((condition) ? (void)0                                                                      \
                 : ::Vudad::Platform::assertionFailed(#condition, message, __FILE__, __LINE__))
#else
// sizeof keeps the names in the condition used without evaluating anything.
#define VUDAD_ASSERT_MSG(condition, message) ((void)sizeof(!(condition)))
#endif

#define VUDAD_ASSERT(condition) VUDAD_ASSERT_MSG(condition, nullptr)

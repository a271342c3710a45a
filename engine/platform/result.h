#pragma once

#include <cstdint>

namespace Vudad {

// Every engine operation that can fail returns one of these; 0 is success and callers
// pass the first non-zero code up unchanged.
using PResult = uint32_t;

namespace Result {
enum : PResult
{
    Ok = 0,
    NullPointer = 1,
    NegativeArgument = 2,
    OutOfRange = 3,
    EmptyString = 4,
    InvalidArgument = 5,
    CorruptData = 6,
    InsufficientInformation = 7,
    Obsolete = 8,
    UnknownError = 9,
    FileNotFound = 10,
    AccessDenied = 11,
    WriteProtected = 12,
    OutOfMemory = 13,
    ResourceUnavailable = 14,
    DllNotLoaded = 15,
    DllWrongVersion = 16,
    InsufficientData = 17,
    AlreadyExists = 18,
    NotFound = 19,
    WrongType = 20,
    NotInitialized = 21,
    SetOnce = 22,
    NotSupported = 23,
    Count = 24
};
} // namespace Result

struct PResultDescription
{
    const char* text;
    PResult code;
};

// {text, code} pairs in code order, closed by {nullptr, Result::Count}.
extern const PResultDescription g_resultDescriptions[Result::Count + 1];

// The fixed description of a code, or nullptr for a code outside the table.
const char* describeResult(PResult code);

} // namespace Vudad

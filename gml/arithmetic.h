#pragma once

#include <climits>
#include <cstdint>

#include "gml/value.h"

// The number arithmetic and conversions that the runtime shares.

namespace gml {

// Truncation toward zero; a double that no 32-bit integer holds (NaN included) becomes
// 0x80000000.
inline int32_t truncateToInt(double x)
{
    return x > -2147483649.0 && x < 2147483648.0 ? int32_t(x) : INT32_MIN;
}

// Integer results wrap in 32 bits. False when the value must stay as it is (division by 0).
inline bool intArithmetic(GMLVar::Arithmetic op, int32_t a, int32_t b, int32_t& result)
{
    switch (op) {
    case GMLVar::Arithmetic::Add:
        result = int32_t(uint32_t(a) + uint32_t(b));
        return true;
    case GMLVar::Arithmetic::Subtract:
        result = int32_t(uint32_t(a) - uint32_t(b));
        return true;
    case GMLVar::Arithmetic::Multiply:
        result = int32_t(uint32_t(a) * uint32_t(b));
        return true;
    case GMLVar::Arithmetic::Divide:
        if (b == 0)
            return false;
        // The hardware would trap on this one quotient; its wrapped value is the dividend.
        result = a == INT32_MIN && b == -1 ? INT32_MIN : a / b;
        return true;
    }
    return false;
}

inline double realArithmetic(GMLVar::Arithmetic op, double a, double b)
{
    switch (op) {
    case GMLVar::Arithmetic::Add:
        return a + b;
    case GMLVar::Arithmetic::Subtract:
        return a - b;
    case GMLVar::Arithmetic::Multiply:
        return a * b;
    case GMLVar::Arithmetic::Divide:
        return a / b;
    }
    return a;
}

} // namespace gml

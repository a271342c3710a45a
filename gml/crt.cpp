#include "gml/crt.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gml {

std::u16string numberToText(double x)
{
    if (std::isnan(x))
        return std::signbit(x) ? u"-1.#IND" : u"1.#QNAN";
    if (std::isinf(x))
        return x < 0 ? u"-1.#INF" : u"1.#INF";
    char text[40];
    std::snprintf(text, sizeof text, "%g", x);
    // This runtime writes two exponent digits where the original wrote at least three.
    if (char* exponent = std::strchr(text, 'e')) {
        char* digits = exponent + 2;
        size_t count = std::strlen(digits);
        if (count < 3) {
            std::memmove(digits + (3 - count), digits, count + 1);
            std::memset(digits, '0', 3 - count);
        }
    }
    return widenLatin1(text);
}

std::u16string widenLatin1(std::string_view text)
{
    std::u16string wide(text.size(), u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        wide[i] = char16_t(static_cast<unsigned char>(text[i]));
    return wide;
}

std::string narrowLowByte(std::u16string_view text)
{
    std::string narrow(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i)
        narrow[i] = char(text[i] & 0xFF);
    return narrow;
}

} // namespace gml

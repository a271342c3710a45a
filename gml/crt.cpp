/*
 * Converts numbers, 8-bit text and file names between narrow and wide strings, with no shared
 * state. numberToText builds its answer in a narrow buffer and hands it to widenLatin1.
 * narrowLowByte reverses widenLatin1 exactly but drops the high byte of larger units, so file
 * names take fileNameBytes instead.
 */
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
    // The C library writes two exponent digits; the text has at least three.
    if (char* exponent = std::strchr(text, 'e')) {
        // Skips the "e" and the sign that %g writes after it.
        char* digits = exponent + 2;
        size_t count = std::strlen(digits);
        if (count < 3) {
            // Moves the terminator too: "1e+06" has two digits, which shift by one, and a "0"
            // fills the gap to give "1e+006".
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

std::string fileNameBytes(std::u16string_view name)
{
    std::string bytes;
    for (size_t i = 0; i < name.size(); ++i) {
        uint32_t code = name[i];
        // A full pair joins into one code point and uses up both units: D83D DE00 gives 1F600,
        // written as F0 9F 98 80.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (name[++i] - 0xDC00);
        else if (code >= 0xD800 && code < 0xE000)
            code = 0xFFFD;
        if (code < 0x80) {
            bytes += char(code);
        } else if (code < 0x800) {
            bytes += {char(0xC0 | code >> 6), char(0x80 | (code & 0x3F))};
        } else if (code < 0x10000) {
            bytes += {char(0xE0 | code >> 12), char(0x80 | (code >> 6 & 0x3F)), char(0x80 | (code & 0x3F))};
        } else {
            bytes += {char(0xF0 | code >> 18), char(0x80 | (code >> 12 & 0x3F)), char(0x80 | (code >> 6 & 0x3F)),
                      char(0x80 | (code & 0x3F))};
        }
    }
    return bytes;
}

} // namespace gml

/*
 * Converts values to and from text and cuts, searches and changes text for game code. string and
 * real are the two directions of conversion: valueText picks the text by the kind of value,
 * decimalLength finds how much of a text is a number. string_copy and string_delete share
 * clampedStart and clampedCount, which turn the game's positions and counts into ranges that lie
 * inside the text. The functions return new text and leave their arguments' characters as they
 * were.
 */
#include "gml/string_builtins.h"

#include <algorithm>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "gml/arithmetic.h"
#include "gml/crt.h"
#include "gml/lower_case.h"
#include "gml/object.h"
#include "gml/payloads.h"

namespace gml {

namespace {

std::u16string indexText(int32_t index)
{
    return widenLatin1(std::to_string(index));
}

std::u16string valueText(const GMLVarHandle& value)
{
    switch (value.type()) {
    case GMLVarKind::Int:
        return indexText(value.to_int());
    case GMLVarKind::Real:
        return numberToText(value.to_real());
    case GMLVarKind::String:
        return value.as_string();
    case GMLVarKind::Array:
        // Recurses, so an array whose first element is an array gives the text of the innermost
        // first element. element(0) adds an element to an empty array.
        return valueText(value.value()->element(0));
    case GMLVarKind::Object:
        return value.as_object() ? indexText(value.as_object()->index()) : std::u16string();
    case GMLVarKind::Sound:
        return value.as_sound() ? indexText(value.as_sound()->index) : std::u16string();
    case GMLVarKind::Room:
        return value.as_room() ? indexText(value.as_room()->index) : std::u16string();
    default:
        return {};
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

size_t skipDigits(const std::string& text, size_t at)
{
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

// The length of the decimal number at the start of text; 0 when there is none.
size_t decimalLength(const std::string& text)
{
    // Starts after one optional sign; a sign alone still counts as no number.
    size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    const size_t integerEnd = skipDigits(text, at);
    size_t end = integerEnd;
    bool digits = integerEnd > at;
    // Digits on one side of the point are enough: "5." has length 2 and ".5" length 2, but "."
    // gives 0.
    if (end < text.size() && text[end] == '.') {
        const size_t fractionEnd = skipDigits(text, end + 1);
        digits = digits || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!digits)
        return 0;
    // The exponent counts only with digits of its own. For "2e+" the end stays at 1, so the number
    // read is 2; for "2e+3" it moves to 4.
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        at = end + 1;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        const size_t exponentEnd = skipDigits(text, at);
        if (exponentEnd > at)
            end = exponentEnd;
    }
    return end;
}

// The "C" locale, so that no locale the program or a library sets changes the decimal point.
locale_t classicLocale()
{
    // Made once and kept for the whole process, so it is not freed.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// The 0-based start of a 1-based position: below 0 never, past the end at most the length.
int64_t clampedStart(double index, size_t length)
{
    // Widened before the subtraction, so the smallest int32_t cannot overflow. Position 0 gives
    // -1, which is clamped to 0.
    return std::clamp<int64_t>(int64_t(truncateToInt(index)) - 1, 0, int64_t(length));
}

// count units from start, the rest of the text for a negative count.
int64_t clampedCount(double count, int64_t start, size_t length)
{
    const int64_t rest = int64_t(length) - start;
    const int64_t wanted = truncateToInt(count);
    // From start 3 in a text of 5 units, a count of 9 gives 2, and so does -1.
    return wanted < 0 ? rest : std::min(wanted, rest);
}

} // namespace

GMLVarHandle string(const GMLVarHandle& value)
{
    return GMLVarHandle::from_string(valueText(value));
}

double real(const GMLVarHandle& value)
{
    if (value.type() != GMLVarKind::String)
        return value.to_real();
    const std::string text = narrowLowByte(value.as_string());
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r')))
        ++start;
    // Cutting the number out first keeps strtod_l from reading forms that decimalLength refuses,
    // such as "0x10", of which only the "0" is left.
    const std::string number = text.substr(start, decimalLength(text.substr(start)));
    // strtod_l rounds correctly and gives the C runtime's infinities and underflows.
    return number.empty() ? 0.0 : strtod_l(number.c_str(), nullptr, classicLocale());
}

int32_t string_length(const std::u16string& str)
{
    // A longer text reports INT32_MAX instead of wrapping to a negative length.
    return int32_t(std::min<size_t>(str.size(), INT32_MAX));
}

std::u16string string_copy(const std::u16string& str, double index, double count)
{
    const int64_t start = clampedStart(index, str.size());
    return str.substr(size_t(start), size_t(clampedCount(count, start, str.size())));
}

std::u16string string_delete(const std::u16string& str, double index, double count)
{
    const int32_t position = truncateToInt(index);
    std::u16string result = str;
    // For "abc", position 2 with count 1 gives "ac", while position 3 equals the length and leaves
    // the text whole.
    if (position > 0 && int64_t(position) < int64_t(str.size())) {
        const int64_t start = position - 1;
        result.erase(size_t(start), size_t(clampedCount(count, start, str.size())));
    }
    return result;
}

std::u16string string_lower(const std::u16string& str)
{
    std::u16string result = str;
    for (char16_t& unit : result)
        unit = lowerCaseChar(unit);
    return result;
}

int32_t ord(const std::u16string& str)
{
    return str.empty() ? 0 : int32_t(str[0]);
}

GMLVarHandle string_replace_all(const GMLVarHandle& str, const GMLVarHandle& substr, const GMLVarHandle& newstr)
{
    std::u16string text = str.type() == GMLVarKind::String ? str.as_string() : std::u16string();
    const std::u16string& from = substr.type() == GMLVarKind::String ? substr.as_string() : noText();
    const std::u16string& to = newstr.type() == GMLVarKind::String ? newstr.as_string() : noText();
    // find would match an empty text at every position, so this case has to leave before the loop.
    if (from.empty())
        return GMLVarHandle::from_string(text);
    // Going on at + to.size() ends the loop even when newstr contains substr. Replacing "aa" by
    // "a" in "aaa" gives "aa": the search resumes at 1, and the pair made by the replacement is
    // not seen.
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return GMLVarHandle::from_string(text);
}

} // namespace gml

/*
 * Reads line-based text records and writes text values back in the same quoting. Each line is cut
 * out, split into tokens and wrapped with its source name and number, and a callback then reads it
 * through the line's number and key=value helpers. A failure is logged with its place and
 * returned, which ends the reading. The escaping at the end mirrors the splitter, so a quoted
 * value splits back into the same bytes.
 */
#include "tools/data_kit/source_lines.h"

#include <charconv>

#include "engine/core/log.h"

namespace Vellmark::DataKit {

// On failure the value is left untouched. The sign is taken off before the prefix, so "-0x10"
// reads as -16.
bool parseSourceNumber(std::string_view text, int32_t& value)
{
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    int base = 10;
    // A bare "0x" is too short for this branch and fails below as decimal, because the x is left
    // over.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    // Words may be written signed or as their unsigned bit pattern (flags).
    if (negative ? magnitude > uint64_t(1) << 31 : magnitude > UINT32_MAX)
        return false;
    // Narrowing through uint32_t keeps the bit pattern: 0xFFFFFFFF gives -1, and -2147483648 gives
    // 0x80000000, the lowest value.
    value = int32_t(uint32_t(negative ? 0 - magnitude : magnitude));
    return true;
}

PResult SourceLine::error(const std::string& message) const
{
    Vudad::printMessage(Vudad::MessageError, "%s:%zu: %s\n", m_source.c_str(), m_number, message.c_str());
    return Vudad::Result::InvalidArgument;
}

PResult SourceLine::eachValue(size_t skip, const std::function<bool(const std::string&, const std::string&)>& set) const
{
    for (size_t i = 1 + skip; i < m_tokens.size(); ++i) {
        // Only the first equals sign splits, so a value may contain more of them.
        size_t equals = m_tokens[i].find('=');
        if (equals == std::string::npos)
            return error("\"" + m_tokens[i] + "\" is no key=value");
        std::string key = m_tokens[i].substr(0, equals);
        if (!set(key, m_tokens[i].substr(equals + 1)))
            return error("bad key or value in \"" + m_tokens[i] + "\" for " + kind());
    }
    return Vudad::Result::Ok;
}

// Appends to the list; when a token fails, the numbers before it stay there.
PResult SourceLine::numbers(std::vector<int32_t>& values, size_t skip) const
{
    for (size_t i = 1 + skip; i < m_tokens.size(); ++i) {
        int32_t value;
        if (!parseSourceNumber(m_tokens[i], value))
            return error("\"" + m_tokens[i] + "\" is no number");
        values.push_back(value);
    }
    return Vudad::Result::Ok;
}

// Every line that holds a record, split, handed to the parser; the first error stops.
PResult eachSourceLine(std::string_view text, const std::string& sourceName,
                       const std::function<PResult(const SourceLine&)>& parse)
{
    size_t number = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines count too, so reported numbers match the text.
        ++number;
        std::vector<std::string> tokens;
        bool closed = splitSourceLine(raw, tokens);
        // A line that is only an open quote also has no tokens, so emptiness alone must not skip
        // it.
        if (tokens.empty() && closed)
            continue;
        SourceLine line(sourceName, number, std::move(tokens));
        if (!closed)
            return line.error("a quote is not closed");
        if (PResult result = parse(line))
            return result;
    }
    return Vudad::Result::Ok;
}

// Quotes may open inside a token: key="a b" is the single token key=a b, and "" alone is an empty
// token.
bool splitSourceLine(std::string_view line, std::vector<std::string>& tokens)
{
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        // A # starts a comment only where a token would begin; a#b stays one token.
        if (i == line.size() || line[i] == '#')
            break;
        std::string token;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] != '"') {
                token += line[i++];
                continue;
            }
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                const bool escaped = line[i] == '\\' && i + 1 < line.size();
                if (escaped)
                    ++i;
                unsigned byte = 0;
                // Both hex digits are required: \x41 gives A, while \xg falls through and gives
                // xg. The index stops on the second digit and the loop steps past it.
                if (escaped && line[i] == 'x' && i + 2 < line.size() &&
                    std::from_chars(line.data() + i + 1, line.data() + i + 3, byte, 16).ptr == line.data() + i + 3) {
                    token += char(byte);
                    i += 2;
                    continue;
                }
                token += line[i];
            }
            if (i == line.size())
                return false; // no closing quote
            ++i;
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

namespace {

// The length of the UTF-8 sequence at the start of text that encodes a printable character of
// U+00A0 and above, or 0.
size_t printableSequence(std::string_view text)
{
    // Past the end this reads as 0, which is in no continuation range, so a sequence cut short is
    // refused.
    const auto byte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : 0; };
    const auto continuation = [&](size_t i, uint8_t low, uint8_t high) { return byte(i) >= low && byte(i) <= high; };
    const uint8_t lead = byte(0);
    if (lead == 0xC2)
        return continuation(1, 0xA0, 0xBF) ? 2 : 0; // below U+00A0: C1 controls
    if (lead >= 0xC3 && lead <= 0xDF)
        return continuation(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // The raised lower bound refuses overlong forms, as 0x90 does after 0xF0 below; 0x8F after
        // 0xF4 stops at U+10FFFF.
        const uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
        const uint8_t high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
        return continuation(1, low, high) && continuation(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
        const uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2, 0x80, 0xBF) && continuation(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

} // namespace

std::string escapedText(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string result;
    for (size_t i = 0; i < text.size();) {
        const auto c = uint8_t(text[i]);
        if (c == '"' || c == '\\') {
            result += '\\';
            result += char(c);
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            result += char(c);
            ++i;
        } else if (const size_t length = printableSequence(text.substr(i))) {
            result += text.substr(i, length);
            i += length;
        } else {
            // Byte 0x1B becomes \x1b. Two digits are written even for small values, since the
            // splitter needs both.
            result += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
            ++i;
        }
    }
    return result;
}

// Quoting even plain text keeps blanks, # and an empty value within one token.
std::string quotedValue(std::string_view text)
{
    return "\"" + escapedText(text) + "\"";
}

} // namespace Vellmark::DataKit

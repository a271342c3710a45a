#include "tools/data_kit/source_lines.h"

#include <charconv>

#include "engine/core/log.h"

namespace Vellmark::DataKit {

bool parseSourceNumber(std::string_view text, int32_t& value)
{
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    int base = 10;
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
        size_t equals = m_tokens[i].find('=');
        if (equals == std::string::npos)
            return error("\"" + m_tokens[i] + "\" is no key=value");
        std::string key = m_tokens[i].substr(0, equals);
        if (!set(key, m_tokens[i].substr(equals + 1)))
            return error("bad key or value in \"" + m_tokens[i] + "\" for " + kind());
    }
    return Vudad::Result::Ok;
}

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
        ++number;
        std::vector<std::string> tokens;
        bool closed = splitSourceLine(raw, tokens);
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

bool splitSourceLine(std::string_view line, std::vector<std::string>& tokens)
{
    tokens.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i == line.size() || line[i] == '#')
            break;
        std::string token;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            if (line[i] != '"') {
                token += line[i++];
                continue;
            }
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size())
                    ++i;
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

std::string quotedValue(std::string_view text)
{
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

} // namespace Vellmark::DataKit

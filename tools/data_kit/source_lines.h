#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/data_kit/byte_emitter.h"

// The line reader of the kit's text sources (tables, font sources, image descriptions): one
// record a line, tokens apart by blanks, "#" starting a comment, values quoted when they hold
// blanks ("\"" and "\\" escape inside quotes).
namespace Vellmark::DataKit {

// An integer written in decimal or 0x hex, signed or as its unsigned 32-bit pattern.
bool parseSourceNumber(std::string_view text, int32_t& value);

// One source line being read: its tokens past the kind, and where to report an error.
class SourceLine
{
public:
    SourceLine(const std::string& source, size_t number, std::vector<std::string> tokens)
        : m_source(source), m_number(number), m_tokens(std::move(tokens))
    {
    }

    const std::string& kind() const { return m_tokens[0]; }
    const std::string& token(size_t i) const { return m_tokens[i]; }
    size_t size() const { return m_tokens.size(); }

    // The same line, at the same place, with token i written as `token`.
    SourceLine withToken(size_t i, std::string token) const
    {
        VUDAD_ASSERT(i < m_tokens.size());
        std::vector<std::string> tokens = m_tokens;
        tokens[i] = std::move(token);
        return SourceLine(m_source, m_number, std::move(tokens));
    }

    // Logs "<source>:<line>: <message>"; Result::InvalidArgument.
    PResult error(const std::string& message) const;

    // Every key=value token past the kind (and past `skip` more), handed to the setter, which
    // answers false for a key it does not know.
    PResult eachValue(size_t skip, const std::function<bool(const std::string&, const std::string&)>& set) const;

    // The numbers past the kind (and past `skip` more).
    PResult numbers(std::vector<int32_t>& values, size_t skip = 0) const;

private:
    const std::string& m_source;
    size_t m_number;
    std::vector<std::string> m_tokens;
};

// Every line that holds a record, split, handed to the parser; the first error stops.
PResult eachSourceLine(std::string_view text, const std::string& sourceName,
                       const std::function<PResult(const SourceLine&)>& parse);

// Quoting and splitting shared with the dump: a token list of a line (false for a quote left
// open; inside quotes "\xNN" is the byte NN and "\c" the character c), and a text as a value.
bool splitSourceLine(std::string_view line, std::vector<std::string>& tokens);
// The text with '"' and '\' escaped, and every control character (C0, DEL, C1) and byte that is
// no UTF-8 written as "\xNN": a name can neither forge a line nor send a terminal escape.
std::string escapedText(std::string_view text);
std::string quotedValue(std::string_view text);

} // namespace Vellmark::DataKit

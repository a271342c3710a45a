#pragma once

#include <string>
#include <string_view>

#include "tools/data_kit/byte_emitter.h"

// Level files from a text source: one item a line, "object x y", written as the editor writes
// its levels (the line "1", then object, x and y a line each, every line ended by CR LF; numbers
// as the runtime's `string` prints them). Forged files for tests also take:
//   raw TEXT   the line TEXT as it is, in place of a record
//   lf         every line ends with a line feed alone
//   cut        the last record loses its last line
namespace Vellmark::DataKit {

PResult buildLevelFile(std::string_view source, const std::string& sourceName, bool forge, std::string& bytes);

// A position as `string` prints a real: the general form of six significant digits, its
// exponent of at least three digits.
std::string levelNumberText(double value);

} // namespace Vellmark::DataKit

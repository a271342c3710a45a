#pragma once

#include <string>

namespace vtest {

// A path given relative to the folder of the running test program. Build paths reach the tests
// this way rather than as absolute ones, so that a compiled test is the same in every clone and
// the compiler cache of one clone serves the next.
std::string fromProgram(const std::string& relative);

} // namespace vtest

#pragma once

#include <string_view>

#include "engine/platform/result.h"

namespace Vudad::Platform {

// Hands a web page, folder or file to the desktop's opener (xdg-open) as its one argument, never
// through a shell; the opener runs on its own and is reaped when it ends. Names are the program's
// (see file.h) and resolve as files do. Only these open:
// - an http:// or https:// URL without blanks or control characters, passed on unchanged;
// - an existing folder inside the working directory;
// - an existing file inside the working directory's filesFolder (none when it is empty).
// A name with a ".." component never opens. Result::Ok once the opener started;
// Result::AccessDenied for anything else; Result::NotSupported when there is no xdg-open;
// Result::UnknownError when it could not be started.
PResult openWithDesktop(std::string_view target, std::string_view filesFolder);

} // namespace Vudad::Platform

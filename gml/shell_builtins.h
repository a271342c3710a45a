#pragma once

#include <string>

#include "gml/value.h"

// The GML built-ins that open a web page, a folder or a file on the desktop. Only what the
// desktop opener allows opens (see engine/platform/opener.h); everything else is logged.

namespace gml {

// The folder, inside the working directory, whose files may be opened; the game installs it at
// start. Until then no file opens (web pages and folders still do).
void installOpenableFilesFolder(const char* folder);

// Opens path after its leading backslashes. Arguments are never passed on.
void execute_shell(const std::u16string& path, const std::u16string& arguments);
void shell_open_path(const GMLVarHandle& self, const GMLVarHandle& other, const std::u16string& path);

} // namespace gml

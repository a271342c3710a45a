#pragma once

#include <string>

#include "gml/value.h"

// The GML built-ins that open a web page, a folder or a file on the desktop. Only what the
// desktop opener allows opens (see engine/platform/opener.h); everything else is logged.

namespace gml {

// Of files, only those of the folder the game gives with its exports (gml/services.h) open;
// until then none does (web pages and folders still do).

// Opens path after its leading backslashes. Arguments are never passed on.
void execute_shell(const std::u16string& path, const std::u16string& arguments);
void shell_open_path(const GMLVarHandle& self, const GMLVarHandle& other, const std::u16string& path);

} // namespace gml

/*
 * Opens a path or web address on the desktop for game code and turns a failed result into a log
 * line, so the game itself sees no error. shell_open_path hands its path to execute_shell, which
 * strips it and asks the platform opener, passing the game's folder as the one whose files may
 * open.
 */
#include "gml/shell_builtins.h"

#include "engine/core/log.h"
#include "engine/platform/opener.h"
#include "gml/crt.h"
#include "gml/services.h"

namespace gml {

namespace {

bool g_openerMissingLogged = false;

// Until the game gives its folder, no file opens.
std::string filesFolder()
{
    const char* folder = gameExports().openableFilesFolder;
    return folder ? folder : "";
}

} // namespace

void execute_shell(const std::u16string& path, const std::u16string& arguments)
{
    using Vudad::printMessage;
    std::string target = fileNameBytes(path);
    target.erase(0, target.find_first_not_of('\\'));
    if (!arguments.empty())
        printMessage(Vudad::MessageWarning, "execute_shell: the arguments %s are not passed on\n",
                     narrowLowByte(arguments).c_str());
    switch (Vudad::Platform::openWithDesktop(target, filesFolder())) {
    case Vudad::Result::Ok:
        break;
    case Vudad::Result::AccessDenied:
        printMessage(Vudad::MessageError, "Refused to open %s\n", target.c_str());
        break;
    case Vudad::Result::NotSupported:
        // The game goes on without it; one line says why nothing opens.
        if (!g_openerMissingLogged)
            printMessage(Vudad::MessageError, "xdg-open was not found: nothing can be opened\n");
        // Nothing clears the flag, so the message appears once per process.
        g_openerMissingLogged = true;
        break;
    default:
        printMessage(Vudad::MessageError, "xdg-open could not be started for %s\n", target.c_str());
        break;
    }
}

void shell_open_path(const GMLVarHandle&, const GMLVarHandle&, const std::u16string& path)
{
    execute_shell(path, std::u16string());
}

} // namespace gml

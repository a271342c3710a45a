/*
 * Keeps one record for the shell and one for the game, both handed out by reference.
 */
#include "gml/services.h"

namespace gml {

namespace {

ShellServices g_shell;
GameExports g_game;

} // namespace

ShellServices& shellServices()
{
    return g_shell;
}

void installGameExports(const GameExports& exports)
{
    g_game = exports;
}

GameExports& gameExports()
{
    return g_game;
}

} // namespace gml

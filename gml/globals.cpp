/*
 * Owns the one table of game globals and defines the named handles of the built-in globals and
 * colour constants. Static initialisation creates both; a simulation stop may release them, and
 * remakeReleasedGlobals fills in what is gone before the next start. The macro lists in the header
 * drive definition, release and remaking alike, so an entry added there takes part in all three.
 * g_builtinsReleased carries the state between release and remaking.
 */
#include "gml/globals.h"

#include "engine/platform/assertion.h"
#include "gml/payloads.h"

namespace gml {

namespace {
// Constant-initialised, so the null is in place before dynamic initialisation runs and cannot
// overwrite the table that g_tableMade creates.
constinit GMLVarTable* g_globals = nullptr;
}

void createGlobalVariableTable()
{
    // The old table goes first, so pointers from an earlier globalVar call dangle after a
    // replacement.
    releaseGlobalVariableTable();
    g_globals = new GMLVarTable;
}

void releaseGlobalVariableTable()
{
    delete g_globals;
    g_globals = nullptr;
}

GMLVarTable* globalVariableTable()
{
    return g_globals;
}

GMLVarHandle* globalVar(int32_t n)
{
    VUDAD_ASSERT_MSG(g_globals && n >= 0 && n < kGlobalCount, "global numbers come from generated code");
    return &g_globals->entries[n];
}

#define GML_DEFINE_BUILTIN(name, kind) GMLVarHandle name = GMLVarHandle::from_type(GMLVarKind::kind);
#define GML_DEFINE_COLOUR(name, colour) GMLVarHandle name = makeColour(colour);
#define GML_ADDRESS_OF(name, ...) &name,

namespace {

GMLVarHandle makeColour(int32_t colour)
{
    return GMLVarHandle::from_color(GMLColor::fromInteger(colour));
}

// Made with the other built-ins; nothing reads or writes them.
GMLVarHandle g_spareArrays[3] = {GMLVarHandle::from_type(GMLVarKind::Array),
                                 GMLVarHandle::from_type(GMLVarKind::Array),
                                 GMLVarHandle::from_type(GMLVarKind::Array)};

// The table exists from static initialisation on.
const bool g_tableMade = (createGlobalVariableTable(), true);

} // namespace

namespace BuiltinGlobals {
GML_BUILTIN_GLOBALS(GML_DEFINE_BUILTIN)
}
namespace GMLColourConstants {
GML_COLOUR_CONSTANTS(GML_DEFINE_COLOUR)
}

namespace {
bool g_builtinsReleased = false;
}

void releaseBuiltinGlobals()
{
    using namespace BuiltinGlobals;
    using namespace GMLColourConstants;
    // Each expansion of GML_ADDRESS_OF ends in a comma, which is what lets the two lists join into
    // one initialiser.
    GMLVarHandle* const handles[] = {GML_BUILTIN_GLOBALS(GML_ADDRESS_OF) GML_COLOUR_CONSTANTS(GML_ADDRESS_OF)};
    for (GMLVarHandle* handle : handles)
        handle->release();
    for (GMLVarHandle& spare : g_spareArrays)
        spare.release();
    g_builtinsReleased = true;
}

#define GML_REMAKE_BUILTIN(name, kind) BuiltinGlobals::name = GMLVarHandle::from_type(GMLVarKind::kind);
#define GML_REMAKE_COLOUR(name, colour) GMLColourConstants::name = makeColour(colour);

void remakeReleasedGlobals()
{
    if (!g_globals)
        g_globals = new GMLVarTable;
    // Without this check a start with no release before it would reset built-ins that still hold
    // live values.
    if (!g_builtinsReleased)
        return;
    // Assignment refills the existing named handles, so their addresses stay the same.
    GML_BUILTIN_GLOBALS(GML_REMAKE_BUILTIN)
    GML_COLOUR_CONSTANTS(GML_REMAKE_COLOUR)
    for (GMLVarHandle& spare : g_spareArrays)
        spare = GMLVarHandle::from_type(GMLVarKind::Array);
    g_builtinsReleased = false;
}

#undef GML_REMAKE_BUILTIN
#undef GML_REMAKE_COLOUR

#undef GML_DEFINE_BUILTIN
#undef GML_DEFINE_COLOUR
#undef GML_ADDRESS_OF

} // namespace gml

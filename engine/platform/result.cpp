/*
 * Turns a result code into its fixed English text, using the code itself as the index into one
 * constant table.
 */
#include "engine/platform/result.h"

namespace Vudad {

// The place of a row decides which code it describes; the number stored beside the text is not
// consulted by the lookup. A new code therefore needs its row at the same place as in the enum,
// before the closing one. If Count grew to 25 without a new row, code 24 would land on the closing
// row and give nullptr.
const PResultDescription g_resultDescriptions[Result::Count + 1] = {
    {"No Error", 0},
    {"A pointer argument was set to NULL", 1},
    {"An argument value was negative", 2},
    {"An argument value was out of range", 3},
    {"An argument string was empty", 4},
    {"An argument value was invalid", 5},
    {"The data source was corrupt", 6},
    {"Insufficient information was given to the function", 7},
    {"This function is now obsolete", 8},
    {"The function generated an unknown error", 9},
    {"The file does not exist", 10},
    {"Access to the file was denied", 11},
    {"The file is write protected", 12},
    {"Application is out of memory", 13},
    {"Unable to allocate or lock resource", 14},
    {"The DLL required is not loaded", 15},
    {"The loaded DLL is an incorrect version", 16},
    {"Insufficient data was available from the array or file", 17},
    {"An object with the same name already exists", 18},
    {"The requested object was not found", 19},
    {"The object was of the wrong type", 20},
    {"Some data required has not been correctly initialized before use", 21},
    {"The function is trying to update a value that can only be set once", 22},
    {"The function could not complete because it tries to use a feature (or set of features) not "
     "currently supported.",
     23},
    {nullptr, 24},
};

const char* describeResult(PResult code)
{
    // Count itself is refused although it has a row. The code is unsigned, so this one comparison
    // covers every value outside the table.
    return code < Result::Count ? g_resultDescriptions[code].text : nullptr;
}

} // namespace Vudad

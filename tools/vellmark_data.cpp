// vellmark-data: builds, packs and shows the game's data files.
//   vellmark-data build SOURCE FOLDER   the tables a text source describes, into FOLDER
//   vellmark-data pack FOLDER ARCHIVE   every file below FOLDER into an archive
//   vellmark-data dump FILE [ENTRY]     a data file, or one entry of an archive, as text
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/data_kit/archive.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/dump.h"

namespace {

using namespace Vellmark::DataKit;

bool readFile(const char* name, std::string& bytes)
{
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "Cannot read %s\n", name);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

int build(const char* source, const char* folder)
{
    std::string text;
    DataSet data;
    if (!readFile(source, text) || parseDataSource(text, source, data) != Vudad::Result::Ok)
        return 1;
    return writeDataSet(data, folder) == Vudad::Result::Ok ? 0 : 1;
}

int dump(const char* file, const char* entry)
{
    std::string contents;
    if (!readFile(file, contents))
        return 1;
    Bytes bytes(contents.begin(), contents.end());
    std::string text;
    PResult result = entry ? dumpArchiveEntry(bytes, entry, text) : dumpData(file, bytes, text);
    std::fputs(text.c_str(), stdout);
    return result == Vudad::Result::Ok ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: vellmark-data build SOURCE FOLDER | pack FOLDER ARCHIVE | dump FILE [ENTRY]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return build(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0)
        return packFolder(argv[2], argv[3]) == Vudad::Result::Ok ? 0 : 1;
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "dump") == 0)
        return dump(argv[2], argc == 4 ? argv[3] : nullptr);
    return usage();
}

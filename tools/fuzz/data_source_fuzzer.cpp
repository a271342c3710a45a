// libFuzzer over the data kit's text sources (`vellmark-data build`): any input is read as a
// source whose rooms may name the objects of a small name list and place rows, then its rooms
// table is written. Nothing may crash or grow without bound; a refusal is one log line.
// With VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed sources into that folder.
#include <string>
#include <string_view>

#include "tools/data_kit/data_source.h"
#include "tools/fuzz/data_fuzz_support.h"

namespace {

namespace kit = Vellmark::DataKit;

const char* const kNameList = "[object capacity=8 constants=0]\n0 Wall\n1 Player\n4 Floor\n";

void writeSeed(const char* folder, const std::string& name, std::string_view text)
{
    DataFuzz::writeSeed(folder, name, kit::Bytes(text.begin(), text.end()));
}

void writeSeeds(const char* folder)
{
    writeSeed(folder, "named_room", "room index=0 width=640 height=480\n"
                                    "view slot=0 visible=1 object=Player\n"
                                    "instance id=1 object=Player x=80 y=400\n"
                                    "row id=2 object=Floor x=0..576 step=64 y=448\n"
                                    "row id=12 object=Wall x=0 y=384..0 step=64\n"
                                    "order 0\n");
    writeSeed(folder, "numbers_and_names", "room index=3\ninstance id=9 object=4 x=1 y=2\n"
                                           "row id=0x10 object=0 x=-64..64 step=32 y=0\norder 3\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    DataFuzz::start(writeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kit::DataSet set;
    if (kit::readObjectNames(kNameList, "names.txt", set.m_objectNames) != Vudad::Result::Ok)
        __builtin_trap();
    if (kit::parseDataSource(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt", set) !=
        Vudad::Result::Ok)
        return 0;
    kit::Bytes table;
    kit::writeRooms(set.m_rooms, table);
    return 0;
}

// libFuzzer over the cluster loader: any input loads into a fresh cluster that is then
// destroyed, under the sanitizers. With VUDAD_FUZZ_SEEDS=<folder> set, the first run writes
// seed files made by the cluster writer into that folder.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/cluster.h"
#include "engine/core/log.h"
#include "engine/core/pstring.h"
#include "engine/core/reflection.h"
#include "engine/core/sharray.h"
#include "engine/serialization/cluster_header.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tools/cluster_writer/cluster_writer.h"
#include "tools/cluster_writer/loader_environment.h"

namespace FuzzCluster {

struct Part : Vudad::PBase
{
    uint32_t m_a = 1;
    double m_b = 2.0;
    Vudad::PString m_name;
    Part* m_other = nullptr;
};

struct Holder : Vudad::PBase
{
    Vudad::PArray<uint16_t> m_codes;
    Vudad::PArray<Part*> m_parts;
    Vudad::PSharray<uint32_t> m_tags;
    Vudad::PSharray<Vudad::PString> m_names;
    Part m_inline;
    char m_bytes[5] = {};
    float* m_into = nullptr;
    Vudad::PClassDescriptor* m_kind = nullptr;
};

// An older layout of Part, written under Part's name.
struct OldPart : Vudad::PBase
{
    int16_t m_a = 3;
    float m_b = 4.0f;
    Part* m_other = nullptr;
};

} // namespace FuzzCluster

VUDAD_DECLARE_CLASS_DESCRIPTOR(FuzzCluster::Part)
VUDAD_DECLARE_CLASS_DESCRIPTOR(FuzzCluster::Holder)
VUDAD_DECLARE_CLASS_DESCRIPTOR(FuzzCluster::OldPart)

VUDAD_CLASS_BEGIN(FuzzCluster::Part, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_a, 0)
    VUDAD_MEMBER(m_b, 0)
    VUDAD_MEMBER(m_name, 0)
    VUDAD_MEMBER(m_other, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(FuzzCluster::Holder, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_codes, 0)
    VUDAD_MEMBER(m_parts, 0)
    VUDAD_MEMBER(m_tags, 0)
    VUDAD_MEMBER(m_names, 0)
    VUDAD_MEMBER(m_inline, 0)
    VUDAD_MEMBER(m_bytes, 0)
    VUDAD_MEMBER(m_into, 0)
    VUDAD_MEMBER(m_kind, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(FuzzCluster::OldPart, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_a, 0)
    VUDAD_MEMBER(m_b, 0)
    VUDAD_MEMBER(m_other, 0)
VUDAD_CLASS_END()

namespace {

using namespace Vudad;
using namespace FuzzCluster;

// Drops the log: corrupt inputs are expected to be reported, not shown.
class QuietLog final : public PTTYCallback
{
public:
    void print(int, const char*) override {}
};

void writeSeed(const std::string& folder, const char* name, const Tools::PClusterWriter& writer,
               const Tools::PClusterWriteOptions& options)
{
    std::vector<unsigned char> file;
    if (writer.write(file, options) == Result::Ok)
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

void writeSeeds(const std::string& folder)
{
    Part parts[3];
    parts[0].m_name.assign("zero");
    parts[1].m_other = &parts[2];
    parts[2].m_other = &parts[0];
    Holder holders[2];
    holders[0].m_codes.resize(3);
    holders[0].m_parts.resize(2);
    holders[0].m_parts.m_els[1] = &parts[1];
    holders[0].m_tags.resize(1);
    holders[1].m_tags.resize(4);
    holders[1].m_names.resize(1);
    holders[1].m_names.getStorage()[0].assign("inline name");
    holders[1].m_inline.m_other = &parts[0];
    holders[1].m_kind = getClassDescriptor<Part>();
    Tools::PClusterWriter writer;
    writer.addList(*getClassDescriptor<Holder>(), holders, 2);
    writer.addList(*getClassDescriptor<Part>(), parts, 3);
    writeSeed(folder, "little", writer, {});
    writeSeed(folder, "big", writer, {true});
    writeSeed(folder, "offsets", writer, {false, 1, true});
    writeSeed(folder, "kind4", writer, {false, 4});
    Tools::PClusterWriter shortHeader;
    shortHeader.addList(*getClassDescriptor<Part>(), parts, 3);
    shortHeader.storeClassAs(*getClassDescriptor<PSerialization::PBinary::PClusterHeaderBase>(), "PClusterHeader");
    shortHeader.storeClassAs(*getClassDescriptor<PSerialization::PBinary::PClusterHeader>(), "Written");
    Tools::PClusterWriteOptions shortOptions;
    shortOptions.m_headerClass = getClassDescriptor<PSerialization::PBinary::PClusterHeaderBase>();
    writeSeed(folder, "short", shortHeader, shortOptions);
    shortOptions.m_bigEndian = true;
    writeSeed(folder, "shortbig", shortHeader, shortOptions);
    OldPart old[2];
    old[1].m_other = &parts[1];
    Tools::PClusterWriter forged;
    forged.addList(*getClassDescriptor<Holder>(), holders, 2);
    forged.addList(*getClassDescriptor<OldPart>(), old, 2);
    forged.storeClassAs(*getClassDescriptor<OldPart>(), "Part");
    writeSeed(folder, "forged", forged, {});
    Tools::PClusterWriter created;
    created.addList(*getClassDescriptor<Part>(), parts, 3);
    created.addList(*getClassDescriptor<OldPart>(), old, 2);
    created.storeClassAs(*getClassDescriptor<OldPart>(), "Missing");
    created.markCreatable(*getClassDescriptor<OldPart>());
    writeSeed(folder, "created", created, {true});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static constexpr PStaticClassEntry kClasses[] = {Tools::classEntry<Part>(), Tools::classEntry<Holder>(),
                                                     Tools::classEntry<OldPart>()};
    Tools::startClusterLoading(kClasses);
    if (const char* folder = std::getenv("VUDAD_FUZZ_SEEDS"))
        writeSeeds(folder);
    static QuietLog quiet;
    PTTYCallback::setCurrent(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFF)
        return 0;
    PCluster cluster;
    PSerialization::PStreamReaderMemory stream(size ? data : reinterpret_cast<const uint8_t*>(""), uint32_t(size));
    PSerialization::loadClusterFromStream(stream, cluster);
    return 0;
}

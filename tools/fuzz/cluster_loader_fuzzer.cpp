// libFuzzer over the cluster loader: any input loads into a fresh cluster that is then
// destroyed, under the sanitizers, with the engine started as the program starts it (the
// static class table, then the engine) and a few classes of its own beside the engine's:
// containers, pointers, a class with an older layout, a header class with children and the
// asset references. With VUDAD_FUZZ_SEEDS=<folder> set, the first run writes seed files made
// by the cluster writer into that folder.
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/asset_reference.h"
#include "engine/core/child_visitor.h"
#include "engine/core/cluster.h"
#include "engine/core/cluster_dependency_list.h"
#include "engine/core/log.h"
#include "engine/core/pstring.h"
#include "engine/core/reflection.h"
#include "engine/core/sharray.h"
#include "engine/core/utility.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/rendering/effect.h"
#include "engine/rendering/parameter_buffer.h"
#include "engine/serialization/cluster_header.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tools/cluster_writer/cluster_writer.h"

namespace FuzzCluster {

// The pointer target shared by the harness's other classes. It mixes a 32-bit integer, a double, a
// string and a pointer, so members of different sizes and kinds sit side by side in one object.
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
    // Null in every seed written below, so a seed carries no target for it.
    float* m_into = nullptr;
    // Points to a class descriptor rather than to an object of the cluster; one seed holder aims
    // it at Part's descriptor.
    Vudad::PClassDescriptor* m_kind = nullptr;
};

// An older layout of Part, written under Part's name.
struct OldPart : Vudad::PBase
{
    // Two bytes here and four for the float below, where Part has four and eight, and there is no
    // m_name. A file that stores this class as "Part" therefore describes members whose sizes and
    // offsets differ from those of the class in memory.
    int16_t m_a = 3;
    float m_b = 4.0f;
    Part* m_other = nullptr;
};

// A header class: its own words say where its parts and its pointers follow it.
struct Bundle : Vudad::PBase
{
    // Each count goes with an offset in bytes from the bundle's own first byte. A count of zero
    // means the offset beside it is not used.
    uint32_t m_partCount = 0;
    uint32_t m_partOffset = 0;
    uint32_t m_linkCount = 0;
    uint32_t m_linkOffset = 0;
    Part* m_first = nullptr;

    // Offsets are relative to this object, so what they reach has to lie in the same block of
    // memory as the bundle, behind it.
    unsigned char* at(uint32_t offset) { return reinterpret_cast<unsigned char*>(this) + offset; }
};

} // namespace FuzzCluster

VUDAD_DECLARE_CLASS_DESCRIPTOR(FuzzCluster::Part)
VUDAD_DECLARE_CLASS_DESCRIPTOR(FuzzCluster::Holder)
VUDAD_DECLARE_CLASS_DESCRIPTOR(FuzzCluster::OldPart)
VUDAD_DECLARE_CLASS_DESCRIPTOR(FuzzCluster::Bundle)

template <>
struct Vudad::PClassHooks<FuzzCluster::Bundle>
{
    // Reports the two runs that follow the bundle, reading its counts and offsets, which must
    // therefore hold their final values before the visit. For the bundle seed that is two Part
    // objects, then two pointers to Part.
    static void visitChildren(void* object, PIChildClassVisitor& visitor)
    {
        auto* bundle = static_cast<FuzzCluster::Bundle*>(object);
        // With a count and offset of zero, at() would give the bundle's own address as a child, so
        // an empty run is not reported at all.
        if (bundle->m_partCount)
            visitor.visitChild(bundle->at(bundle->m_partOffset), bundle->m_partCount,
                               getClassDescriptor<FuzzCluster::Part>(), 0);
        // The class passed is Part again although the elements are Part*; the Pointer flag alone
        // tells the visitor that this run holds pointers and not whole objects.
        if (bundle->m_linkCount)
            visitor.visitChild(bundle->at(bundle->m_linkOffset), bundle->m_linkCount,
                               getClassDescriptor<FuzzCluster::Part>(), MemberFlags::Pointer);
    }
};

// The descriptors are built from these lists, so a field added to one of the structs above needs a
// line here as well.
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

VUDAD_CLASS_BEGIN(FuzzCluster::Bundle, Vudad::PBase, Header)
    VUDAD_MEMBER(m_partCount, 0)
    VUDAD_MEMBER(m_partOffset, 0)
    VUDAD_MEMBER(m_linkCount, 0)
    VUDAD_MEMBER(m_linkOffset, 0)
    VUDAD_MEMBER(m_first, 0)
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

// The cluster is written to memory first, so a write that fails leaves no file behind. The folder
// must already exist, because opening the stream does not create it.
void writeSeed(const std::string& folder, const char* name, const Tools::PClusterWriter& writer,
               const Tools::PClusterWriteOptions& options)
{
    std::vector<unsigned char> file;
    if (writer.write(file, options) == Result::Ok)
        std::ofstream(folder + "/seed-" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

// The seeds share parts, holders and old, and some links change between writes, so moving a block
// can change what a later seed contains.
void writeSeeds(const std::string& folder)
{
    Part parts[3];
    parts[0].m_name.assign("zero");
    // The links run from parts[1] to parts[2] to parts[0], which ends the chain with null. The
    // chain thus holds one pointer forward in the list and one back.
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
    // The options are given by position: "big" sets the first, "kind4" puts 4 in the second and
    // "offsets" sets the third.
    writeSeed(folder, "little", writer, {});
    writeSeed(folder, "big", writer, {true});
    writeSeed(folder, "offsets", writer, {false, 1, true});
    writeSeed(folder, "kind4", writer, {false, 4});
    Tools::PClusterWriter shortHeader;
    shortHeader.addList(*getClassDescriptor<Part>(), parts, 3);
    // The base header takes the full header's name, and the full one moves to "Written" so that
    // two classes do not share a name. The file then has the base's shorter layout under the name
    // "PClusterHeader".
    shortHeader.storeClassAs(*getClassDescriptor<PSerialization::PBinary::PClusterHeaderBase>(), "PClusterHeader");
    shortHeader.storeClassAs(*getClassDescriptor<PSerialization::PBinary::PClusterHeader>(), "Written");
    Tools::PClusterWriteOptions shortOptions;
    shortOptions.m_headerClass = getClassDescriptor<PSerialization::PBinary::PClusterHeaderBase>();
    writeSeed(folder, "short", shortHeader, shortOptions);
    // The header class chosen above stays set, so this seed differs from "short" in this option
    // alone.
    shortOptions.m_bigEndian = true;
    writeSeed(folder, "shortbig", shortHeader, shortOptions);
    OldPart old[2];
    old[1].m_other = &parts[1];
    Tools::PClusterWriter forged;
    // The parts array is not added to this writer, so the pointers to it from holders and old[1]
    // have targets outside the lists.
    forged.addList(*getClassDescriptor<Holder>(), holders, 2);
    forged.addList(*getClassDescriptor<OldPart>(), old, 2);
    forged.storeClassAs(*getClassDescriptor<OldPart>(), "Part");
    writeSeed(folder, "forged", forged, {});
    Tools::PClusterWriter created;
    created.addList(*getClassDescriptor<Part>(), parts, 3);
    created.addList(*getClassDescriptor<OldPart>(), old, 2);
    // None of the harness's own classes is called "Missing".
    created.storeClassAs(*getClassDescriptor<OldPart>(), "Missing");
    created.markCreatable(*getClassDescriptor<OldPart>());
    writeSeed(folder, "created", created, {true});

    // A bundle with two parts and two links behind it, beside the engine's asset references,
    // imports and dependency lists.
    struct alignas(16) BundleBlock
    {
        // Has to stay the first member: the offsets below are measured from the start of the
        // block, while Bundle::at() counts from the bundle, and the two agree only when the bundle
        // is at offset zero.
        Bundle bundle;
        Part parts[2];
        Part* links[2];
    } block{};
    block.bundle.m_partCount = 2;
    block.bundle.m_partOffset = offsetof(BundleBlock, parts);
    block.bundle.m_linkCount = 2;
    block.bundle.m_linkOffset = offsetof(BundleBlock, links);
    block.bundle.m_first = &block.parts[1];
    block.parts[0].m_name.assign("child");
    block.parts[1].m_other = &parts[2];
    // links[1] stays null from the block's initialisation, so the run holds both a set and a null
    // pointer.
    block.links[0] = &parts[0];
    PAssetReferenceImport imports[2];
    // The cast stores the address of an import in a Part pointer, so the target's class is not the
    // declared one. It is set only now because the earlier seeds have null here.
    parts[0].m_other = reinterpret_cast<Part*>(&imports[1]);
    // The first reference names an object of a list of its own, the second a child inside the
    // bundle's block.
    PAssetReference references[2] = {{"first.asset", &parts[1], getClassDescriptor<Part>()},
                                      {"Second", &block.parts[0], getClassDescriptor<Part>()}};
    PClusterDependencyList dependencies;
    dependencies.m_dependencyList.resize(2);
    dependencies.m_dependencyList.getStorage()[0].assign("base.vudad");
    Tools::PClusterWriter engine;
    engine.addList(*getClassDescriptor<Bundle>(), &block.bundle, 1);
    engine.addList(*getClassDescriptor<Part>(), parts, 3);
    engine.addList(*getClassDescriptor<PAssetReferenceImport>(), imports, 2);
    engine.addList(*getClassDescriptor<PAssetReference>(), references, 2);
    engine.addList(*getClassDescriptor<PClusterDependencyList>(), &dependencies, 1);
    writeSeed(folder, "engine", engine, {});
    writeSeed(folder, "enginebig", engine, {true, -1, true});

    // A material of an effect variant with one tweakable value: its parameter buffer reports the
    // value through the definitions only its fix-ups give it.
    PRendering::PEffect effect;
    PRendering::PEffectVariant variant(&effect);
    variant.m_tweakableShaderParameterDefinitions.resize(1);
    // Refers to an element of the array, so the array must not be resized while colour is in use.
    PRendering::PShaderParameterDefinition& colour = variant.m_tweakableShaderParameterDefinitions.m_els[0];
    colour.m_name.assign("colour");
    colour.m_dataType = 3; // float4
    // The value starts right behind the buffer object and takes 16 bytes, four floats of four. The
    // variant's buffer size and bufferBlock below are both the object's size plus the same 16, and
    // the three must change together.
    colour.m_bufferLoc.m_offset = sizeof(PRendering::PParameterBuffer);
    colour.m_bufferLoc.m_size = 16;
    variant.m_tweakableParameterBufferSize = sizeof(PRendering::PParameterBuffer) + 16;
    alignas(16) unsigned char bufferBlock[sizeof(PRendering::PParameterBuffer) + 16] = {};
    auto* buffer = new (bufferBlock) PRendering::PParameterBuffer(&variant);
    PRendering::PMaterial material(&variant, buffer);
    Tools::PClusterWriter materials;
    materials.addList(*getClassDescriptor<PRendering::PEffect>(), &effect, 1);
    materials.addList(*getClassDescriptor<PRendering::PEffectVariant>(), &variant, 1);
    materials.addList(*getClassDescriptor<PRendering::PParameterBuffer>(), buffer, 1);
    materials.addList(*getClassDescriptor<PRendering::PMaterial>(), &material, 1);
    writeSeed(folder, "material", materials, {});
    // Placement new has no matching delete, so the destructor is called by hand, after the seed
    // that reads the buffer is written.
    buffer->~PParameterBuffer();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, because the callback stays installed after this function returns.
    static QuietLog quiet;
    PTTYCallback::setCurrent(&quiet);
    // As the program starts: the static table fixes the engine's class ids, the engine
    // registers its classes; the harness's classes come after them.
    constructStaticEngineObjects();
    constructClassDescriptor<Part>();
    constructClassDescriptor<Holder>();
    constructClassDescriptor<OldPart>();
    constructClassDescriptor<Bundle>();
    // Without a started engine no input could be judged, so the run ends here.
    if (initializeEngine() != Result::Ok)
        std::abort();
    runClassRegistrations({getClassDescriptor<Part>(), getClassDescriptor<Holder>(), getClassDescriptor<OldPart>(),
                           getClassDescriptor<Bundle>()});
    // Comes last because the seeds use the descriptors of both the engine's and the harness's
    // classes.
    if (const char* folder = std::getenv("VUDAD_FUZZ_SEEDS"))
        writeSeeds(folder);
    return 0;
}

// The load's result is ignored, as a refused file is an ordinary outcome; a fault shows as a crash
// or a sanitizer report, including during the cluster's destruction on return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream takes a 32-bit size. A size of 0x100000008 would be cut to 8, and most of the
    // input would silently go unread.
    if (size > 0xFFFFFFFF)
        return 0;
    PCluster cluster;
    // An empty input may come with a null pointer, so the stream gets a valid address with size
    // zero instead.
    PSerialization::PStreamReaderMemory stream(size ? data : reinterpret_cast<const uint8_t*>(""), uint32_t(size));
    PSerialization::loadClusterFromStream(stream, cluster);
    return 0;
}

/*
 * Tests classes that are assembled while the program runs: a descriptor is given a name and a
 * parent, members are added, and its layout, default image, objects and script values have to
 * follow. An object is the parent part with the run-time members behind it; member offsets count
 * from the end of the parent, while image and size count from the object's start. Some classes are
 * locals in the global namespace, others belong to a cluster, and the last test copies one in as
 * bytes and completes it with postLoadFixup().
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include "engine/core/reflection.h"
#include "tests/engine/core/cluster_test_support.h"

namespace DynamicTest {

// 12 bytes, alignment 4.
struct DynamicBase12 : Vudad::PBase
{
    int32_t m_a = 1;
    int32_t m_b = 2;
    int32_t m_c = 3;
};

struct DynamicCounted : Vudad::PBase
{
    static inline int s_destroyed = 0;
    ~DynamicCounted() { ++s_destroyed; }
    int64_t m_value = 7;
};

struct DynamicAbstract : Vudad::PBase
{
    virtual ~DynamicAbstract() = default;
    virtual void act() = 0;
};

// Stands in for the scene module's component base: run-time classes derived from it
// carry their class in the default object.
struct PComponent : Vudad::PBase
{
    PComponent* m_next = nullptr;
    void* m_entity = nullptr;
    Vudad::PClassDescriptor* m_componentType = nullptr;
};

} // namespace DynamicTest

VUDAD_CLASS_BEGIN(DynamicTest::DynamicBase12, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_a, 0)
    VUDAD_MEMBER(m_b, 0)
    VUDAD_MEMBER(m_c, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(DynamicTest::DynamicCounted, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_value, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(DynamicTest::DynamicAbstract, Vudad::PBase, Abstract)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(DynamicTest::PComponent, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_next, 0)
    VUDAD_MEMBER(m_componentType, 0x12)
VUDAD_CLASS_END()

using namespace Vudad;
using namespace ClusterTest;
using namespace DynamicTest;

namespace {

class DynamicClasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        constructClusterClassDescriptors();
        constructClassDescriptor<DynamicBase12>();
        constructClassDescriptor<DynamicCounted>();
        constructClassDescriptor<DynamicAbstract>();
        constructClassDescriptor<DynamicTest::PComponent>();
        for (PClassDescriptor* descriptor : {base12, counted, abstractClass, component})
            prepareAsAtEngineStart(descriptor);
        DynamicCounted::s_destroyed = 0;
    }

    // Where a member lies, counted from the object's start.
    static int32_t objectOffset(PClassDescriptor& owner, PClassDataMember* member)
    {
        // Scratch memory for address arithmetic; no object is built in it. getAddress() expects
        // the handle, which lies m_offsetToBaseInAllocatedBlock from the object's start, and
        // subtracting the start gives the offset within the object. The 64 bytes have to cover the
        // member asked for.
        alignas(16) static unsigned char object[64];
        auto* handle = reinterpret_cast<PBase*>(object + owner.m_offsetToBaseInAllocatedBlock);
        return int32_t(static_cast<unsigned char*>(member->getAddress(handle)) - object);
    }

    PClassDescriptor* base12 = getClassDescriptor<DynamicBase12>();
    PClassDescriptor* counted = getClassDescriptor<DynamicCounted>();
    PClassDescriptor* abstractClass = getClassDescriptor<DynamicAbstract>();
    PClassDescriptor* component = getClassDescriptor<DynamicTest::PComponent>();
};

} // namespace

TEST_F(DynamicClasses, AClassWithoutMembersIsItsParent)
{
    PClassDescriptorDynamic bare(&PNamespace::GetGlobalNamespace(), "Bare", base12);
    EXPECT_STREQ(bare.getName(), "Bare");
    EXPECT_TRUE(bare.isDynamic());
    EXPECT_EQ(bare.getSize(), 12u);
    EXPECT_EQ(bare.getAlignment(), 4u);
    // The offsets run from the class's own part back to the parent: with a 12-byte parent that
    // part starts at 12, so the parent lies at -12. The base is at the start of the allocated
    // block, hence 0 there.
    EXPECT_EQ(bare.m_offsetFromParent, -12);
    EXPECT_EQ(bare.m_offsetToBase, -12);
    EXPECT_EQ(bare.m_offsetToBaseInAllocatedBlock, 0);
    ASSERT_NE(bare.getDefaultBuffer(), nullptr);
    EXPECT_EQ(std::memcmp(bare.getDefaultBuffer(), base12->getDefaultBuffer(), 12), 0);
}

TEST_F(DynamicClasses, MembersArePlacedAfterTheParentAtTheirAlignment)
{
    PClassDescriptorDynamic onlyByte(&PNamespace::GetGlobalNamespace(), "OnlyByte", base12);
    ASSERT_NE(onlyByte.addDynamicDataMember("m_byte", getType<PUInt8>(), 0), nullptr);
    // m_actualSize ends at the last member, 12 + 1 = 13; getSize() rounds it up to the alignment
    // of 4, giving 16, so that objects can lie back to back.
    EXPECT_EQ(onlyByte.m_actualSize, 13u);
    EXPECT_EQ(onlyByte.getSize(), 16u);

    PClassDescriptorDynamic both(&PNamespace::GetGlobalNamespace(), "ByteAndWord", base12);
    PClassDataMemberDynamic* byte = both.addDynamicDataMember("m_byte", getType<PUInt8>(), 0);
    PClassDataMemberDynamic* word = both.addDynamicDataMember("m_word", getType<PUInt32>(), 0);
    ASSERT_NE(byte, nullptr);
    ASSERT_NE(word, nullptr);
    // m_offset counts from the end of the parent, but alignment is worked out on the position in
    // the object: the word would start at 13, moves to 16 and gets 16 - 12 = 4.
    EXPECT_EQ(byte->m_offset, 0);
    EXPECT_EQ(word->m_offset, 4);
    EXPECT_EQ(objectOffset(both, byte), 12);
    EXPECT_EQ(objectOffset(both, word), 16);
    EXPECT_EQ(both.m_actualSize, 20u);
    EXPECT_EQ(both.getSize(), 20u);
    EXPECT_EQ(both.m_currentMemberCount, 2);
    EXPECT_STREQ(word->getName(), "m_word");
    EXPECT_NE(word->getName(), static_cast<const char*>("m_word")); // its own copy
    EXPECT_EQ(word->getFlags() & MemberFlags::OwnedName, MemberFlags::OwnedName);
    EXPECT_EQ(both.findDataMember("m_word"), word);

    // A pointer takes a native word (8 bytes, alignment 8).
    PClassDataMemberDynamic* link = both.addDynamicDataMember("m_link", base12, MemberFlags::Pointer);
    ASSERT_NE(link, nullptr);
    // 20 rounded up to a multiple of 8 is 24, hence m_offset 24 - 12 = 12, which is itself no
    // multiple of 8. The pointer ends at 32 and lifts the alignment of the whole class to 8.
    EXPECT_EQ(link->m_offset, 12);
    EXPECT_EQ(both.getSize(), 32u);
    EXPECT_EQ(both.getAlignment(), 8u);
}

TEST_F(DynamicClasses, ALayoutProviderPlacesMembersForAnotherProgram)
{
    // A layout is a size and an alignment. Alignment 1 puts the word right behind the byte, at 13
    // in the object and so at m_offset 1, with the end at 17. The size still becomes 20, since the
    // parent's alignment of 4 holds for the class.
    struct PackedFourBytePointers final : PIDynamicLayoutProvider
    {
        PDynamicLayout getPointerLayout() override { return {4, 4}; }
        PDynamicLayout getTypeLayout(PType* type) override { return {type->getSize(), 1}; }
    } layout;
    PClassDescriptorDynamic packed(&PNamespace::GetGlobalNamespace(), "Packed", base12);
    ASSERT_NE(packed.addDynamicDataMember("m_byte", getType<PUInt8>(), 0, &layout), nullptr);
    PClassDataMemberDynamic* word = packed.addDynamicDataMember("m_word", getType<PUInt32>(), 0, &layout);
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->m_offset, 1);
    EXPECT_EQ(packed.m_actualSize, 17u);
    EXPECT_EQ(packed.getSize(), 20u);
    // A native pointer (8 bytes) does not fit in a 4-byte place: refused, nothing left behind.
    EXPECT_EQ(packed.addDynamicDataMember("m_link", base12, MemberFlags::Pointer, &layout), nullptr);
    EXPECT_EQ(packed.m_currentMemberCount, 2);
    EXPECT_EQ(packed.m_actualSize, 17u);
}

TEST_F(DynamicClasses, RemovingAMemberMovesTheLaterOnesDown)
{
    PClassDescriptorDynamic pair(&PNamespace::GetGlobalNamespace(), "Pair", base12);
    PClassDataMemberDynamic* first = pair.addDynamicDataMember("m_first", getType<PUInt32>(), 0);
    PClassDataMemberDynamic* second = pair.addDynamicDataMember("m_second", getType<PUInt32>(), 0);
    ASSERT_EQ(second->m_offset, 4);
    // Deleting the member takes it out of its class and lays out the rest anew. second stays valid
    // as a descriptor but now yields another address, so addresses got from getAddress() earlier
    // are stale.
    delete first;
    EXPECT_EQ(second->m_offset, 0);
    EXPECT_EQ(pair.m_actualSize, 16u);
    EXPECT_EQ(pair.getSize(), 16u);
    EXPECT_EQ(pair.m_currentMemberCount, 1);
    EXPECT_EQ(pair.findDataMember("m_first"), nullptr);
}

TEST_F(DynamicClasses, RefusedMembers)
{
    PClassDescriptorDynamic owner(&PNamespace::GetGlobalNamespace(), "Owner", base12);
    PClassDescriptorDynamic derived(&PNamespace::GetGlobalNamespace(), "OwnerChild", &owner);
    struct Case
    {
        const char* what;
        const char* name;
        PType* type;
        uint32_t flags;
    };
    // A class holding itself by value would have no finite size, and a subclass contains its
    // parent, so it leads to the same circle. A pointer has a fixed size, which is why the self
    // link after the table is accepted. An inherited name such as m_a counts as taken, just like
    // one of the class's own.
    const Case cases[] = {
        {"no name", nullptr, getType<PUInt32>(), 0},
        {"the parent's member name", "m_a", getType<PUInt32>(), 0},
        {"the class itself by value", "m_self", &owner, 0},
        {"a subclass by value", "m_child", &derived, 0},
        {"an abstract class by value", "m_abstract", abstractClass, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(owner.addDynamicDataMember(row.name, row.type, row.flags), nullptr);
    }
    EXPECT_NE(owner.addDynamicDataMember("m_selfLink", &owner, MemberFlags::Pointer), nullptr);
    EXPECT_EQ(owner.addDynamicDataMember("m_selfLink", getType<PUInt8>(), 0), nullptr); // taken now
    EXPECT_EQ(owner.m_currentMemberCount, 1);
}

TEST_F(DynamicClasses, ApplyDefaultsChangesOnlyMemberBytes)
{
    PClassDescriptorDynamic padded(&PNamespace::GetGlobalNamespace(), "Padded", base12);
    padded.addDynamicDataMember("m_byte", getType<PUInt8>(), 0);
    padded.addDynamicDataMember("m_word", getType<PUInt32>(), 0);
    std::vector<unsigned char> before(padded.getDefaultBuffer(), padded.getDefaultBuffer() + 20);
    // One byte value over parent, members and gap alike shows where the merge writes: bytes 0 to
    // 11 are the parent, 12 is m_byte, 16 to 19 are m_word, and 13 to 15 are padding that must
    // keep its old content.
    std::vector<unsigned char> data(20, 0xAA);
    padded.applyDefaults(data.data());
    const unsigned char* image = padded.getDefaultBuffer();
    for (int i = 0; i < 20; ++i) {
        bool padding = i >= 13 && i < 16;
        SCOPED_TRACE(i);
        EXPECT_EQ(image[i], padding ? before[i] : 0xAA);
    }
    padded.applyDefaults(nullptr);
    EXPECT_EQ(image[12], 0xAA);
}

TEST_F(DynamicClasses, StoredDefaultsAreConvertedIntoACopyAndMerged)
{
    PClassDescriptorDynamic stored(&PNamespace::GetGlobalNamespace(), "Stored", base12);
    stored.addDynamicDataMember("m_word", getType<PUInt32>(), 0);
    // The lambda captures nothing and gets its state through context. classPart already points
    // behind the 12-byte parent, whereas the image read below counts from the object's start,
    // hence the + 12 there.
    auto convert = [](void* context, void* classPart) {
        // The class part is where the run-time members start: m_word at m_offset 0.
        uint32_t value = *static_cast<uint32_t*>(context);
        std::memcpy(classPart, &value, sizeof(value));
    };
    uint32_t value = 0x01020304;
    ASSERT_EQ(stored.mergeConvertedDefaults(convert, &value), Result::Ok);
    uint32_t merged;
    std::memcpy(&merged, stored.getDefaultBuffer() + 12, sizeof(merged));
    EXPECT_EQ(merged, value);

    // Without stored defaults there is nothing to convert.
    EXPECT_EQ(stored.mergeConvertedDefaults(nullptr, nullptr), Result::Ok);
    std::memcpy(&merged, stored.getDefaultBuffer() + 12, sizeof(merged));
    EXPECT_EQ(merged, value);
}

TEST_F(DynamicClasses, ObjectsAreTheParentFollowedByTheirMembers)
{
    PCluster cluster;
    auto* runTime = new PClassDescriptorDynamic(&cluster, "CountedLabel", counted);
    runTime->addToNamespace();
    PClassDataMemberDynamic* label = runTime->addDynamicDataMember("m_label", getClassDescriptor<PString>(), 0);
    PClassDataMemberDynamic* weight = runTime->addDynamicDataMember("m_weight", getType<PUInt16>(), 0);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(weight, nullptr);
    uint16_t defaultWeight = 9;
    // Starts from the present image, because applyDefaults() takes over the bytes of inherited
    // members as well and not just of the one being changed.
    std::vector<unsigned char> data(runTime->getDefaultBuffer(), runTime->getDefaultBuffer() + runTime->getSize());
    // The buffer holds a whole object, so the parent's size is added to m_offset, which counts
    // from the end of the parent.
    std::memcpy(data.data() + counted->getSize() + weight->m_offset, &defaultWeight, sizeof(defaultWeight));
    runTime->applyDefaults(data.data());

    PBase* first = cluster.create(2, runTime);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(PReflection::fromHandle<DynamicCounted>(first)->m_value, 7);
    EXPECT_EQ(*static_cast<uint16_t*>(weight->getAddress(first)), 9);
    auto* text = static_cast<PString*>(label->getAddress(first));
    EXPECT_EQ(text->c_str(), nullptr);
    ASSERT_EQ(text->assign("owned text"), Result::Ok);

    // Removal destructs the members' classes and the parent part.
    ASSERT_EQ(cluster.removeObject(first), Result::Ok);
    EXPECT_EQ(DynamicCounted::s_destroyed, 1);
    EXPECT_EQ(cluster.getClassDescriptor("CountedLabel"), runTime);
    // The cluster's namespace deletes the class after its objects.
}

TEST_F(DynamicClasses, ScriptsSeeObjectsOfRunTimeClassesWithTheirClass)
{
    lua_State* L = luaL_newstate();
    luaL_newmetatable(L, "VudadObject");
    // luaL_newmetatable() leaves the table on the stack as well as in the registry; dropping it
    // here lets the stack check further down expect 0.
    lua_settop(L, 0);
    PCluster cluster;
    auto* runTime = new PClassDescriptorDynamic(&cluster, "Scripted", base12);
    runTime->addToNamespace();
    PClassDataMemberDynamic* score = runTime->addDynamicDataMember("m_score", getType<PUInt32>(), 0);
    PBase* source = cluster.create(2, runTime);
    // Fetched through the list, because source is a PBase pointer and adding 1 to it would not
    // step by the object's size of 16.
    PBase* destination = cluster.findInstanceList(source)->getObject(1);
    PReflection::fromHandle<DynamicBase12>(source)->m_a = 5;
    *static_cast<uint32_t*>(score->getAddress(source)) = 77;
    // Objects of a run-time class start where their parent part does (its handle here).
    void* sourceObject = PReflection::fromHandle<DynamicBase12>(source);
    void* destinationObject = PReflection::fromHandle<DynamicBase12>(destination);

    // Takes the address of a pointer, as the value being passed is itself a pointer. The script
    // side gets a record with the handle and the run-time class, not its parent; reading it back
    // gives the object's start again.
    runTime->putPointerToScriptContext(L, &sourceObject);
    PScriptObjectRecord* record = checkScriptObject(L, -1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_classDescriptor, runTime);
    EXPECT_EQ(record->m_handle, source);
    void* back = nullptr;
    runTime->getPointerFromScriptContext(L, &back);
    EXPECT_EQ(back, sourceObject);
    void* none = nullptr;
    runTime->putPointerToScriptContext(L, &none);
    EXPECT_TRUE(lua_isnil(L, -1));
    runTime->getPointerFromScriptContext(L, &back);
    EXPECT_EQ(back, nullptr);

    // A value: the parent fills its part, the run-time part is copied.
    runTime->putValueToScriptContext(L, sourceObject);
    runTime->getValueFromScriptContext(L, destinationObject);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(PReflection::fromHandle<DynamicBase12>(destination)->m_a, 5);
    EXPECT_EQ(*static_cast<uint32_t*>(score->getAddress(destination)), 77u);
    // Closed while the cluster is alive, so nothing Lua finalizes can refer to objects already
    // destroyed.
    lua_close(L);
}

TEST_F(DynamicClasses, RunTimeComponentsCarryTheirClass)
{
    PClassDescriptorDynamic special(&PNamespace::GetGlobalNamespace(), "SpecialComponent", component);
    auto* image = PReflection::fromHandle<DynamicTest::PComponent>(special.getDefaultObject());
    // The class has to write itself into the default image; inherited bytes alone would leave the
    // parent's value there.
    EXPECT_EQ(image->m_componentType, &special);
    special.addDynamicDataMember("m_power", getType<float>(), 0);
    // Adding a member enlarges the image, so the object is fetched again and must still name the
    // run-time class.
    image = PReflection::fromHandle<DynamicTest::PComponent>(special.getDefaultObject());
    EXPECT_EQ(image->m_componentType, &special);
}

TEST_F(DynamicClasses, DescriptorsOfTheRunTimeClassesAreReflected)
{
    PClassDescriptor* meta = getClassDescriptor<PClassDescriptorDynamic>();
    EXPECT_EQ(meta->getParent(), getClassDescriptor<PClassDescriptor>());
    EXPECT_EQ(meta->m_offsetFromParent, 0);
    EXPECT_TRUE(meta->getFlags() & ClassFlags::NoDefaultConstructor);
    std::vector<std::string> names;
    for (PClassDataMember* member : meta->m_dataMembers)
        names.push_back(std::string(member->getName()) + ":" + member->m_type->getName());
    EXPECT_EQ(names, (std::vector<std::string>{
                         "m_size:PUInt32", "m_parent:PClassDescriptor", "m_offsetFromParent:PInt32",
                         "m_offsetToBase:PInt32", "m_offsetToBaseInAllocatedBlock:PInt32", "m_currentMemberCount:PUInt16",
                         "m_actualSize:PUInt32", "m_nameAsString:PString", "m_defaultBufferStorage:PArray<PUInt8>",
                         "m_validationBufferStorage:PArray<PUInt8>", "m_writeMaskBufferStorage:PArray<PUInt8>"}));
    EXPECT_TRUE(meta->findDataMember("m_parent")->isPointer());
    PClassDataMemberArray* storage = meta->findDataMember("m_defaultBufferStorage")->getArrayView();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->m_arrayKind, ArrayKind::VudadArray);
    EXPECT_EQ(storage->m_elementAlignment, 1u);

    // Built through its descriptor: a nameless class of the global namespace under PBase.
    auto* prototype = PReflection::fromHandle<PClassDescriptorDynamic>(meta->getDefaultObject());
    EXPECT_EQ(prototype->getName(), nullptr);
    EXPECT_EQ(prototype->getParent(), getClassDescriptor<PBase>());
    EXPECT_EQ(prototype->getNamespace(), &PNamespace::GetGlobalNamespace());
    EXPECT_TRUE(prototype->isDynamic());

    PClassDescriptor* memberMeta = getClassDescriptor<PClassDataMemberDynamic>();
    EXPECT_EQ(memberMeta->getParent(), getClassDescriptor<PClassMember>());
    EXPECT_EQ(memberMeta->m_offsetFromParent, 8); // behind the table of virtual operations
    names.clear();
    for (PClassDataMember* member : memberMeta->m_dataMembers)
        names.push_back(std::string(member->getName()) + ":" + member->m_type->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"m_type:PType", "m_offset:PUInt32", "m_nameAsString:PString"}));
    auto* memberPrototype = PReflection::fromHandle<PClassDataMemberDynamic>(memberMeta->getDefaultObject());
    // The name comes from a shared constant, not from m_nameAsString, which is still null;
    // getName() therefore cannot be taken to return that string's text.
    EXPECT_STREQ(memberPrototype->getName(), PClassDataMemberDynamic::kDefaultInstanceName);
    EXPECT_EQ(memberPrototype->m_nameAsString.c_str(), nullptr);
}

namespace {

// What a cluster file stores for one run-time class with one PUInt32 member: the images
// of the class and of the member, which the loader copies over the default objects.
struct StoredClass
{
    alignas(2) static inline const char kName[] = "Loaded";
    alignas(2) static inline const char kMemberName[] = "m_count";
    // Defaults, validation and write mask, 16 bytes each: 12 for the DynamicBase12 parent and 4
    // for the member. The loaded descriptor borrows them, so the StoredClass must outlive the
    // cluster.
    unsigned char images[3][16] = {};
};

} // namespace

TEST_F(DynamicClasses, LoadedClassesReplaceTheBuiltOnesAndTakeTheirMembers)
{
    StoredClass file;
    uint32_t storedCount = 42;
    // Byte 12 is where the member follows the parent. The parent's 12 bytes stay zero, which
    // matters at the end of the test: a created object still shows m_b as 2, so its parent part
    // does not hold the file's zeros.
    std::memcpy(file.images[0] + 12, &storedCount, sizeof(storedCount));
    PClassDescriptor* meta = getClassDescriptor<PClassDescriptorDynamic>();
    PClassDescriptor* memberMeta = getClassDescriptor<PClassDataMemberDynamic>();
    auto cluster = std::make_unique<PCluster>();

    // The class the layout matcher built for the same cluster.
    auto* built = new PClassDescriptorDynamic(cluster.get(), "Loaded", base12);
    // Once added, the class can be found by name in the cluster. The fixup below replaces it, and
    // built must not be used after that.
    built->addToNamespace();
    built->addDynamicDataMember("m_count", getType<PUInt32>(), 0);
    std::vector<unsigned char> defaults(16, 0);
    std::memcpy(defaults.data() + 12, &storedCount, sizeof(storedCount));
    built->applyDefaults(defaults.data());

    PInstanceList* classes = cluster->allocateInstances(1, meta);
    PInstanceList* members = cluster->allocateInstances(1, memberMeta);
    for (PInstanceList* list : {classes, members}) {
        // The flag is down while the slots hold nothing but copied bytes and goes up again once
        // the fields are filled in. The copy does a constructor's work: whatever one would have
        // set comes from the default object.
        list->m_objectsConstructed = 0;
        std::memcpy(list->m_storage, list->m_class->getDefaultBuffer(), list->m_class->getSize());
    }
    auto* loaded = PReflection::fromHandle<PClassDescriptorDynamic>(classes->getObject(0));
    // 12 bytes of parent and 4 of m_count make 16, and the class's own part starts 12 behind the
    // parent. These numbers arrive finished; they are not worked out by adding members.
    loaded->m_size = 16;
    loaded->m_parent = base12;
    loaded->m_offsetFromParent = -12;
    loaded->m_currentMemberCount = 1;
    loaded->m_actualSize = 16;
    ASSERT_EQ(loaded->m_nameAsString.setExternalBuffer(StoredClass::kName, 0), Result::Ok);
    loaded->m_defaultBufferStorage.setExternalStorage(file.images[0], 16);
    loaded->m_validationBufferStorage.setExternalStorage(file.images[1], 16);
    loaded->m_writeMaskBufferStorage.setExternalStorage(file.images[2], 16);
    auto* member = PReflection::fromHandle<PClassDataMemberDynamic>(members->getObject(0));
    member->m_classDescriptor = loaded;
    member->m_type = getType<PUInt32>();
    member->m_offset = 0;
    // Set although the name is borrowed: the fixup has to clear the flag, so that the text is not
    // taken for the member's own.
    member->m_flags = MemberFlags::OwnedName;
    ASSERT_EQ(member->m_nameAsString.setExternalBuffer(StoredClass::kMemberName, 0), Result::Ok);
    for (PInstanceList* list : {classes, members})
        list->m_objectsConstructed = 1;

    // Read after built was registered and just before the fixup, so it is the number the next
    // class gets.
    uint32_t nextId = PClassDescriptor::getClassCounter();
    // Classes before members: a member belongs to the class that m_classDescriptor points to, so
    // that class is set up first.
    ASSERT_EQ(meta->postLoadFixup(classes), Result::Ok);
    ASSERT_EQ(memberMeta->postLoadFixup(members), Result::Ok);

    EXPECT_EQ(cluster->getClassDescriptor("Loaded"), loaded); // the built class is gone
    EXPECT_EQ(loaded->getNamespace(), cluster.get());
    EXPECT_TRUE(loaded->isRegistered());
    EXPECT_EQ(loaded->getClassId(), nextId);
    EXPECT_STREQ(loaded->getName(), "Loaded");
    EXPECT_EQ(loaded->findDataMember("m_count"), member);
    EXPECT_STREQ(member->getName(), "m_count");
    EXPECT_EQ(member->getFlags() & MemberFlags::OwnedName, 0u); // the file owns it
    EXPECT_EQ(loaded->getSize(), 16u);
    // The stored count already included the member, so attaching it during the fixup must not
    // raise the number to 2.
    EXPECT_EQ(loaded->m_currentMemberCount, 1);

    PBase* object = cluster->create(1, loaded);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(PReflection::fromHandle<DynamicBase12>(object)->m_b, 2);
    EXPECT_EQ(*static_cast<uint32_t*>(member->getAddress(object)), 42u);
    cluster.reset(); // objects, then members, then classes
}

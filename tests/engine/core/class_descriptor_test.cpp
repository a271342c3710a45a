/*
 * Exercises class descriptors from construction to destruction, using small sample classes whose
 * layouts provoke particular cases: padding, self-pointers, a base that is not at the start,
 * borrowed children. The samples are described by registration macros and hooks, and most tests
 * then build their descriptors and register their members through one helper. Requesting an image
 * builds the default object and its masks, which padding resets and instance construction are
 * checked against. Descriptors of real classes are shared by the whole process, while tests that
 * need faulty or short-lived classes make local descriptors in a namespace of their own.
 */
#include <cstring>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "engine/core/type_registry.h"
#include "tests/engine/core/reflection_test_support.h"

namespace ReflectionTest {

// With 8-byte pointers the size is 24: bytes 6-7 and 20-23 belong to no member. Tests below use
// these offsets as literal numbers, so changing a member here means changing them too.
struct Shape : Vudad::PBase
{
    int32_t m_id = 7;
    int16_t m_small = 3; // two padding bytes follow
    Vudad::PClassDescriptor* m_link = nullptr;
    float m_scale = 1.5f; // four padding bytes follow
    int32_t getId() const { return m_id; }
};

// Adds an 8-byte value and single-byte elements, so that swapping can be seen to change the former
// and leave the latter.
struct Circle : Shape
{
    double m_radius = 2.0;
    uint8_t m_bytes[3] = {1, 2, 3};
};

struct Square : Shape
{
    int32_t m_side = 4;
};

// The member stores the address at which the object was constructed, so its bytes depend on where
// it is built.
struct SelfPointing : Vudad::PBase
{
    SelfPointing* m_self = this;
};

struct Holder : Vudad::PBase
{
    Vudad::PArray<Vudad::PString> m_names;
    Vudad::PSharray<Vudad::PString> m_tags;
    Vudad::PString m_label;
};

// The pure virtual function rules out creating an instance, which is why it is registered as
// Abstract.
struct AbstractThing : Vudad::PBase
{
    virtual ~AbstractThing() = default;
    virtual void act() = 0;
    int32_t m_value = 0;
};

// Eight bytes that push the Shape part of Offset away from its start. Offset is registered with
// Shape as its parent, and m_prefixWord is not registered at all.
struct Prefix
{
    int64_t m_prefixWord = 5;
};

// The PBase part lies behind a word of another base.
struct Offset : Prefix, Shape
{
    int32_t m_own = 9;
};

// Counts destructor calls in a static shared by all instances, so a test must reset it before it
// measures.
struct Counted
{
    static inline int s_destroyed = 0;
    ~Counted() { ++s_destroyed; }
    int32_t m_value = 0;
};

struct Packet : Vudad::PBase
{
    uint32_t m_childCount = 0;
    Counted m_children[2];
    Counted* m_borrowed[1] = {};
};

// The type of m_asset is decided per object: the registration below ties it to getAssetType, which
// returns whatever m_assetType holds at that moment.
struct Reference : Vudad::PBase
{
    enum Mode : uint32_t
    {
        Strong = 1
    };
    Vudad::PBase* m_asset = nullptr;
    Vudad::PClassDescriptor* m_assetType = nullptr;
    Mode m_mode = Strong;
    Vudad::PClassDescriptor* getAssetType() const { return m_assetType; }
};

struct Clock
{
    static double now() { return 1.5; }
};

// Declaring a constructor that takes an int suppresses the implicit default one, matching the kind
// it is registered with.
struct FixedPacket : Vudad::PBase
{
    explicit FixedPacket(int) {}
};

// The single byte before the shared array leaves a gap up to the array's alignment, which gives
// the class padding to reset.
struct SmallTags : Vudad::PBase
{
    uint8_t m_flag = 1;
    Vudad::PSharray<int32_t> m_tags;
};

// The virtual destructor gives objects a hidden table pointer, so zeroed memory with the right
// m_value would still not be a usable object.
struct LateArrival : Vudad::PBase
{
    virtual ~LateArrival() = default;
    int32_t m_value = 11;
};

} // namespace ReflectionTest


// Flags given here are not the final ones: m_link is registered with 0, yet its record carries
// MemberFlags::Pointer, taken from the member's type.
VUDAD_CLASS_BEGIN(ReflectionTest::Shape, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_id, 0)
    VUDAD_MEMBER(m_small, 0)
    VUDAD_MEMBER(m_link, 0)
    VUDAD_MEMBER(m_scale, 0)
    VUDAD_METHOD("getId", &Class::getId)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::Circle, ReflectionTest::Shape, Concrete)
    VUDAD_MEMBER(m_radius, 0)
    VUDAD_MEMBER(m_bytes, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::Square, ReflectionTest::Shape, Concrete)
    VUDAD_MEMBER(m_side, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::SelfPointing, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_self, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::Holder, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_names, 0)
    VUDAD_MEMBER(m_tags, 0)
    VUDAD_MEMBER(m_label, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::AbstractThing, Vudad::PBase, Abstract)
    VUDAD_MEMBER(m_value, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::Offset, ReflectionTest::Shape, Concrete)
    VUDAD_MEMBER(m_own, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::SmallTags, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_flag, 0)
    VUDAD_MEMBER(m_tags, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::LateArrival, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_value, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::Counted, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_value, 0)
VUDAD_CLASS_END()

namespace Vudad {

// The children of a packet are the records it holds, and the one it borrows.
template <>
struct PClassHooks<ReflectionTest::Packet>
{
    // Both arrays are handed over with their element count. The Pointer flag marks the second as
    // an array of addresses rather than of records, and those targets are not the packet's to
    // destroy.
    static void visitChildren(void* object, PIChildClassVisitor& visitor)
    {
        auto* packet = static_cast<ReflectionTest::Packet*>(object);
        visitor.visitChild(packet->m_children, 2, getClassDescriptor<ReflectionTest::Counted>(), 0);
        visitor.visitChild(packet->m_borrowed, 1, getClassDescriptor<ReflectionTest::Counted>(), MemberFlags::Pointer);
    }
};

template <>
struct PClassHooks<ReflectionTest::FixedPacket>
{
    static void visitChildren(void*, PIChildClassVisitor&) {}
};

} // namespace Vudad

// Attribute10 is kept alongside the Pointer and DynamicType flags that the record gains. The last
// argument of the enumeration entry, 1, becomes the record's m_value.
VUDAD_CLASS_BEGIN(ReflectionTest::Reference, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_asset, Vudad::MemberFlags::Attribute10)
    VUDAD_DYNAMIC_TYPE(m_asset, &Class::getAssetType)
    VUDAD_MEMBER(m_assetType, 0)
    VUDAD_ENUM_MEMBER(m_mode, 0, 1)
VUDAD_CLASS_END()

VUDAD_WRAPPER_BEGIN(ReflectionTest::Clock)
    VUDAD_FUNCTION("GetTime", &Class::now)
VUDAD_WRAPPER_END()

VUDAD_CLASS_BEGIN(ReflectionTest::Packet, Vudad::PBase, Header)
    VUDAD_MEMBER(m_childCount, 0)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ReflectionTest::FixedPacket, Vudad::PBase, HeaderWithoutDefaultConstructor)
VUDAD_CLASS_END()

using namespace Vudad;
using namespace ReflectionTest;

namespace {

// Works in two passes, so each listed class has its descriptor before any of them registers
// members that may refer to another. Callers list a parent ahead of its children, as in Shape,
// Circle. Tests sharing a process pass the same classes repeatedly, so both steps have to tolerate
// being run again.
template <typename... T>
void constructAndRegister()
{
    constructCoreClassDescriptors();
    (constructClassDescriptor<T>(), ...);
    (getClassDescriptor<T>()->registerMembers(), ...);
}

// Copies the bytes, so a snapshot stays as it was when the source object is changed afterwards.
std::vector<unsigned char> bytesOf(const void* data, size_t size)
{
    auto* bytes = static_cast<const unsigned char*>(data);
    return {bytes, bytes + size};
}

// Masks out the bits that depend on the registered kind; others, such as Registered or
// DefaultBufferBuilt, vary with what has already run.
constexpr uint32_t kKindFlags = ClassFlags::Abstract | ClassFlags::Header | ClassFlags::NoDefaultConstructor;

} // namespace

TEST(ClassDescriptor, PBaseIsEmptyWithoutFlagsAndHasNoPaddingOnceBuilt)
{
    constructCoreClassDescriptors();
    PClassDescriptor* base = getClassDescriptor<PBase>();
    EXPECT_EQ(base, getType<PBase>());
    EXPECT_STREQ(base->getName(), "PBase");
    // The descriptor reports 0 although sizeof of a C++ class is never less than 1.
    EXPECT_EQ(base->getSize(), 0u);
    EXPECT_EQ(base->getAlignment(), 1u);
    EXPECT_EQ(base->getParent(), nullptr);
    EXPECT_EQ(base->getFlags() & (kKindFlags | ClassFlags::Dynamic), 0u);

    // The image is requested first because NoPadding is a result of building it and cannot be
    // relied on earlier.
    ASSERT_NE(base->getDefaultBuffer(), nullptr);
    EXPECT_TRUE(base->getFlags() & ClassFlags::NoPadding);
}

TEST(ClassDescriptor, KindsSetTheirFlagsAndAbstractKindsRegisterAlignment16)
{
    constructAndRegister<Shape, AbstractThing, Packet, FixedPacket>();
    struct Row
    {
        PClassDescriptor* descriptor;
        uint32_t kindFlags;
        uint32_t alignment;
    };
    // Abstract rows expect a fixed 16, the others their native alignof. FixedPacket shows that two
    // kind bits can be set together.
    const Row rows[] = {
        {getClassDescriptor<Shape>(), 0, alignof(Shape)},
        {getClassDescriptor<AbstractThing>(), ClassFlags::Abstract, 16},
        {getClassDescriptor<PNamespace>(), ClassFlags::Abstract, 16}, // not a multiple of 16 in size
        {getClassDescriptor<PClassDescriptor>(), ClassFlags::Abstract, 16},
        {getClassDescriptor<PClassMember>(), ClassFlags::NoDefaultConstructor, alignof(PClassMember)},
        {getClassDescriptor<PTypedObject>(), ClassFlags::NoDefaultConstructor, alignof(PTypedObject)},
        {getClassDescriptor<PString>(), 0, alignof(PString)},
        {getClassDescriptor<Packet>(), ClassFlags::Header, alignof(Packet)},
        {getClassDescriptor<FixedPacket>(), ClassFlags::Header | ClassFlags::NoDefaultConstructor, alignof(FixedPacket)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.descriptor->getName());
        EXPECT_EQ(row.descriptor->getFlags() & kKindFlags, row.kindFlags);
        EXPECT_EQ(row.descriptor->getAlignment(), row.alignment);
        EXPECT_EQ(row.descriptor->getParent(), getClassDescriptor<PBase>());
    }
    // The raised alignment does not round up the size, which stays the native one.
    EXPECT_EQ(getClassDescriptor<PNamespace>()->getSize(), sizeof(PNamespace));
}

TEST(ClassDescriptor, RegistrationBuildsMembersAndMethodsOnceAndJoinsTheGlobalNamespace)
{
    constructAndRegister<Shape>();
    PClassDescriptor* shape = getClassDescriptor<Shape>();
    shape->registerMembers(); // a second run adds nothing
    EXPECT_TRUE(shape->isRegistered());
    // The class is entered under its bare name, without the ReflectionTest qualifier, both in the
    // namespace and in the type registry.
    EXPECT_EQ(PNamespace::GetGlobalNamespace().getClassDescriptor("Shape"), shape);
    EXPECT_EQ(findTypeByName("Shape"), shape);

    std::vector<std::string> names;
    for (PClassDataMember* member : shape->m_dataMembers)
        names.push_back(member->getName());
    // Members keep the order of their registration entries.
    EXPECT_EQ(names, (std::vector<std::string>{"m_id", "m_small", "m_link", "m_scale"}));
    EXPECT_EQ(shape->findDataMember("m_link")->getFlags(), MemberFlags::Pointer);
    // For a pointer member the recorded type is the class pointed to; that it is a pointer is told
    // by the flag alone.
    EXPECT_EQ(shape->findDataMember("m_link")->m_type, getClassDescriptor<PClassDescriptor>());
    EXPECT_EQ(shape->findDataMember("m_scale")->m_offset, int32_t(offsetof(Shape, m_scale)));
    int methods = 0;
    // Counting matches, rather than looking for one, would reveal a duplicate left by the second
    // registerMembers call.
    for (PClassMethod* method : shape->m_methods)
        methods += std::strcmp(method->getName(), "getId") == 0;
    EXPECT_EQ(methods, 1);
}

TEST(ClassDescriptor, AddDataMemberChecksSizeNameAndInheritedNames)
{
    // Declared before the descriptors so that it is destroyed after them.
    PNamespace nameSpace;
    TestDescriptor parent(&nameSpace, "Parent", 8);
    TestDescriptor child(&nameSpace, "Child", 8, &parent);
    // Constructing a member record also tries to add it to its class; isLinked tells whether that
    // succeeded.
    PClassDataMember inherited(&parent, getType<PUInt32>(), "m_a", 0, 0, ArrayKind::None);
    ASSERT_TRUE(inherited.isLinked());

    // The name is already taken in Parent, and inherited names count as duplicates even though
    // Child itself has no such member.
    PClassDataMember sameName(&child, getType<PUInt32>(), "m_a", 0, 0, ArrayKind::None);
    // 4 + 4 = 8 just fits the class size of 8, while offset 5 would end at 9 and is refused.
    PClassDataMember endsAtSize(&child, getType<PUInt32>(), "m_end", 4, 0, ArrayKind::None);
    PClassDataMember oneBeyond(&child, getType<PUInt32>(), "m_beyond", 5, 0, ArrayKind::None);
    PClassDataMember nameless(&child, getType<PUInt32>(), nullptr, 0, 0, ArrayKind::None);
    EXPECT_FALSE(sameName.isLinked());
    EXPECT_TRUE(endsAtSize.isLinked());
    EXPECT_FALSE(oneBeyond.isLinked());
    EXPECT_FALSE(nameless.isLinked());
    // A constructor cannot return a result, so the refused records are added once more by hand to
    // see the reason for each refusal.
    EXPECT_EQ(child.addDataMember(&sameName, 4), Result::AlreadyExists);
    EXPECT_EQ(child.addDataMember(&oneBeyond, 4), Result::InvalidArgument);
    EXPECT_EQ(child.addDataMember(&nameless, 4), Result::NotInitialized);

    // A fixed array is checked by its first element only.
    PClassDataMemberArrayFixedSize array(&child, getType<PUInt16>(), "m_array", 6, 0, 4);
    // The first element ends at 6 + 2 = 8 and fits, though four elements would reach byte 14.
    EXPECT_TRUE(array.isLinked());
}

TEST(ClassDescriptor, OverlappingMembersAreReportedAndStopTheMaskBuild)
{
    PNamespace nameSpace;
    TestDescriptor overlapping(&nameSpace, "Overlap", 8);
    // One 8-byte image each for defaults, validation and write mask, matching the size given to
    // the descriptor.
    unsigned char images[3][8];
    overlapping.setDefaultBuffer(images[0]);
    overlapping.setValidationBuffer(images[1]);
    overlapping.setWriteMaskBuffer(images[2]);
    PClassDataMember first(&overlapping, getType<PUInt32>(), "m_a", 0, 0, ArrayKind::None);
    // Covers bytes 2-5 and so shares bytes 2 and 3 with the first member. Adding it succeeds; the
    // clash is noticed when the masks are built.
    PClassDataMember second(&overlapping, getType<PUInt32>(), "m_b", 2, 0, ArrayKind::None);
    LogCapture log;
    // Called for its side effect of building the images, with the log capture already in place.
    overlapping.getDefaultBuffer();
    EXPECT_TRUE(log.contains(MessageWarning, "Data Member m_b on class Overlap overlaps existing data members\n"));
    EXPECT_FALSE(overlapping.getFlags() & ClassFlags::NoPadding);
}

TEST(ClassDescriptor, ImagesHoldTheConstructedDefaultsAndMaskMembersPointersAndPadding)
{
    constructAndRegister<Shape>();
    PClassDescriptor* shape = getClassDescriptor<Shape>();
    const unsigned char* image = shape->getDefaultBuffer();
    Shape reference;
    // Members are compared one by one, because padding in a plain local Shape has no defined
    // content.
    EXPECT_EQ(std::memcmp(image + offsetof(Shape, m_id), &reference.m_id, 4), 0);
    EXPECT_EQ(std::memcmp(image + offsetof(Shape, m_scale), &reference.m_scale, 4), 0);
    EXPECT_EQ(image[6], 0xA5); // padding keeps the fill

    std::vector<unsigned char> validation = bytesOf(shape->getValidationBuffer(), sizeof(Shape));
    std::vector<unsigned char> writeMask = bytesOf(shape->getWriteMaskBuffer(), sizeof(Shape));
    // Native layout: id 0-3, small 4-5, padding 6-7, link 8-15 (an 8-byte pointer), scale 16-19, padding 20-23.
    ASSERT_EQ(sizeof(Shape), 24u);
    // The two masks are not complements. Validation marks padding with 0xFF, the write mask marks
    // bytes to be written, and the pointer in bytes 8-15 is 0 in both: it is a member, but not
    // written.
    const std::vector<unsigned char> expectedValidation = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::vector<unsigned char> expectedWriteMask = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    EXPECT_EQ(validation, expectedValidation);
    EXPECT_EQ(writeMask, expectedWriteMask);
    EXPECT_FALSE(shape->getFlags() & ClassFlags::NoPadding);
    EXPECT_TRUE(shape->getFlags() & ClassFlags::DefaultBufferBuilt);

    PBase* defaultObject = shape->getDefaultObject();
    // The addresses agree because the PBase part of Shape lies at its start; Offset below shows
    // the other case.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(defaultObject), image);
    EXPECT_TRUE(shape->getFlags() & ClassFlags::DefaultObjectHandedOut);
}

TEST(ClassDescriptor, ArrayCountWriteMaskLeavesOutTheNotOwnedBit)
{
    constructAndRegister<Holder>();
    // The cast is valid because the array type is itself described by a class descriptor.
    // Registering Holder is what brings that descriptor into being here.
    PClassDescriptor* names = static_cast<PClassDescriptor*>(findTypeByName("PArray<PString>"));
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names, getClassDescriptor<Holder>()->findDataMember("m_names")->m_type);
    EXPECT_TRUE(names->isRegistered());
    uint32_t countMask;
    std::memcpy(&countMask, names->getWriteMaskBuffer() + offsetof(PArray<PString>, m_count), 4);
    // Bit 31 of the count is the not-owned mark. Leaving it out of the mask keeps it from being
    // written along with the count.
    EXPECT_EQ(countMask, 0x7FFFFFFFu);
    PClassDataMember* count = names->findDataMember("m_count");
    const PAnnotationKind impostor = {"WriteMask", 0}; // kinds are told apart by address
    EXPECT_NE(count->findAnnotation(&g_writeMaskAnnotationKind), nullptr);
    EXPECT_EQ(count->findAnnotation(&impostor), nullptr);
    // The storage pointer is neither padding nor written.
    const unsigned char* storageMask = names->getWriteMaskBuffer() + offsetof(PArray<PString>, m_els);
    EXPECT_EQ(bytesOf(storageMask, sizeof(void*)), std::vector<unsigned char>(sizeof(void*), 0));

    PClassDescriptor* tags = static_cast<PClassDescriptor*>(findTypeByName("PSharray<PString>"));
    ASSERT_NE(tags, nullptr);
    std::memcpy(&countMask, tags->getWriteMaskBuffer() + offsetof(PSharray<PString>, m_count), 4);
    EXPECT_EQ(countMask, 0x7FFFFFFFu);
    PClassDescriptor* holder = getClassDescriptor<Holder>();
    holder->getValidationBuffer();
    EXPECT_TRUE(holder->getFlags() & ClassFlags::HasSharedArray);
}

TEST(ClassDescriptor, PositionDependantConstructorIsReportedAndTheFirstImageKept)
{
    constructAndRegister<SelfPointing>();
    PClassDescriptor* descriptor = getClassDescriptor<SelfPointing>();
    LogCapture log;
    // Instances built at two different addresses hold different m_self values, and this difference
    // is how the dependence on position shows.
    const unsigned char* image = descriptor->getDefaultBuffer();
    EXPECT_TRUE(log.contains(MessageWarning,
                             "Class 'SelfPointing' has a position dependant constructor and should be marked as "
                             "having no default constructor to avoid usage of the default buffer\n"));
    void* stored;
    std::memcpy(&stored, image + offsetof(SelfPointing, m_self), sizeof(stored));
    EXPECT_EQ(stored, descriptor->m_validationBuffer); // the scratch instance was built there
}

TEST(ClassDescriptor, IsTypeOfWalksUpAndFindMethodStaysInTheClass)
{
    constructAndRegister<Shape, Circle>();
    PClassDescriptor* shape = getClassDescriptor<Shape>();
    PClassDescriptor* circle = getClassDescriptor<Circle>();
    // A class counts as its own type, so the upward walk starts at the class itself and not at its
    // parent.
    EXPECT_TRUE(circle->isTypeOf(*circle));
    EXPECT_TRUE(circle->isTypeOf(*shape));
    EXPECT_TRUE(circle->isTypeOf(*getClassDescriptor<PBase>()));
    EXPECT_FALSE(shape->isTypeOf(*circle));

    EXPECT_NE(shape->findMethod("getId"), nullptr);
    // Lookups differ on purpose here: methods are sought in the class alone, data members also in
    // its ancestors.
    EXPECT_EQ(circle->findMethod("getId"), nullptr);
    EXPECT_EQ(circle->findDataMember("m_id"), shape->findDataMember("m_id"));
    EXPECT_EQ(circle->findDataMember(nullptr), nullptr);
}

TEST(ClassDescriptor, OnlyTheLastIssuedIdGoesBackToTheCounter)
{
    PNamespace nameSpace;
    auto first = std::make_unique<TestDescriptor>(&nameSpace, "First", 4);
    auto second = std::make_unique<TestDescriptor>(&nameSpace, "Second", 4);
    uint32_t secondId = second->getClassId();
    EXPECT_EQ(secondId, first->getClassId() + 1);
    EXPECT_EQ(PClassDescriptor::getClassCounter(), secondId + 1);
    first.reset();
    // The first id is not the latest one issued, so releasing it leaves a gap. With ids 40 and 41
    // the counter stays at 42 here and drops to 41 once the second goes.
    EXPECT_EQ(PClassDescriptor::getClassCounter(), secondId + 1);
    second.reset();
    EXPECT_EQ(PClassDescriptor::getClassCounter(), secondId);
}

TEST(ClassDescriptor, ResetPaddingRestoresPaddingBytesOnly)
{
    constructAndRegister<Shape>();
    PClassDescriptor* shape = getClassDescriptor<Shape>();
    Shape objects[2];
    auto* bytes = reinterpret_cast<unsigned char*>(objects);
    // Fills members and padding alike, so any byte that changes later was changed by the reset.
    std::memset(bytes, 0x11, sizeof(objects));
    std::vector<unsigned char> before = bytesOf(bytes, sizeof(objects));

    // A count of zero is a success that touches nothing, whereas a null object with a count of one
    // fails.
    EXPECT_TRUE(shape->resetPaddingToDefault(objects, 0));
    EXPECT_EQ(bytesOf(bytes, sizeof(objects)), before);

    EXPECT_TRUE(shape->resetPaddingToDefault(objects, 2));
    for (size_t instance = 0; instance < 2; ++instance) {
        // The second object starts 24 bytes in, so this also checks the stride between instances.
        const unsigned char* object = bytes + instance * sizeof(Shape);
        EXPECT_EQ(object[0], 0x11);  // m_id keeps its value
        EXPECT_EQ(object[6], 0xA5);  // padding takes the default image's byte
        EXPECT_EQ(object[8], 0x11);  // the pointer is a member
        EXPECT_EQ(object[23], 0xA5);
    }
    EXPECT_FALSE(shape->resetPaddingToDefault(nullptr, 1));
}

TEST(ClassDescriptor, SwappingForwardThenBackwardRestoresAndLeavesPointersAlone)
{
    constructAndRegister<Shape, Circle>();
    PClassDescriptor* circle = getClassDescriptor<Circle>();
    Circle object;
    object.m_id = 0x01020304;
    object.m_link = circle;
    std::vector<unsigned char> before = bytesOf(&object, sizeof(object));

    // The true and false arguments select the direction, and the two calls also go through
    // different overloads, one taking void* and the other PBase*.
    EXPECT_TRUE(circle->swapEndianness(static_cast<void*>(&object), true));
    EXPECT_EQ(object.m_id, 0x04030201);
    EXPECT_EQ(object.m_link, circle);
    EXPECT_EQ(object.m_bytes[0], 1);
    // The bytes of 2.0 are 40 00 .. 00 from the top; reversed they read as a tiny denormal number.
    EXPECT_NE(object.m_radius, 2.0);

    circle->swapEndianness(static_cast<PBase*>(&object), false);
    // The comparison spans the whole object, so padding and the pointer must have survived both
    // passes as well.
    EXPECT_EQ(bytesOf(&object, sizeof(object)), before);
}

TEST(ClassDescriptor, ClassIndicesNumberTheHierarchyInPreOrder)
{
    constructAndRegister<Shape, Circle, Square, Holder>();
    // Indices are assigned for the hierarchy as it stands, so the classes have to be registered
    // first.
    ASSERT_EQ(PClassDescriptor::assignClassIndices(), Result::Ok);

    std::vector<PClassDescriptor*> classes;
    for (PClassDescriptor* descriptor : PNamespace::GetGlobalNamespace().getClasses())
        classes.push_back(descriptor);
    EXPECT_EQ(PClassDescriptor::getIndexedClassCount(), classes.size());

    std::set<int32_t> indices;
    for (PClassDescriptor* descriptor : classes)
        indices.insert(descriptor->getClassIndex());
    // The set drops duplicates, so equal sizes mean unique indices. With a smallest of 0 and a
    // largest of count - 1 they also leave no gaps.
    EXPECT_EQ(indices.size(), classes.size());
    EXPECT_EQ(*indices.begin(), 0);
    EXPECT_EQ(*indices.rbegin(), int32_t(classes.size()) - 1);

    for (PClassDescriptor* ancestor : classes) {
        int32_t descendants = 0;
        for (PClassDescriptor* other : classes)
            descendants += other != ancestor && other->isTypeOf(*ancestor);
        for (PClassDescriptor* other : classes) {
            int32_t index = other->getClassIndex();
            // In pre-order a class is followed directly by its descendants. With index 4 and two
            // descendants the range is 4 to 6, and being inside it must agree with isTypeOf, which
            // makes a type test possible with two integer comparisons.
            bool inRange = ancestor->getClassIndex() <= index && index <= ancestor->getClassIndex() + descendants;
            EXPECT_EQ(inRange, other->isTypeOf(*ancestor)) << ancestor->getName() << " / " << other->getName();
        }
    }
    EXPECT_EQ(getClassDescriptor<PBase>()->getClassIndex(), 0);
    int32_t shape = getClassDescriptor<Shape>()->getClassIndex();
    std::set<int32_t> children = {getClassDescriptor<Circle>()->getClassIndex(),
                                  getClassDescriptor<Square>()->getClassIndex()};
    // Compared as a set, because the order of the two siblings is left open.
    EXPECT_EQ(children, (std::set<int32_t>{shape + 1, shape + 2}));
}

TEST(ClassDescriptor, HandlesAndImagesFollowAPBasePartThatIsNotAtTheStart)
{
    constructAndRegister<Shape, Offset>();
    PClassDescriptor* shape = getClassDescriptor<Shape>();
    PClassDescriptor* offset = getClassDescriptor<Offset>();
    ASSERT_EQ(offset->m_offsetFromParent, int32_t(sizeof(Prefix))); // native layout: one 8-byte word
    shape->computeBaseOffsets();
    offset->computeBaseOffsets();
    // Shape has its PBase part at its start, so the whole distance of 8 comes from Prefix.
    EXPECT_EQ(offset->m_offsetToBase, 8);
    EXPECT_EQ(offset->m_offsetToBaseInAllocatedBlock, 8);

    Offset object;
    // The cast moves the address: the handle points 8 bytes into the object, where the PBase part
    // lies, and not at its start.
    PBase* handle = static_cast<PBase*>(&object);
    // The member's address must come out right from such a handle, both for a member of Offset
    // itself and for one inherited from Shape.
    EXPECT_EQ(offset->findDataMember("m_own")->getAddress(handle), &object.m_own);
    EXPECT_EQ(offset->findDataMember("m_id")->getAddress(handle), &object.m_id);

    PBase* defaultObject = offset->getDefaultObject();
    EXPECT_EQ(reinterpret_cast<unsigned char*>(defaultObject), offset->m_defaultBuffer + 8);
    // Going back down through Shape undoes the shift. A plain reinterpret_cast of the handle would
    // read m_prefixWord 8 bytes too far on.
    EXPECT_EQ(static_cast<Offset*>(static_cast<Shape*>(defaultObject))->m_prefixWord, 5);

    alignas(Offset) unsigned char storage[sizeof(Offset)] = {};
    // The caller passes the place of the PBase part, so construction has to begin 8 bytes earlier
    // to fill the storage from its first byte.
    PBase* made = offset->constructInstance(reinterpret_cast<PBase*>(storage + 8));
    ASSERT_EQ(made, reinterpret_cast<PBase*>(storage + 8));
    const Offset* built = reinterpret_cast<const Offset*>(storage);
    // m_prefixWord is not a registered member, so its value shows that the whole object was set up
    // and not just the described members.
    EXPECT_EQ(built->m_prefixWord, 5);
    EXPECT_EQ(built->m_own, 9);
    EXPECT_EQ(built->m_id, 7);
}

TEST(ClassDescriptor, HeaderClassesDestroyTheirChildrenButNotBorrowedOnes)
{
    constructAndRegister<Counted, Packet>();
    alignas(Packet) unsigned char storage[sizeof(Packet)];
    // Built in raw storage because destructInPlace ends its life; a plain local would have its
    // destructor run a second time at the end of the scope.
    Packet* packet = new (storage) Packet;
    // Clears whatever destructions happened before, for instance of temporaries or in earlier
    // tests.
    Counted::s_destroyed = 0;
    EXPECT_TRUE(getClassDescriptor<Packet>()->destructInPlace(packet));
    // Two children by the visitor, then two more as the packet's own members.
    EXPECT_EQ(Counted::s_destroyed, 4);
}

TEST(ClassDescriptor, DynamicTypesAndEnumerationMembers)
{
    constructAndRegister<Shape, Reference>();
    PClassDescriptor* descriptor = getClassDescriptor<Reference>();
    PClassDataMember* asset = descriptor->findDataMember("m_asset");
    EXPECT_EQ(asset->getFlags(), MemberFlags::Pointer | MemberFlags::Attribute10 | MemberFlags::DynamicType);
    Reference reference;
    // With no type set in the object, the member falls back to its declared type, PBase.
    EXPECT_EQ(asset->getType(&reference), getClassDescriptor<PBase>());
    reference.m_assetType = getClassDescriptor<Shape>();
    EXPECT_EQ(asset->getType(&reference), getClassDescriptor<Shape>());

    auto* mode = static_cast<PClassDataMemberEnum*>(descriptor->findDataMember("m_mode"));
    EXPECT_EQ(mode->getFlags(), MemberFlags::Enumeration);
    EXPECT_EQ(mode->m_value, 1u);
    // An enumeration member is recorded with the underlying type of its enum, here uint32_t.
    EXPECT_EQ(mode->m_type, getType<PUInt32>());
}

TEST(ClassDescriptor, WrappersAreBuiltByTheirGetterWithTheirFunctions)
{
    constructCoreClassDescriptors();
    // Clock is not passed to any construction step: asking for the descriptor builds it, and
    // asking again returns the same one.
    PClassDescriptor* clock = getClassDescriptor<Clock>();
    EXPECT_EQ(getClassDescriptor<Clock>(), clock);
    EXPECT_STREQ(clock->getName(), "Clock");
    EXPECT_EQ(clock->getParent(), nullptr);
    // Apart from Registered no flag is set, and a wrapper has no parent and no default image
    // either.
    EXPECT_EQ(clock->getFlags() & ~ClassFlags::Registered, 0u);
    EXPECT_EQ(clock->m_defaultBuffer, nullptr);
    EXPECT_TRUE(clock->isRegistered());
    ASSERT_NE(clock->findFunction("GetTime"), nullptr);
    // The result is read from the second eight bytes of this buffer, hence the size of 16 and the
    // offset of 8 below.
    alignas(8) unsigned char holder[16];
    // The wrapped function takes no arguments, so there is nothing for the cursor to point to.
    const unsigned char* cursor = nullptr;
    PCaller* getTime = clock->findFunction("GetTime")->m_caller;
    ASSERT_EQ(getTime->callTyped(nullptr, getTime->getResultType(), holder, &cursor), 1);
    double time;
    std::memcpy(&time, holder + 8, 8);
    EXPECT_EQ(time, 1.5);

    // Being registered and being findable by name are separate for a wrapper: isRegistered already
    // held above, but the name appears only after registerMembers.
    EXPECT_EQ(findTypeByName("Clock"), nullptr);
    clock->registerMembers(); // engine start enters wrappers into the registry
    EXPECT_EQ(findTypeByName("Clock"), clock);
    // Construction succeeds even on null here, as a wrapper has no object to build.
    EXPECT_TRUE(clock->constructInPlace(nullptr));
}

TEST(ClassDescriptor, RunTimeRecordsOwnTheirNamesAndGoWithTheirClass)
{
    char name[] = "made";
    PNamespace nameSpace;
    auto descriptor = std::make_unique<TestDescriptor>(&nameSpace, "Runtime", 4);
    PClassDataMember member(descriptor.get(), getType<PUInt32>(), name, 0, MemberFlags::OwnedName, ArrayKind::None);
    // OwnedName makes the record keep its own copy: the address differs from the local array while
    // the text is equal.
    EXPECT_NE(member.getName(), name);
    EXPECT_STREQ(member.getName(), "made");

    // The record comes from the engine's allocator because the descriptor takes it over and frees
    // it; a record on the stack must not be added this way.
    void* block = engineAllocate(sizeof(PClassMethod), alignof(PClassMethod));
    auto* method = new (block) PClassMethod(descriptor.get(), name, MemberFlags::OwnedName);
    descriptor->addMethod(method);
    EXPECT_EQ(descriptor->findMethod("made"), method);
    descriptor.reset(); // frees the record; the sanitizer reports a leak otherwise
    // The data member lives on the stack and outlasts its class, which has to unlink it when it
    // goes.
    EXPECT_FALSE(member.isLinked());
}

TEST(ClassDescriptor, AnInstanceOfAClassWhoseImageWasNeverBuiltIsStillConstructed)
{
    constructCoreClassDescriptors();
    // Construction alone, without registering members or requesting an image, leaves the
    // descriptor in the state under test.
    constructClassDescriptor<LateArrival>();
    PClassDescriptor* late = getClassDescriptor<LateArrival>();
    ASSERT_FALSE(late->getFlags() & ClassFlags::DefaultBufferBuilt);

    // Zeroed, so a correct table pointer or value found later must come from constructInstance.
    alignas(LateArrival) unsigned char storage[sizeof(LateArrival)] = {};
    ASSERT_NE(late->constructInstance(reinterpret_cast<PBase*>(storage)), nullptr);
    auto* made = reinterpret_cast<LateArrival*>(storage);
    EXPECT_EQ(made->m_value, 11);
    LateArrival reference;
    // On the usual ABIs the table pointer occupies the first bytes, so they must equal those of an
    // ordinarily constructed object.
    EXPECT_EQ(std::memcmp(storage, &reference, sizeof(void*)), 0); // a usable object, table and all
}

TEST(ClassDescriptor, PaddingResetKeepsTheBlockAddressOfASharrayOfSmallElements)
{
    constructAndRegister<SmallTags>();
    PClassDescriptor* tagsClass = getClassDescriptor<SmallTags>();
    // The images have to be built before the NoPadding flag below says anything.
    ASSERT_NE(tagsClass->getValidationBuffer(), nullptr);
    ASSERT_FALSE(tagsClass->getFlags() & ClassFlags::NoPadding); // the bytes after m_flag

    SmallTags tags;
    ASSERT_EQ(tags.m_tags.resize(2), 0u);
    tags.m_tags.getStorage()[1] = 42;
    // Remembered before the reset: if bytes of m_tags were taken for padding, the reset would
    // overwrite them with the default image and lose this address.
    const int32_t* storage = tags.m_tags.getStorage();
    ASSERT_TRUE(tagsClass->resetPaddingToDefault(&tags, 1));
    EXPECT_EQ(tags.m_tags.getStorage(), storage);
    EXPECT_EQ(tags.m_tags.getStorage()[1], 42);
}

/*
 * Checks the reflection data of the input source, action and mapper classes: names, parents,
 * flags, data members, and building an object through its descriptor. The fixture constructs the
 * descriptors and registers the input classes once for the suite, and the tests read that shared
 * state. Member tables are flattened into plain records, so a whole table is compared in one step,
 * order included. The last test goes the other way, from live objects back to the descriptors they
 * record.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/basic_types.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/class_member.h"
#include "engine/core/namespace.h"
#include "engine/framework/input_classes.h"
#include "engine/framework/input_semantics.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// The unnamed parameter only lets the pack be deduced from a list object such as PInputClasses{};
// with classes named explicitly the default argument fills it. The comma fold runs left to right,
// so descriptors are built in list order.
template <typename... T> void construct(PInputClassList<T...> = {})
{
    (constructClassDescriptor<T>(), ...);
}

// The descriptors built as static start-up would, then the input classes registered.
class InputReflection : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        construct<PBase, PClassDescriptor, PClassMember, PNamespace, PString, PTypedObject>();
        // Keeps PBase from being registered again if its members are already in place.
        if (!getClassDescriptor<PBase>()->isRegistered())
            getClassDescriptor<PBase>()->registerMembers();
        construct(PInputClasses{});
        // Runs after the whole list is constructed, so each class in it has its descriptor before
        // members are registered. If the repeat call appended, PInputSource would show eight
        // members instead of four.
        registerInputClasses();
        registerInputClasses(); // a second registration adds nothing
    }
};

// Owns copies of the strings, so two shapes match by text and not by pointer.
struct MemberShape
{
    std::string name;
    std::string type;
    uint32_t flags;
};

std::vector<MemberShape> members(PClassDescriptor* descriptor)
{
    std::vector<MemberShape> shapes;
    // A missing type or type name becomes an empty string, since building std::string from null is
    // undefined. Such a member then shows up as a mismatch, not a crash.
    for (PClassDataMember* member : descriptor->m_dataMembers)
        shapes.push_back({member->m_name,
                          member->m_type && member->m_type->m_name ? member->m_type->m_name : "",
                          member->m_flags});
    return shapes;
}

// Sits in the same namespace as MemberShape so that the std::vector comparison finds it through
// argument-dependent lookup.
bool operator==(const MemberShape& a, const MemberShape& b)
{
    return a.name == b.name && a.type == b.type && a.flags == b.flags;
}

// GoogleTest picks this up by the same lookup and prints a failing member as m_id:PUInt32:0
// instead of raw bytes.
void PrintTo(const MemberShape& shape, std::ostream* out)
{
    *out << shape.name << ":" << shape.type << ":" << shape.flags;
}

} // namespace

TEST_F(InputReflection, TheSourcesAreTabledWithTheirSemanticMembers)
{
    PClassDescriptor* source = getClassDescriptor<PInputSource>();
    EXPECT_STREQ(source->getName(), "PInputSource");
    EXPECT_TRUE(source->isAbstract());
    EXPECT_EQ(source->getAlignment(), 16u);
    EXPECT_EQ(source->getParent(), getClassDescriptor<PBase>());
    // Semantic members carry flags 2 and the plain values 0. The recorded type is the bare class
    // name, although m_typeSemantic is a pointer.
    EXPECT_EQ(members(source), (std::vector<MemberShape>{{"m_typeSemantic", "PInputTypeSemantic", 2},
                                                         {"m_id", "PUInt32", 0},
                                                         {"m_invert", "bool", 0},
                                                         {"m_scale", "float", 0}}));

    struct Case
    {
        PClassDescriptor* descriptor;
        const char* name;
        std::vector<MemberShape> members;
    };
    // Each row lists only what the class itself adds. The four members of PInputSource are absent
    // because they belong to the parent's table.
    const Case cases[] = {
        {getClassDescriptor<PInputSourceKey>(),
         "PInputSourceKey",
         {{"m_positiveKeySemantic", "PInputKeySemantic", 2},
          {"m_negativeKeySemantic", "PInputKeySemantic", 2}}},
        {getClassDescriptor<PInputSourceJoypadButton>(),
         "PInputSourceJoypadButton",
         {{"m_positiveButtonSemantic", "PInputJoypadButtonSemantic", 2},
          {"m_negativeButtonSemantic", "PInputJoypadButtonSemantic", 2}}},
        {getClassDescriptor<PInputSourceJoypadAxis>(),
         "PInputSourceJoypadAxis",
         {{"m_joypadAxisSemantic", "PInputAxisSemantic", 2}}},
        {getClassDescriptor<PInputSourceMouseButton>(),
         "PInputSourceMouseButton",
         {{"m_mouseButtonSemantic", "PInputMouseButtonSemantic", 2}}},
        {getClassDescriptor<PInputSourceMouseDeltaY>(),
         "PInputSourceMouseDeltaY",
         {{"m_modifierButtonSemantic", "PInputMouseButtonSemantic", 2},
          {"m_modifierKeySemantic", "PInputKeySemantic", 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.descriptor->getName(), c.name);
        EXPECT_EQ(c.descriptor->getParent(), source) << c.name;
        EXPECT_NE(c.descriptor->getFlags() & ClassFlags::NoDefaultConstructor, 0u) << c.name;
        // Null storage is enough here, as a class flagged NoDefaultConstructor is expected to
        // refuse before any object is built.
        EXPECT_FALSE(c.descriptor->constructInPlace(nullptr)) << c.name;
        EXPECT_EQ(members(c.descriptor), c.members) << c.name;
        EXPECT_TRUE(c.descriptor->isRegistered()) << c.name;
    }
    EXPECT_STREQ(getClassDescriptor<PInputSourceMotionAngularVelocityZ>()->getName(),
                 "PInputSourceMotionAngularVelocityZ");
}

TEST_F(InputReflection, ATouchSourceBuiltThroughItsDescriptorHasItsDefaults)
{
    PClassDescriptor* descriptor = getClassDescriptor<PInputSourceTouchRotate>();
    EXPECT_EQ(descriptor->getParent(), getClassDescriptor<PInputSource>());
    // A plain byte array has no more than byte alignment guaranteed, while the base class alone
    // reports 16, so the alignment is asked for explicitly.
    alignas(PInputSourceTouchRotate) unsigned char storage[sizeof(PInputSourceTouchRotate)];
    // Must stop the test on failure, because the reads below would otherwise touch uninitialised
    // bytes.
    ASSERT_TRUE(descriptor->constructInPlace(storage));
    auto* rotate = reinterpret_cast<PInputSourceTouchRotate*>(storage);
    EXPECT_EQ(rotate->m_scale, 1.0f);
    EXPECT_EQ(rotate->m_id, 0u);
    EXPECT_FALSE(rotate->m_invert);
    EXPECT_STREQ(rotate->m_typeSemantic->m_name, "TouchRotate");
    EXPECT_EQ(rotate->m_classDescriptor, descriptor);
    // The byte array runs no destructor of its own, so the object is ended by hand. The call takes
    // the handle that handleOf gives, not the raw storage address.
    EXPECT_TRUE(descriptor->destructInPlace(descriptor->handleOf(storage)));
}

TEST_F(InputReflection, TheActionAndTheMapperHoldTheirArraysAsEngineArrays)
{
    PClassDescriptor* action = getClassDescriptor<PInputAction>();
    // Unlike the semantic members, the array's type name spells out its element with the pointer
    // star.
    EXPECT_EQ(members(action), (std::vector<MemberShape>{{"m_name", "PString", 0},
                                                         {"m_arraySize", "PUInt32", 0},
                                                         {"m_inputSources", "PArray<PInputSource *>", 0}}));
    EXPECT_EQ(action->findDataMember("m_inputSources")->getArrayKind(), ArrayKind::VudadArray);
    EXPECT_NE(action->findMethod("getInputAt"), nullptr);
    EXPECT_NE(action->findMethod("getInputType"), nullptr);

    PClassDescriptor* mapper = getClassDescriptor<PInputMapper>();
    EXPECT_FALSE(mapper->isAbstract());
    EXPECT_EQ(members(mapper), (std::vector<MemberShape>{{"m_arraySize", "PUInt32", 0},
                                                         {"m_inputActions", "PArray<PInputAction *>", 0}}));
    PInputMapper object;
    // The handle of an object is its PBase address, which is why the expected side is a cast and
    // not the plain object address.
    EXPECT_EQ(mapper->handleOf(&object), static_cast<PBase*>(&object));
}

TEST_F(InputReflection, SourcesRecordTheirOwnClass)
{
    PInputAction action("Jump");
    // Zero means success. Sources are indexed in the order added, so the key is input 0 and the
    // mouse delta input 1.
    ASSERT_EQ(
        action.addSource(new PInputSourceKey(0, findInputSemantic<PInputKeySemantic>("Key_Space"), nullptr)),
        0u);
    ASSERT_EQ(action.addSource(new PInputSourceMouseDeltaX(nullptr, nullptr)), 0u);
    EXPECT_EQ(action.getInputType(0), getClassDescriptor<PInputSourceKey>());
    EXPECT_EQ(action.getInputType(1), getClassDescriptor<PInputSourceMouseDeltaX>());
    // Shows that the check on input 1 could not pass through a descriptor shared by the two mouse
    // delta classes.
    EXPECT_NE(getClassDescriptor<PInputSourceMouseDeltaX>(), getClassDescriptor<PInputSourceMouseDeltaY>());
    // Only the base pointer is known here, yet the descriptor stored in the object is the concrete
    // class's and still leads to the right PBase address.
    PInputSource* source = action.m_inputSources.m_els[0];
    EXPECT_EQ(source->m_classDescriptor->handleOf(source), static_cast<PBase*>(source));
}

/*
 * Tests how class descriptors join, leave and are found in namespaces. Descriptors are built with
 * a namespace, a name and perhaps a parent, and then add themselves; the namespace keeps each
 * child behind its parent, looks classes up by name and, on initialisation, computes offsets and
 * builds images. Most tests use a local namespace, while the lookup test also uses the global one
 * and therefore removes its classes again at the end.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/namespace.h"
#include "tests/engine/core/reflection_test_support.h"

using namespace Vudad;
using namespace ReflectionTest;

namespace {

// Keeps the namespace's own order, so comparisons check where a class was inserted as well as
// whether it is there.
std::vector<std::string> classNames(const PNamespace& nameSpace)
{
    std::vector<std::string> names;
    for (PClassDescriptor* descriptor : nameSpace.getClasses())
        names.push_back(descriptor->getName());
    return names;
}

// A descriptor with images, so that initialisation can build them.
struct ImagedDescriptor : TestDescriptor
{
    ImagedDescriptor(PNamespace* nameSpace, const char* name, PClassDescriptor* parent = nullptr)
        : TestDescriptor(nameSpace, name, 4, parent)
    {
        setDefaultBuffer(images[0]);
        setValidationBuffer(images[1]);
        setWriteMaskBuffer(images[2]);
    }
    // Three images of 4 bytes each, matching the size of 4 passed to the base: default values,
    // validation and write mask in that order.
    unsigned char images[3][4] = {};
};

} // namespace

TEST(Namespace, ClassesFollowTheirParentNewestFirst)
{
    PNamespace nameSpace;
    TestDescriptor parent(&nameSpace, "Parent", 4);
    TestDescriptor older(&nameSpace, "Older", 4, &parent);
    TestDescriptor younger(&nameSpace, "Younger", 4, &parent);
    TestDescriptor loner(&nameSpace, "Loner", 4);
    parent.addToNamespace();
    loner.addToNamespace();
    older.addToNamespace();
    younger.addToNamespace();
    // Loner has no parent and goes to the front, before Parent. Older is then put right behind
    // Parent, and Younger takes that same place and pushes Older back.
    EXPECT_EQ(classNames(nameSpace), (std::vector<std::string>{"Loner", "Parent", "Younger", "Older"}));
    EXPECT_TRUE(younger.isRegistered());

    younger.removeFromNamespace();
    EXPECT_FALSE(younger.isRegistered());
    EXPECT_EQ(classNames(nameSpace), (std::vector<std::string>{"Loner", "Parent", "Older"}));
}

TEST(Namespace, ATakenNameIsRefusedWithAMessage)
{
    PNamespace nameSpace;
    TestDescriptor first(&nameSpace, "Twin", 4);
    TestDescriptor second(&nameSpace, "Twin", 4);
    first.addToNamespace();
    // Capture starts after the first add, so the one line counted below comes from the refused
    // second descriptor.
    LogCapture log;
    second.addToNamespace();
    first.addToNamespace(); // the same class again: quietly nothing
    EXPECT_TRUE(log.contains(MessageInfo, "A class descriptor with the name \"Twin\" already exists in this namespace\n"));
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(classNames(nameSpace), (std::vector<std::string>{"Twin"}));
    EXPECT_EQ(nameSpace.getClassDescriptor("Twin"), &first);
    // The flag is therefore no proof that the class is listed: the lookup above returns the first
    // descriptor.
    EXPECT_TRUE(second.isRegistered()); // set in any case
}

TEST(Namespace, ChildNamespacesAreSearchedAfterTheGlobalOne)
{
    // The core classes must be registered first, because the test needs a real PBase in the global
    // namespace to compete with the one in the cluster.
    constructCoreClassDescriptors();
    PNamespace& global = PNamespace::GetGlobalNamespace();
    PNamespace cluster;
    TestDescriptor shadow(&cluster, "PBase", 4);
    TestDescriptor own(&cluster, "OnlyInTheCluster", 4);
    shadow.addToNamespace();
    own.addToNamespace();
    EXPECT_EQ(global.getClassDescriptor("OnlyInTheCluster"), &own);
    // Both namespaces have a PBase: a search from the global one stops at its own, while a search
    // from the cluster finds the shadow.
    EXPECT_EQ(global.getClassDescriptor("PBase"), getClassDescriptor<PBase>());
    EXPECT_EQ(cluster.getClassDescriptor("PBase"), &shadow);
    EXPECT_EQ(global.getClassDescriptor(nullptr), nullptr);

    own.removeFromNamespace();
    shadow.removeFromNamespace();
    EXPECT_EQ(global.getClassDescriptor("OnlyInTheCluster"), nullptr);
    // Removing its last class also unlinks the cluster, so the global search no longer visits it.
    EXPECT_FALSE(cluster.isLinked());
}

TEST(Namespace, InitialisationComputesOffsetsBuildsImagesAndWarnsAboutLateClasses)
{
    PNamespace nameSpace;
    ImagedDescriptor parent(&nameSpace, "Parent");
    ImagedDescriptor child(&nameSpace, "Child", &parent);
    child.m_offsetFromParent = 4;
    parent.addToNamespace();
    child.addToNamespace();
    EXPECT_EQ(child.m_offsetToBase, 0); // not computed before initialisation

    nameSpace.beginInitialisation();
    EXPECT_EQ(nameSpace.getState(), PNamespace::Initialised);
    // The parent lies at offset 0 and the child 4 bytes into it, so the sum is 0 + 4 = 4.
    EXPECT_EQ(child.m_offsetToBase, 4);
    EXPECT_EQ(child.m_offsetToBaseInAllocatedBlock, 4);
    EXPECT_TRUE(parent.getFlags() & ClassFlags::DefaultBufferBuilt);

    ImagedDescriptor late(&nameSpace, "Late", &child);
    LogCapture log;
    late.addToNamespace();
    EXPECT_TRUE(log.contains(MessageWarning, "Adding class 'Late' to namespace after initialization\n"));
    // A class added late gets its offset at once, without another initialisation. It sets no
    // offset from its parent here, and the result equals the child's 4.
    EXPECT_EQ(late.m_offsetToBase, 4);

    nameSpace.removeAllClasses();
    // Removing the classes also resets the state, so the namespace can be filled and initialised
    // again.
    EXPECT_EQ(nameSpace.getState(), PNamespace::NotInitialised);
    EXPECT_TRUE(nameSpace.getClasses().isEmpty());
    EXPECT_FALSE(parent.isRegistered());
}

TEST(Namespace, OnlyDynamicClassesAreDeleted)
{
    // Static because a member function of a local class cannot use the automatic variables of the
    // enclosing function; it is reset below so that a repeated run starts clean.
    static bool deleted;
    struct DynamicDescriptor : TestDescriptor
    {
        using TestDescriptor::TestDescriptor;
        ~DynamicDescriptor() override { deleted = true; }
    };
    deleted = false;
    PNamespace nameSpace;
    TestDescriptor keeper(&nameSpace, "Static", 4);
    // Allocated on the heap because the namespace deletes it, so the test must not. The keeper is
    // a local object without the Dynamic flag, and deleting it would be invalid.
    auto* loaded = new DynamicDescriptor(&nameSpace, "Loaded", 4);
    loaded->m_flags |= ClassFlags::Dynamic;
    keeper.addToNamespace();
    loaded->addToNamespace();
    nameSpace.deleteDynamicClasses();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(classNames(nameSpace), (std::vector<std::string>{"Static"}));
}

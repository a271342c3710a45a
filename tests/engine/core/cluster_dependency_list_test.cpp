/*
 * Checks a cluster's dependency list from two sides: what reflection says about its array member,
 * and how the array behaves when filled, resized and copied. The fixture builds the class
 * descriptors before a test body runs; the tests then reach m_dependencyList directly or through
 * its array view and an object handle. Ownership runs through them: a single element sits inside
 * the array object itself, borrowed storage is marked in m_count, and a copy gets storage and
 * texts of its own.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "tests/engine/core/cluster_test_support.h"

using namespace Vudad;
using namespace ClusterTest;

namespace {

class DependencyLists : public ::testing::Test
{
protected:
    // listClass was already fetched by the fixture's constructor, so the descriptor has to be
    // built in place behind that pointer.
    void SetUp() override { constructClusterClassDescriptors(); }

    // A null text comes out as an empty string, because std::string may not be built from a null
    // pointer; the two cases look alike in the result.
    static std::vector<std::string> names(const PSharray<PString>& list)
    {
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < list.getCount(); ++i)
            texts.push_back(list.getStorage()[i].c_str() ? list.getStorage()[i].c_str() : "");
        return texts;
    }

    PClassDescriptor* listClass = getClassDescriptor<PClusterDependencyList>();
};

} // namespace

TEST_F(DependencyLists, TheListIsAnArrayMemberOfTheNamedSharrayType)
{
    PClassDataMember* member = listClass->findDataMember("m_dependencyList");
    ASSERT_NE(member, nullptr);
    EXPECT_STREQ(member->m_type->getName(), "PSharray<PString>");
    EXPECT_EQ(member->getFlags(), MemberFlags::Attribute08);
    PClassDataMemberArray* array = member->getArrayView();
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_arrayKind, ArrayKind::VudadSharray);
    EXPECT_EQ(array->m_elementAlignment, 4u);

    PClassDescriptor* sharray = member->m_type->getClassDescriptorView();
    EXPECT_TRUE(sharray->isRegistered());
    std::vector<std::string> members;
    for (PClassDataMember* entry : sharray->m_dataMembers)
        members.push_back(entry->getName());
    EXPECT_EQ(members, (std::vector<std::string>{"m_u", "m_count"}));
    PClassDataMember* slot = sharray->findDataMember("m_u");
    EXPECT_EQ(slot->getArrayKind(), ArrayKind::ElementStorage);
    EXPECT_TRUE(slot->getFlags() & MemberFlags::InlineElement);
    PAnnotation* mask = sharray->findDataMember("m_count")->findAnnotation(&g_writeMaskAnnotationKind);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(*static_cast<const unsigned int*>(mask->getValue()), 0x7fffffffu);
}

TEST_F(DependencyLists, ANewListIsEmptyAndOneNameStaysInline)
{
    // Raw bytes: constructInPlace() starts the object's life here, and destructInPlace() has to
    // end it, since the compiler runs no destructor for a byte array.
    alignas(PClusterDependencyList) unsigned char memory[sizeof(PClusterDependencyList)];
    ASSERT_TRUE(listClass->constructInPlace(memory));
    auto* list = reinterpret_cast<PClusterDependencyList*>(memory);
    EXPECT_EQ(list->m_dependencyList.m_count, 0u);
    EXPECT_EQ(list->m_dependencyList.getStorage(), nullptr);

    // A loaded name: borrowed text in the storage word, read back through reflection.
    alignas(2) static const char kName[] = "textures.vudad";
    PString name;
    ASSERT_EQ(name.setExternalBuffer(kName, 0), Result::Ok);
    PClassDataMemberArray* array = listClass->findDataMember("m_dependencyList")->getArrayView();
    PBase* handle = PReflection::toHandle(list);
    ASSERT_EQ(array->setData(handle, &name, 1), Result::Ok);
    EXPECT_EQ(array->getCount(handle), 1u);
    // One element needs no separate allocation: the data pointer is the address of m_u inside the
    // list.
    EXPECT_EQ(array->getData(handle), static_cast<void*>(list->m_dependencyList.m_u));
    EXPECT_STREQ(static_cast<PString*>(array->getData(handle))->c_str(), kName);
    listClass->destructInPlace(handle);
}

TEST_F(DependencyLists, ResizingKeepsTheFirstNamesAndZeroReleasesEverything)
{
    PClusterDependencyList list;
    ASSERT_EQ(list.m_dependencyList.resize(3), Result::Ok);
    const char* texts[] = {"base", "fonts", "music"};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list.m_dependencyList.getStorage()[i].assign(texts[i]), Result::Ok);
    // Going from three names to one brings "base" back into m_u, so a pointer taken from
    // getStorage() before the resize must be fetched again.
    ASSERT_EQ(list.m_dependencyList.resize(1), Result::Ok);
    EXPECT_EQ(names(list.m_dependencyList), (std::vector<std::string>{"base"}));
    EXPECT_EQ(list.m_dependencyList.getStorage(), reinterpret_cast<PString*>(list.m_dependencyList.m_u));
    ASSERT_EQ(list.m_dependencyList.resize(0), Result::Ok);
    EXPECT_EQ(list.m_dependencyList.getStorage(), nullptr);
    EXPECT_EQ(list.m_dependencyList.m_count, 0u);
}

TEST_F(DependencyLists, ACopyOfBorrowedNamesOwnsItsOwn)
{
    // Declared before loaded, so destroyed after it: loaded merely points at these two strings.
    PString borrowed[2];
    borrowed[0].assign("menus");
    borrowed[1].assign("levels");
    PClusterDependencyList loaded;
    ASSERT_EQ(loaded.m_dependencyList.setExternalStorage(borrowed, 2), Result::Ok);
    // For borrowed storage m_count carries a flag beside the number, so it must not be read as a
    // plain count.
    EXPECT_EQ(loaded.m_dependencyList.m_count, 2u | kArrayNotOwned);

    PClusterDependencyList copy;
    copy = loaded;
    EXPECT_EQ(copy.m_dependencyList.m_count, 2u);
    EXPECT_NE(copy.m_dependencyList.getStorage(), borrowed);
    EXPECT_EQ(names(copy.m_dependencyList), (std::vector<std::string>{"menus", "levels"}));
    // Different text pointers show that the strings were duplicated too, not just the array that
    // holds them.
    EXPECT_NE(copy.m_dependencyList.getStorage()[0].c_str(), borrowed[0].c_str());
}

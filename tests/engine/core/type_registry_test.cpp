/*
 * Checks the registry that finds types by the hash of their name, and the reference functions that
 * turn a type pointer into its name and back. Registered types outlast the test that adds them, so
 * tests that need the core types construct the descriptors and register them again, in that order,
 * and do not depend on which test ran before.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "engine/core/basic_types.h"
#include "engine/core/type_registry.h"
#include "tests/engine/core/reflection_test_support.h"

using namespace Vudad;
using namespace ReflectionTest;

TEST(TypeRegistry, HashStartsAt1973AndTakesFiveBitsPerByte)
{
    EXPECT_EQ(hashTypeName(""), 1973u);
    // 1973 * 33 + 1 = 65110, where 1 is the low five bits of 97.
    EXPECT_EQ(hashTypeName("a"), 65110u);
    EXPECT_EQ(hashTypeName("a"), hashTypeName("A")); // 97 and 65 agree in their low five bits
}

TEST(TypeRegistry, CoreTypesAreFoundByNameAndRegisteredOnce)
{
    constructCoreClassDescriptors();
    registerCoreTypes();
    const char* const names[] = {"PType", "PClassDescriptor", "bool",   "PChar", "PUInt8",
                                 "PInt16", "PUInt16",         "PInt32", "PUInt32", "PUInt64",
                                 "PInt64", "float",           "double", "PUInt128"};
    for (const char* name : names) {
        PType* type = findTypeByName(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_STREQ(type->getName(), name);
    }
    EXPECT_EQ(findTypeByName("PUInt32"), getType<PUInt32>());
    EXPECT_FALSE(registerClassDescriptor(getType<PUInt32>()));
    // Another object under a taken name is refused too, and the lookup keeps giving the first one.
    PType impostor("PUInt32", 4, 4);
    EXPECT_FALSE(registerClassDescriptor(&impostor));
    EXPECT_EQ(findTypeByName("PUInt32"), getType<PUInt32>());

    // A type can have a name without being registered: getType reaches this one, the lookup by
    // name does not.
    EXPECT_EQ(findTypeByName("Vudad::PResult"), nullptr);
    EXPECT_STREQ(getType<PResultTypeTag>()->getName(), "Vudad::PResult");
    EXPECT_EQ(findTypeByName(nullptr), nullptr);
    EXPECT_EQ(findTypeByName("NoSuchType"), nullptr);
}

TEST(TypeRegistry, NamesSharingAHashAreBothKept)
{
    // Static because the registry keeps the pointers after the test returns. The names differ only
    // in a and A, which hash alike, so the lookup must also compare the full text.
    static PType lower("CollidingName_a", 1, 1);
    static PType upper("CollidingName_A", 1, 1);
    static PType unnamed(nullptr, 1, 1);
    ASSERT_EQ(hashTypeName(lower.getName()), hashTypeName(upper.getName()));
    registerClassDescriptor(&lower);
    registerClassDescriptor(&upper);
    EXPECT_FALSE(registerClassDescriptor(&unnamed));
    EXPECT_EQ(findTypeByName("CollidingName_a"), &lower);
    EXPECT_EQ(findTypeByName("CollidingName_A"), &upper);
    EXPECT_EQ(findTypeByKey(hashTypeName("CollidingName_A"), "CollidingName_A"), &upper);
}

TEST(TypeReferences, TypesAndClassesAreWrittenAndResolvedByName)
{
    constructCoreClassDescriptors();
    registerCoreTypes();
    getClassDescriptor<PClassDescriptor>()->registerMembers();
    PType* typeType = getType<PType>();
    PClassDescriptor* descriptorType = getClassDescriptor<PClassDescriptor>();

    const void* data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(typeType->m_writeReference(getType<PUInt32>(), &data, &length, nullptr), Result::Ok);
    EXPECT_STREQ(static_cast<const char*>(data), "PUInt32");
    EXPECT_EQ(length, 8u); // the zero included

    // The slot starts out non-null, so that a resolve which writes nothing would be noticed.
    void* slot = &length;
    EXPECT_EQ(typeType->resolveReference(&slot, "PUInt32", 8, nullptr), Result::Ok);
    EXPECT_EQ(slot, getType<PUInt32>());
    // A failed resolve clears the slot instead of leaving the type found before.
    EXPECT_EQ(typeType->resolveReference(&slot, "Missing", 8, nullptr), Result::NotFound);
    EXPECT_EQ(slot, nullptr);
    const char unterminated[3] = {'P', 'U', 'I'};
    EXPECT_EQ(typeType->resolveReference(&slot, unterminated, 3, nullptr), Result::NotFound);

    EXPECT_EQ(descriptorType->resolveReference(&slot, "PClassDescriptor", 17, nullptr), Result::Ok);
    EXPECT_EQ(slot, descriptorType);
    // A basic type is no class: it must not land in a descriptor pointer.
    EXPECT_EQ(descriptorType->resolveReference(&slot, "PUInt32", 8, nullptr), Result::WrongType);
    EXPECT_EQ(slot, nullptr);

    PNamespace nameSpace;
    TestDescriptor dynamicClass(&nameSpace, "Loaded", 4);
    // The flag alone makes both writers refuse the class, each with its own result.
    dynamicClass.m_flags |= ClassFlags::Dynamic;
    EXPECT_EQ(typeType->m_writeReference(&dynamicClass, &data, &length, nullptr), Result::AlreadyExists);
    EXPECT_EQ(descriptorType->m_writeReference(&dynamicClass, &data, &length, nullptr), Result::WrongType);

    // PInt32 cannot resolve references, not even to its own name.
    EXPECT_EQ(getType<PInt32>()->resolveReference(&slot, "PInt32", 7, nullptr), Result::NotInitialized);
}

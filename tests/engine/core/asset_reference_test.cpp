/*
 * Checks how asset references enter and leave a registry that is shared by the whole process, and
 * how import references are stored and resolved. A reference is constructed with an id, then
 * registered directly or by the fix-up that follows a load, and its destructor frees the id again.
 * Imports travel as two-byte indices into the import list of a context; resolving one links the
 * waiting pointer slot into a chain on the import. The class descriptors must be constructed
 * before the tests use them, which the fixture does in its set-up.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/array.h"
#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "tests/engine/core/cluster_test_support.h"

using namespace Vudad;
using namespace ClusterTest;

namespace {

class AssetReferences : public ::testing::Test
{
protected:
    void SetUp() override { constructClusterClassDescriptors(); }

    // A list of references as a load leaves it before the fix-up: ids set, none registered.
    PInstanceList* loadReferences(PCluster& cluster, const std::vector<const char*>& ids)
    {
        PInstanceList* list = cluster.allocateInstances(uint32_t(ids.size()), referenceClass);
        // The objects are constructed in place in the cluster's slots, with a null owner that the
        // fix-up fills in later. An id may be null here.
        for (uint32_t i = 0; i < ids.size(); ++i)
            new (reference(list, i)) PAssetReference(ids[i], nullptr, referenceClass);
        return list;
    }

    // Also used before the object exists, to get the address it is constructed at, so it must not
    // read the reference itself.
    static PAssetReference* reference(PInstanceList* list, uint32_t index)
    {
        return PReflection::fromHandle<PAssetReference>(list->getSlotObject(index));
    }

    // These initialisers run before SetUp, so they may only fetch the descriptors and not rely on
    // their being constructed.
    PClassDescriptor* referenceClass = getClassDescriptor<PAssetReference>();
    PClassDescriptor* importClass = getClassDescriptor<PAssetReferenceImport>();
};

} // namespace

TEST_F(AssetReferences, IdsCollideIgnoringAsciiCase)
{
    PAssetReference first("Tex", nullptr, referenceClass);
    PAssetReference second("tex", nullptr, referenceClass);
    ASSERT_EQ(first.registerReference(), Result::Ok);
    EXPECT_EQ(second.registerReference(), Result::AlreadyExists);
    EXPECT_TRUE(first.isRegistered());
    EXPECT_FALSE(second.isRegistered());
    // The result is the same as for a foreign duplicate, so only isRegistered() tells whether this
    // reference holds the id.
    EXPECT_EQ(first.registerReference(), Result::AlreadyExists); // already in, stays in
    EXPECT_TRUE(first.isRegistered());
}

TEST_F(AssetReferences, EqualHashesWithDifferentTextsAreBothRegistered)
{
    // Only the low five bits of a code point count: 'q' and '1' hash alike.
    ASSERT_EQ(hashAssetId("q"), hashAssetId("1"));
    // 'q' is 0x71 and '1' is 0x31; both give 17 under the mask 31, so both hash to 1973 * 33 + 17
    // = 65126. The registry therefore has to compare the texts as well.
    PAssetReference letter("q", nullptr, referenceClass);
    PAssetReference digit("1", nullptr, referenceClass);
    EXPECT_EQ(letter.registerReference(), Result::Ok);
    EXPECT_EQ(digit.registerReference(), Result::Ok);
}

TEST_F(AssetReferences, TheHashDecodesUtf8AndStopsAtTheTerminatingZero)
{
    EXPECT_EQ(hashAssetId(""), 1973u);
    EXPECT_EQ(hashAssetId("A"), 1973u * 33 + 1);
    EXPECT_EQ(hashAssetId("a"), hashAssetId("A"));
    // U+00E9 is one code point: 0xE9 & 31 = 9.
    EXPECT_EQ(hashAssetId("\xC3\xA9"), 1973u * 33 + 9);
    // A sequence cut short by the end: the text is read no further than its zero.
    const char cut[] = "ab\xF0\x9F";
    // The block has just the 5 bytes of the text with its zero, so a decoder that trusts the lead
    // byte 0xF0 and takes four bytes would read beyond the requested size.
    auto* exact = static_cast<char*>(engineAllocate(sizeof(cut), 1));
    std::memcpy(exact, cut, sizeof(cut));
    EXPECT_EQ(hashAssetId(exact), hashAssetId("ab"));
    engineFree(exact);
}

TEST_F(AssetReferences, ReferencesWithoutIdStayOutAndLeaveTheRegistryAlone)
{
    {
        PAssetReference nameless(nullptr, nullptr, referenceClass);
        EXPECT_EQ(nameless.registerReference(), Result::NotInitialized);
        EXPECT_FALSE(nameless.isRegistered());
        PAssetReference refused("Shared", nullptr, referenceClass);
        PAssetReference owner("shared", nullptr, referenceClass);
        ASSERT_EQ(owner.registerReference(), Result::Ok);
        EXPECT_EQ(refused.registerReference(), Result::AlreadyExists);
    } // destroying the refused one must not unlink the owner's node
    // Locals are destroyed in reverse order, the owner first and the refused one after it. The id
    // must then be free in any letter case.
    PAssetReference again("SHARED", nullptr, referenceClass);
    EXPECT_EQ(again.registerReference(), Result::Ok);
}

TEST_F(AssetReferences, DestroyedReferencesFreeTheirId)
{
    auto reference = std::make_unique<PAssetReference>("Gone", nullptr, referenceClass);
    ASSERT_EQ(reference->registerReference(), Result::Ok);
    // The destructor runs here, so the successor can take the id while the test is still going on.
    reference.reset();
    PAssetReference successor("gone", nullptr, referenceClass);
    EXPECT_EQ(successor.registerReference(), Result::Ok);
}

TEST_F(AssetReferences, FixupOwnsAndRegistersUntilTheFirstFailure)
{
    PCluster cluster;
    PInstanceList* good = loadReferences(cluster, {"Mesh", "Font"});
    EXPECT_EQ(referenceClass->postLoadFixup(good), Result::Ok);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(reference(good, i)->getOwner(), &cluster);
        EXPECT_TRUE(reference(good, i)->isRegistered());
    }

    // "font" collides with the "Font" registered above. The owner is set before the registration
    // is tried, so the failing entry has one, while "Sea" behind it is untouched. Nothing is
    // rolled back: "Sky" stays registered.
    PInstanceList* taken = loadReferences(cluster, {"Sky", "font", "Sea"});
    EXPECT_EQ(PAssetReference::fixupInstanceList(taken), Result::AlreadyExists);
    EXPECT_TRUE(reference(taken, 0)->isRegistered());
    EXPECT_EQ(reference(taken, 1)->getOwner(), &cluster);
    EXPECT_EQ(reference(taken, 2)->getOwner(), nullptr);
    EXPECT_FALSE(reference(taken, 2)->isRegistered());

    // A null id ends the fix-up just as a collision does, so "Sand" is never reached.
    PInstanceList* nameless = loadReferences(cluster, {nullptr, "Sand"});
    EXPECT_EQ(PAssetReference::fixupInstanceList(nameless), Result::NotInitialized);
    EXPECT_FALSE(reference(nameless, 1)->isRegistered());
}

TEST_F(AssetReferences, ConstructionThroughTheDescriptorPointsAtPBaseWithoutId)
{
    PBase* prototype = referenceClass->getDefaultObject();
    ASSERT_NE(prototype, nullptr);
    // The default object is handed out as a PBase handle and has to be converted before the fields
    // of the reference can be read.
    const PAssetReference* image = PReflection::fromHandle<PAssetReference>(prototype);
    EXPECT_EQ(image->m_asset, getClassDescriptor<PBase>()->getDefaultObject());
    EXPECT_EQ(image->m_assetType, getClassDescriptor<PBase>());
    EXPECT_EQ(image->m_owner, nullptr);
    EXPECT_FALSE(image->isRegistered());
    EXPECT_TRUE(referenceClass->getFlags() & ClassFlags::NoDefaultConstructor);

    PTypedObject asset = PReflection::fromHandle<PAssetReference>(prototype)->getAsset();
    EXPECT_EQ(asset.m_classDescriptor, getClassDescriptor<PBase>());
}

TEST_F(AssetReferences, ImportsAreWrittenAsBigEndianIndicesAndResolvedIntoAChain)
{
    PCluster cluster;
    // More than 256 imports are needed for an index that fills both bytes. Index 258 is 0x0102,
    // whose two bytes differ, so a swapped order would show.
    PInstanceList* imports = cluster.allocateInstances(300, importClass);
    ASSERT_NE(imports, nullptr);
    for (uint32_t i = 0; i < 300; ++i)
        importClass->constructInstance(imports->getObject(i));
    EXPECT_EQ(PReflection::fromHandle<PAssetReferenceImport>(imports->getObject(0))->m_targetAssetType,
              getClassDescriptor<PBase>());
    PInstanceList* others = loadReferences(cluster, {"Other"});
    PArray<PInstanceList*> context;
    ASSERT_EQ(context.resize(3), Result::Ok);
    // The import list is found by its class and not by its position: the search has to pass a null
    // entry and a list of another class first.
    context.m_els[0] = nullptr; // a stored list without a runtime class
    context.m_els[1] = others;
    context.m_els[2] = imports;

    const void* data = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(writeImportReference(imports->getObject(258), &data, &length, &context), Result::Ok);
    auto* bytes = static_cast<const unsigned char*>(data);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    // The low bits hold the byte count 2 and bit 31 is set as well. The buffer is released here by
    // the caller.
    EXPECT_EQ(length, 0x80000002u);
    engineFree(const_cast<void*>(data));

    // Three slots resolved to import 258: the last is the head, each holds the one before.
    void* slots[3] = {};
    // Each slot stores the link to the slot resolved before it, so the chain needs no memory of
    // its own, but the slots must stay where they are while it is pending.
    const unsigned char index[2] = {0x01, 0x02};
    for (void*& slot : slots)
        ASSERT_EQ(importClass->resolveReference(&slot, index, 2, &context), Result::Ok);
    auto* import = PReflection::fromHandle<PAssetReferenceImport>(imports->getObject(258));
    EXPECT_EQ(import->m_pendingPointers, &slots[2]);
    EXPECT_EQ(slots[2], &slots[1]);
    EXPECT_EQ(slots[1], &slots[0]);
    EXPECT_EQ(slots[0], nullptr);

    void* slot = nullptr;
    // 0x012C is 300, the first index past a list that runs from 0 to 299.
    const unsigned char pastTheList[2] = {0x01, 0x2C};
    EXPECT_EQ(resolveImportReference(&slot, pastTheList, 2, &context), Result::OutOfRange);
    EXPECT_EQ(resolveImportReference(&slot, index, 1, &context), Result::InsufficientData);
    EXPECT_EQ(writeImportReference(others->getObject(0), &data, &length, &context), Result::InvalidArgument);

    // Without an import list in the context an index has no meaning, so both directions fail with
    // the same result.
    PArray<PInstanceList*> noImports;
    ASSERT_EQ(noImports.resize(1), Result::Ok);
    noImports.m_els[0] = others;
    EXPECT_EQ(resolveImportReference(&slot, index, 2, &noImports), Result::InsufficientInformation);
    EXPECT_EQ(writeImportReference(imports->getObject(0), &data, &length, &noImports),
              Result::InsufficientInformation);
}

TEST_F(AssetReferences, TheRegistryLockIsInitialisedOnceAndReleasedOnce)
{
    PResult first = initialiseAssetRegistry(); // 22 when another test started it
    EXPECT_TRUE(first == Result::Ok || first == Result::SetOnce);
    // Either way the lock is initialised by now, so the following calls start from a known state.
    // The test ends with it initialised again, which the tolerant check above allows for on a
    // repeated run.
    ASSERT_EQ(terminateAssetRegistry(), Result::Ok);
    EXPECT_EQ(terminateAssetRegistry(), Result::NotInitialized);
    EXPECT_EQ(initialiseAssetRegistry(), Result::Ok);
    EXPECT_EQ(initialiseAssetRegistry(), Result::SetOnce);
    PAssetReference locked("Locked", nullptr, referenceClass);
    EXPECT_EQ(locked.registerReference(), Result::Ok);
}

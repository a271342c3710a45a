/*
 * Tests lists of named entries that are linked through the entries themselves, in three kinds:
 * plain, indexed with a slot table and mask, and dynamic, where an unknown name can create an
 * entry. Fixtures register their member entries before each test, and destroying an entry unlinks
 * it, so the shared per-type lists do not carry over between tests. Dynamic entries are not
 * fixture members and need an explicit release. Type descriptors sit on top of the lists and turn
 * names into entry pointers and back for reflection.
 */
#include "engine/core/log.h"
#include "engine/core/named_semantic.h"
#include "engine/core/reflection_handles.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Vudad;

namespace {

// A plain kind: entries without a table of virtual operations.
struct Colour : PNamedSemantic<Colour>
{
    constexpr Colour(const char* name, uint32_t value) : PNamedSemantic(name), m_value(value) {}
    uint32_t m_value;
};

// An indexed kind with virtual operations ahead of its name, as the light types have.
struct Shade : PNamedSemanticIndexed<Shade>
{
    Shade(const char* name, uint32_t index) : PNamedSemanticIndexed(name, index) {}
    virtual ~Shade() = default;
};

// A dynamic kind.
struct Pass : PNamedSemanticDynamic<Pass>
{
    static constexpr const char* kSemanticTypeName = "TestPass";
    Pass(const char* name, bool dynamic) : PNamedSemanticDynamic(name, dynamic) {}
    // A newly created dynamic entry is expected to show this default as well.
    int32_t m_index = -1;
};

// Walks the links from the head, so the result also records list order, newest entry first. Listed
// entries have a name, since add() refuses a null one; a null would not be valid for std::string.
template <typename T> std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
    for (T* entry = T::getFirst(); entry; entry = entry->getNext())
        names.emplace_back(entry->m_name);
    return names;
}

} // namespace

// Colour gets the plain descriptor, which resolves existing names, and Pass the dynamic one, which
// creates an entry for an unknown name. Shade has no descriptor and is tested through its list and
// slot table.
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Colour)
VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Colour, PNamedSemanticDescriptorForType, "Colour")
VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(Pass)
VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Pass, PNamedSemanticDescriptorForDynamicType, "TestPass")

namespace {

class NamedSemanticPlain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each entry is put at the head, so adding red, green, blue gives the list Blue, Green,
        // Red.
        for (Colour* colour : {&red, &green, &blue})
            ASSERT_EQ(Colour::add(colour), Result::Ok);
    }

    // Destroyed entries unlink themselves, so every test starts from an empty list.
    Colour red{"Red", 1};
    Colour green{"Green", 2};
    Colour blue{"Blue", 3};
};

TEST_F(NamedSemanticPlain, EntriesGoToTheHeadAndAreFoundByExactName)
{
    EXPECT_EQ(listedNames<Colour>(), (std::vector<std::string>{"Blue", "Green", "Red"}));
    EXPECT_EQ(Colour::find("Green"), &green);
    EXPECT_EQ(Colour::find("green"), nullptr);
    EXPECT_EQ(Colour::find(nullptr), nullptr);
    EXPECT_EQ(Colour::findIgnoringCase("gREEN"), &green);
    // The whole name has to match; a leading part of it is not enough.
    EXPECT_EQ(Colour::findIgnoringCase("Gree"), nullptr);
    EXPECT_EQ(Colour::findIgnoringCase(nullptr), nullptr);
}

TEST_F(NamedSemanticPlain, NamelessAndTakenNamesAreRefusedWithTheListUnchanged)
{
    Colour nameless{nullptr, 4};
    // A different object with a taken name. Adding green again gives the same result, because its
    // own name is already in the list.
    Colour secondRed{"Red", 5};
    EXPECT_EQ(Colour::add(&nameless), Result::InsufficientData);
    EXPECT_EQ(Colour::add(&secondRed), Result::AlreadyExists);
    EXPECT_EQ(Colour::add(&green), Result::AlreadyExists);
    // registerEntry() reports the same refusal as a bool instead of a result code.
    EXPECT_FALSE(Colour::registerEntry(&secondRed));
    EXPECT_EQ(listedNames<Colour>(), (std::vector<std::string>{"Blue", "Green", "Red"}));
    EXPECT_EQ(Colour::find("Red"), &red);
}

TEST_F(NamedSemanticPlain, RemovingUnlinksOnlyListedEntries)
{
    // Never added, so removing it must leave the three listed entries alone.
    Colour stranger{"Stranger", 6};
    Colour::removeFromList(&stranger);
    EXPECT_EQ(listedNames<Colour>().size(), 3u);

    Colour::removeFromList(&green);
    // The link is cleared on removal, so the removed entry no longer points into the list, and
    // removing it a second time changes nothing.
    EXPECT_EQ(green.m_next, nullptr);
    EXPECT_EQ(listedNames<Colour>(), (std::vector<std::string>{"Blue", "Red"}));
    Colour::removeFromList(&green);
    EXPECT_EQ(listedNames<Colour>(), (std::vector<std::string>{"Blue", "Red"}));
    {
        // Leaves the list through its destructor at the end of the block; otherwise the list would
        // keep a pointer to a dead stack object.
        Colour passing{"Passing", 7};
        ASSERT_EQ(Colour::add(&passing), Result::Ok);
    }
    EXPECT_EQ(listedNames<Colour>(), (std::vector<std::string>{"Blue", "Red"}));
}

TEST_F(NamedSemanticPlain, ListingResizesOnlyWhenTheCountWordDiffers)
{
    PArray<Colour*, 4> entries;
    ASSERT_EQ(Colour::listAll(entries), Result::Ok);
    ASSERT_EQ(entries.m_count, 3u);
    EXPECT_EQ(entries.m_els[0], &blue);
    EXPECT_EQ(entries.m_els[2], &red);

    Colour** const storage = entries.m_els;
    // Spoiled on purpose: the count is already 3, so the storage is kept, and finding blue here
    // again proves that the elements were still rewritten.
    entries.m_els[0] = nullptr;
    ASSERT_EQ(Colour::listAll(entries), Result::Ok);
    EXPECT_EQ(entries.m_els, storage);
    EXPECT_EQ(entries.m_els[0], &blue);

    Colour* borrowed[3] = {};
    PArray<Colour*, 4> external;
    // Borrowed storage also has three elements, yet it is not filled in place: the array gets
    // storage of its own and borrowed[0] stays null.
    external.setExternalStorage(borrowed, 3);
    ASSERT_EQ(Colour::listAll(external), Result::Ok);
    EXPECT_NE(external.m_els, borrowed);
    EXPECT_EQ(external.m_count, 3u);
    EXPECT_EQ(borrowed[0], nullptr);
}

TEST_F(NamedSemanticPlain, DescriptorWritesAndResolvesEntriesByName)
{
    PType* type = getType<Colour>();
    EXPECT_EQ(PReflection::typeOf<Colour>(), type);
    EXPECT_STREQ(type->getName(), "Colour");
    EXPECT_EQ(type->getSize(), sizeof(Colour));
    // A named semantic type is not a class, so the class view is null while the semantic view is
    // the same object as the type.
    EXPECT_EQ(type->getClassDescriptorView(), nullptr);
    PNamedSemanticDescriptor* descriptor = type->getNamedSemanticView();
    ASSERT_EQ(static_cast<PType*>(descriptor), type);

    const void* text = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(type->m_writeReference(&green, &text, &length, nullptr), Result::Ok);
    EXPECT_STREQ(static_cast<const char*>(text), "Green");
    // The length counts the terminator: five letters and the null make 6.
    EXPECT_EQ(length, 6u);

    void* slot = nullptr;
    EXPECT_EQ(type->resolveReference(&slot, "Blue", 5, nullptr), Result::Ok);
    EXPECT_EQ(slot, &blue);
    EXPECT_EQ(type->resolveReference(&slot, "Purple", 7, nullptr), Result::NotFound);
    // A failed lookup overwrites the slot with null, so the blue entry from the previous call does
    // not linger.
    EXPECT_EQ(slot, nullptr);
    // The letters match Blue, but there is no terminator within the given length, so the name is
    // refused and not read past its end.
    const char unterminated[4] = {'B', 'l', 'u', 'e'};
    EXPECT_EQ(type->resolveReference(&slot, unterminated, 4, nullptr), Result::NotFound);

    EXPECT_STREQ(descriptor->getEntryName(&red), "Red");
    EXPECT_EQ(descriptor->getEntryName(nullptr), nullptr);
    EXPECT_EQ(descriptor->findEntry("Red"), &red);
    EXPECT_EQ(descriptor->findEntry("red"), nullptr);
    PArray<void*, 4> entries;
    ASSERT_EQ(descriptor->listEntries(entries), Result::Ok);
    ASSERT_EQ(entries.m_count, 3u);
    EXPECT_EQ(entries.m_els[1], &green);
}

TEST(NamedSemanticDescriptor, JoinsTheGlobalListAtTheHeadWhileItExists)
{
    // Called before the head is recorded, so that a descriptor brought into being by this call is
    // already in the list and cannot upset the comparison at the end.
    getType<Colour>();
    PNamedSemanticDescriptor* before = PNamedSemanticDescriptor::getFirst();
    {
        PNamedSemanticDescriptorForType<Colour> local("LocalColour");
        EXPECT_EQ(PNamedSemanticDescriptor::getFirst(), &local);
        EXPECT_EQ(local.getNext(), before);
    }
    // Leaving the block destroyed the local descriptor, which took itself off the list and
    // restored the old head.
    EXPECT_EQ(PNamedSemanticDescriptor::getFirst(), before);
}

// Entries fill slots 0 to 3 and leave the higher ones free for the tests to claim.
class NamedSemanticIndexed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (Shade* shade : {&point, &directional, &ambient, &spot})
            ASSERT_TRUE(Shade::registerEntry(shade));
    }

    Shade point{"PointLight", 0};
    Shade directional{"DirectionalLight", 1};
    Shade ambient{"AmbientLight", 2};
    Shade spot{"SpotLight", 3};
};

TEST_F(NamedSemanticIndexed, RegisteredEntriesCarryTheirMaskAndSlot)
{
    EXPECT_EQ(listedNames<Shade>(),
              (std::vector<std::string>{"SpotLight", "AmbientLight", "DirectionalLight", "PointLight"}));
    // The mask is 1 shifted left by the index: index 0 gives 1, index 3 gives 8, and index 31
    // gives 0x80000000, the highest bit of the word.
    EXPECT_EQ(point.m_mask, 1u);
    EXPECT_EQ(spot.m_mask, 8u);
    EXPECT_EQ(Shade::getByIndex(3), &spot);
    EXPECT_EQ(Shade::getByIndex(4), nullptr);
    EXPECT_EQ(Shade::getByIndex(31), nullptr);
    // Slots 4 and 31 are merely empty, while 32 is the first index past the table; both cases give
    // null, so callers need no range check of their own.
    EXPECT_EQ(Shade::getByIndex(32), nullptr);
    EXPECT_EQ(Shade::getByIndex(0xFFFFFFFFu), nullptr);

    Shade last{"Last", 31};
    ASSERT_TRUE(Shade::registerEntry(&last));
    EXPECT_EQ(last.m_mask, 0x80000000u);
    EXPECT_EQ(Shade::getByIndex(31), &last);
}

TEST_F(NamedSemanticIndexed, ATakenNameOrIndexOrAnIndexBeyondTheTableLeavesTheEntryOut)
{
    struct Case
    {
        const char* name;
        uint32_t index;
    };
    // One reason for refusal at a time: a taken name with free slot 7, a new name with taken slot
    // 0, an index just past the table, and no name with free slot 9.
    for (const Case& c :
         {Case{"PointLight", 7}, Case{"AreaLight", 0}, Case{"AreaLight", 32}, Case{nullptr, 9}}) {
        {
            // Lives in an inner block so that its destructor runs before the checks below. It
            // shares a name or an index with the point light in two cases, and its destruction
            // must not unlink that entry or clear its slot.
            Shade refused{c.name, c.index};
            EXPECT_FALSE(Shade::registerEntry(&refused)) << c.index;
            EXPECT_EQ(refused.m_mask, 0u);
        }
        EXPECT_EQ(Shade::find("PointLight"), &point);
        EXPECT_EQ(Shade::getByIndex(0), &point);
        // The name clash must be found before the slot is claimed, or be undone, so slot 7 stays
        // empty.
        EXPECT_EQ(Shade::getByIndex(7), nullptr);
        EXPECT_EQ(listedNames<Shade>().size(), 4u);
    }
}

TEST_F(NamedSemanticIndexed, RemovalFreesTheSlotForAnotherEntry)
{
    Shade::removeFromList(&ambient);
    EXPECT_EQ(ambient.m_mask, 0u);
    EXPECT_EQ(ambient.m_next, nullptr);
    EXPECT_EQ(Shade::getByIndex(2), nullptr);
    EXPECT_EQ(Shade::find("AmbientLight"), nullptr);

    Shade replacement{"AreaLight", 2};
    ASSERT_TRUE(Shade::registerEntry(&replacement));
    // The ambient entry still carries index 2, which now belongs to the replacement. Clearing the
    // slot by index alone would throw out the wrong entry.
    Shade::removeFromList(&ambient); // not registered: nothing changes
    EXPECT_EQ(Shade::getByIndex(2), &replacement);
}

TEST(NamedSemanticIndexedLifetime, DestroyingARegisteredEntryFreesItsSlot)
{
    {
        Shade passing{"Passing", 5};
        ASSERT_TRUE(Shade::registerEntry(&passing));
    }
    EXPECT_EQ(Shade::getByIndex(5), nullptr);
    // No fixture is used here, so the list is empty once the single entry is gone.
    EXPECT_EQ(Shade::getFirst(), nullptr);
}

class NamedSemanticDynamic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (Pass* pass : {&opaque, &none})
            ASSERT_TRUE(Pass::registerEntry(pass));
    }
    // Runs before the fixture's members are destroyed. Dynamic entries would otherwise stay in the
    // shared list and show up in the next test.
    void TearDown() override { Pass::releaseDynamicEntries(); }

    Pass opaque{"Opaque", false};
    // The name is the four-letter text NULL, an ordinary entry, unlike the null pointer that the
    // tests also pass.
    Pass none{"NULL", false};
};

TEST_F(NamedSemanticDynamic, AKnownNameInOtherLetterCaseCreatesNothing)
{
    vtest::LogCapture log;
    EXPECT_EQ(Pass::FindOrCreateDynamic("opaque"), &opaque);
    // Exact search fails for the same spelling, so the match above came from ignoring letter case.
    EXPECT_EQ(Pass::find("opaque"), nullptr);
    EXPECT_EQ(Pass::FindOrCreateDynamic(nullptr), nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(listedNames<Pass>().size(), 2u);
}

TEST_F(NamedSemanticDynamic, ANewNameIsCreatedOnceWithATraceLine)
{
    vtest::LogCapture log;
    char name[] = "ZT_Glow";
    Pass* created = Pass::FindOrCreateDynamic(name);
    ASSERT_NE(created, nullptr);
    name[0] = 'X'; // the entry keeps its own copy
    EXPECT_STREQ(created->m_name, "ZT_Glow");
    EXPECT_EQ(created->m_dynamic, 1u);
    EXPECT_EQ(created->m_index, -1);
    EXPECT_EQ(Pass::getFirst(), created);
    // The second request finds the entry despite the different letter case, so the log still holds
    // the single line of the first creation.
    EXPECT_EQ(Pass::FindOrCreateDynamic("zt_GLOW"), created);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains(MessageTrace, "PNamedSemanticDynamic::FindOrCreateDynamic : Performance "
                                             "warning - allocating freelist on demand for 'ZT_Glow'.\n"));
}

TEST_F(NamedSemanticDynamic, NamesMustFitTheNameBlock)
{
    vtest::LogCapture log;
    // The block has to hold the terminator too, so the longest usable name is one character
    // shorter than the block, and a name as long as the block is refused.
    const std::string longest(NamedSemantic::kNameBlockSize - 1, 'a');
    const std::string tooLong(NamedSemantic::kNameBlockSize, 'b');
    Pass* created = Pass::FindOrCreateDynamic(longest.c_str());
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->m_name, longest);
    EXPECT_EQ(Pass::FindOrCreateDynamic(tooLong.c_str()), nullptr);
    // Two static entries plus the one created; the refused name added nothing.
    EXPECT_EQ(listedNames<Pass>().size(), 3u);
    EXPECT_EQ(log.lines.back().first, MessageError);
}

TEST_F(NamedSemanticDynamic, ShutdownUnlinksTheDynamicEntriesAndKeepsTheStaticOnes)
{
    vtest::LogCapture log;
    ASSERT_NE(Pass::FindOrCreateDynamic("First"), nullptr);
    ASSERT_NE(Pass::FindOrCreateDynamic("Second"), nullptr);
    // Created entries go to the head like registered ones, so releasing them has to unlink from
    // the front and leave the static pair in order.
    EXPECT_EQ(listedNames<Pass>(), (std::vector<std::string>{"Second", "First", "NULL", "Opaque"}));
    Pass::releaseDynamicEntries();
    EXPECT_EQ(listedNames<Pass>(), (std::vector<std::string>{"NULL", "Opaque"}));
    EXPECT_NE(Pass::FindOrCreateDynamic("First"), nullptr); // the pools grow again
}

TEST_F(NamedSemanticDynamic, TheDescriptorResolvesUnknownNamesByCreatingThem)
{
    vtest::LogCapture log;
    PType* type = getType<Pass>();
    EXPECT_EQ(PReflection::typeOf<Pass>(), type);
    void* slot = nullptr;
    // The length 6 includes the terminator of Bloom. The name is unknown, so resolving it creates
    // the entry and logs one line.
    ASSERT_EQ(type->resolveReference(&slot, "Bloom", 6, nullptr), Result::Ok);
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(static_cast<Pass*>(slot)->m_name, "Bloom");
    // The dynamic descriptor's lookup ignores letter case, whereas the plain one's is exact.
    EXPECT_EQ(type->getNamedSemanticView()->findEntry("BLOOM"), slot);
    // Length 5 leaves the terminator out, so even an existing name is not found. Nothing is
    // created either, which is why the log stays at one line.
    EXPECT_EQ(type->resolveReference(&slot, "Bloom", 5, nullptr), Result::NotFound);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
}

} // namespace

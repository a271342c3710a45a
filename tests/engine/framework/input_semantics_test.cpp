/*
 * Checks the named semantic records for keys, joypad buttons, axes, mouse buttons and input types,
 * each kind kept in a list of its own. The tests cover list order, exact lookup by name, stored
 * values, and the mapping between type records and PInputType. The last one repeats the name
 * lookup through the reflected type and expects the very same record addresses. No test makes a
 * set-up call first, so the records have to be in place by the time they run.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/array.h"
#include "engine/framework/input_semantics.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

// Copies the names out so a list can be compared as text. It uses EXPECT because the ASSERT macros
// need a function returning void.
template <typename T> std::vector<std::string> names()
{
    PArray<T*> records;
    EXPECT_EQ(listInputSemantics<T>(records), 0u);
    std::vector<std::string> result;
    for (uint32_t i = 0; i < records.getCount(); ++i)
        result.push_back(records.m_els[i]->m_name);
    return result;
}

} // namespace

TEST(InputSemantics, EachListRunsInTheReverseOfItsDefinitionOrder)
{
    PArray<PInputKeySemantic*> keys;
    ASSERT_EQ(listInputSemantics(keys), 0u);
    // 96 keys with the values 27 to 122, plus Empty. It must hold before the fixed indices up to
    // 96 are read.
    ASSERT_EQ(keys.getCount(), 97u);
    EXPECT_EQ(keys.m_els[0]->m_value, 27u);
    EXPECT_STREQ(keys.m_els[0]->m_name, "Key_A");
    EXPECT_STREQ(keys.m_els[1]->m_name, "Key_B");
    EXPECT_STREQ(keys.m_els[95]->m_name, "Key_AccentGrave");
    EXPECT_STREQ(keys.m_els[96]->m_name, "Empty");
    // Position and value rise together: index 0 is Key_A with 27, index 95 is Key_AccentGrave with
    // 122. Empty at index 96 has value 0 and is left out.
    for (uint32_t i = 0; i < 96; ++i)
        EXPECT_EQ(keys.m_els[i]->m_value, 27 + i) << keys.m_els[i]->m_name;

    const std::vector<std::string> pads = names<PInputJoypadButtonSemantic>();
    ASSERT_EQ(pads.size(), 44u);
    EXPECT_EQ(std::vector(pads.begin(), pads.begin() + 4),
              (std::vector<std::string>{"Button_0", "Button_Square", "Button_X", "Button_1"}));
    EXPECT_EQ(pads.back(), "Empty");

    // This list has no Empty record, and its ends run from the highest value, Gyro with 10, down
    // to XAxis_0 with 1.
    const std::vector<std::string> axes = names<PInputAxisSemantic>();
    ASSERT_EQ(axes.size(), 10u);
    EXPECT_EQ(axes.front(), "Gyro");
    EXPECT_EQ(axes.back(), "XAxis_0");

    EXPECT_EQ(names<PInputMouseButtonSemantic>(),
              (std::vector<std::string>{"Button_LeftMB", "Button_MiddleMB", "Button_RightMB", "Empty"}));

    const std::vector<std::string> types = names<PInputTypeSemantic>();
    ASSERT_EQ(types.size(), 22u);
    EXPECT_EQ(types.front(), "MotionLinearAccelerationZ");
    EXPECT_EQ(types.back(), "Key");
}

TEST(InputSemantics, NamesGiveTheirValues)
{
    struct Case
    {
        const char* name;
        uint32_t value;
    };
    // The first element names Case so that the list's element type can be deduced; the bare braces
    // after it then convert. Letters run from 27, so Key_Z is 27 + 25 = 52, and Key_0 comes nine
    // after Key_1, not before it.
    for (const Case& key : {Case{"Empty", 0},
                            {"Key_Z", 52},
                            {"Key_1", 53},
                            {"Key_0", 62},
                            {"Key_Escape", 63},
                            {"Key_F12", 75},
                            {"Key_Slash", 89},
                            {"Key_Delete", 99},
                            {"Key_Numpad_0", 109},
                            {"Key_Numpad_Enter", 114},
                            {"Key_Right_Alt", 121},
                            {"Key_AccentGrave", 122}}) {
        const PInputKeySemantic* record = findInputSemantic<PInputKeySemantic>(key.name);
        ASSERT_NE(record, nullptr) << key.name;
        EXPECT_EQ(record->m_value, key.value) << key.name;
    }
    for (const Case& axis : {Case{"XAxis_0", 1}, {"YAxis_1", 5}, {"ZAxis_2", 9}, {"Gyro", 10}})
        EXPECT_EQ(findInputSemantic<PInputAxisSemantic>(axis.name)->m_value, axis.value) << axis.name;
    // A value has meaning only within its own list: 12 is also the value of the joypad's
    // Button_Cross.
    EXPECT_EQ(findInputSemantic<PInputMouseButtonSemantic>("Button_MiddleMB")->m_value, 12u);
    EXPECT_EQ(findInputSemantic<PInputJoypadButtonSemantic>("Button_Left")->m_value, 26u);
}

TEST(InputSemantics, FindIsExactAndPerList)
{
    // Three names share the value 12 but are separate records, so a record can't be identified by
    // its value and the pointers are compared.
    PInputJoypadButtonSemantic* cross = findInputSemantic<PInputJoypadButtonSemantic>("Button_Cross");
    PInputJoypadButtonSemantic* a = findInputSemantic<PInputJoypadButtonSemantic>("Button_A");
    PInputJoypadButtonSemantic* one = findInputSemantic<PInputJoypadButtonSemantic>("Button_1");
    ASSERT_TRUE(cross && a && one);
    EXPECT_TRUE(cross != a && a != one && cross != one);
    EXPECT_EQ(cross->m_value, 12u);
    EXPECT_EQ(a->m_value, 12u);
    EXPECT_EQ(one->m_value, 12u);

    // Lookup is case-sensitive, and a null name gives null.
    EXPECT_EQ(findInputSemantic<PInputKeySemantic>("key_a"), nullptr);
    EXPECT_EQ(findInputSemantic<PInputKeySemantic>(nullptr), nullptr);
    // The key, joypad and mouse lists have an Empty record but the axis list does not, so a search
    // that strayed into another list would fail here.
    EXPECT_EQ(findInputSemantic<PInputAxisSemantic>("Empty"), nullptr);
    EXPECT_EQ(findInputSemantic<PInputMouseButtonSemantic>("Empty")->m_value, 0u);
}

TEST(InputSemantics, TypeRecordsAreToldApartByAddress)
{
    // Count is one past the last kind, so it ends the loop and also serves as the answer for a
    // null record. Each kind goes to its record and back, then by name to the same address.
    for (uint32_t kind = 0; kind < static_cast<uint32_t>(PInputType::Count); ++kind) {
        PInputTypeSemantic* record = getInputTypeSemantic(static_cast<PInputType>(kind));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(getInputTypeOf(record), static_cast<PInputType>(kind)) << record->m_name;
        EXPECT_EQ(findInputSemantic<PInputTypeSemantic>(record->m_name), record);
    }
    EXPECT_STREQ(getInputTypeSemantic(PInputType::TouchRotate)->m_name, "TouchRotate");
    EXPECT_EQ(getInputTypeOf(nullptr), PInputType::Count);
}

TEST(InputSemantics, ListingIntoAnArrayOfTheRightCountKeepsItsStorage)
{
    PArray<PInputMouseButtonSemantic*> records;
    // Four is the exact length of the mouse button list, so listing has no need to reallocate and
    // the element pointer must stay the same.
    ASSERT_EQ(records.resize(4), 0u);
    PInputMouseButtonSemantic** storage = records.m_els;
    ASSERT_EQ(listInputSemantics(records), 0u);
    EXPECT_EQ(records.m_els, storage);
    EXPECT_STREQ(records.m_els[3]->m_name, "Empty");

    // An array that is too long is cut to the list's length, 9 down to 4, so no stale entries are
    // left at the end.
    ASSERT_EQ(records.resize(9), 0u);
    ASSERT_EQ(listInputSemantics(records), 0u);
    EXPECT_EQ(records.getCount(), 4u);
}

TEST(InputSemantics, EachClassHasADescriptorThatResolvesNames)
{
    struct Case
    {
        PType* type;
        const char* name;
        uint32_t size; // native: a name pointer and a link, then the value (32-bit builds: 16 and 12)
        const char* entry;
        // Untyped so that records of five unrelated classes fit one table. Each is found through
        // the typed lookup, which the descriptor's own lookup must then agree with.
        void* record;
    };
    // With 8-byte pointers, name and link take 16 bytes; a 4-byte value plus padding makes 24.
    // Type records have no value and stay at 16, hence their identification by address.
    const Case cases[] = {
        {getType<PInputKeySemantic>(), "PInputKeySemantic", 24, "Key_A",
         findInputSemantic<PInputKeySemantic>("Key_A")},
        {getType<PInputJoypadButtonSemantic>(), "PInputJoypadButtonSemantic", 24, "Button_A",
         findInputSemantic<PInputJoypadButtonSemantic>("Button_A")},
        {getType<PInputAxisSemantic>(), "PInputAxisSemantic", 24, "Gyro",
         findInputSemantic<PInputAxisSemantic>("Gyro")},
        {getType<PInputMouseButtonSemantic>(), "PInputMouseButtonSemantic", 24, "Empty",
         findInputSemantic<PInputMouseButtonSemantic>("Empty")},
        {getType<PInputTypeSemantic>(), "PInputTypeSemantic", 16, "Key",
         findInputSemantic<PInputTypeSemantic>("Key")},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.type, nullptr);
        EXPECT_STREQ(c.type->getName(), c.name);
        EXPECT_EQ(c.type->getSize(), c.size) << c.name;
        PNamedSemanticDescriptor* descriptor = c.type->getNamedSemanticView();
        ASSERT_NE(descriptor, nullptr) << c.name;
        EXPECT_EQ(descriptor->findEntry(c.entry), c.record) << c.name;
        EXPECT_STREQ(descriptor->getEntryName(c.record), c.entry);

        void* resolved = nullptr;
        // The copy has a different address from the literal, so the match has to be made on the
        // text. The length passed counts the terminator: Key_A gives 6.
        const std::string stored = std::string(c.entry);
        EXPECT_EQ(c.type->resolveReference(&resolved, stored.c_str(), uint32_t(stored.size() + 1), nullptr),
                  0u);
        EXPECT_EQ(resolved, c.record) << c.name;
        // The 8 is seven letters plus the terminator. An unknown name returns 19 and overwrites
        // the output with null, which shows because resolved still held the record from the call
        // before.
        EXPECT_EQ(c.type->resolveReference(&resolved, "Nothing", 8, nullptr), 19u);
        EXPECT_EQ(resolved, nullptr);
    }
}

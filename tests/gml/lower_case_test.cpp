/*
 * Checks the table that maps upper-case UTF-16 units to lower case, first by counting its entries
 * per Unicode range and then by looking up single units.
 */
#include <gtest/gtest.h>

#include "gml/lower_case.h"

using namespace gml;

TEST(LowerCaseTable, HoldsItsBlocksInTheirCounts)
{
    struct Block
    {
        char16_t first, last;
        int count;
    };
    // The first range spans 26 units but has 27 entries, so a unit is listed twice there, and the
    // order of entries matters to a first-match search. 0xC0 to 0xDE spans 31 units with 30
    // entries.
    const Block blocks[] = {
        {0x41, 0x5A, 27},       {0xC0, 0xDE, 30},       {0x100, 0x17F, 62},     {0x180, 0x24F, 71},
        {0x370, 0x3FF, 40},     {0x400, 0x4FF, 110},    {0x531, 0x556, 38},     {0x10A0, 0x10C5, 38},
        {0x1E00, 0x1EFF, 120},  {0x1F00, 0x1FFF, 78},   {0x24B6, 0x24CF, 26},   {0xFF21, 0xFF3A, 26},
    };
    int total = 0;
    for (const Block& block : blocks) {
        int count = 0;
        for (int i = 0; i < LowerCaseTable::kCount; ++i)
            count += LowerCaseTable::upper[i] >= block.first && LowerCaseTable::upper[i] <= block.last;
        EXPECT_EQ(count, block.count) << std::hex << int(block.first);
        total += count;
    }
    EXPECT_EQ(total, 666);
    // The entry after the 666 counted ones is zero.
    EXPECT_EQ(LowerCaseTable::upper[666], 0);
}

TEST(LowerCaseTable, LowersByTheFirstMatch)
{
    struct Case
    {
        char16_t unit, lower;
    };
    // Units without an entry come back unchanged, such as digits, lower-case letters, 0x00D7,
    // 0x0130 and 0x0131.
    const Case cases[] = {
        {u'I', u'i'},        {u'A', u'a'},         {u'Z', u'z'},         {0x10A0, 0x10D0}, {0x10C5, 0x10F5},
        {0x018E, 0x0258},    {0x0131, 0x0131},     {u'1', u'1'},         {u'a', u'a'},     {0x00C0, 0x00E0},
        {0x00D7, 0x00D7},    {0x0391, 0x03B1},     {0x0410, 0x0430},     {0x0531, 0x0561}, {0x1E00, 0x1E01},
        {0x24B6, 0x24D0},    {0xFF21, 0xFF41},     {0x0130, 0x0130},     {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lowerCaseChar(c.unit), c.lower) << std::hex << int(c.unit);
}

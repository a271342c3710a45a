/*
 * Checks the converters that turn a stored member of one basic type into a runtime member of
 * another. The fixture sets up one member record with offset 0 on both sides; convert looks up the
 * function for a pair of types, runs it over three objects and returns the raw bytes written to
 * the first. One test walks through a table of values and results, and the others check that the
 * lookup covers every pair and works again after the converters are cleared. Results are compared
 * as bytes, so signs of zero, NaN patterns and unused halves count.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/basic_types.h"
#include "engine/core/class_member.h"
#include "engine/core/namespace.h"
#include "engine/serialization/class_layout_match.h"
#include "engine/serialization/type_conversion.h"
#include "tests/engine/core/reflection_test_support.h"

namespace {

using namespace Vudad;
using namespace Vudad::PSerialization::PBinary;

using Bytes = std::vector<unsigned char>;

// memcpy takes the bytes as they lie in memory, in the byte order of the machine, which is also
// how a converter reads them.
template <typename T>
Bytes bytesOf(T value)
{
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

Bytes wide(uint64_t low, uint64_t high)
{
    PUInt128 value;
    value.m_low = low;
    value.m_high = high;
    return bytesOf(value);
}

// value holds as many bytes as the source type and expected as many as the destination type.
struct Cell
{
    PType* source;
    PType* destination;
    Bytes value;
    Bytes expected;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One member at offset 0 on both sides, so the converter reads and writes at the bases.
class TypeConversionMatrix : public ::testing::Test
{
protected:
    // Members are initialised in the order of their declaration, so the namespace must stay
    // declared before the descriptor and the descriptor before the member, which takes its
    // address.
    TypeConversionMatrix()
        : m_descriptor(&m_namespace, "ConversionHolder", 64),
          m_member(&m_descriptor, getType<PUInt128>(), "m_value", 0, 0, ArrayKind::None)
    {
        // The record points to fixture members, which live as long as the test. The member is
        // declared as PUInt128 for all cells; the types of a cell only choose the converter.
        m_stored = {0, 0, 0, 16, 0, 0};
        m_record.m_storedEntry = &m_stored;
        m_record.m_runtimeMember = &m_member;
    }

    // Converts the value in each of three objects (stride 16 on both sides).
    Bytes convert(const Cell& cell)
    {
        PMemberConverter converter = findConverter(cell.source, cell.destination);
        // An ASSERT cannot be used in a function that returns a value, so the null case is
        // reported here and left by the return below.
        EXPECT_NE(converter, nullptr);
        if (!converter)
            return {};
        // The strides of 16 give the widest type, PUInt128, a full slot, and the alignment suits
        // it in each of the three objects.
        alignas(16) unsigned char source[48] = {};
        alignas(16) unsigned char destination[48];
        // The filler makes a converter that writes too much visible, which zeros would hide.
        std::memset(destination, 0xCC, sizeof(destination));
        for (int i = 0; i < 3; ++i)
            std::memcpy(source + 16 * i, cell.value.data(), cell.value.size());
        converter(source, destination, PObjectRun{3, 16, 16, 1}, m_record);
        Bytes first(destination, destination + cell.destination->getSize());
        // All three objects hold the same value, so a wrong stride or count shows up as a
        // difference from the first.
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(0, std::memcmp(destination + 16 * i, first.data(), first.size()));
        // A 16-byte destination fills its slot and has no filler byte to look at.
        if (cell.destination->getSize() < 16) {
            EXPECT_EQ(destination[cell.destination->getSize()], 0xCC); // nothing past the destination width
        }
        return first;
    }

    PNamespace m_namespace;
    ReflectionTest::TestDescriptor m_descriptor;
    PClassDataMember m_member;
    PPackedMember m_stored;
    PLoadedMember m_record{};
};

TEST_F(TypeConversionMatrix, EveryKindOfCellConvertsAsSpecified)
{
    // Narrow integers take the low bytes of a wider truncation: float 300 becomes 300 = 0x12C,
    // whose low byte is 44. 1.0e10 does not fit 32 bits, gives 0x80000000 and so 0 as PInt16.
    // PUInt32 goes through 64 bits, which is why 3.0e9 survives there but gives 0x80000000 as
    // PInt32. Of a PUInt128 only the low half counts: wide(0, 5) is false, and an all-ones low
    // half is read as signed, giving -1.0. Sign extension stops at the low half too, so -1 leaves
    // the high half 0.
    const std::vector<Cell> cells = {
        // ≠0
        {getType<bool>(), getType<bool>(), {2}, {1}},
        {getType<float>(), getType<bool>(), bytesOf(float(kNaN)), {1}},
        {getType<double>(), getType<bool>(), bytesOf(-0.0), {0}},
        {getType<double>(), getType<bool>(), bytesOf(kNaN), {1}},
        {getType<PUInt128>(), getType<bool>(), wide(0, 5), {0}},
        {getType<PUInt128>(), getType<bool>(), wide(1, 0), {1}},
        {getType<PInt32>(), getType<bool>(), bytesOf<int32_t>(-7), {1}},
        // copies and truncation to low bytes
        {getType<PInt16>(), getType<PUInt8>(), bytesOf<int16_t>(-2), {0xFE}},
        {getType<PUInt128>(), getType<PInt32>(), wide(0, 0xFFFFFFFFull), bytesOf<int32_t>(0)},
        {getType<PUInt128>(), getType<PUInt64>(), wide(0x1122334455667788ull, 9), bytesOf<uint64_t>(0x1122334455667788ull)},
        {getType<PInt64>(), getType<PUInt16>(), bytesOf<int64_t>(0x12345), bytesOf<uint16_t>(0x2345)},
        {getType<PChar>(), getType<PUInt8>(), bytesOf<char>(-1), {0xFF}},
        {getType<float>(), getType<float>(), bytesOf(1.25f), bytesOf(1.25f)},
        // extension
        {getType<PChar>(), getType<PUInt16>(), bytesOf<char>(-2), bytesOf<uint16_t>(0xFFFE)},
        {getType<PUInt8>(), getType<PInt16>(), {0xFE}, bytesOf<int16_t>(254)},
        {getType<bool>(), getType<PInt64>(), {1}, bytesOf<int64_t>(1)},
        {getType<PInt32>(), getType<PUInt128>(), bytesOf<int32_t>(-1), wide(~0ull, 0)},
        {getType<PUInt32>(), getType<PInt64>(), bytesOf<uint32_t>(0xFFFFFFFF), bytesOf<int64_t>(0xFFFFFFFFll)},
        {getType<PInt64>(), getType<PUInt128>(), bytesOf<int64_t>(-3), wide(uint64_t(-3), 0)},
        // to floating point
        {getType<PUInt32>(), getType<float>(), bytesOf<uint32_t>(0xFFFFFFFF), bytesOf(4294967296.0f)},
        {getType<PUInt64>(), getType<double>(), bytesOf<uint64_t>(~0ull), bytesOf(18446744073709551616.0)},
        {getType<PInt16>(), getType<double>(), bytesOf<int16_t>(-300), bytesOf(-300.0)},
        {getType<PUInt128>(), getType<double>(), wide(~0ull, 0), bytesOf(-1.0)},
        {getType<bool>(), getType<float>(), {1}, bytesOf(1.0f)},
        {getType<float>(), getType<double>(), bytesOf(0.1f), bytesOf(double(0.1f))},
        {getType<double>(), getType<float>(), bytesOf(0.1), bytesOf(0.1f)},
        // truncation toward zero
        {getType<float>(), getType<PInt32>(), bytesOf(-1.7f), bytesOf<int32_t>(-1)},
        {getType<double>(), getType<PUInt32>(), bytesOf(3.0e9), bytesOf<uint32_t>(3000000000u)},
        {getType<float>(), getType<PUInt8>(), bytesOf(300.0f), {44}},
        {getType<double>(), getType<PInt16>(), bytesOf(-2.9), bytesOf<int16_t>(-2)},
        {getType<double>(), getType<PInt64>(), bytesOf(-9223372036854775808.0), bytesOf<int64_t>(INT64_MIN)},
        {getType<float>(), getType<PUInt128>(), bytesOf(-5.5f), wide(uint64_t(-5), 0)},
        // NaN and out of range give the integer indefinite of the truncation width
        {getType<float>(), getType<PInt32>(), bytesOf(float(kNaN)), bytesOf<uint32_t>(0x80000000u)},
        {getType<double>(), getType<PInt32>(), bytesOf(3.0e9), bytesOf<uint32_t>(0x80000000u)},
        {getType<double>(), getType<PInt32>(), bytesOf(-2147483648.9), bytesOf<int32_t>(INT32_MIN)},
        {getType<double>(), getType<PInt32>(), bytesOf(-2147483649.0), bytesOf<uint32_t>(0x80000000u)},
        {getType<double>(), getType<PInt16>(), bytesOf(1.0e10), bytesOf<uint16_t>(0)},
        {getType<float>(), getType<PChar>(), bytesOf(-1.0e20f), {0}},
        {getType<double>(), getType<PInt64>(), bytesOf(kNaN), bytesOf<uint64_t>(0x8000000000000000ull)},
        {getType<float>(), getType<PUInt64>(), bytesOf(1.0e19f), bytesOf<uint64_t>(0x8000000000000000ull)},
        {getType<double>(), getType<PUInt32>(), bytesOf(-1.0e300), bytesOf<uint32_t>(0)},
        {getType<double>(), getType<PUInt128>(), bytesOf(kNaN), wide(0x8000000000000000ull, 0)},
    };
    for (const Cell& cell : cells) {
        // Names the pair of types in each failure, including those reported inside convert.
        SCOPED_TRACE(std::string(cell.source->getName()) + " -> " + cell.destination->getName());
        EXPECT_EQ(convert(cell), cell.expected);
    }
}

TEST(TypeConversion, EveryPairOfBasicTypesHasItsOwnEntry)
{
    PType* types[] = {getType<bool>(),   getType<PChar>(),   getType<PUInt8>(),  getType<PInt16>(),
                      getType<PUInt16>(), getType<PInt32>(), getType<PUInt32>(), getType<PUInt64>(),
                      getType<PInt64>(), getType<float>(),   getType<double>(),  getType<PUInt128>()};
    // Twelve types on each side give 12 * 12 = 144 pairs, and a type paired with itself needs an
    // entry as well.
    int found = 0;
    for (PType* source : types)
        for (PType* destination : types)
            found += findConverter(source, destination) != nullptr;
    EXPECT_EQ(found, 144);
    // A type outside the twelve has no converter on either side. The lookup then returns null,
    // which callers must test before the call.
    EXPECT_EQ(findConverter(getType<PResultTypeTag>(), getType<PUInt32>()), nullptr);
    EXPECT_EQ(findConverter(getType<PUInt32>(), getType<PType>()), nullptr);
}

TEST(TypeConversion, ClearingRegistersAgainOnTheNextLookup)
{
    // The first lookup makes sure that the converters are registered, so there is something to
    // clear.
    PMemberConverter before = findConverter(getType<PInt16>(), getType<float>());
    clearTypeConverters();
    // No registration is called in between: the lookup itself fills the table again and finds the
    // same function.
    EXPECT_EQ(findConverter(getType<PInt16>(), getType<float>()), before);
    registerTypeConverters(); // a second registration keeps the entries already in
    EXPECT_EQ(findConverter(getType<PInt16>(), getType<float>()), before);
}

} // namespace

#include "engine/serialization/type_conversion.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/basic_types.h"
#include "engine/core/red_black_tree.h"

namespace Vudad::PSerialization::PBinary {

namespace {

// How one cell of the matrix converts a value.
enum class Rule : uint8_t
{
    NonZero, // 1 when the source is not zero
    Copy,    // the low bytes of the source
    Zero,    // zero-extended
    Sign,    // sign-extended
    UFloat,  // the integer taken as unsigned, to the nearest float
    SFloat,  // the integer taken as signed, to the nearest float
    Float,   // float to double or double to nearest float
    Trunc32, // truncated to a signed 32-bit integer, low bytes kept
    Trunc64, // truncated to a signed 64-bit integer, low bytes kept
};

// The basic types in registration order; rows and columns of the matrix.
using BasicTypes = std::tuple<bool, PChar, PUInt8, PInt16, PUInt16, PInt32, PUInt32, PUInt64, PInt64, float, double,
                              PUInt128>;
constexpr size_t kTypeCount = std::tuple_size_v<BasicTypes>;

constexpr Rule N = Rule::NonZero, C = Rule::Copy, Z = Rule::Zero, S = Rule::Sign, UF = Rule::UFloat,
               SF = Rule::SFloat, FF = Rule::Float, T32 = Rule::Trunc32, T64 = Rule::Trunc64;

// Rows are sources, columns destinations, both in BasicTypes order.
constexpr Rule kMatrix[kTypeCount][kTypeCount] = {
    //  bool PChar PUInt8 PInt16 PUInt16 PInt32 PUInt32 PUInt64 PInt64 float double PUInt128
    {N, C, C, Z, Z, Z, Z, Z, Z, UF, UF, Z},                 // bool
    {N, C, C, S, S, S, S, S, S, SF, SF, S},                 // PChar
    {N, C, C, Z, Z, Z, Z, Z, Z, UF, UF, Z},                 // PUInt8
    {N, C, C, C, C, S, S, S, S, SF, SF, S},                 // PInt16
    {N, C, C, C, C, Z, Z, Z, Z, UF, UF, Z},                 // PUInt16
    {N, C, C, C, C, C, C, S, S, SF, SF, S},                 // PInt32
    {N, C, C, C, C, C, C, Z, Z, UF, UF, Z},                 // PUInt32
    {N, C, C, C, C, C, C, C, C, UF, UF, Z},                 // PUInt64
    {N, C, C, C, C, C, C, C, C, SF, SF, S},                 // PInt64
    {N, T32, T32, T32, T32, T32, T64, T64, T64, C, FF, T64}, // float
    {N, T32, T32, T32, T32, T32, T64, T64, T64, FF, C, T64}, // double
    {N, C, C, C, C, C, C, C, C, SF, SF, C},                 // PUInt128
};

template <typename T>
T load(const unsigned char* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// The low bytes of a 64-bit value into a destination of any width; a 128-bit destination
// gets it as its low half and a zero high half.
template <typename D>
void storeLow(unsigned char* destination, uint64_t value)
{
    if constexpr (std::is_same_v<D, PUInt128>) {
        PUInt128 wide;
        wide.m_low = value;
        wide.m_high = 0;
        std::memcpy(destination, &wide, sizeof(wide));
    } else {
        std::memcpy(destination, &value, sizeof(D)); // little-endian: the low bytes come first
    }
}

// The source as a 64-bit integer: sign- or zero-extended; a 128-bit source gives its low half.
template <typename T>
uint64_t integerBits(const unsigned char* source)
{
    if constexpr (std::is_same_v<T, PUInt128>)
        return load<PUInt128>(source).m_low;
    else if constexpr (std::is_same_v<T, bool>)
        return load<uint8_t>(source);
    else if constexpr (std::is_signed_v<T>)
        return uint64_t(int64_t(load<T>(source)));
    else
        return uint64_t(load<T>(source));
}

// Truncation toward zero where the value fits; NaN and values out of range give the
// "integer indefinite" (the lowest value of the width).
template <typename I, typename F>
I truncateToInteger(F value)
{
    constexpr double kLimit = double(uint64_t(1) << (sizeof(I) * 8 - 1));
    double truncated = std::trunc(double(value));
    if (truncated >= -kLimit && truncated < kLimit)
        return I(truncated);
    return I(uint64_t(1) << (sizeof(I) * 8 - 1));
}

template <Rule R, typename Src, typename Dst>
void convertElement(const unsigned char* source, unsigned char* destination)
{
    if constexpr (R == Rule::NonZero) {
        bool set;
        if constexpr (std::is_floating_point_v<Src>)
            set = load<Src>(source) != Src(0); // -0.0 counts as zero, NaN as set
        else
            set = integerBits<Src>(source) != 0;
        destination[0] = set ? 1 : 0;
    } else if constexpr (R == Rule::Copy) {
        std::memcpy(destination, source, sizeof(Src) < sizeof(Dst) ? sizeof(Src) : sizeof(Dst));
    } else if constexpr (R == Rule::Zero || R == Rule::Sign) {
        storeLow<Dst>(destination, integerBits<Src>(source));
    } else if constexpr (R == Rule::UFloat) {
        Dst value = Dst(integerBits<Src>(source));
        std::memcpy(destination, &value, sizeof(Dst));
    } else if constexpr (R == Rule::SFloat) {
        Dst value = Dst(int64_t(integerBits<Src>(source)));
        std::memcpy(destination, &value, sizeof(Dst));
    } else if constexpr (R == Rule::Float) {
        Dst value = Dst(load<Src>(source));
        std::memcpy(destination, &value, sizeof(Dst));
    } else if constexpr (R == Rule::Trunc32) {
        storeLow<Dst>(destination, uint64_t(int64_t(truncateToInteger<int32_t>(load<Src>(source)))));
    } else {
        storeLow<Dst>(destination, uint64_t(truncateToInteger<int64_t>(load<Src>(source))));
    }
}

template <Rule R, typename Src, typename Dst>
void convertMember(const unsigned char* source, unsigned char* destination, const PObjectRun& run,
                   const PLoadedMember& member)
{
    PMemberOffsets offsets = getMemberOffsets(run, member);
    source += offsets.m_source;
    destination += offsets.m_destination;
    for (uint32_t i = 0; i < run.m_count; ++i) {
        convertElement<R, Src, Dst>(source, destination);
        source += run.m_sourceStride;
        destination += run.m_destinationStride;
    }
}

struct PTypeConverterEntry
{
    PRedBlackTreeNode m_node;
    const PType* m_source;
    const PType* m_destination;
    PMemberConverter m_converter;
};

const PTypeConverterEntry& entryOf(const PRedBlackTreeNode* node)
{
    return *reinterpret_cast<const PTypeConverterEntry*>(node);
}
static_assert(offsetof(PTypeConverterEntry, m_node) == 0);

template <size_t Row, size_t Column>
PTypeConverterEntry makeEntry()
{
    using Src = std::tuple_element_t<Row, BasicTypes>;
    using Dst = std::tuple_element_t<Column, BasicTypes>;
    return {{}, getType<Src>(), getType<Dst>(), &convertMember<kMatrix[Row][Column], Src, Dst>};
}

template <size_t... Cells>
auto makeEntries(std::index_sequence<Cells...>)
{
    struct Table
    {
        PTypeConverterEntry entries[sizeof...(Cells)];
    };
    return Table{{makeEntry<Cells / kTypeCount, Cells % kTypeCount>()...}};
}

// The 144 entries in matrix order, built on first registration and never freed.
PTypeConverterEntry* converterEntries()
{
    static auto table = makeEntries(std::make_index_sequence<kTypeCount * kTypeCount>());
    return table.entries;
}

constinit PRedBlackTree g_converters;
bool g_registered = false;

// Orders pairs by source descriptor, then destination descriptor, as unsigned addresses.
auto pairOrder(const PType* source, const PType* destination)
{
    return [source, destination](const PRedBlackTreeNode* node) {
        const PTypeConverterEntry& entry = entryOf(node);
        auto key = std::pair(uintptr_t(source), uintptr_t(destination));
        auto other = std::pair(uintptr_t(entry.m_source), uintptr_t(entry.m_destination));
        return key < other ? -1 : (other < key ? 1 : 0);
    };
}

struct ClearAtExit
{
    ~ClearAtExit() { clearTypeConverters(); }
} g_clearAtExit;

} // namespace

void registerTypeConverters()
{
    PTypeConverterEntry* entries = converterEntries();
    for (size_t i = 0; i < kTypeCount * kTypeCount; ++i) {
        PTypeConverterEntry& entry = entries[i];
        if (!entry.m_node.isInTree())
            g_converters.insertUnique(&entry.m_node, pairOrder(entry.m_source, entry.m_destination));
    }
    g_registered = true;
}

void clearTypeConverters()
{
    g_converters.clear();
    g_registered = false;
}

PMemberConverter findConverter(const PType* source, const PType* destination)
{
    if (!g_registered)
        registerTypeConverters();
    const PRedBlackTreeNode* node = g_converters.find(pairOrder(source, destination));
    return node ? entryOf(node).m_converter : nullptr;
}

} // namespace Vudad::PSerialization::PBinary

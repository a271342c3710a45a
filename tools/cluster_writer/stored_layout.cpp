/*
 * Collects the classes and basic types reachable from the ones added, gives them table indices in
 * the order they are found, and writes them out as the packed namespace. Adding a class pulls in
 * its parents and the types of its members. Type IDs and member indices depend on the complete
 * tables, so all adding must be done before an ID is asked for or the namespace is written. Names
 * and creatable marks are read through references to the caller's containers, which must outlive
 * the layout.
 */
#include "tools/cluster_writer/stored_layout.h"

#include <algorithm>
#include <cstring>

#include "engine/core/class_descriptor.h"

namespace Vudad::Tools {

namespace {

// The smallest power of two that reaches the alignment, as an exponent: 16 gives 4, and both 0 and
// 1 give 0.
uint32_t log2Of(uint32_t alignment)
{
    uint32_t bits = 0;
    while ((1u << bits) < alignment)
        ++bits;
    return bits;
}

// Offsets of the names in a string table without duplicates.
class PStringTable
{
public:
    // Returns the byte offset of the text, appending it with a closing zero only the first time.
    // After "Foo" at 0 the next new name starts at 4. Classes, members and types with equal names
    // share one entry.
    uint32_t add(const std::string& text)
    {
        auto found = m_offsets.find(text);
        if (found != m_offsets.end())
            return found->second;
        uint32_t offset = uint32_t(m_bytes.size());
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
        m_offsets.emplace(text, offset);
        return offset;
    }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
    std::map<std::string, uint32_t> m_offsets;
};

} // namespace

PStoredLayout::PStoredLayout(const std::map<const PClassDescriptor*, std::string>& storedNames,
                             const std::vector<const PClassDescriptor*>& creatable)
    : m_storedNames(storedNames), m_creatable(creatable)
{
}

// The pointer belongs to the rename map or to the type itself; a type without a name gives an
// empty string.
const char* PStoredLayout::storedName(const PType& type) const
{
    const PClassDescriptor* descriptor = const_cast<PType&>(type).getClassDescriptorView();
    auto renamed = descriptor ? m_storedNames.find(descriptor) : m_storedNames.end();
    if (renamed != m_storedNames.end())
        return renamed->second.c_str();
    return type.getName() ? type.getName() : "";
}

// Dynamic classes count as creatable without being marked.
bool PStoredLayout::isCreatable(const PClassDescriptor& descriptor) const
{
    return descriptor.isDynamic() || std::find(m_creatable.begin(), m_creatable.end(), &descriptor) != m_creatable.end();
}

void PStoredLayout::addType(PType* type)
{
    if (!type)
        return;
    // Classes go to their own table, so m_types holds only types without a class descriptor.
    if (PClassDescriptor* descriptor = type->getClassDescriptorView()) {
        addClass(*descriptor);
        return;
    }
    if (m_typeIndices.emplace(type, uint32_t(m_types.size())).second)
        m_types.push_back(type);
}

void PStoredLayout::addClass(PClassDescriptor& descriptor)
{
    // The index is taken before the parent and members are visited. That ends the recursion for
    // classes that refer to themselves or to each other, and it means a class can stand ahead of
    // its parent in the table.
    if (!m_classIndices.emplace(&descriptor, uint32_t(m_classes.size())).second)
        return;
    m_classes.push_back({&descriptor, storedName(descriptor)});
    if (descriptor.getParent())
        addClass(*descriptor.getParent());
    for (PClassDataMember* member : descriptor.m_dataMembers)
        addType(member->m_type);
}

// Numbers start at 1 because 0 stands for "no parent" in the class records. A class that was never
// added makes at() throw.
uint32_t PStoredLayout::getClassNumber(const PClassDescriptor& descriptor) const
{
    return m_classIndices.at(&descriptor) + 1;
}

uint32_t PStoredLayout::getTypeID(const PType* type) const
{
    // With 3 basic types the IDs 0 to 2 name them, 3 is null and the first class is 4. Each
    // further type shifts all class IDs, so they are stable only after the last addType() or
    // addClass().
    uint32_t typeCount = uint32_t(m_types.size());
    if (!type)
        return typeCount;
    auto found = m_typeIndices.find(type);
    if (found != m_typeIndices.end())
        return found->second;
    return typeCount + 1 + m_classIndices.at(type);
}

// Counts through the classes in table order, the same walk writeNamespace() uses for the member
// records, so the two must stay in step. A member of no added class gives the total number of
// members.
uint32_t PStoredLayout::getMemberIndex(const PClassDataMember& member) const
{
    uint32_t index = 0;
    for (const PStoredClass& stored : m_classes) {
        for (PClassDataMember* own : stored.m_descriptor->m_dataMembers) {
            if (own == &member)
                return index;
            ++index;
        }
    }
    return index;
}

void PStoredLayout::writeNamespace(PByteWriter& out) const
{
    // Strings, records and defaults are gathered first, because the header ahead of them states
    // their sizes.
    PStringTable strings;
    std::vector<unsigned char> defaults;
    std::vector<uint32_t> typeNames;
    for (PType* type : m_types)
        typeNames.push_back(strings.add(storedName(*type)));
    struct Record
    {
        uint32_t words[9];
    };
    std::vector<Record> classes;
    std::vector<std::vector<uint32_t>> members;
    for (const PStoredClass& stored : m_classes) {
        PClassDescriptor& descriptor = *stored.m_descriptor;
        uint32_t memberCount = 0;
        for (PClassDataMember* member : descriptor.m_dataMembers) {
            // Only fixed-size arrays store an element count; any other member stores 0.
            PClassDataMemberArray* array = member->getArrayView();
            uint32_t count = array && array->m_arrayKind == ArrayKind::FixedSize
                                 ? static_cast<PClassDataMemberArrayFixedSize*>(array)->m_count
                                 : 0;
            members.push_back({strings.add(member->getName()), getTypeID(member->m_type), uint32_t(member->m_offset),
                               member->getFootprint(), member->getFlags() & ~MemberFlags::OwnedName, count});
            ++memberCount;
        }
        uint32_t flags = (descriptor.getFlags() & ClassFlags::Header) | (isCreatable(descriptor) ? 1u : 0u);
        // Offset of the default object plus one, so 0 can mean that none is stored: the first
        // default, at offset 0, is recorded as 1.
        uint32_t defaultData = 0;
        if (isCreatable(descriptor) && descriptor.getSize() && descriptor.getDefaultBuffer()) {
            defaultData = uint32_t(defaults.size()) + 1;
            // A copy, because the swap works in place and must not touch the live class's default
            // object.
            std::vector<unsigned char> image(descriptor.getDefaultBuffer(),
                                             descriptor.getDefaultBuffer() + descriptor.getSize());
            if (out.isBigEndian())
                descriptor.swapEndianness(descriptor.handleOf(image.data()), true);
            defaults.insert(defaults.end(), image.begin(), image.end());
        }
        PClassDescriptor* parent = descriptor.getParent();
        // The alignment exponent sits in the top four bits above the size, so the size must fit in
        // 28 bits. Size 48 with alignment 16 gives 0x40000030.
        classes.push_back({{parent ? getClassNumber(*parent) : 0,
                            descriptor.getSize() | (log2Of(descriptor.getAlignment()) << 28), strings.add(stored.m_name),
                            memberCount, uint32_t(descriptor.m_offsetFromParent), uint32_t(descriptor.m_offsetToBase),
                            uint32_t(descriptor.m_offsetToBaseInAllocatedBlock), flags, defaultData}});
    }
    // Eight header words, one word per type, nine per class and six per member. One type, one
    // class and two members take 32 + 4 + 36 + 48 = 120 bytes before strings and defaults. Adding
    // a word to a record means changing its factor here.
    uint32_t size = uint32_t(32 + 4 * m_types.size() + 36 * classes.size() + 24 * members.size() +
                             strings.bytes().size() + defaults.size());
    for (uint32_t word : {0x01020304u, size, uint32_t(m_types.size()), uint32_t(classes.size()),
                          uint32_t(members.size()), uint32_t(strings.bytes().size()), 0u, uint32_t(defaults.size())})
        out.word(word);
    for (uint32_t name : typeNames)
        out.word(name);
    for (const Record& record : classes) {
        for (uint32_t word : record.words)
            out.word(word);
    }
    for (const std::vector<uint32_t>& record : members) {
        for (uint32_t word : record)
            out.word(word);
    }
    // Raw bytes after the word tables; the default images were already put in the file's byte
    // order above.
    out.append(strings.bytes().data(), strings.bytes().size());
    out.append(defaults.data(), defaults.size());
}

} // namespace Vudad::Tools

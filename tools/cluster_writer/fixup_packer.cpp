/*
 * Turns one list's fix-up records into the byte stream of a fix-up table. Records are split into
 * groups by member, sorted by object, and stripped of the fields that the group's flags make
 * redundant; what is left of a record is its tail. Each group is then encoded in every body kind
 * that can express it, and the shortest result is written behind a byte holding kind and flags.
 * The flags must be settled before any tail is built, since the tails depend on them. The kinds
 * differ only in how they say which object owns which tail.
 */
#include "tools/cluster_writer/fixup_packer.h"

#include <algorithm>
#include <map>

#include "tools/cluster_writer/byte_writer.h"

namespace Vudad::Tools {

namespace {

// Bits of a group's first byte, above the kind (0 to 6) in the low three bits. A set bit drops one
// field from every tail of the group. Kind 4 with NoArrayIndex and NoUserFixup gives 0x04 | 0x08 |
// 0x10 = 0x1C.
enum : uint8_t
{
    NoArrayIndex = 0x08,
    NoUserFixup = 0x10,
    SharedTargetList = 0x20,
    ZeroTargetOffset = 0x40,
};

using Bytes = std::vector<unsigned char>;

struct Group
{
    PFixupTable table;
    uint32_t objectCount;
    uint8_t flags = 0;
    // Only meaningful while flags has SharedTargetList; the list is then written once, ahead of
    // the body.
    uint32_t sharedList = 0;
    std::vector<PFixupRecord> records;
};

uint8_t groupFlags(const Group& group, uint32_t& sharedList)
{
    const auto& records = group.records;
    auto all = [&](auto test) { return std::all_of(records.begin(), records.end(), test); };
    // The array table reuses NoArrayIndex for its own optional field: here it says that every
    // count is 0.
    if (group.table == PFixupTable::Array)
        return all([](const PFixupRecord& r) { return r.m_count == 0; }) ? NoArrayIndex : 0;
    uint8_t flags = 0;
    if (all([](const PFixupRecord& r) { return r.m_arrayIndex == 0; }))
        flags |= NoArrayIndex;
    if (all([](const PFixupRecord& r) { return r.m_userFixup == kWriterNoUserFixup; }))
        flags |= NoUserFixup;
    bool first = true, shared = true, zero = true;
    for (const PFixupRecord& r : records) {
        // User fix-ups write no target, so they have no say in whether the targets agree.
        if (r.m_userFixup != kWriterNoUserFixup)
            continue;
        if (first)
            sharedList = r.m_targetList;
        shared = shared && r.m_targetList == sharedList;
        zero = zero && r.m_targetOffset == 0;
        first = false;
    }
    // With user fix-ups alone, first is still true and neither target flag is set, although shared
    // and zero kept their starting values.
    if (!first && shared)
        flags |= SharedTargetList;
    if (!first && zero)
        flags |= ZeroTargetOffset;
    return flags;
}

// The bytes of one record without its object index. The fields have no tags, so their presence
// follows from the group's flags and, for a pointer, from the user fix-up value ahead of them.
Bytes tail(const Group& group, const PFixupRecord& r)
{
    Bytes bytes;
    PByteWriter out(bytes, false);
    if (group.table == PFixupTable::Array) {
        if (!(group.flags & NoArrayIndex))
            out.varint(r.m_count);
        out.varint(r.m_offset);
        return bytes;
    }
    bool user = r.m_userFixup != kWriterNoUserFixup;
    // Shifted by one to keep 0 for "no user fix-up": user fix-up 0 is written as 1. When the flag
    // drops this field, every record of the group has a target.
    if (!(group.flags & NoUserFixup))
        out.varint(user ? r.m_userFixup + 1 : 0);
    if (!user) {
        out.varint(r.m_targetObject);
        if (!(group.flags & SharedTargetList))
            out.varint(r.m_targetList);
        if (!(group.flags & ZeroTargetOffset))
            out.varint(r.m_targetOffset);
    }
    if (!(group.flags & NoArrayIndex))
        out.varint(r.m_arrayIndex);
    return bytes;
}

// Lists of up to 255 objects use one plain byte per index, larger ones a varint. The choice rests
// on the list's size and not on the index, so it is the same throughout a group.
void objectIndex(PByteWriter& out, uint32_t objectCount, uint32_t index)
{
    if (objectCount > 255)
        out.varint(index);
    else
        out.byte(uint8_t(index));
}

// The objects of a set in ascending order, encoded without tails by kind 2, 3, 4 or 6;
// false when the kind cannot name exactly this set.
bool encodeSet(int kind, const std::vector<uint32_t>& objects, uint32_t objectCount, Bytes& bytes)
{
    PByteWriter out(bytes, false);
    switch (kind) {
    // Kind 2 lists the members of the set: a count, then the indices. It can express any set.
    case 2:
        out.varint(uint32_t(objects.size()));
        for (uint32_t object : objects)
            objectIndex(out, objectCount, object);
        return true;
    // Kind 3 lists the objects left out. For objects 0, 2 and 3 of 4 it writes count 1 and index
    // 1. The walk moves through both sequences in step, so it needs ascending objects without
    // duplicates.
    case 3: {
        std::vector<uint32_t> left;
        for (uint32_t i = 0, next = 0; i < objectCount; ++i) {
            if (next < objects.size() && objects[next] == i)
                ++next;
            else
                left.push_back(i);
        }
        out.varint(uint32_t(left.size()));
        for (uint32_t object : left)
            objectIndex(out, objectCount, object);
        return true;
    }
    // Kind 4 is a bit mask over the whole list, lowest bit first. Objects 1 and 9 of 12 give the
    // two bytes 0x02 0x02. Its size depends on objectCount alone, so no length is written.
    case 4: {
        std::vector<uint8_t> mask((objectCount + 7) / 8, 0);
        for (uint32_t object : objects)
            mask[object / 8] |= uint8_t(1u << (object % 8));
        out.append(mask.data(), mask.size());
        return true;
    }
    // Kind 6 is an evenly spaced run written as start, step and count: 3, 5, 7 becomes 3, 2, 3. A
    // single object gets step 1; uneven gaps make the kind fail.
    case 6: {
        uint32_t step = objects.size() > 1 ? objects[1] - objects[0] : 1;
        for (size_t i = 1; i < objects.size(); ++i) {
            if (objects[i] - objects[i - 1] != step)
                return false;
        }
        out.varint(objects.empty() ? 0 : objects[0]);
        out.varint(step);
        out.varint(uint32_t(objects.size()));
        return true;
    }
    default:
        return false;
    }
}

// The body of a group of kind 2, 3, 4 or 6: the set, then a tail per object in ascending order.
bool setBody(int kind, const Group& group, Bytes& body)
{
    std::vector<uint32_t> objects;
    for (const PFixupRecord& r : group.records)
        objects.push_back(r.m_object);
    if (!encodeSet(kind, objects, group.objectCount, body))
        return false;
    for (const PFixupRecord& r : group.records) {
        Bytes t = tail(group, r);
        body.insert(body.end(), t.begin(), t.end());
    }
    return true;
}

// Tails alone, in object order. No index is written, so this is right only when each object of the
// list has exactly one record, which body() checks.
bool kind0Body(const Group& group, Bytes& body)
{
    for (const PFixupRecord& r : group.records) {
        Bytes t = tail(group, r);
        body.insert(body.end(), t.begin(), t.end());
    }
    return true;
}

// Sub-groups of objects sharing one tail, each with its shortest set encoding.
bool kind1Body(const Group& group, Bytes& body)
{
    std::map<Bytes, std::vector<uint32_t>> byTail;
    for (const PFixupRecord& r : group.records)
        byTail[tail(group, r)].push_back(r.m_object);
    // No number of sub-groups is written; the sets together cover the whole list, as body()
    // requires for this kind. For objects 0 and 2 of 4 the mask is the single byte 0x05, while the
    // other kinds need at least three bytes, so kind 4 wins.
    for (const auto& [t, objects] : byTail) {
        Bytes best;
        int bestKind = 0;
        for (int kind : {2, 3, 4, 6}) {
            Bytes set;
            if (encodeSet(kind, objects, group.objectCount, set) && (bestKind == 0 || set.size() < best.size())) {
                best = set;
                bestKind = kind;
            }
        }
        body.push_back(uint8_t(bestKind));
        body.insert(body.end(), t.begin(), t.end());
        body.insert(body.end(), best.begin(), best.end());
    }
    return true;
}

// Names the object beside each tail, so an object may appear more than once. In a list of one
// object the index can only be 0 and is left out.
bool kind5Body(const Group& group, Bytes& body)
{
    PByteWriter out(body, false);
    out.varint(uint32_t(group.records.size()));
    for (const PFixupRecord& r : group.records) {
        if (group.objectCount != 1)
            out.varint(r.m_object);
        Bytes t = tail(group, r);
        out.append(t.data(), t.size());
    }
    return true;
}

// Returns false when the kind cannot express the group; bytes is then of no use. Kinds 0 and 1
// need one record for every object, the set kinds need distinct objects, and kind 5 takes
// anything.
bool body(int kind, const Group& group, bool unique, Bytes& bytes)
{
    bool everyObject = unique && group.records.size() == group.objectCount;
    switch (kind) {
    case 0:
        return everyObject && kind0Body(group, bytes);
    case 1:
        return everyObject && kind1Body(group, bytes);
    case 5:
        return kind5Body(group, bytes);
    default:
        return unique && setBody(kind, group, bytes);
    }
}

void packGroup(Group& group, int forcedKind, std::vector<unsigned char>& out)
{
    // Stable, so several records for one object keep the order they were collected in. The
    // duplicate test below looks at neighbours only and relies on this sort.
    std::stable_sort(group.records.begin(), group.records.end(),
                     [](const PFixupRecord& a, const PFixupRecord& b) { return a.m_object < b.m_object; });
    bool unique = std::adjacent_find(group.records.begin(), group.records.end(),
                                     [](const PFixupRecord& a, const PFixupRecord& b) {
                                         return a.m_object == b.m_object;
                                     }) == group.records.end();
    group.flags = groupFlags(group, group.sharedList);
    Bytes best;
    int bestKind = -1;
    for (int kind = 0; kind <= 6; ++kind) {
        Bytes candidate;
        if (!body(kind, group, unique, candidate))
            continue;
        // A forced kind that can express the group wins whatever its length. If it cannot, the
        // loop runs on and the shortest body is used. Kind 5 never fails, so bestKind is set by
        // the end.
        if (kind == forcedKind) {
            best = candidate;
            bestKind = kind;
            break;
        }
        if (bestKind < 0 || candidate.size() < best.size()) {
            best = candidate;
            bestKind = kind;
        }
    }
    PByteWriter writer(out, false);
    writer.byte(uint8_t(bestKind | group.flags));
    uint32_t reference = group.records.front().m_member;
    // Rotates the kWriterMemberOffset bit from the top to the bottom, which keeps small references
    // small: member index 5 becomes 10, byte offset 16 (0x80000010) becomes 33.
    writer.varint((reference << 1) | (reference >> 31));
    if (group.table == PFixupTable::Pointer && (group.flags & SharedTargetList))
        writer.varint(group.sharedList);
    writer.append(best.data(), best.size());
}

} // namespace

void packFixups(std::vector<PFixupRecord> records, uint32_t objectCount, PFixupTable table, int forcedKind,
                std::vector<unsigned char>& out)
{
    // The map orders the groups by reference: member indices first, then byte offsets, whose top
    // bit is set. A group exists only once it has a record, so packGroup may read the front one.
    std::map<uint32_t, Group> groups;
    for (const PFixupRecord& record : records) {
        Group& group = groups[record.m_member];
        group.table = table;
        group.objectCount = objectCount;
        group.records.push_back(record);
    }
    for (auto& [member, group] : groups)
        packGroup(group, forcedKind, out);
}

} // namespace Vudad::Tools

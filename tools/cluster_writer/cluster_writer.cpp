/*
 * Turns lists of live objects into the bytes of one cluster file. PClusterWriter gathers the
 * input, and its write() registers the classes with a stored layout before handing everything to
 * PFileBuilder. The builder copies each list into an image, queues the pointers it meets, and
 * matches them to targets only after every list and array has its place, because walking one list
 * can add further lists. Fix-up tables are packed next, and the header goes out ahead of the data
 * since it holds all their sizes.
 */
#include "tools/cluster_writer/cluster_writer.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "engine/core/asset_reference.h"
#include "engine/core/child_visitor.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/serialization/class_layout_match.h"
#include "engine/serialization/cluster_header.h"
#include "tools/cluster_writer/byte_writer.h"
#include "tools/cluster_writer/fixup_packer.h"
#include "tools/cluster_writer/stored_layout.h"

namespace Vudad::Tools {

namespace {

using Bytes = std::vector<unsigned char>;

// Used when the options name no header class: the 21 words that write() emits take 21 * 4 = 84
// bytes.
constexpr uint32_t kHeaderSize = 84;
// A list's objects and arrays are padded as one block: 40 object bytes and 10 array bytes make 50,
// so 14 zero bytes are added to reach 64.
constexpr uint32_t kListStartAlignment = 16;

size_t roundUp(size_t value, size_t alignment)
{
    // Works for any nonzero alignment, not just powers of two: with 16, 20 becomes 32 and 32 stays
    // 32.
    return (value + alignment - 1) / alignment * alignment;
}

// A pointer found in an object, resolved once every list and array has its place.
struct PPendingPointer
{
    // The list that holds the pointer and gets the record, not the list pointed into.
    uint32_t m_list;
    uint32_t m_object;
    // A member index, or a byte offset in the object combined with kWriterMemberOffset.
    uint32_t m_member;
    // The element within a fixed array or pointer container. For a container whose elements became
    // a list of their own, walkStorage puts the element count here.
    uint32_t m_arrayIndex;
    // An address in the writing program. It is compared with known ranges or given to the
    // pointee's m_writeReference, and is not itself put in the record.
    const void* m_value;
    PType* m_pointee;
};

// Where a live array's elements were written.
struct PPlacedArray
{
    // The range [m_live, m_live + m_size) is what resolvePointer tests an address against, so
    // m_size is in bytes, not elements.
    const unsigned char* m_live;
    size_t m_size;
    uint32_t m_list;
    uint32_t m_offset; // in the list's array bytes
};

// Serves two tables: the children of header objects, and the user fix-ups, where m_count is a size
// in bytes and m_flags stays 0.
struct PChild
{
    uint32_t m_typeID;
    uint32_t m_offset;
    // 2 for a run of pointers, 0 for a run of values.
    uint32_t m_flags;
    uint32_t m_count;
};

// All that is gathered for one instance list before packing. m_live is borrowed from the writing
// program and has to stay valid until the pointers are resolved; the byte vectors are the copies
// that reach the file.
struct PListOutput
{
    PListOutput(PClassDescriptor* descriptor, const unsigned char* live, uint32_t count)
        : m_descriptor(descriptor), m_live(live), m_count(count)
    {
    }

    PClassDescriptor* m_descriptor;
    const unsigned char* m_live;
    uint32_t m_count;
    Bytes m_objects; // images, with a header class's children
    Bytes m_arrays;
    // Total of the counts in m_pointerArrays. Null elements take a slot as well.
    uint32_t m_pointerSlots = 0;
    std::vector<PFixupRecord> m_pointers, m_arrayFixups, m_pointerArrays;
    std::vector<PChild> m_children;
};

// The runs of children a header-class object reports.
class PChildCollector final : public PIChildClassVisitor
{
public:
    void visitChild(void* address, uint32_t count, PType* type, uint32_t flags) override
    {
        // Only notes the run. buildList must know the furthest end of all runs to size the object
        // bytes before it can copy any of them.
        m_runs.push_back({static_cast<unsigned char*>(address), count, type, flags});
    }

    struct PRun
    {
        unsigned char* m_address;
        uint32_t m_count;
        PType* m_type;
        uint32_t m_flags;
    };
    std::vector<PRun> m_runs;
};

// Padding takes the default image; the write mask says which bits a writer keeps. Pointers and
// storage words are zeroed by the walk after this: their default may be the address of
// something in the writing program.
void maskImage(PClassDescriptor& descriptor, unsigned char* image, const unsigned char* live)
{
    // Works bit by bit: live 0xAB with mask 0xF0 and default 0x05 gives 0xA0 | 0x05 = 0xA5. If the
    // class lacks either buffer, the live bytes are copied unchanged.
    const unsigned char* mask = descriptor.getWriteMaskBuffer();
    const unsigned char* defaults = descriptor.getDefaultBuffer();
    for (uint32_t i = 0; i < descriptor.getSize(); ++i)
        image[i] = mask && defaults ? uint8_t((live[i] & mask[i]) | (defaults[i] & ~mask[i])) : live[i];
}

// Swaps in place, so callers pass the written copy and not the live data. Elements of a class go
// through their descriptor, which needs a handle made from the element's address; others are
// swapped by the type itself.
void swapElements(PType& type, unsigned char* first, uint32_t count)
{
    PClassDescriptor* descriptor = type.getClassDescriptorView();
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char* element = first + size_t(i) * type.getSize();
        if (descriptor)
            descriptor->swapEndianness(descriptor->handleOf(element), true);
        else
            type.swapEndianness(element, true);
    }
}

class PFileBuilder
{
public:
    // The layout and options are kept by reference and must outlive the builder. Lists keep the
    // caller's order, so a forged fix-up's list number means the same here as in PClusterWriter.
    PFileBuilder(const std::vector<PClusterWriter::PList>& lists,
                 const PStoredLayout& layout, const PClusterWriteOptions& options)
        : m_layout(layout), m_options(options)
    {
        for (const PClusterWriter::PList& list : lists)
            m_lists.emplace_back(list.m_descriptor, list.m_first, list.m_count);
    }

    PResult build(const std::vector<PClusterWriter::PForgedFixup>& forged)
    {
        // The size is read again each round because walkStorage may append element lists. The same
        // loop then builds those too, and they may append more.
        for (uint32_t i = 0; i < m_lists.size(); ++i) {
            // Any nonzero result counts as a failure and ends the build.
            if (PResult result = buildList(i))
                return result;
        }
        // Has to wait for the loop above: a pointer in list 0 may lead into an array or element
        // list that was placed only while a later list was built.
        for (const PPendingPointer& pointer : m_pending)
            resolvePointer(pointer);
        for (const PClusterWriter::PForgedFixup& fixup : forged) {
            // Checked against all lists, including the element lists added during the build.
            if (fixup.m_list >= m_lists.size())
                return Result::InvalidArgument;
            PFixupRecord record = fixup.m_record;
            // Member indices are known only once the layout exists, so a forged fix-up may name
            // its member by descriptor. Without one, the index in its record is used as given.
            if (fixup.m_member)
                record.m_member = m_layout.getMemberIndex(*fixup.m_member);
            PListOutput& list = m_lists[fixup.m_list];
            (fixup.m_table == PClusterWriter::PForgedTable::Pointer        ? list.m_pointers
             : fixup.m_table == PClusterWriter::PForgedTable::PointerArray ? list.m_pointerArrays
                                                                           : list.m_arrayFixups)
                .push_back(record);
            // Keeps the slot total in step with the table, as walkStorage does for real pointer
            // arrays.
            if (fixup.m_table == PClusterWriter::PForgedTable::PointerArray)
                list.m_pointerSlots += record.m_count;
        }
        return Result::Ok;
    }

    void write(Bytes& file, const Bytes& gpuIndex, const Bytes& gpuVertex, const Bytes& textures, uint32_t maxTexture);

private:
    PResult buildList(uint32_t index);
    // holder: the member index a container reached from the list object's own member is
    // named by, or kWriterNoUserFixup to name its storage by byte offset.
    PResult walk(uint32_t list, uint32_t object, PClassDescriptor& descriptor, const unsigned char* live,
                 unsigned char* image, uint32_t offset, bool topLevel, uint32_t holder = kWriterNoUserFixup);
    PResult walkStorage(uint32_t list, uint32_t object, PClassDataMember& storage, PBase* container,
                        unsigned char* slotImage, uint32_t offset, uint32_t holder);
    void resolvePointer(const PPendingPointer& pointer);
    uint32_t addUserFixup(uint32_t typeID, const void* data, uint32_t size);

    const PStoredLayout& m_layout;
    const PClusterWriteOptions& m_options;
    // A deque keeps references to its elements valid when one is appended at the end. buildList
    // and walkStorage hold such references while lists are added, which a vector would break.
    std::deque<PListOutput> m_lists; // element lists are added while lists are built
    std::vector<PPendingPointer> m_pending;
    // Lets resolvePointer find pointers that lead into the elements of a written array.
    std::vector<PPlacedArray> m_arrays;
    // The payloads of the user fix-ups, back to back; equal ones of the same type are stored once.
    Bytes m_userData;
    std::vector<PChild> m_userFixups; // type ID, size, offset in m_typeID, m_count, m_offset
};

// Sizes the object bytes, fills and walks each object's image, then does the same for a header
// object's children. Byte swapping and padding come last.
PResult PFileBuilder::buildList(uint32_t index)
{
    PListOutput& list = m_lists[index];
    PClassDescriptor& descriptor = *list.m_descriptor;
    uint32_t size = descriptor.getSize();
    size_t objectsSize = size_t(size) * list.m_count;
    PChildCollector children;
    if (descriptor.getFlags() & ClassFlags::Header) {
        // Children are taken from the list's first object only, and their fix-ups below name
        // object 0.
        descriptor.visitChildren(const_cast<unsigned char*>(list.m_live), children);
        for (const PChildCollector::PRun& run : children.m_runs) {
            // A run of pointers holds pointers, whatever class they point to.
            size_t element = run.m_flags & MemberFlags::Pointer ? sizeof(void*) : run.m_type->getSize();
            // The end is measured from the start of the list: a run at offset 40 with three 4-byte
            // elements ends at 52, which an alignment of 8 rounds up to 56.
            size_t end = size_t(run.m_address - list.m_live) + size_t(run.m_count) * element;
            objectsSize = std::max(objectsSize, roundUp(end, descriptor.getAlignment()));
        }
    }
    // The gaps between a header object's child runs hold whatever the writing program left there.
    list.m_objects.assign(objectsSize, 0);
    // m_objects must not change size from here on. The image pointers lead into it during the
    // walk, and walkStorage works out array alignment from its end.
    for (uint32_t i = 0; i < list.m_count; ++i) {
        const unsigned char* live = list.m_live + size_t(i) * size;
        unsigned char* image = list.m_objects.data() + size_t(i) * size;
        // Comes before the walk, since it would otherwise copy back the live addresses that the
        // walk clears.
        maskImage(descriptor, image, live);
        if (PResult result = walk(index, i, descriptor, live, image, 0, true))
            return result;
    }
    for (const PChildCollector::PRun& run : children.m_runs) {
        // Children keep the same distance from the list's start in the image as in memory, so this
        // one offset serves both.
        uint32_t offset = uint32_t(run.m_address - list.m_live);
        bool pointers = run.m_flags & MemberFlags::Pointer;
        PClassDescriptor* child = pointers ? nullptr : run.m_type->getClassDescriptorView();
        list.m_children.push_back({m_layout.getTypeID(run.m_type), offset, pointers ? 2u : 0u, run.m_count});
        if (pointers) // written as null: no address of the writing program goes into the file
            std::memset(list.m_objects.data() + offset, 0, size_t(run.m_count) * sizeof(void*));
        else if (!child)
            std::memcpy(list.m_objects.data() + offset, run.m_address, size_t(run.m_count) * run.m_type->getSize());
        // child is null for pointer runs and for types without a class, both dealt with above, so
        // the body runs for class elements only.
        for (uint32_t c = 0; child && c < run.m_count; ++c) {
            uint32_t at = offset + c * child->getSize();
            maskImage(*child, list.m_objects.data() + at, list.m_live + at);
            // Not a top-level walk: members of a child are named by their byte offset from the
            // start of the header object, which is why the offset passed is at and not 0.
            if (PResult result = walk(index, 0, *child, list.m_live + at, list.m_objects.data() + at, at, false))
                return result;
        }
    }
    // Swapping waits until the images are complete, because the masking and copying above bring in
    // live bytes in native order.
    if (m_options.m_bigEndian) {
        for (uint32_t i = 0; i < list.m_count; ++i)
            descriptor.swapEndianness(descriptor.handleOf(list.m_objects.data() + size_t(i) * size), true);
        for (const PChildCollector::PRun& run : children.m_runs) {
            // Pointer runs were zeroed, so they have nothing to swap.
            if (!(run.m_flags & MemberFlags::Pointer))
                swapElements(*run.m_type, list.m_objects.data() + (run.m_address - list.m_live), run.m_count);
        }
    }
    // The next list starts on a boundary every class's alignment divides.
    list.m_arrays.resize(roundUp(objectsSize + list.m_arrays.size(), kListStartAlignment) - objectsSize, 0);
    return Result::Ok;
}

// Visits the members of a class and its parents and recurses into nested classes. live, image and
// offset describe the same spot in three ways, the last as a distance from the start of the
// object, and must advance together. Values are read from live; the image is only written.
PResult PFileBuilder::walk(uint32_t list, uint32_t object, PClassDescriptor& descriptor, const unsigned char* live,
                           unsigned char* image, uint32_t offset, bool topLevel, uint32_t holder)
{
    PBase* handle = descriptor.handleOf(const_cast<unsigned char*>(live));
    for (PClassDescriptor* part = &descriptor; part; part = part->getParent()) {
        for (PClassDataMember* member : part->m_dataMembers) {
            auto* at = static_cast<const unsigned char*>(member->getAddress(handle));
            // Measured from live, not from the parent part, so inherited members get their true
            // place in the whole object.
            uint32_t memberOffset = offset + uint32_t(at - live);
            // An index says which member of a class is meant but not where a nested object lies,
            // so only the list object's own members, inherited ones included, can use it.
            bool byIndex = topLevel && !m_options.m_memberOffsets;
            uint32_t reference = byIndex ? m_layout.getMemberIndex(*member) : kWriterMemberOffset | memberOffset;
            uint32_t kind = member->getArrayKind();
            uint32_t count = kind == ArrayKind::FixedSize
                                 ? static_cast<PClassDataMemberArrayFixedSize*>(member->getArrayView())->m_count
                                 : 1;
            if (kind == ArrayKind::ElementStorage) {
                PResult result = walkStorage(list, object, *member, handle, image + (at - live), memberOffset, holder);
                if (result)
                    return result;
            } else if (member->isPointer()) {
                // The fix-up writes the pointer at load; a null one stays null.
                std::memset(image + (at - live), 0, size_t(count) * sizeof(void*));
                for (uint32_t e = 0; e < count; ++e) {
                    const void* value;
                    std::memcpy(&value, at + size_t(e) * sizeof(void*), sizeof(void*));
                    // Null elements get no record. The others share one member reference, and e
                    // tells them apart.
                    if (value)
                        m_pending.push_back({list, object, reference, e, value, member->m_type});
                }
            } else if (PClassDescriptor* nested = member->m_type ? member->m_type->getClassDescriptorView() : nullptr) {
                // A container is itself a class whose storage member turns up one level down.
                // Handing its index on as the holder lets the array fix-up name the container's
                // member instead of the storage inside it.
                bool container = kind == ArrayKind::VudadArray || kind == ArrayKind::VudadSharray;
                for (uint32_t e = 0; e < count; ++e) {
                    // In a fixed array of 12-byte objects at offset 32, element 2 has step 24 and
                    // is walked at offset 56.
                    size_t step = size_t(e) * nested->getSize();
                    PResult result = walk(list, object, *nested, at + step, image + (at - live) + step,
                                          memberOffset + uint32_t(step), false,
                                          container && byIndex ? reference : kWriterNoUserFixup);
                    if (result)
                        return result;
                }
            }
        }
    }
    return Result::Ok;
}

// The storage word of a container: an inline element, or external elements that go to the
// list's array bytes (values) or to pointer slots (pointers).
PResult PFileBuilder::walkStorage(uint32_t listIndex, uint32_t object, PClassDataMember& storage, PBase* container,
                                  unsigned char* slotImage, uint32_t offset, uint32_t holder)
{
    // Stays valid when m_lists grows further down, as a deque does not move its elements on
    // appending.
    PListOutput& list = m_lists[listIndex];
    PClassDataMemberArray& array = *storage.getArrayView();
    uint32_t count = array.getCount(container);
    auto* data = static_cast<const unsigned char*>(array.getData(container));
    PType* element = array.getElementType();
    // Pointers are named by this byte offset even when a holder is given; the holder serves the
    // array fix-ups alone.
    uint32_t reference = kWriterMemberOffset | offset;
    bool inlineElement = storage.getFlags() & MemberFlags::InlineElement;
    // A single inline element lies in the storage itself, so it needs no array fix-up and is
    // handled at the container's own offset.
    if (inlineElement && count == 1) {
        if (array.elementsArePointers()) {
            const void* value;
            std::memcpy(&value, data, sizeof(void*));
            if (value)
                m_pending.push_back({listIndex, object, reference, 0, value, element});
            return Result::Ok;
        }
        PClassDescriptor* nested = element ? element->getClassDescriptorView() : nullptr;
        // A plain value is already in the image, put there by maskImage.
        return nested ? walk(listIndex, object, *nested, data, slotImage, offset, false) : Result::Ok;
    }
    // The storage word: external elements are placed by the array fix-up at load.
    std::memset(slotImage, 0, inlineElement ? std::max<size_t>(storage.getFootprint(), sizeof(void*)) : storage.getFootprint());
    // An empty container gets no fix-up, so its storage word stays zero.
    if (count == 0 || !data)
        return Result::Ok;
    // The holder wins if there is one, which happens only for a container that is the list
    // object's own member and when members are named by index.
    uint32_t arrayReference = holder != kWriterNoUserFixup ? holder : reference;
    if (array.elementsArePointers()) {
        // This record reserves count slots and carries no data offset. What goes into the slots
        // comes from the pointer records queued below, one for each non-null element.
        list.m_pointerArrays.push_back({arrayReference, object, 0, 0, 0, 0, kWriterNoUserFixup, count, 0});
        list.m_pointerSlots += count;
        for (uint32_t i = 0; i < count; ++i) {
            const void* value;
            std::memcpy(&value, data + size_t(i) * sizeof(void*), sizeof(void*));
            if (value)
                m_pending.push_back({listIndex, object, reference, i, value, element});
        }
        return Result::Ok;
    }
    PClassDescriptor* elementClass = element->getClassDescriptorView();
    if (elementClass && PSerialization::PBinary::holdsReferences(*elementClass)) {
        // Elements with pointers or arrays of their own become objects of an instance list,
        // which the container is pointed at; their fix-ups are the list's.
        m_lists.emplace_back(elementClass, data, count);
        // The queued value is the address of the new list's first object, so it is resolved like
        // any other pointer into a list. build() reaches that list later in its loop.
        m_pending.push_back({listIndex, object, reference, count, data, element});
        return Result::Ok;
    }
    // Alignment counts from the start of the list, not of the array bytes: with 20 object bytes
    // and 6 array bytes, 26 rounds up to 32, so the array starts at 32 - 20 = 12.
    size_t alignment = std::max<size_t>(8, element->getAlignment());
    size_t base = list.m_objects.size(); // arrays follow the objects (and a header object's children)
    size_t at = roundUp(base + list.m_arrays.size(), alignment) - base;
    size_t bytes = size_t(count) * element->getSize();
    // Fills the gap before the array with zeros.
    list.m_arrays.resize(at, 0);
    list.m_arrays.insert(list.m_arrays.end(), data, data + bytes);
    // Elements of a class: their padding from the class default, not the bytes the writing
    // program left there.
    for (uint32_t i = 0; elementClass && i < count; ++i)
        maskImage(*elementClass, list.m_arrays.data() + at + size_t(i) * element->getSize(),
                  data + size_t(i) * element->getSize());
    // Follows the masking, which copies live bytes in native order over the elements again.
    if (m_options.m_bigEndian)
        swapElements(*element, list.m_arrays.data() + at, count);
    list.m_arrayFixups.push_back({arrayReference, object, 0, 0, 0, 0, kWriterNoUserFixup, count, uint32_t(at)});
    // Remembers the live range so that pointers to single elements can be turned into list and
    // offset.
    m_arrays.push_back({data, bytes, listIndex, uint32_t(at)});
    return Result::Ok;
}

// Returns the index of a user fix-up with this type and payload, reusing an existing one if type,
// size and bytes all match. The bytes are copied, so the caller may free data afterwards.
uint32_t PFileBuilder::addUserFixup(uint32_t typeID, const void* data, uint32_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (uint32_t i = 0; i < m_userFixups.size(); ++i) {
        const PChild& existing = m_userFixups[i];
        if (existing.m_typeID == typeID && existing.m_count == size &&
            std::equal(bytes, bytes + size, m_userData.begin() + existing.m_offset))
            return i;
    }
    // The payload's offset is the size of m_userData before it grows, so this has to precede the
    // insert.
    m_userFixups.push_back({typeID, uint32_t(m_userData.size()), 0, size});
    m_userData.insert(m_userData.end(), bytes, bytes + size);
    return uint32_t(m_userFixups.size() - 1);
}

// Tries the lists first, then the placed arrays, then the pointee type's own way of writing a
// reference. The first match wins. A pointer that matches nothing gets a warning and no record,
// and the build goes on.
void PFileBuilder::resolvePointer(const PPendingPointer& pointer)
{
    PFixupRecord record{pointer.m_member, pointer.m_object, 0, 0, 0, pointer.m_arrayIndex, kWriterNoUserFixup, 0, 0};
    auto* value = static_cast<const unsigned char*>(pointer.m_value);
    PClassDescriptor* imports = getClassDescriptor<PAssetReferenceImport>();
    for (uint32_t i = 0; i < m_lists.size(); ++i) {
        const PListOutput& target = m_lists[i];
        // m_objects.size() takes in a header object's children, so a pointer to a child matches
        // its header's list.
        if (value < target.m_live || value >= target.m_live + target.m_objects.size())
            continue;
        uint32_t size = target.m_descriptor->getSize();
        uint32_t index = uint32_t(size_t(value - target.m_live) / size);
        if (target.m_descriptor == imports) {
            // High byte first, whatever byte order the file has: import 300 is stored as 01 2C.
            unsigned char data[2] = {uint8_t(index >> 8), uint8_t(index)};
            record.m_userFixup = addUserFixup(m_layout.getTypeID(imports), data, 2);
        } else {
            index = std::min(index, target.m_count - 1); // children belong to the header object
            record.m_targetList = i;
            record.m_targetObject = index;
            // With one 32-byte header object and a child at byte 80, the division gives index 2,
            // which is cut to 0, and the offset becomes the full 80.
            record.m_targetOffset = uint32_t(value - (target.m_live + size_t(index) * size));
        }
        // The record belongs to the list that holds the pointer; the target is named inside it.
        m_lists[pointer.m_list].m_pointers.push_back(record);
        return;
    }
    for (const PPlacedArray& array : m_arrays) {
        if (value >= array.m_live && value < array.m_live + array.m_size) {
            record.m_targetList = array.m_list;
            // An array placed at offset 12 and a pointer 8 bytes into it give 20.
            record.m_targetOffset = array.m_offset + uint32_t(value - array.m_live);
            m_lists[pointer.m_list].m_pointers.push_back(record);
            return;
        }
    }
    const void* data = nullptr;
    uint32_t length = 0;
    if (pointer.m_pointee && pointer.m_pointee->m_writeReference &&
        pointer.m_pointee->m_writeReference(pointer.m_value, &data, &length, nullptr) == Result::Ok) {
        // The low 31 bits of length are the size and the top bit says the buffer must be freed
        // here: 0x80000010 means 16 bytes, then a free. The payload is copied first.
        record.m_userFixup = addUserFixup(m_layout.getTypeID(pointer.m_pointee), data, length & 0x7FFFFFFF);
        if (length & 0x80000000)
            engineFree(const_cast<void*>(data));
        m_lists[pointer.m_list].m_pointers.push_back(record);
        return;
    }
    printMessage(MessageWarning, "A pointer of instance list %u leaves the cluster and is written as null\n",
                 pointer.m_list);
}

// Needs a completed build(). Everything of variable size is packed into side buffers first,
// because the header in front records the sizes. The order of the appends below is the file's
// layout.
void PFileBuilder::write(Bytes& file, const Bytes& gpuIndex, const Bytes& gpuVertex, const Bytes& textures,
                         uint32_t maxTexture)
{
    PByteWriter out(file, m_options.m_bigEndian);
    Bytes packedNamespace;
    // A buffer of its own, as the header states the packed size before the namespace itself is
    // written.
    PByteWriter namespaceOut(packedNamespace, m_options.m_bigEndian);
    m_layout.writeNamespace(namespaceOut);
    Bytes pointerArrays, pointers, arrays;
    uint32_t totalData = 0, pointerSlots = 0, arrayCount = 0, pointerCount = 0, pointerArrayCount = 0;
    uint32_t headerLists = 0, childRecords = 0;
    for (PListOutput& list : m_lists) {
        // Each kind of table is one run of bytes over all lists, packed in list order.
        packFixups(list.m_pointerArrays, list.m_count, PFixupTable::Array, m_options.m_packingKind, pointerArrays);
        packFixups(list.m_pointers, list.m_count, PFixupTable::Pointer, m_options.m_packingKind, pointers);
        packFixups(list.m_arrayFixups, list.m_count, PFixupTable::Array, m_options.m_packingKind, arrays);
        totalData += uint32_t(list.m_objects.size() + list.m_arrays.size());
        pointerSlots += list.m_pointerSlots;
        arrayCount += uint32_t(list.m_arrayFixups.size());
        pointerCount += uint32_t(list.m_pointers.size());
        pointerArrayCount += uint32_t(list.m_pointerArrays.size());
        // Only header classes have children, so other lists are not counted here and write no
        // child count below.
        if (list.m_descriptor->getFlags() & ClassFlags::Header) {
            ++headerLists;
            childRecords += uint32_t(list.m_children.size());
        }
    }
    // The header, word by word in offset order, cut or padded to the stored header's size.
    uint32_t headerSize = m_options.m_headerClass ? m_options.m_headerClass->getSize() : kHeaderSize;
    // Where the header begins in the vector, so that the resize below cuts or pads the header and
    // leaves any earlier bytes alone.
    size_t headerStart = file.size();
    // A word's place in this list fixes its offset in the file, so inserting one shifts all that
    // follow.
    for (uint32_t word : {0x56554441u, headerSize, uint32_t(packedNamespace.size()), m_options.m_platformID,
                          uint32_t(m_lists.size()), uint32_t(arrays.size()), arrayCount, uint32_t(pointers.size()),
                          pointerCount, uint32_t(pointerArrays.size()), pointerArrayCount, pointerSlots,
                          uint32_t(m_userFixups.size()), uint32_t(m_userData.size()), totalData, headerLists,
                          childRecords, m_options.m_physicsEngineID, uint32_t(gpuIndex.size()),
                          uint32_t(gpuVertex.size()), maxTexture})
        out.word(word);
    // A 96-byte header class gets 12 zero bytes after the 84 written; a 72-byte one loses the last
    // three words.
    file.resize(headerStart + headerSize, 0);
    out.append(packedNamespace.data(), packedNamespace.size());
    for (const PListOutput& list : m_lists) {
        // Nine words, 36 bytes, for each list. The third is the sum of the two after it.
        for (uint32_t word : {m_layout.getClassNumber(*list.m_descriptor), list.m_count,
                              uint32_t(list.m_objects.size() + list.m_arrays.size()), uint32_t(list.m_objects.size()),
                              uint32_t(list.m_arrays.size()), list.m_pointerSlots, uint32_t(list.m_arrayFixups.size()),
                              uint32_t(list.m_pointers.size()), uint32_t(list.m_pointerArrays.size())})
            out.word(word);
    }
    // All records come before any data, and each list's arrays directly follow its objects, as the
    // alignment in walkStorage assumes.
    for (const PListOutput& list : m_lists) {
        out.append(list.m_objects.data(), list.m_objects.size());
        out.append(list.m_arrays.data(), list.m_arrays.size());
    }
    out.append(m_userData.data(), m_userData.size());
    for (const PChild& user : m_userFixups) {
        out.word(user.m_typeID);
        out.word(user.m_count);
        out.word(user.m_offset);
    }
    // The child counts of all header lists come first, then all child records in the same list
    // order.
    for (const PListOutput& list : m_lists) {
        if (list.m_descriptor->getFlags() & ClassFlags::Header)
            out.word(uint32_t(list.m_children.size()));
    }
    for (const PListOutput& list : m_lists) {
        // Needs no flag test: m_children is empty unless the class is a header class.
        for (const PChild& child : list.m_children) {
            for (uint32_t word : {child.m_typeID, child.m_offset, child.m_flags, child.m_count})
                out.word(word);
        }
    }
    // Pointer arrays go first and array fix-ups last, the reverse of the order in which the header
    // gives their sizes.
    out.append(pointerArrays.data(), pointerArrays.size());
    out.append(pointers.data(), pointers.size());
    out.append(arrays.data(), arrays.size());
    // The GPU and texture bytes are appended as given, with no swapping for big-endian files.
    out.append(gpuIndex.data(), gpuIndex.size());
    out.append(gpuVertex.data(), gpuVertex.size());
    out.append(textures.data(), textures.size());
}

} // namespace

// Keeps the address and copies nothing, so the objects must stay alive and unchanged until write()
// has returned. The order of calls sets the list numbers that forgeFixup uses.
void PClusterWriter::addList(PClassDescriptor& descriptor, const void* first, uint32_t count)
{
    m_lists.push_back({&descriptor, static_cast<const unsigned char*>(first), count});
}

// A second call for the same class replaces the name.
void PClusterWriter::storeClassAs(const PClassDescriptor& descriptor, const char* name)
{
    m_storedNames[&descriptor] = name;
}

void PClusterWriter::markCreatable(const PClassDescriptor& descriptor)
{
    m_creatable.push_back(&descriptor);
}

// Takes a copy and replaces what an earlier call set, as setVertexData does too.
void PClusterWriter::setIndexData(const void* data, uint32_t size)
{
    m_indexData.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
}

void PClusterWriter::setVertexData(const void* data, uint32_t size)
{
    m_vertexData.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
}

// Appends, unlike the two setters above, and tracks the largest single block: calls with 100, 300
// and 200 bytes leave 600 bytes and a maximum of 300.
void PClusterWriter::addTextureData(const void* data, uint32_t size)
{
    m_textureData.insert(m_textureData.end(), static_cast<const unsigned char*>(data),
                         static_cast<const unsigned char*>(data) + size);
    m_maxTextureSize = std::max(m_maxTextureSize, size);
}

// The list number is not checked until write(), so the list may be added after this call.
void PClusterWriter::forgeFixup(PForgedTable table, uint32_t list, const PFixupRecord& record,
                                const PClassDataMember* member)
{
    m_forged.push_back({table, list, record, member});
}

// Changes nothing in the writer, so it can be called again with other options. On an error the
// caller's vector is left as it was, because it is cleared only after the build succeeds.
PResult PClusterWriter::write(std::vector<unsigned char>& file, const PClusterWriteOptions& options) const
{
    PStoredLayout layout(m_storedNames, m_creatable);
    const PClassDescriptor* header = options.m_headerClass;
    layout.addClass(const_cast<PClassDescriptor&>(
        header ? *header : *getClassDescriptor<PSerialization::PBinary::PClusterHeader>()));
    for (const PList& list : m_lists) {
        // A class without a name or a list without objects is refused; the builder relies on the
        // count when it computes m_count - 1.
        if (!list.m_descriptor->getName() || list.m_count == 0)
            return Result::InvalidArgument;
        layout.addClass(*list.m_descriptor);
        if (list.m_descriptor->getFlags() & ClassFlags::Header) {
            // buildList asks for the type ID of each child run, so these types have to be in the
            // layout before the build starts.
            PChildCollector children;
            list.m_descriptor->visitChildren(const_cast<unsigned char*>(list.m_first), children);
            for (const PChildCollector::PRun& run : children.m_runs)
                layout.addType(run.m_type);
        }
    }
    PFileBuilder builder(m_lists, layout, options);
    if (PResult result = builder.build(m_forged))
        return result;
    file.clear();
    builder.write(file, m_indexData, m_vertexData, m_textureData, m_maxTextureSize);
    return Result::Ok;
}

} // namespace Vudad::Tools

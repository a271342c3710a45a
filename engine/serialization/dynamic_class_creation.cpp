/*
 * Creates runtime classes in the cluster for creatable stored classes that the runtime lacks, and
 * works out how far each class differs from its stored form. createDynamicClasses repeats
 * createPass until nothing new appears, then adds members, reconciles layouts and merges stored
 * defaults, each in its own loop over the whole table because it relies on the loop before.
 * computeDeepResults then spreads the differences to the classes that derive from or embed a
 * changed one; the storage steps of the load decide by these results.
 */
#include <vector>

#include "engine/core/cluster.h"
#include "engine/core/dynamic_class.h"
#include "engine/core/log.h"
#include "engine/serialization/class_layout_match.h"

namespace Vudad::PSerialization::PBinary {

namespace {

// One pass over the creatable classes the runtime lacks; true when it created one.
bool createPass(PClassLayoutMatch& match, PCluster& cluster, PResult& result)
{
    // Goes in table order, so a class listed before its parent waits for a later pass. With C
    // deriving from B, B from an existing A, and the order C, B, A, the first pass creates B, the
    // second C, and the third nothing, which ends the caller's loop.
    bool created = false;
    uint32_t count = match.getClassCount();
    for (uint32_t i = 0; i < count; ++i) {
        PLoadedClass& record = match.m_classes.m_els[i];
        if (record.m_runtimeDescriptor || !record.isCreatable())
            continue;
        // Parent indices count from 1. A parent of 0 wraps to 0xFFFFFFFF, fails the range test and
        // is logged as -1.
        uint32_t parent = record.m_storedEntry->m_parent - 1;
        if (parent >= count) {
            printMessage(MessageWarning, "Unable to find super class %d (of %d) when creating dynamic class '%s'\n",
                         int32_t(parent), int32_t(count), record.m_name);
            continue;
        }
        PClassDescriptor* super = match.m_classes.m_els[parent].m_runtimeDescriptor;
        if (!super)
            continue; // a later pass may have it
        if (super->getFlags() & (ClassFlags::Abstract | ClassFlags::NoDefaultConstructor)) {
            printMessage(MessageWarning, "Invalid super class '%s' when creating dynamic class '%s'\n", super->getName(),
                         record.m_name);
            continue;
        }
        if (cluster.getClassDescriptor(record.m_name)) {
            printMessage(MessageWarning, "Namespace already includes the specified class: '%s'\n", record.m_name);
            continue;
        }
        auto* descriptor = new PClassDescriptorDynamic(&cluster, record.m_name, super);
        if (!descriptor) {
            result = Result::OutOfMemory;
            return false;
        }
        descriptor->addToNamespace();
        // Set at once, so that a subclass further down the table can be created in this same pass.
        record.m_runtimeDescriptor = descriptor;
        record.m_result = 0;
        created = true;
    }
    return created;
}

PClassDescriptorDynamic* dynamicDescriptorOf(const PLoadedClass& record)
{
    PClassDescriptor* descriptor = record.m_runtimeDescriptor;
    return descriptor && descriptor->isDynamic() ? static_cast<PClassDescriptorDynamic*>(descriptor) : nullptr;
}

// Gives a dynamic class the stored members it lacks. Compiled classes never change shape.
void addStoredMembers(PLoadedClass& record)
{
    PClassDescriptorDynamic* descriptor = dynamicDescriptorOf(record);
    if (!descriptor)
        return;
    for (uint32_t i = 0; i < record.getMemberCount(); ++i) {
        PLoadedMember& member = record.m_firstMember[i];
        if (member.m_runtimeMember)
            continue;
        // A member whose class was created by createPass had no runtime type when the layouts were
        // matched, so it is looked up again through the class record.
        if (!member.m_runtimeType && member.m_typeClass)
            member.m_runtimeType = member.m_typeClass->m_runtimeDescriptor;
        if (!member.m_runtimeType) {
            printMessage(MessageWarning, "Type not found for \"%s::%s\"\n", descriptor->getName(), member.m_name);
            continue;
        }
        member.m_runtimeMember = descriptor->addDynamicDataMember(
            member.m_name, member.m_runtimeType, member.m_storedEntry->m_flags & MemberFlags::Pointer, nullptr);
    }
}

void convertStoredDefaults(void* context, void* destination)
{
    // The context is the PLoadedClass that createDynamicClasses hands over, which needs a runtime
    // class and default data. In a swapped file, readHeaderAndNamespace has already put those
    // defaults into the loading machine's byte order.
    const auto& record = *static_cast<const PLoadedClass*>(context);
    uint32_t runtimeSize = record.m_runtimeDescriptor->getSize();
    convertObjects(record, PObjectRun{1, record.getStoredSize(), runtimeSize, 1},
                   record.m_defaultData + record.getStoredPartOffset(), static_cast<unsigned char*>(destination));
}

} // namespace

PResult createDynamicClasses(PClassLayoutMatch& match, PCluster& cluster)
{
    PResult result = Result::Ok;
    bool createdAny = false;
    while (createPass(match, cluster, result))
        createdAny = true;
    // createPass returns false both when it is done and when memory runs out; only the result
    // tells the two apart.
    if (result)
        return result;
    if (createdAny) {
        for (uint32_t i = 0; i < match.getClassCount(); ++i) {
            const PLoadedClass& record = match.m_classes.m_els[i];
            if (record.isCreatable() && !record.m_runtimeDescriptor)
                return Result::NotFound;
        }
        // Waits until all classes exist, since a member's type may be a class further down the
        // table.
        for (uint32_t i = 0; i < match.getClassCount(); ++i) {
            if (match.m_classes.m_els[i].isCreatable())
                addStoredMembers(match.m_classes.m_els[i]);
        }
        for (uint32_t i = 0; i < match.getClassCount(); ++i) {
            PLoadedClass& record = match.m_classes.m_els[i];
            if (!record.isCreatable())
                continue;
            uint32_t own = reconcileClassLayout(record);
            record.m_result = own | (record.m_super ? record.m_super->m_result : 0);
            if (own)
                buildCopyPlan(record);
            // allocateStorage picks its mode by this sum, so a difference found only now must
            // still reach it.
            match.m_differences |= own;
        }
        for (uint32_t i = 0; i < match.getClassCount(); ++i) {
            PLoadedClass& record = match.m_classes.m_els[i];
            PClassDescriptorDynamic* descriptor = record.isCreatable() ? dynamicDescriptorOf(record) : nullptr;
            // Compiled classes keep their own defaults; only dynamic ones take over the file's,
            // converted to the layout settled above.
            if (!descriptor || descriptor->getSize() == 0 || !record.m_defaultData)
                continue;
            if (PResult merged = descriptor->mergeConvertedDefaults(&convertStoredDefaults, &record))
                return merged;
        }
    }
    if (match.m_differences)
        computeDeepResults(match);
    return Result::Ok;
}

// A class's deep result is its own result combined with those of its super and of the classes it
// embeds, at any depth. If A has 0 and embeds B with 4, A ends with 4.
void computeDeepResults(PClassLayoutMatch& match)
{
    uint32_t count = match.getClassCount();
    // -1 marks a class not yet reached. Results must therefore leave the sign bit clear, or a
    // finished class would look unvisited.
    for (uint32_t i = 0; i < count; ++i)
        match.m_classes.m_els[i].m_deepResult = -1;
    // Depth first without recursion: parent chains and nesting can be as long as the table.
    // A class met again while still open contributes what it has so far.
    struct Frame
    {
        PLoadedClass* record;
        uint32_t next; // 0 the super, then 1 + member index
    };
    std::vector<Frame> stack;
    for (uint32_t root = 0; root < count; ++root) {
        if (match.m_classes.m_els[root].m_deepResult >= 0)
            continue;
        stack.push_back({&match.m_classes.m_els[root], 0});
        match.m_classes.m_els[root].m_deepResult = int32_t(match.m_classes.m_els[root].m_result);
        while (!stack.empty()) {
            // This reference is invalid once the stack is pushed or popped. The record reference
            // points into the class table instead, so it can still be used after pop_back.
            Frame& frame = stack.back();
            PLoadedClass& record = *frame.record;
            PLoadedClass* child = nullptr;
            while (!child && frame.next <= record.getMemberCount()) {
                uint32_t edge = frame.next++;
                if (edge == 0) {
                    child = record.m_super;
                } else {
                    const PLoadedMember& member = record.m_firstMember[edge - 1];
                    // Only embedded members count: what a pointer leads to does not change the
                    // layout of the object holding it.
                    if (member.m_runtimeMember && !member.m_runtimeMember->isPointer())
                        child = member.m_typeClass;
                }
            }
            if (!child) {
                stack.pop_back();
                if (!stack.empty())
                    stack.back().record->m_deepResult |= record.m_deepResult;
                continue;
            }
            if (child->m_deepResult >= 0) {
                record.m_deepResult |= child->m_deepResult; // done, or open higher up the stack
                continue;
            }
            // Set before the push, so that the class no longer counts as unvisited. Each class
            // thus enters the stack once, and the walk ends even when classes refer to each other
            // in a circle.
            child->m_deepResult = int32_t(child->m_result);
            stack.push_back({child, 0});
        }
    }
}

} // namespace Vudad::PSerialization::PBinary

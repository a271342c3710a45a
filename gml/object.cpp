/*
 * Keeps the table of objects and, for each object, the list of its live instances, those of its
 * descendants included. getOrCreateGMLObject makes an object on first use; createInstance then
 * takes a pool block, binds it, registers it with the object manager and only at the end lists it
 * with the object, its ancestors and AllInstancesList. Removal walks the same chain and moves
 * cursors that stand on the removed entry, so a loop over the instances can go on. Pooled objects
 * keep destroyed instances for reuse. Making and destroying instances belongs to the main thread.
 */
#include "gml/object.h"

#include <atomic>
#include <new>
#include <vector>

#include "assets/asset_records.h"
#include "assets/byte_stream.h"
#include "assets/gmk_data_manager.h"
#include "engine/core/log.h"
#include "engine/platform/assertion.h"
#include "engine/platform/thread.h"
#include "gml/asset_tables.h"
#include "gml/forwarding_value.h"
#include "gml/instance.h"
#include "gml/instance_record.h"
#include "gml/pools.h"

namespace gml {

InstanceList AllInstancesList;
// A slot stays null until getOrCreateGMLObject fills it. The table owns the objects, and
// freeObjectTable deletes them.
constinit GMLObject* ObjectPointerTable[GMLObject::kObjectCount] = {};

namespace {

std::atomic<int32_t> g_objectsWithoutRecord{0}; // made since the last summary

} // namespace

// Reads of an object-level variable are reads of the first instance's variable (made on first
// use); with no instance they answer the empty result of the operation. Writes go to the
// variable of every instance listed when the write starts. Assignments of special kinds other
// than colour, and the save form, do nothing.
template <> class RefGMLVar<GMLObject> final : public ForwardingValue<RefGMLVar<GMLObject>>
{
public:
    // Holds a bare pointer to the object, so the variable must not outlive it.
    RefGMLVar(GMLObject* object, int32_t number) : m_object(object), m_number(number) {}

    // The first instance's variable, made on first use; null without an instance.
    IGMLVar* target() { return firstSlot().value(); }

    GMLVarKind type() override { return read(&IGMLVar::type, GMLVarKind::None); }

    void serialize(ByteStreamWriter&) override {}
    PResult deserialize(ByteStreamReader&) override { return Vudad::Result::Ok; }

    // The first instance's element or member: a write through it changes that instance only.
    GMLVarHandle element2d(uint32_t i, uint32_t j) override { return firstSlot().element2d(i, j); }
    GMLVarHandle element(uint32_t index) override { return firstSlot().element(index); }
    GMLVarHandle Get(int32_t number) override { return firstSlot().Get(number); }

    RefGMLVar& assign_color(const GMLColor* color) override { return write(&IGMLVar::assign_color, color); }
    RefGMLVar& assign_string(const std::u16string& text) override { return write(&IGMLVar::assign_string, text); }
    RefGMLVar& assign_value(IGMLVar& other) override { return write(&IGMLVar::assign_value, other); }
    RefGMLVar& assign_real(double x) override { return write(&IGMLVar::assign_real, x); }
    RefGMLVar& assign_int(int32_t n) override { return write(&IGMLVar::assign_int, n); }

    RefGMLVar& add_assign_int(int32_t n) override { return write(&IGMLVar::add_assign_int, n); }
    RefGMLVar& add_assign_string(const std::u16string& text) override
    {
        return write(&IGMLVar::add_assign_string, text);
    }
    RefGMLVar& add_assign_real(double x) override { return write(&IGMLVar::add_assign_real, x); }
    RefGMLVar& add_assign(IGMLVar& other) override { return write(&IGMLVar::add_assign, other); }
    RefGMLVar& subtract_assign_int(int32_t n) override { return write(&IGMLVar::subtract_assign_int, n); }
    RefGMLVar& subtract_assign_real(double x) override { return write(&IGMLVar::subtract_assign_real, x); }
    RefGMLVar& subtract_assign(IGMLVar& other) override { return write(&IGMLVar::subtract_assign, other); }
    RefGMLVar& multiply_assign_int(int32_t n) override { return write(&IGMLVar::multiply_assign_int, n); }
    RefGMLVar& multiply_assign_real(double x) override { return write(&IGMLVar::multiply_assign_real, x); }
    RefGMLVar& multiply_assign(IGMLVar& other) override { return write(&IGMLVar::multiply_assign, other); }
    RefGMLVar& divide_assign_int(int32_t n) override { return write(&IGMLVar::divide_assign_int, n); }
    RefGMLVar& divide_assign_real(double x) override { return write(&IGMLVar::divide_assign_real, x); }
    RefGMLVar& divide_assign(IGMLVar& other) override { return write(&IGMLVar::divide_assign, other); }

private:
    // A handle that holds nothing stands in for the variable of a missing instance.
    const GMLVarHandle& firstSlot()
    {
        // One shared empty handle: the function returns a reference, so the handle has to outlive
        // the call.
        static const GMLVarHandle nothing = GMLVarHandle::none();
        GMLObjectInstance* first = m_object->firstInstance();
        return first ? *first->instanceVar(m_number) : nothing;
    }

    // Runs one operation on the variable of each listed instance. add_assign_real(5.0) on an
    // object whose instances hold 1, 2 and 3 leaves 6, 7 and 8. The argument is not forwarded,
    // because it is used again for the next instance.
    template <class Parameter, class Argument>
    RefGMLVar& write(IGMLVar& (IGMLVar::*operation)(Parameter), Argument&& argument)
    {
        // A snapshot: the operation may read this very variable through the list.
        std::vector<GMLObjectInstance*> snapshot(m_object->GetInstanceList().begin(),
                                                 m_object->GetInstanceList().end());
        for (GMLObjectInstance* instance : snapshot) {
            // A handle without a value is skipped, and the remaining instances are still written.
            if (IGMLVar* value = instance->instanceVar(m_number)->value())
                (value->*operation)(argument);
        }
        return *this;
    }

    GMLObject* m_object;
    int32_t m_number;
};

static_assert(sizeof(RefGMLVar<GMLObject>) <= GMLPools::kValueBlockSize, "an object variable fits a value block");

const ObjectRecord* objectRecord(int32_t index)
{
    // Before the asset tables are set, every object counts as having no record. The range is
    // tested before the index reaches the tables.
    const GMKDataManager* tables = assetTables();
    return tables && index >= 0 && index < GMLObject::kObjectCount ? tables->GetObject(index) : nullptr;
}

ObjectRecord objectRecordOrBlank(int32_t index)
{
    const ObjectRecord* record = objectRecord(index);
    return record ? *record : ObjectRecord{index, -1, 0, -1, -1, 0, 0, 0, 0, 0};
}

bool objectExists(int32_t index)
{
    return objectRecord(index) != nullptr;
}

void reportObjectsWithoutRecord()
{
    // exchange reads and clears in one step, so an object counted by another thread at that moment
    // is kept for the next summary.
    if (const int32_t count = g_objectsWithoutRecord.exchange(0, std::memory_order_relaxed))
        Vudad::printMessage(Vudad::MessageInfo,
                            "GML objects without a record: %d (no parent, no sprite); debug.log lists them\n", count);
}

GMLObject::GMLObject(int32_t index) : m_index(index)
{
    const ObjectRecord* record = objectRecord(index);
    if (!record) {
        // The game names many objects its data may lack: one summary line for the terminal.
        Vudad::printMessage(Vudad::MessageTrace,
                            "GML object %d has no record: it has no parent, its instances no sprite\n", index);
        g_objectsWithoutRecord.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // A parent outside the tables counts as none; taken as unsigned, negative indices are too.
    if (uint32_t(record->parent) < uint32_t(kObjectCount)) {
        // The record is tested first because getOrCreateGMLObject would also make an object that
        // has none. Without a parent, instances are listed with this object alone.
        if (objectExists(record->parent))
            m_parent = getOrCreateGMLObject(record->parent);
        else
            Vudad::printMessage(Vudad::MessageWarning, "GML object %d names parent %d, which has no record\n", index,
                                record->parent);
    }
}

GMLObject::~GMLObject() = default;

GMLVarHandle* GMLObject::objectVar(int32_t n)
{
    VUDAD_ASSERT(n >= 0 && n < kVariableCount);
    // The entry is inserted empty and filled only when new, so later calls return the same
    // variable. If no value block was left, the entry stays without one and is not tried again.
    const auto [place, added] = m_variables.try_emplace(n, GMLVarHandle::none());
    GMLVarHandle& variable = place->second;
    if (added) {
        if (void* block = GMLPools::allocValue())
            variable.rebind(new (block) RefGMLVar<GMLObject>(this, n));
        else
            variable.release();
    }
    return &variable;
}

GMLObjectInstance* GMLObject::createInstance(int32_t id)
{
    VUDAD_ASSERT_MAIN_THREAD();
    void* block = GMLPools::allocInstance();
    if (!block)
        return nullptr;
    GMLObjectInstance* instance = new (block) GMLObjectInstance;
    IObjectManager* manager = objectManager();
    VUDAD_ASSERT_MSG(manager, "the shell installs its object manager before instances are made");
    // bind comes first, and AddInstance is not reached when it fails. Neither failure has listed
    // the instance yet, so it can be released without unlinking.
    if (!instance->bind(m_index, id) || !manager->AddInstance(instance, nullptr)) {
        GMLObject::releaseInstance(instance); // never kept for reuse: it may be incomplete
        return nullptr;
    }
    addInstance(instance);
    return instance;
}

void GMLObject::destroyInstance(GMLObjectInstance* instance)
{
    VUDAD_ASSERT_MAIN_THREAD();
    // Unlinking comes before the release, or the lists would keep a pointer to a block that the
    // pool can hand out again.
    removeInstance(instance);
    GMLObject::releaseInstance(instance);
}

void GMLObject::releaseInstance(GMLObjectInstance* instance)
{
    // The instance was built in a pool block, so its destructor is called by hand and the block
    // goes back to the pool instead of through delete.
    instance->~GMLObjectInstance();
    GMLPools::freeInstance(instance);
}

void GMLObject::addInstance(GMLObjectInstance* instance)
{
    // An instance of object 12 with parent 5 is appended to the lists of both, so the first
    // instance of 5 may belong to a descendant.
    for (GMLObject* object = this; object; object = object->m_parent)
        object->m_instances.push_back(instance);
    AllInstancesList.push_back(instance);
}

void GMLObject::removeInstance(GMLObjectInstance* instance)
{
    for (GMLObject* object = this; object; object = object->m_parent)
        object->unlink(instance);
    AllInstancesList.remove(instance);
}

void GMLObject::unlink(GMLObjectInstance* instance)
{
    for (auto at = m_instances.begin(); at != m_instances.end();) {
        if (*at != instance) {
            ++at;
            continue;
        }
        for (InstanceListCursor* cursor : m_cursors) {
            // The beforeFirst test must come first: such a cursor's node may refer to an entry
            // already erased and must not be compared.
            if (cursor->beforeFirst || cursor->node != at)
                continue;
            // The cursor steps back so that its next step lands on the follower. In A, B, C with
            // the cursor on B, removing B moves it to A and the step gives C. Removing A under a
            // cursor has no earlier entry, so the flag is set and the step gives B.
            if (at == m_instances.begin())
                cursor->beforeFirst = true;
            else
                cursor->node = std::prev(at);
        }
        // erase returns the following entry, and the loop goes on to the end, so a repeated entry
        // would be removed too.
        at = m_instances.erase(at);
    }
}

void GMLObject::attachCursor(InstanceListCursor* cursor)
{
    // In an empty list this is already the end. The object keeps the cursor's address, so the
    // cursor must be detached before it goes away.
    cursor->node = m_instances.begin();
    cursor->beforeFirst = false;
    m_cursors.push_back(cursor);
}

void GMLObject::detachCursor(InstanceListCursor* cursor)
{
    std::erase(m_cursors, cursor);
}

void GMLObject::stepCursor(InstanceListCursor* cursor) const
{
    // A cursor at the end stays there, even if instances are added afterwards; those added before
    // it gets there are still visited.
    if (cursor->beforeFirst)
        cursor->node = m_instances.begin();
    else if (cursor->node != m_instances.end())
        ++cursor->node;
    cursor->beforeFirst = false;
}

GMLObjectInstance* GMLObject::firstInstance() const
{
    return m_instances.empty() ? nullptr : m_instances.front();
}

bool GMLObject::hasInstance(const GMLObjectInstance* instance) const
{
    // Compares addresses only and never reads through the given pointer. The cost grows with the
    // number of instances listed.
    for (const GMLObjectInstance* listed : m_instances) {
        if (listed == instance)
            return true;
    }
    return false;
}

GMLObjectPooled::~GMLObjectPooled()
{
    // Idle instances are in no instance list, and the free list holds bare pointers, so they have
    // to be released here.
    clearPool();
}

GMLObjectInstance* GMLObjectPooled::createInstance(int32_t id)
{
    VUDAD_ASSERT_MAIN_THREAD();
    // With nothing to reuse, the base class makes a new instance, which joins the free list once
    // it is destroyed.
    if (m_freeList.empty())
        return GMLObject::createInstance(id);
    GMLObjectInstance* instance = m_freeList.front();
    m_freeList.pop_front();
    // Only the id is set again: bind is not repeated, as the instance was bound to this object
    // when first made.
    instance->setId(id);
    IObjectManager* manager = objectManager();
    VUDAD_ASSERT_MSG(manager, "the shell installs its object manager before instances are made");
    if (!manager->AddInstance(instance, nullptr)) {
        // The instance goes back to the front, so a failed call leaves the free list as it was.
        m_freeList.push_front(instance);
        return nullptr;
    }
    addInstance(instance);
    return instance;
}

void GMLObjectPooled::destroyInstance(GMLObjectInstance* instance)
{
    VUDAD_ASSERT_MAIN_THREAD();
    removeInstance(instance);
    // Added at the back while reuse takes from the front, so the instance that has been idle
    // longest is used next.
    m_freeList.push_back(instance);
}

void GMLObjectPooled::releaseInstance(GMLObjectInstance* instance)
{
    // Does no unlinking: the instance must already be out of the lists, or it could be handed out
    // again while still listed.
    m_freeList.push_back(instance);
}

void GMLObjectPooled::clearPool()
{
    // The base version is named on purpose. This class's own releaseInstance would append to the
    // list being walked and free nothing.
    for (GMLObjectInstance* instance : m_freeList)
        GMLObject::releaseInstance(instance);
    m_freeList.clear();
}

GMLObject* getOrCreateGMLObject(int32_t index)
{
    // Placed instances and saves carry object indices from outside data.
    if (index < 0 || index >= GMLObject::kObjectCount)
        return nullptr;
    GMLObject*& slot = ObjectPointerTable[index];
    if (!slot) {
        // An object without a record is still made, as a plain GMLObject, so the result is null
        // only for an index out of range.
        const ObjectRecord* record = objectRecord(index);
        slot = record && record->pooling ? new GMLObjectPooled(index) : new GMLObject(index);
    }
    return slot;
}

// Counts the value blocks that making this object and its ancestors can need, taking each as if
// objectVar were called for all its variables. If 12 has parent 5 and neither is made, that is 2 *
// kVariableCount. The walk stops at an object already in the table, since its parents were made
// with it.
void tallyObjectDemand(ByteStreamReader& in, int32_t index)
{
    // A parent chain that loops ends at the first object met again.
    while (index >= 0 && index < GMLObject::kObjectCount && !ObjectPointerTable[index] && in.FirstMeeting(index)) {
        in.Tally(GMLPools::Values) += GMLObject::kVariableCount;
        const ObjectRecord* record = objectRecord(index);
        index = record ? record->parent : -1;
    }
}

void freeObjectTable()
{
    for (GMLObject*& slot : ObjectPointerTable) {
        // Objects go in index order, so a parent can be deleted before its children; the object
        // destructors do not follow m_parent. The cleared slot lets a later request make the
        // object afresh.
        delete slot;
        slot = nullptr;
    }
    // Objects counted but not yet reported are gone with the table: a new table counts afresh.
    g_objectsWithoutRecord.store(0, std::memory_order_relaxed);
}

} // namespace gml

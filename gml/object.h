#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "gml/value.h"

class ByteStreamReader;

struct ObjectRecord;

// GML objects: the class of a set of instances, keeping every live instance of itself and of
// its descendants, creating and destroying them, and presenting the object-level variables.

namespace gml {

// Instances in the order they were linked.
using InstanceList = std::list<GMLObjectInstance*>;

// Every linked instance once, in linking order.
extern InstanceList AllInstancesList;

// A place in an object's instance list that stays valid while instances are unlinked: an
// unlinked instance's cursors step back to the instance before it (or before the first), so
// the next step reaches the first instance not yet visited. Instances are only ever appended.
struct InstanceListCursor
{
    InstanceList::const_iterator node;
    bool beforeFirst = false;
};

class GMLObject
{
public:
    static constexpr int32_t kObjectCount = 700;
    static constexpr int32_t kVariableCount = 1128;

    // Binds the object-level variables and builds the parent chain from the asset tables. An
    // object without record, or whose parent has none, has no parent (logged).
    explicit GMLObject(int32_t index);
    // Releases the variables; the instances are left to their owners.
    virtual ~GMLObject();
    GMLObject(const GMLObject&) = delete;
    GMLObject& operator=(const GMLObject&) = delete;

    // A new instance of this object with that id (-1: the object manager gives the next),
    // registered and linked. Null, with nothing linked, when no instance block, slot or record
    // is left.
    virtual GMLObjectInstance* createInstance(int32_t id);
    // Unlinks the instance, tears it down and returns its block.
    virtual void destroyInstance(GMLObjectInstance* instance);
    // Tears down an instance that was unlinked already and returns its block.
    virtual void releaseInstance(GMLObjectInstance* instance);

    // Appends the instance to this object's list, each ancestor's, and AllInstancesList.
    void addInstance(GMLObjectInstance* instance);
    // Removes every occurrence of it from those lists.
    void removeInstance(GMLObjectInstance* instance);
    GMLObjectInstance* firstInstance() const;
    // The cursor starts at the first instance and follows the list until it is detached.
    void attachCursor(InstanceListCursor* cursor);
    void detachCursor(InstanceListCursor* cursor);
    // The cursor's next instance (the end when there is none).
    void stepCursor(InstanceListCursor* cursor) const;
    bool hasInstance(const GMLObjectInstance* instance) const;
    const InstanceList& GetInstanceList() const { return m_instances; }

    // Object-level variable n (0..1127, from generated code): reads go to the first instance,
    // writes to every instance. Bound on first use: most objects' variables are never reached
    // this way, so an object holds only the handles it was asked for (their addresses stay).
    GMLVarHandle* objectVar(int32_t n);

    GMLObject* parent() const { return m_parent; }
    int32_t index() const { return m_index; }

private:
    void unlink(GMLObjectInstance* instance);

    InstanceList m_instances;
    std::vector<InstanceListCursor*> m_cursors;
    std::unordered_map<int32_t, GMLVarHandle> m_variables;
    GMLObject* m_parent = nullptr;
    int32_t m_index;
};

// An object whose destroyed instances are kept, untouched, for reuse: the one released longest
// ago comes back first, with every variable, built-in and alarm it had.
class GMLObjectPooled final : public GMLObject
{
public:
    explicit GMLObjectPooled(int32_t index) : GMLObject(index) {}
    ~GMLObjectPooled() override;

    GMLObjectInstance* createInstance(int32_t id) override;
    void destroyInstance(GMLObjectInstance* instance) override;
    void releaseInstance(GMLObjectInstance* instance) override;

    // Tears down every kept instance and returns its block.
    void clearPool();
    int32_t pooledCount() const { return int32_t(m_freeList.size()); }

private:
    InstanceList m_freeList;
};

// An object-level variable: the object and a variable number.
template <class Owner> class RefGMLVar;

// The objects by index, null until first use.
extern GMLObject* ObjectPointerTable[GMLObject::kObjectCount];

// The object of an index 0..699 (null for any other), made on first use: pooled when its record asks
// for it. An object without record is made too, without parent.
GMLObject* getOrCreateGMLObject(int32_t index);
// Destroys every object of the table and empties it; the count of objects without a record too.
void freeObjectTable();
// A checking read of a save counts the values that the object of an index and its parents may
// take once made, one per object-level variable bound (ByteStreamReader::Tally), once for each
// object not made yet.
void tallyObjectDemand(ByteStreamReader& in, int32_t index);
// The objects made without a record since the last call, each listed in the log file only: one
// line with their count, none when there were none.
void reportObjectsWithoutRecord();

// The record of an existing object, or null.
const ObjectRecord* objectRecord(int32_t index);
// The record, or for an object without one a record of that index with no sprite, mask or
// parent and 0 in its other words.
ObjectRecord objectRecordOrBlank(int32_t index);
// True for an index 0..699 of an object in the asset tables.
bool objectExists(int32_t index);

} // namespace gml

// The save-game form of a value: its kind as a little-endian 32-bit integer, then the
// kind's bytes. Every reader check stands between a crafted save and the heap or the stack.

#include <algorithm>
#include <map>
#include <memory>
#include <new>

#include "assets/byte_stream.h"
#include "engine/platform/assertion.h"
#include "gml/alarms.h"
#include "gml/instance.h"
#include "gml/instance_record.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/pools.h"
#include "gml/resource_handles.h"
#include "gml/value.h"

namespace gml {

namespace {

using Vudad::Result::CorruptData;
using Vudad::Result::InsufficientData;
using Vudad::Result::OutOfMemory;

constexpr uint32_t kEndOfEntries = 0xDEADBEEF;
// Arrays, lists and global tables nest no deeper than this in a save; each level of reading
// takes stack.
constexpr int kMaxNesting = 64;

template <class T> void put(ByteStreamWriter& out, const T& value)
{
    out.Write(&value, int32_t(sizeof value));
}

template <class T> PResult get(ByteStreamReader& in, T& value)
{
    return in.Read(&value, int32_t(sizeof value)) ? Vudad::Result::Ok : InsufficientData;
}

int64_t bytesLeft(ByteStreamReader& in)
{
    const ByteStream* stream = in.GetStream();
    return stream ? int64_t(stream->size) - stream->position : 0;
}

// A count of items of at least itemBytes each that the rest of the stream can hold.
PResult getCount(ByteStreamReader& in, int64_t itemBytes, int32_t& count)
{
    if (PResult result = get(in, count))
        return result;
    return count < 0 || count * itemBytes > bytesLeft(in) ? CorruptData : Vudad::Result::Ok;
}

InstanceReferenceScope* g_referenceScope = nullptr;

int32_t indexOf(const IndexRecord* record)
{
    return record ? record->index : -1;
}

// Sound values do not own their records (the constants' records are freed by their owner), so
// the records of loaded sound values are kept, one per index, for the rest of the run.
IndexRecord* loadedSoundRecord(int32_t index)
{
    static std::map<int32_t, std::unique_ptr<IndexRecord>> records;
    std::unique_ptr<IndexRecord>& record = records[index];
    if (!record)
        record = std::make_unique<IndexRecord>(IndexRecord{index});
    return record.get();
}

// The surfaces of one save together: 32 of the largest texture would ask for 32 GiB.
constexpr int64_t kSurfaceBudgetBytes = int64_t(512) << 20;

// A checking walk counts what the load of each value takes: a handle (a count and a value),
// and for a global table its 1449 handles.
void tallyHandles(ByteStreamReader& in, int64_t handles)
{
    in.Tally(GMLPools::RefCounts) += handles;
    in.Tally(GMLPools::Values) += handles;
}

void putHandles(ByteStreamWriter& out, const auto& handles)
{
    put(out, int32_t(handles.size()));
    for (const GMLVarHandle& handle : handles)
        handle.serialize(out);
}

} // namespace

void serializeVarTable(const GMLVarTable& table, ByteStreamWriter& out)
{
    for (int32_t n = 0; n < kGlobalCount; ++n) {
        const GMLVarHandle& entry = table.entries[n];
        if (entry.type() != GMLVarKind::None) {
            put(out, n);
            entry.serialize(out);
        }
    }
    put(out, kEndOfEntries);
}

void GMLVar::serialize(ByteStreamWriter& out)
{
    // An instance value that designates no instance has no record to write.
    if (m_kind == GMLVarKind::Instance && !m_payload.instance) {
        put(out, GMLVarKind::None);
        return;
    }
    put(out, m_kind);
    switch (m_kind) {
    case GMLVarKind::Int:
        put(out, m_payload.i);
        break;
    case GMLVarKind::Real:
        put(out, m_payload.r);
        break;
    case GMLVarKind::String: {
        const std::u16string& text = *m_payload.string;
        put(out, int32_t(text.size()));
        if (!text.empty()) {
            out.Write(text.data(), int32_t(text.size() * 2));
            put(out, char16_t(0));
        }
        break;
    }
    case GMLVarKind::Array:
        putHandles(out, m_payload.array->elements);
        break;
    case GMLVarKind::Instance:
        m_payload.instance->serializeReference(out);
        break;
    case GMLVarKind::Object:
        put(out, m_payload.object ? m_payload.object->index() : -1);
        break;
    case GMLVarKind::Sprite:
    case GMLVarKind::Background:
        put(out, m_payload.resource ? m_payload.resource->index : -1);
        break;
    case GMLVarKind::Globals:
        serializeVarTable(*m_payload.globals, out);
        break;
    case GMLVarKind::Color:
        put(out, *m_payload.color);
        break;
    case GMLVarKind::Room:
    case GMLVarKind::File:
    case GMLVarKind::Sound:
    case GMLVarKind::Font:
        put(out, indexOf(m_payload.record));
        break;
    case GMLVarKind::List:
        if (m_payload.list)
            putHandles(out, m_payload.list->entries);
        else
            put(out, int32_t(0));
        break;
    case GMLVarKind::Path:
        put(out, uint8_t(m_payload.path ? 1 : 0));
        if (GMLPath* path = m_payload.path) {
            out.Write(path->header, sizeof path->header);
            put(out, int32_t(path->points.size()));
            for (const GMLPathPoint& point : path->points)
                put(out, point);
        }
        break;
    case GMLVarKind::Grid: {
        GMLGrid empty;
        const GMLGrid& grid = m_payload.grid ? *m_payload.grid : empty;
        out.Write(grid.header, sizeof grid.header);
        out.Write(grid.data.data(), int32_t(grid.data.size()));
        break;
    }
    case GMLVarKind::Surface: {
        int32_t slot = indexOf(m_payload.record);
        ISurfaceSlots* slots = installedSurfaceSlots();
        if (slot == -1) {
            put(out, int32_t(0));
            break;
        }
        int32_t size[2] = {0, 0};
        if (slots)
            slots->GetSurfaceSize(slot, size[0], size[1]);
        put(out, int32_t(1));
        put(out, size);
        break;
    }
    case GMLVarKind::Alarms:
        if (m_payload.alarms) {
            m_payload.alarms->serialize(out);
        } else {
            InstanceAlarms none;
            none.serialize(out);
        }
        break;
    case GMLVarKind::Pair: {
        GMLPair pair = m_payload.pair ? *m_payload.pair : GMLPair{};
        put(out, pair.second);
        put(out, pair.first);
        break;
    }
    default:
        break;
    }
}

PResult GMLVar::deserialize(ByteStreamReader& in)
{
    return deserializeAt(in, 0, nullptr);
}

PResult GMLVar::deserializeAt(ByteStreamReader& in, int depth, const GMLVarHandle* self)
{
    if (m_kind != GMLVarKind::Alarms)
        reset();
    if (in.IsCheckOnly())
        tallyHandles(in, 1);
    PResult result = depth > kMaxNesting ? in.Refuse("values nest too deep") : readPayload(in, depth, self);
    if (result)
        reset();
    return result;
}

// Containers are made part of this value before their elements are read, so a failure part
// way releases everything with the value. A checking reader walks the same bytes with the same
// refusals, reading nested values into a scratch value on the stack that never holds anything
// but a number, so nothing is made.
PResult GMLVar::readPayload(ByteStreamReader& in, int depth, const GMLVarHandle* self)
{
    int32_t kind;
    if (PResult result = get(in, kind))
        return result;
    if (kind < 0 || kind >= kKindCount)
        return in.Refuse("a value kind is over 22");
    // Only an alarm list is read into the list this value links to; another kind drops the link
    // first, or a kind that keeps the payload would take the instance's list as its own.
    if (m_kind == GMLVarKind::Alarms && GMLVarKind(kind) != GMLVarKind::Alarms)
        reset();
    const bool building = !in.IsCheckOnly();
    auto readInto = [&](GMLVarHandle& handle) {
        return handle.holds_value() ? static_cast<GMLVar*>(handle.value())->deserializeAt(in, depth + 1, &handle)
                                    : OutOfMemory;
    };
    auto checkNested = [&] {
        GMLVar scratch;
        return scratch.deserializeAt(in, depth + 1, nullptr);
    };
    auto readIndex = [&](int32_t& index) { return get(in, index); };
    auto skip = [&](int64_t bytes) { return in.Skip(int32_t(bytes)) ? Vudad::Result::Ok : InsufficientData; };
    int32_t index = 0;
    switch (GMLVarKind(kind)) {
    case GMLVarKind::None:
    case GMLVarKind::Box:
    case GMLVarKind::Alarm:
        m_kind = GMLVarKind(kind);
        return Vudad::Result::Ok;
    case GMLVarKind::Int:
        m_kind = GMLVarKind::Int;
        return get(in, m_payload.i);
    case GMLVarKind::Real:
        m_kind = GMLVarKind::Real;
        return get(in, m_payload.r);
    case GMLVarKind::String: {
        int32_t count;
        if (PResult result = get(in, count))
            return result;
        if (count >= 1 && (int64_t(count) + 1) * 2 > in.BytesLeft()) {
            in.Refuse("a text is longer than the bytes left");
            return InsufficientData;
        }
        if (!building)
            return count < 1 ? Vudad::Result::Ok : skip((int64_t(count) + 1) * 2);
        setPointer(GMLVarKind::String, new std::u16string);
        if (count < 1)
            return Vudad::Result::Ok;
        std::u16string& text = *m_payload.string;
        text.resize(size_t(count) + 1);
        in.Read(text.data(), (count + 1) * 2);
        // Up to the first zero; a text whose terminator is not zero keeps its count of units.
        text.resize(std::min(text.find(u'\0'), size_t(count)));
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Array:
    case GMLVarKind::List: {
        int32_t count;
        if (PResult result = getCount(in, 4, count))
            return result;
        if (building) {
            if (GMLVarKind(kind) == GMLVarKind::Array)
                becomeArray();
            else
                setPointer(GMLVarKind::List, new GMLList);
        }
        for (int32_t i = 0; i < count; ++i) {
            if (!building) {
                if (PResult result = checkNested())
                    return result;
                continue;
            }
            GMLVarHandle element;
            GMLVarHandle& stored = m_kind == GMLVarKind::Array
                                       ? m_payload.array->elements.emplace_back(std::move(element))
                                       : m_payload.list->entries.emplace_back(std::move(element));
            if (PResult result = readInto(stored))
                return result;
        }
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Sprite:
    case GMLVarKind::Background: {
        if (PResult result = readIndex(index))
            return result;
        if (!building)
            return Vudad::Result::Ok;
        bool sprite = GMLVarKind(kind) == GMLVarKind::Sprite;
        ResourceHandle* shared = sprite ? GetSpriteHandle(index) : GetBackgroundHandle(index);
        ResourceHandle* handle = shared ? shared : new ResourceHandle(index);
        if (sprite)
            assign_sprite(handle);
        else
            assign_background(handle);
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Globals: {
        if (!building)
            tallyHandles(in, kGlobalCount);
        if (building)
            setPointer(GMLVarKind::Globals, new GMLVarTable);
        for (;;) {
            uint32_t number;
            if (PResult result = get(in, number))
                return result;
            if (number == kEndOfEntries)
                return Vudad::Result::Ok;
            if (number >= uint32_t(kGlobalCount))
                return in.Refuse("a global number is over 1448");
            if (PResult result = building ? readInto(m_payload.globals->entries[number]) : checkNested())
                return result;
        }
    }
    case GMLVarKind::Color: {
        GMLColor color;
        if (PResult result = get(in, color))
            return result;
        if (building)
            setPointer(GMLVarKind::Color, new GMLColor(color));
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Room:
    case GMLVarKind::File:
    case GMLVarKind::Sound:
    case GMLVarKind::Font: {
        if (PResult result = readIndex(index))
            return result;
        if (!building)
            return Vudad::Result::Ok;
        GMLVarKind recordKind = GMLVarKind(kind);
        IndexRecord* record = recordKind == GMLVarKind::Room    ? GetRoomRef(index)
                              : recordKind == GMLVarKind::Sound ? loadedSoundRecord(index)
                                                                : new IndexRecord{index};
        setPointer(recordKind, record);
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Path: {
        if (building)
            setPointer(GMLVarKind::Path, nullptr);
        uint8_t held;
        if (PResult result = get(in, held))
            return result;
        if (!held)
            return Vudad::Result::Ok;
        GMLPath scratch;
        GMLPath& path = building ? *(m_payload.path = new GMLPath) : scratch;
        int32_t count;
        if (!in.Read(path.header, sizeof path.header))
            return InsufficientData;
        if (PResult result = getCount(in, sizeof(GMLPathPoint), count))
            return result;
        if (!building)
            return skip(count * int64_t(sizeof(GMLPathPoint)));
        path.points.resize(size_t(count));
        in.Read(path.points.data(), int32_t(count * sizeof(GMLPathPoint)));
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Grid: {
        GMLGrid scratch;
        if (building)
            setPointer(GMLVarKind::Grid, new GMLGrid);
        GMLGrid& grid = building ? *m_payload.grid : scratch;
        if (!in.Read(grid.header, sizeof grid.header))
            return InsufficientData;
        int64_t size = GMLGrid::dataSize(grid.header);
        if (grid.header[2] < 0 || grid.header[3] < 0 || size > in.BytesLeft())
            return in.Refuse("a grid is larger than the bytes left");
        if (!building)
            return skip(size);
        grid.data.resize(size_t(size));
        in.Read(grid.data.data(), int32_t(size));
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Surface: {
        int32_t held;
        if (PResult result = get(in, held))
            return result;
        int32_t slot = -1;
        if (held) {
            int32_t size[2];
            if (PResult result = get(in, size))
                return result;
            ISurfaceSlots* slots = installedSurfaceSlots();
            const int32_t largest = slots ? slots->MaxSurfaceSide() : ISurfaceSlots::kGuaranteedSide;
            if (size[0] < 1 || size[1] < 1 || size[0] > largest || size[1] > largest)
                return in.Refuse("a surface size is below 1 or over the largest texture");
            int64_t& surfaceBytes = in.Tally(GMLPools::kSurfaceBytesTally);
            surfaceBytes += int64_t(size[0]) * size[1] * 4;
            if (surfaceBytes > kSurfaceBudgetBytes)
                return in.Refuse("its surfaces together are over 512 MiB");
            if (building && slots)
                slot = slots->AcquireSurface(size[0], size[1]);
        }
        if (building)
            setPointer(GMLVarKind::Surface, new IndexRecord{slot});
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Pair: {
        GMLPair scratch;
        if (building)
            setPointer(GMLVarKind::Pair, new GMLPair);
        GMLPair& pair = building ? *m_payload.pair : scratch;
        if (PResult result = get(in, pair.second))
            return result;
        return get(in, pair.first);
    }
    case GMLVarKind::Alarms: {
        // The list belongs to an instance: it is read into the list this value already holds.
        // A value without one reads the record and stays none.
        if (building && m_kind == GMLVarKind::Alarms && m_payload.alarms)
            return m_payload.alarms->deserialize(in);
        InstanceAlarms unowned;
        return unowned.deserialize(in);
    }
    case GMLVarKind::Instance: {
        // The record names the instance (a writer may have put a copy of it there); the instance
        // itself is saved with its room. It is only checked, so no instance block is taken, and
        // the value names the instance by its id.
        int32_t id = -1;
        {
            ByteStreamCheckScope checking(in);
            if (PResult result = GMLObjectInstance::readRecord(in, depth + 1, nullptr, &id))
                return result;
        }
        m_kind = GMLVarKind::Int;
        m_payload.i = id;
        if (building && self && g_referenceScope)
            g_referenceScope->list(*self, id);
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Object:
        if (PResult result = readIndex(index))
            return result;
        if (!objectExists(index))
            return in.Refuse("an object is outside 0..699 or has no record");
        if (building)
            setPointer(GMLVarKind::Object, getOrCreateGMLObject(index));
        else
            tallyObjectDemand(in, index);
        return Vudad::Result::Ok;
    default:
        return in.Refuse("a value kind is over 22");
    }
}

InstanceReferenceScope::InstanceReferenceScope()
{
    VUDAD_ASSERT_MSG(!g_referenceScope, "one instance reference scope at a time");
    g_referenceScope = this;
}

InstanceReferenceScope::~InstanceReferenceScope()
{
    g_referenceScope = nullptr;
}

void InstanceReferenceScope::list(const GMLVarHandle& value, int32_t id)
{
    GMLVarHandle shared(value);
    m_entries.emplace_back(std::move(shared), id);
}

void InstanceReferenceScope::Resolve()
{
    for (auto& [handle, id] : m_entries) {
        // A value written again since it was read is left alone.
        if (handle.type() != GMLVarKind::Int || handle.to_int() != id)
            continue;
        if (GMLObjectInstance* live = findLiveInstance(id))
            *static_cast<GMLVar*>(handle.value()) = GMLVar(live);
    }
    m_entries.clear();
}

} // namespace gml

// The save-game form of a value: its kind as a little-endian 32-bit integer, then the
// kind's bytes. Every reader check stands between a crafted save and the heap or the stack.

#include <algorithm>
#include <map>
#include <memory>
#include <new>

#include "app/data/byte_stream.h"
#include "gml/alarms.h"
#include "gml/instance.h"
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

void putHandles(ByteStreamWriter& out, const auto& handles)
{
    put(out, int32_t(handles.size()));
    for (const GMLVarHandle& handle : handles)
        handle.serialize(out);
}

} // namespace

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
        m_payload.instance->serialize(out);
        break;
    case GMLVarKind::Object:
        put(out, m_payload.object ? m_payload.object->index() : -1);
        break;
    case GMLVarKind::Sprite:
    case GMLVarKind::Background:
        put(out, m_payload.resource ? m_payload.resource->index : -1);
        break;
    case GMLVarKind::Globals:
        for (int32_t n = 0; n < kGlobalCount; ++n) {
            const GMLVarHandle& entry = m_payload.globals->entries[n];
            if (entry.type() != GMLVarKind::None) {
                put(out, n);
                entry.serialize(out);
            }
        }
        put(out, kEndOfEntries);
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
    return deserializeAt(in, 0);
}

PResult GMLVar::deserializeAt(ByteStreamReader& in, int depth)
{
    if (m_kind != GMLVarKind::Alarms)
        reset();
    PResult result = depth > kMaxNesting ? CorruptData : readPayload(in, depth);
    if (result)
        reset();
    return result;
}

// Containers are made part of this value before their elements are read, so a failure part
// way releases everything with the value.
PResult GMLVar::readPayload(ByteStreamReader& in, int depth)
{
    int32_t kind;
    if (PResult result = get(in, kind))
        return result;
    if (kind < 0 || kind >= kKindCount)
        return CorruptData;
    auto readInto = [&](GMLVarHandle& handle) {
        return handle.holds_value() ? static_cast<GMLVar*>(handle.value())->deserializeAt(in, depth + 1) : OutOfMemory;
    };
    auto readIndex = [&](int32_t& index) { return get(in, index); };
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
        setPointer(GMLVarKind::String, new std::u16string);
        int32_t count;
        if (PResult result = get(in, count))
            return result;
        if (count < 1)
            return Vudad::Result::Ok;
        if ((int64_t(count) + 1) * 2 > bytesLeft(in))
            return InsufficientData;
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
        if (GMLVarKind(kind) == GMLVarKind::Array)
            becomeArray();
        else
            setPointer(GMLVarKind::List, new GMLList);
        for (int32_t i = 0; i < count; ++i) {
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
        setPointer(GMLVarKind::Globals, new GMLVarTable);
        for (;;) {
            uint32_t number;
            if (PResult result = get(in, number))
                return result;
            if (number == kEndOfEntries)
                return Vudad::Result::Ok;
            if (number >= uint32_t(kGlobalCount))
                return CorruptData;
            if (PResult result = readInto(m_payload.globals->entries[number]))
                return result;
        }
    }
    case GMLVarKind::Color: {
        GMLColor color;
        if (PResult result = get(in, color))
            return result;
        setPointer(GMLVarKind::Color, new GMLColor(color));
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Room:
    case GMLVarKind::File:
    case GMLVarKind::Sound:
    case GMLVarKind::Font: {
        if (PResult result = readIndex(index))
            return result;
        GMLVarKind recordKind = GMLVarKind(kind);
        IndexRecord* record = recordKind == GMLVarKind::Room    ? GetRoomRef(index)
                              : recordKind == GMLVarKind::Sound ? loadedSoundRecord(index)
                                                                : new IndexRecord{index};
        setPointer(recordKind, record);
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Path: {
        setPointer(GMLVarKind::Path, nullptr);
        uint8_t held;
        if (PResult result = get(in, held))
            return result;
        if (!held)
            return Vudad::Result::Ok;
        m_payload.path = new GMLPath;
        int32_t count;
        if (!in.Read(m_payload.path->header, sizeof m_payload.path->header))
            return InsufficientData;
        if (PResult result = getCount(in, sizeof(GMLPathPoint), count))
            return result;
        m_payload.path->points.resize(size_t(count));
        in.Read(m_payload.path->points.data(), int32_t(count * sizeof(GMLPathPoint)));
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Grid: {
        setPointer(GMLVarKind::Grid, new GMLGrid);
        GMLGrid& grid = *m_payload.grid;
        if (!in.Read(grid.header, sizeof grid.header))
            return InsufficientData;
        int64_t size = GMLGrid::dataSize(grid.header);
        if (grid.header[2] < 0 || grid.header[3] < 0 || size > bytesLeft(in))
            return CorruptData;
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
            if (ISurfaceSlots* slots = installedSurfaceSlots())
                slot = slots->AcquireSurface(size[0], size[1]);
        }
        setPointer(GMLVarKind::Surface, new IndexRecord{slot});
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Pair: {
        setPointer(GMLVarKind::Pair, new GMLPair);
        if (PResult result = get(in, m_payload.pair->second))
            return result;
        return get(in, m_payload.pair->first);
    }
    case GMLVarKind::Alarms: {
        // The list belongs to an instance: it is read into the list this value already holds.
        // A value without one reads the record and stays none.
        if (m_kind == GMLVarKind::Alarms && m_payload.alarms)
            return m_payload.alarms->deserialize(in);
        InstanceAlarms unowned;
        return unowned.deserialize(in);
    }
    case GMLVarKind::Instance: {
        // The record is read into an instance of its own, which goes again once read: the value
        // keeps the id, as every variable keeps an instance, and finds the live one through it.
        void* block = GMLPools::allocInstance();
        if (!block)
            return OutOfMemory;
        GMLObjectInstance* loaded = new (block) GMLObjectInstance;
        PResult result = loaded->deserializeAt(in, depth + 1);
        int32_t id = loaded->id();
        loaded->~GMLObjectInstance();
        GMLPools::freeInstance(block);
        if (result)
            return result;
        m_kind = GMLVarKind::Int;
        m_payload.i = id;
        return Vudad::Result::Ok;
    }
    case GMLVarKind::Object:
        if (PResult result = readIndex(index))
            return result;
        if (!objectExists(index))
            return CorruptData;
        setPointer(GMLVarKind::Object, getOrCreateGMLObject(index));
        return Vudad::Result::Ok;
    default:
        return CorruptData;
    }
}

} // namespace gml

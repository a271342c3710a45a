#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/core/array.h"
#include "engine/core/free_list.h"
#include "engine/core/text_compare.h"
#include "engine/core/type.h"

// Named semantics: closed vocabularies whose values are static named entries kept in one
// singly linked list per entry type, newest first. Stored data names an entry by its text,
// which the type's descriptor turns back into the entry. Variants:
//   PNamedSemantic<T>         plain: an entry is listed unless its name is taken
//   PNamedSemanticIndexed<T>  also owns one of 32 index slots and carries 1 << index
//   PNamedSemanticDynamic<T>  also creates entries on demand from two pools
// An entry type T derives from exactly one of them. Registration happens from explicit
// ordered tables; nothing links itself during static initialisation. No locks: lists are
// built single-threaded and only read afterwards.

namespace Vudad {

namespace PReflection {
template <typename T>
struct PTypeOf;
}

namespace NamedSemantic {

constexpr uint32_t kIndexCount = 32;
constexpr uint32_t kNameBlockSize = 64; // a dynamic entry's name with its zero
constexpr uint32_t kPoolElementsPerChunk = 256;

// Stored names must hold their zero within the stored length.
bool isTerminatedName(const void* data, uint32_t length);
// The first steps of creating a dynamic entry: the performance warning, then an element and a
// name block holding a copy of the name. Null (nothing taken) when the name does not fit its
// block or a pool cannot provide.
void* allocateDynamicEntry(PFreeList& entries, PFreeList& names, const char* name, char** nameBlock);

// A find callback's work: the entry find gives for the stored name, or Result::NotFound with a null slot.
template <typename Find>
PResult resolveStoredName(void** slot, const void* data, uint32_t length, Find find)
{
    void* entry = isTerminatedName(data, length) ? find(static_cast<const char*>(data)) : nullptr;
    *slot = entry;
    return entry ? Result::Ok : Result::NotFound;
}

// Resizes the array to the entry count unless its count word already says so (a borrowed
// array never does), then stores the entries in list order. 13 when the storage cannot be
// had; the array is then unchanged.
template <typename P, typename T>
PResult fillEntryArray(PArray<P, 4>& entries, T* first)
{
    uint32_t count = 0;
    for (T* entry = first; entry; entry = entry->getNext())
        ++count;
    if (PResult result = entries.resize(count))
        return result;
    uint32_t i = 0;
    for (T* entry = first; entry; entry = entry->getNext())
        entries.m_els[i++] = entry;
    return Result::Ok;
}

} // namespace NamedSemantic

// The name of an entry: static text, or a block of a dynamic type's name pool.
class PNamedSemanticBase
{
public:
    constexpr explicit PNamedSemanticBase(const char* name) : m_name(name) {}

    const char* getName() const { return m_name; }

    const char* m_name;
};

template <typename T>
class PSimpleListElement
{
public:
    T* m_next = nullptr;
};

// Links are kept as base pointers so that an entry under destruction can still find itself.
template <typename T>
class PNamedSemantic : public PNamedSemanticBase, public PSimpleListElement<PNamedSemantic<T>>
{
public:
    constexpr explicit PNamedSemantic(const char* name) : PNamedSemanticBase(name) {}
    PNamedSemantic(const PNamedSemantic&) = delete;
    PNamedSemantic& operator=(const PNamedSemantic&) = delete;
    ~PNamedSemantic() { unlinkThis(); }

    static T* getFirst() { return static_cast<T*>(s_head); }
    T* getNext() const { return static_cast<T*>(this->m_next); }

    // The first entry of exactly that name; null for a null name.
    static T* find(const char* name)
    {
        if (!name)
            return nullptr;
        for (PNamedSemantic* entry = s_head; entry; entry = entry->m_next) {
            if (std::strcmp(entry->m_name, name) == 0)
                return static_cast<T*>(entry);
        }
        return nullptr;
    }

    static T* findIgnoringCase(const char* name)
    {
        if (!name)
            return nullptr;
        for (PNamedSemantic* entry = s_head; entry; entry = entry->m_next) {
            if (Vudad::equalsIgnoringCase(entry->m_name, name))
                return static_cast<T*>(entry);
        }
        return nullptr;
    }

    // Result::InsufficientData without a name, Result::AlreadyExists when the name is listed (the
    // entry itself included), else Result::Ok with the entry at the head.
    static PResult add(T* entry)
    {
        PNamedSemantic* base = entry;
        if (!base->m_name)
            return Result::InsufficientData;
        if (find(base->m_name))
            return Result::AlreadyExists;
        base->m_next = s_head;
        s_head = base;
        return Result::Ok;
    }

    // The kind's silent registration: true when the entry was listed.
    static bool registerEntry(T* entry) { return add(entry) == Result::Ok; }

    // Unlinks the entry when it is listed (its link becomes null); nothing otherwise.
    static void removeFromList(T* entry) { static_cast<PNamedSemantic*>(entry)->unlinkThis(); }

    static PResult listAll(PArray<T*, 4>& entries)
    {
        return NamedSemantic::fillEntryArray(entries, getFirst());
    }

    // The name callback of the type's descriptor: the name and its length with the zero.
    static PResult nameCallback(const void* entry, const void** text, uint32_t* length, void* /*context*/)
    {
        const char* name = entry ? static_cast<const T*>(entry)->m_name : nullptr;
        *text = name;
        *length = name ? uint32_t(std::strlen(name) + 1) : 0;
        return Result::Ok;
    }

    // The find callback of the type's descriptor: the listed entry of the stored name, or Result::NotFound.
    static PResult findCallback(void** slot, const void* data, uint32_t length, void*)
    {
        return NamedSemantic::resolveStoredName(slot, data, length, &T::find);
    }

protected:
    void unlinkThis()
    {
        for (PNamedSemantic** link = &s_head; *link; link = &(*link)->m_next) {
            if (*link == this) {
                *link = this->m_next;
                this->m_next = nullptr;
                return;
            }
        }
    }

private:
    static inline PNamedSemantic* s_head = nullptr;
};

// An entry that also owns index slot m_index; m_mask is 1 << m_index while it is registered
// and 0 otherwise.
template <typename T>
class PNamedSemanticIndexed : public PNamedSemantic<T>
{
public:
    constexpr PNamedSemanticIndexed(const char* name, uint32_t index)
        : PNamedSemantic<T>(name), m_index(index)
    {
    }
    ~PNamedSemanticIndexed() { releaseSlot(); }

    // Null for an index of 32 or more and for a free slot.
    static T* getByIndex(uint32_t index)
    {
        return index < NamedSemantic::kIndexCount ? static_cast<T*>(s_table[index]) : nullptr;
    }

    // Lists the entry and takes its slot unless the slot or the name is taken, or the index
    // lies outside the table; true when it did.
    static bool registerEntry(T* entry)
    {
        PNamedSemanticIndexed* base = entry;
        if (base->m_index >= NamedSemantic::kIndexCount || s_table[base->m_index])
            return false;
        if (PNamedSemantic<T>::add(entry) != Result::Ok)
            return false;
        base->m_mask = 1u << base->m_index;
        s_table[base->m_index] = base;
        return true;
    }

    // Leaves the list and frees the slot; an entry that never registered is left alone.
    static void removeFromList(T* entry) { static_cast<PNamedSemanticIndexed*>(entry)->releaseSlot(); }

    uint32_t m_mask = 0;
    uint32_t m_index;

private:
    void releaseSlot()
    {
        if (!m_mask)
            return;
        PNamedSemantic<T>::unlinkThis();
        if (s_table[m_index] == this)
            s_table[m_index] = nullptr;
        m_mask = 0;
    }

    static inline PNamedSemanticIndexed* s_table[NamedSemantic::kIndexCount] = {};
};

// An entry type whose unknown names become new entries. T supplies kSemanticTypeName (the
// pools' name) and a constructor (name, dynamic); T::registerEntry lists a new entry.
template <typename T>
class PNamedSemanticDynamic : public PNamedSemantic<T>
{
public:
    constexpr PNamedSemanticDynamic(const char* name, bool dynamic)
        : PNamedSemantic<T>(name), m_dynamic(dynamic)
    {
    }

    // The entry of that name in any letter case, else a new dynamic entry (logged as a
    // performance warning). Null for a null name, a name longer than a name block allows or
    // when a pool cannot provide.
    static T* FindOrCreateDynamic(const char* name)
    {
        if (!name)
            return nullptr;
        if (T* entry = PNamedSemantic<T>::findIgnoringCase(name))
            return entry;
        PPools& pools = getPools();
        char* nameBlock = nullptr;
        void* element = NamedSemantic::allocateDynamicEntry(pools.m_entries, pools.m_names, name, &nameBlock);
        if (!element)
            return nullptr;
        T* entry = new (element) T(nameBlock, true);
        T::registerEntry(entry);
        return entry;
    }

    // The find callback of the dynamic descriptor: finds or creates; Result::NotFound when that fails.
    static PResult findOrCreateCallback(void** slot, const void* data, uint32_t length, void*)
    {
        return NamedSemantic::resolveStoredName(slot, data, length, &FindOrCreateDynamic);
    }

    // Module shutdown: unlinks every dynamic entry and gives the pools' memory back. The
    // entries are not destroyed; they die with their chunks.
    static void releaseDynamicEntries() { getPools().release(); }

    uint8_t m_dynamic;

private:
    struct PPools
    {
        // The pools go before the chunks do, so no list can lead into freed memory.
        ~PPools() { release(); }

        void release()
        {
            for (T* entry = PNamedSemantic<T>::getFirst(); entry;) {
                T* next = entry->getNext();
                if (static_cast<PNamedSemanticDynamic*>(entry)->m_dynamic)
                    PNamedSemantic<T>::removeFromList(entry);
                entry = next;
            }
            m_entries.releaseAll();
            m_names.releaseAll();
        }

        PFreeList m_entries{sizeof(T), NamedSemantic::kPoolElementsPerChunk, alignof(T),
                            T::kSemanticTypeName};
        PFreeList m_names{NamedSemantic::kNameBlockSize, NamedSemantic::kPoolElementsPerChunk, 1,
                          T::kSemanticTypeName};
    };

    static PPools& getPools()
    {
        static PPools pools;
        return pools;
    }
};

// The type of a named semantic: a PType whose values are pointers to entries. Its reference
// callbacks are the name callback (entry -> name with its zero) and the find callback (stored
// name -> entry, or Result::NotFound), so stored pointers to entries travel as names. Every descriptor is
// linked at the head of one global list while it exists.
class PNamedSemanticDescriptor : public PType
{
public:
    PNamedSemanticDescriptor(const char* name, uint32_t entrySize, uint32_t entryAlignment,
                             PWriteReferenceCallback nameCallback, PResolveReferenceCallback findCallback);
    ~PNamedSemanticDescriptor() override;

    PNamedSemanticDescriptor* getNamedSemanticView() override;

    // The entry's name; null for a null entry.
    virtual const char* getEntryName(const void* entry) const;
    // The entry of that name or null.
    virtual void* findEntry(const char* name) = 0;
    // Every entry in list order (Result::OutOfMemory when the array's storage cannot be had).
    virtual PResult listEntries(PArray<void*, 4>& entries) = 0;

    static PNamedSemanticDescriptor* getFirst();
    PNamedSemanticDescriptor* getNext() const { return m_nextDescriptor; }

private:
    PNamedSemanticDescriptor* m_nextDescriptor = nullptr;
};

// The descriptor of entry type T; find by name is the exact comparison.
template <typename T>
class PNamedSemanticDescriptorForType : public PNamedSemanticDescriptor
{
public:
    explicit PNamedSemanticDescriptorForType(const char* name,
                                             PResolveReferenceCallback findCallback = &T::findCallback)
        : PNamedSemanticDescriptor(name, sizeof(T), alignof(T), &T::nameCallback, findCallback)
    {
    }

    void* findEntry(const char* name) override { return T::find(name); }
    PResult listEntries(PArray<void*, 4>& entries) override
    {
        return NamedSemantic::fillEntryArray(entries, T::getFirst());
    }

    T* findByName(const char* name) { return static_cast<T*>(findEntry(name)); }
    PResult listAll(PArray<T*, 4>& entries) { return T::listAll(entries); }
};

// The descriptor of a dynamic entry type: finding a name creates the entry when it is missing.
template <typename T>
class PNamedSemanticDescriptorForDynamicType : public PNamedSemanticDescriptorForType<T>
{
public:
    explicit PNamedSemanticDescriptorForDynamicType(const char* name)
        : PNamedSemanticDescriptorForType<T>(name, &T::findOrCreateCallback)
    {
    }

    void* findEntry(const char* name) override { return T::FindOrCreateDynamic(name); }
};

} // namespace Vudad

// Declares getType<T>(), the descriptor of entry type T, and makes reflected members that
// point to T's entries use it. At global scope, next to T.
#define VUDAD_DECLARE_NAMED_SEMANTIC_TYPE(T)                                                                           \
    template <>                                                                                                        \
    ::Vudad::PType* Vudad::getType<T>();                                                                               \
    template <>                                                                                                        \
    struct Vudad::PReflection::PTypeOf<T>                                                                              \
    {                                                                                                                  \
        static ::Vudad::PType* get() { return ::Vudad::getType<T>(); }                                                 \
    };

// Defines getType<T>(): a descriptor of the given kind (PNamedSemanticDescriptorForType or
// PNamedSemanticDescriptorForDynamicType) built on first call and destroyed at exit.
#define VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(T, Kind, name)                                                                \
    template <>                                                                                                        \
    ::Vudad::PType* Vudad::getType<T>()                                                                                \
    {                                                                                                                  \
        static ::Vudad::Kind<T> descriptor(name);                                                                      \
        return &descriptor;                                                                                            \
    }

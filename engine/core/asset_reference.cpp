/*
 * Keeps live asset references in one global tree, sorted by id hash and then by folded id text,
 * and converts pointers to imports into slot indices and back. A loaded list comes in through the
 * postLoadFixup hook, which sets each owner and calls registerReference; that computes the key and
 * inserts the node under the mutex, and the destructor takes it out again. The import callbacks
 * don't touch the tree: one turns an object's address into its index in the import list, the other
 * turns the index into an import and chains the waiting pointer on it. initialiseAssetRegistry
 * prepares the mutex that registration and removal lock.
 */
#include "engine/core/asset_reference.h"

#include <new>

#include "engine/core/array.h"
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/core/memory.h"
#include "engine/core/mutex.h"
#include "engine/core/reflection.h"

namespace Vudad {

namespace {

// The registry: ids ordered by hash, then by text with ASCII capitals taken as small
// letters. Nodes are the references themselves.
constinit PRedBlackTree g_registry;
PMutex g_registryMutex;
bool g_registryInitialised = false;

// Works on unsigned bytes, so the parts of multi-byte UTF-8 sequences (0x80 and up) pass through
// unchanged: 'A' (65) becomes 97, 0xC3 stays 0xC3.
unsigned char foldCase(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

// A prefix sorts before the longer id, because its zero is lower than the other's next byte. Bytes
// are compared unsigned, so non-ASCII text sorts after ASCII.
int compareIds(const char* a, const char* b)
{
    auto* left = reinterpret_cast<const unsigned char*>(a);
    auto* right = reinterpret_cast<const unsigned char*>(b);
    for (;; ++left, ++right) {
        unsigned char l = foldCase(*left);
        unsigned char r = foldCase(*right);
        if (l != r)
            return l < r ? -1 : 1;
        if (l == 0)
            return 0;
    }
}

// The text decides only when the hashes are equal, which different ids can reach: "a" and "!" both
// hash to 65110, as 0x61 and 0x21 share their low five bits.
int compareKeys(uint32_t hash, const char* text, const PAssetReference& node)
{
    if (hash != node.m_keyHash)
        return hash < node.m_keyHash ? -1 : 1;
    return compareIds(text, node.m_keyText);
}

// Continuation bytes that follow a lead byte.
uint32_t continuationCount(unsigned char lead)
{
    // A stray continuation byte (0x80 to 0xBF) counts as a code point of its own, just like ASCII.
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// The import list among the loader's lists: the first of exactly that class.
PInstanceList* findImportList(void* context)
{
    if (!context)
        return nullptr;
    auto* lists = static_cast<PArray<PInstanceList*>*>(context);
    PClassDescriptor* importClass = getClassDescriptor<PAssetReferenceImport>();
    for (uint32_t i = 0; i < lists->getCount(); ++i) {
        PInstanceList* list = lists->m_els[i];
        // The class must match exactly, so a list of a subclass is passed over, and so are null
        // entries.
        if (list && list->m_class == importClass)
            return list;
    }
    return nullptr;
}

} // namespace

uint32_t hashAssetId(const char* id)
{
    uint32_t hash = 1973;
    auto* at = reinterpret_cast<const unsigned char*>(id);
    while (*at) {
        unsigned char lead = *at++;
        uint32_t count = continuationCount(lead);
        // The mask drops the length bits of the lead byte: for 0xC3 with one continuation byte it
        // is 0x3F, which leaves 3.
        uint32_t codePoint = lead & (0x7Fu >> count);
        for (uint32_t i = 0; i < count; ++i) {
            // Stopping here keeps the cursor from stepping over the terminator and reading past
            // the string.
            if (*at == 0)
                return hash;
            codePoint = (codePoint << 6) | (*at++ & 0x3Fu);
        }
        // Keeping five bits gives 'A' (0x41) and 'a' (0x61) the same value, 1, so ids that differ
        // only in ASCII case share a hash, as the tree's order needs. "Ab" gives 1973 * 33 + 1 =
        // 65110, then 65110 * 33 + 2 = 2148632.
        hash = hash * 33 + (codePoint & 31);
    }
    return hash;
}

// Does not register: m_keyText stays null, so isRegistered() is false until registerReference
// succeeds.
PAssetReference::PAssetReference(const char* id, PBase* asset, PClassDescriptor* assetType, PCluster* owner)
    : m_asset(asset), m_assetType(assetType), m_owner(owner)
{
    m_id.assign(id);
}

PAssetReference::~PAssetReference()
{
    if (!isRegistered())
        return;
    // The node has to leave the tree in the destructor body, while m_id still exists, because
    // m_keyText points into its text.
    g_registryMutex.lock();
    g_registry.erase(this);
    g_registryMutex.unlock();
}

PResult PAssetReference::registerReference()
{
    const char* id = m_id.c_str();
    if (!id)
        return Result::NotInitialized;
    // Relinking a node that is in the tree would tear the tree apart.
    if (isRegistered())
        return Result::AlreadyExists;
    // Loaded references carry stale links; the node starts unlinked.
    new (static_cast<PRedBlackTreeNode*>(this)) PRedBlackTreeNode();
    // The key must be complete before the insertion, whose comparison reads it. m_keyText borrows
    // the text of m_id, so the id has to stay unchanged while the node is in the tree.
    m_keyHash = hashAssetId(id);
    m_keyText = id;
    g_registryMutex.lock();
    PRedBlackTreeNode* existing = g_registry.insertUnique(this, [&](const PRedBlackTreeNode* node) {
        return compareKeys(m_keyHash, m_keyText, static_cast<const PAssetReference&>(*node));
    });
    g_registryMutex.unlock();
    // insertUnique hands back the node that already holds an equal key, or null when this one went
    // in.
    return existing ? Result::AlreadyExists : Result::Ok;
}

PResult PAssetReference::fixupInstanceList(PInstanceList* list)
{
    for (uint32_t i = 0; i < list->m_slotCount; ++i) {
        PAssetReference* reference = PReflection::fromHandle<PAssetReference>(list->getSlotObject(i));
        reference->m_owner = list->m_cluster;
        // On failure the references before this one stay registered, and this one already has its
        // owner.
        if (PResult result = reference->registerReference())
            return result;
    }
    return Result::Ok;
}

void PAssetReference::setOwnerOfInstanceList(PInstanceList* list)
{
    if (!list->m_class->isTypeOf(*getClassDescriptor<PAssetReference>()))
        return;
    // PBase is the second base of PAssetReference, so a handle need not be the object's address;
    // fromHandle converts it.
    for (uint32_t i = 0; i < list->m_slotCount; ++i)
        PReflection::fromHandle<PAssetReference>(list->getSlotObject(i))->m_owner = list->m_cluster;
}

PAssetReferenceImport::PAssetReferenceImport() : m_targetAssetType(getClassDescriptor<PBase>())
{
}

PResult writeImportReference(const void* object, const void** data, uint32_t* length, void* context)
{
    PInstanceList* imports = findImportList(context);
    if (!imports)
        return Result::InsufficientInformation;
    if (!imports->containsAddress(object))
        return Result::InvalidArgument;
    // The division rounds down, so an address inside a slot gives that slot's index: offset 100
    // with 48-byte slots gives 2.
    auto offset = static_cast<const unsigned char*>(object) - reinterpret_cast<unsigned char*>(imports->m_firstObject);
    uint64_t index = uint64_t(offset) / imports->getSlotSize();
    if (index > 0xFFFF)
        return Result::InvalidArgument;
    auto* bytes = static_cast<unsigned char*>(engineAllocate(2, 2));
    if (!bytes)
        return Result::OutOfMemory;
    // High byte first: index 291 (0x0123) is stored as 0x01, 0x23.
    bytes[0] = uint8_t(index >> 8);
    bytes[1] = uint8_t(index);
    *data = bytes;
    *length = 0x80000002;
    return Result::Ok;
}

PResult resolveImportReference(void** slot, const void* data, uint32_t length, void* context)
{
    PInstanceList* imports = findImportList(context);
    if (!imports)
        return Result::InsufficientInformation;
    // Bytes after the second are ignored.
    if (!data || length < 2)
        return Result::InsufficientData;
    auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t index = uint32_t(bytes[0]) << 8 | bytes[1];
    if (index >= imports->m_slotCount)
        return Result::OutOfRange;
    // The waiting slot itself serves as the link, so resolving needs no allocation. With a null
    // head, resolving slot X and then slot Y leaves X null, Y holding X's address and the head at
    // Y.
    auto* import = PReflection::fromHandle<PAssetReferenceImport>(imports->getSlotObject(index));
    *slot = import->m_pendingPointers;
    import->m_pendingPointers = slot;
    return Result::Ok;
}

PResult initialiseAssetRegistry()
{
    if (g_registryInitialised)
        return Result::SetOnce;
    if (PResult result = g_registryMutex.initialize())
        return result;
    // Set only once the mutex is ready, so a failed start can be tried again.
    g_registryInitialised = true;
    return Result::Ok;
}

PResult terminateAssetRegistry()
{
    if (!g_registryInitialised)
        return Result::NotInitialized;
    // Cleared before the mutex is terminated, so even a failing terminate lets
    // initialiseAssetRegistry run again.
    g_registryInitialised = false;
    return g_registryMutex.terminate();
}

template <>
struct PClassHooks<PAssetReference>
{
    // A reference to PBase's default object with no id, so it stays out of the registry.
    static bool construct(void* memory)
    {
        PBase* base = getClassDescriptor<PBase>()->getDefaultObject();
        if (!base)
            return false;
        // With null memory nothing is built; the return value then just tells whether PBase's
        // default object is available.
        if (memory) {
            auto* reference = new (memory) PAssetReference(nullptr, base, getClassDescriptor<PBase>());
            reference->registerReference();
        }
        return true;
    }
    static PResult postLoadFixup(PInstanceList* list) { return PAssetReference::fixupInstanceList(list); }
};

} // namespace Vudad

// m_asset is declared as a plain PBase pointer, so its actual class is tied to getAssetType.
VUDAD_CLASS_BEGIN(Vudad::PAssetReference, Vudad::PBase, WithoutDefaultConstructor)
    VUDAD_MEMBER(m_id, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_asset, Vudad::MemberFlags::Attribute10)
    VUDAD_DYNAMIC_TYPE(m_asset, &Class::getAssetType)
    VUDAD_MEMBER(m_assetType, Vudad::MemberFlags::Attribute10)
    VUDAD_METHOD("getID", &Class::getID)
    VUDAD_METHOD("getAsset", &Class::getAsset)
    VUDAD_METHOD("getAssetType", &Class::getAssetType)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(Vudad::PAssetReferenceImport, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_targetAssetType, Vudad::MemberFlags::Attribute10)
    VUDAD_MEMBER(m_id, Vudad::MemberFlags::Attribute10)
    VUDAD_REFERENCES(&Vudad::writeImportReference, &Vudad::resolveImportReference)
VUDAD_CLASS_END()

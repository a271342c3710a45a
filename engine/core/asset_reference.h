#pragma once

#include <cstdint>

#include "engine/core/base.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/pstring.h"
#include "engine/core/red_black_tree.h"
#include "engine/core/typed_object.h"
#include "engine/platform/result.h"

namespace Vudad {

class PCluster;
class PInstanceList;

// Names one asset of a cluster by a text id and points to it with its class. A reference
// with an id is kept in one global registry by id, ignoring ASCII case, so no two live
// references share an id. Registry insertions and removals take the registry's lock.
class PAssetReference : public PRedBlackTreeNode, public PBase
{
public:
    PAssetReference(const char* id, PBase* asset, PClassDescriptor* assetType, PCluster* owner = nullptr);
    PAssetReference(const PAssetReference&) = delete;
    PAssetReference& operator=(const PAssetReference&) = delete;
    // Leaves the registry when it is in it.
    ~PAssetReference();

    // Enters the reference under its id: Result::NotInitialized without an id,
    // Result::AlreadyExists when a live reference has the same id (this one stays out), else 0.
    PResult registerReference();
    bool isRegistered() const { return m_keyText && isInTree(); }

    // The loader's fix-up of a loaded list: owner and registration of every reference in
    // slot order; stops at the first without an id (21) or with a taken id (18).
    static PResult fixupInstanceList(PInstanceList* list);
    // After a cluster absorbed the list: every slot of a list of this class or a subclass
    // gets the list's cluster as owner.
    static void setOwnerOfInstanceList(PInstanceList* list);

    // Script methods "getID", "getAsset", "getAssetType" (null pushes nil).
    PString& getID() { return m_id; }
    PTypedObject getAsset() const { return {m_asset, m_assetType}; }
    PClassDescriptor* getAssetType() const { return m_assetType; }
    PCluster* getOwner() const { return m_owner; }

    uint32_t m_keyHash = 0;
    const char* m_keyText = nullptr; // the id's text while registered
    PString m_id;
    PBase* m_asset;
    PClassDescriptor* m_assetType;
    PCluster* m_owner;
};

// The placeholder a cluster keeps for an asset it expects from another cluster. While the
// cluster loads, the pointer slots that refer to it are chained on it: the head is the
// slot resolved last, each slot holds the address of the slot resolved before it, the
// first holds the import's earlier head.
class PAssetReferenceImport : public PBase
{
public:
    PAssetReferenceImport(); // target type PBase, no id, no pending slots

    PClassDescriptor* m_targetAssetType;
    PString m_id;
    void* m_pendingPointers = nullptr;
};

// The hash of an id: 1973, then h × 33 + (code point AND 31) for each UTF-8 code point.
// A sequence cut short by the terminating zero ends the hash there.
uint32_t hashAssetId(const char* id);

// A reference to an import is stored as its index in the import list, two bytes big-endian. The
// context is the loader's array of instance lists (PArray of PInstanceList pointers);
// Result::InsufficientInformation when it holds no PAssetReferenceImport list. Writing hands out a
// 2-byte engine block with length 0x80000002; Result::InvalidArgument for an object outside that
// list or beyond index 0xFFFF. Resolving chains the slot onto the import (Result::InsufficientData
// for data shorter than two bytes, Result::OutOfRange for an index past the list).
PResult writeImportReference(const void* object, const void** data, uint32_t* length, void* context);
PResult resolveImportReference(void** slot, const void* data, uint32_t length, void* context);

// Engine start and stop: the registry lock. Result::SetOnce when already initialised;
// Result::NotInitialized when not.
PResult initialiseAssetRegistry();
PResult terminateAssetRegistry();

} // namespace Vudad

VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PAssetReference)
VUDAD_DECLARE_CLASS_DESCRIPTOR(Vudad::PAssetReferenceImport)

/*
 * Keeps types in one red-black tree whose links and keys live in the PType objects. Registration
 * hashes the name, stores the key in the type and inserts it; lookups walk the tree with the same
 * ordering. Names are referenced, not copied, so they must last as long as the types.
 */
#include "engine/core/type_registry.h"

#include <cstring>

#include "engine/core/basic_types.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/red_black_tree.h"

namespace Vudad {

namespace {

// Constant-initialised, so static constructors in other files can already register types.
constinit PRedBlackTree g_typeRegistry;

const PType* typeOfNode(const PRedBlackTreeNode* node)
{
    return static_cast<const PType*>(static_cast<const PHashEntryConst*>(node));
}

// Orders the key (hash, name) against a registered type: hash first, then the bytes.
auto keyOrder(uint32_t hash, const char* name)
{
    return [hash, name](const PRedBlackTreeNode* node) {
        const PType* type = typeOfNode(node);
        if (hash != type->m_keyHash)
            return hash < type->m_keyHash ? -1 : 1;
        return std::strcmp(name, type->m_keyName);
    };
}

} // namespace

uint32_t hashTypeName(const char* name)
{
    uint32_t hash = 1973;
    // The mask drops letter case: "a" and "A" both give 1973 * 33 + 1 = 65110, and keyOrder's
    // strcmp then tells them apart.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
        hash = hash * 33 + (*c & 31);
    return hash;
}

bool registerClassDescriptor(PType* type)
{
    const char* name = type->m_name;
    if (!name || findTypeByName(name))
        return false;
    uint32_t hash = hashTypeName(name);
    // The key goes in before the insert, since later searches compare against the node's stored
    // key.
    type->m_keyHash = hash;
    type->m_keyName = name;
    return g_typeRegistry.insertUnique(type, keyOrder(hash, name)) == nullptr;
}

PType* findTypeByName(const char* name)
{
    return name ? findTypeByKey(hashTypeName(name), name) : nullptr;
}

PType* findTypeByKey(uint32_t hash, const char* name)
{
    if (!name)
        return nullptr;
    PRedBlackTreeNode* node = g_typeRegistry.find(keyOrder(hash, name));
    return node ? const_cast<PType*>(typeOfNode(node)) : nullptr;
}

void registerCoreTypes()
{
    PType* const types[] = {
        getType<PType>(),   getClassDescriptor<PClassDescriptor>(),
        getType<bool>(),    getType<PChar>(),
        getType<PUInt8>(),  getType<PInt16>(),
        getType<PUInt16>(), getType<PInt32>(),
        getType<PUInt32>(), getType<PUInt64>(),
        getType<PInt64>(),  getType<float>(),
        getType<double>(),  getType<PUInt128>(),
    };
    for (PType* type : types)
        registerClassDescriptor(type);
}

} // namespace Vudad

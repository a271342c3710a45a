/*
 * Holds the parts of named semantics that do not depend on the entry type: the check of stored
 * names, the first half of creating a dynamic entry, and the global list of descriptors.
 * Descriptors link themselves at the head when built and unlink when destroyed. An entry's name is
 * read through its descriptor's callback, so the entry can stay an untyped pointer here.
 */
#include "engine/core/named_semantic.h"

#include "engine/core/log.h"

namespace Vudad {

namespace {

PNamedSemanticDescriptor* g_firstNamedSemanticDescriptor = nullptr;

} // namespace

namespace NamedSemantic {

// A length of 4 passes for "abc" with its zero, a length of 3 does not; without the zero a string
// comparison could run past the stored data.
bool isTerminatedName(const void* data, uint32_t length)
{
    return data && std::memchr(data, 0, length);
}

void* allocateDynamicEntry(PFreeList& entries, PFreeList& names, const char* name, char** nameBlock)
{
    size_t size = std::strlen(name) + 1;
    // The size counts the zero: 63 characters fill the 64-byte block, 64 are refused before either
    // pool is touched.
    if (size > kNameBlockSize) {
        printMessage(MessageError,
                     "PNamedSemanticDynamic::FindOrCreateDynamic : Name '%s' is longer than %u characters.\n",
                     name, kNameBlockSize - 1);
        return nullptr;
    }
    // A note for the engine's developers, not the player: the log file keeps it, the terminal does not.
    printMessage(MessageTrace,
                 "PNamedSemanticDynamic::FindOrCreateDynamic : Performance warning - allocating freelist on "
                 "demand for '%s'.\n",
                 name);
    void* element = entries.allocate();
    void* block = names.allocate();
    // Either pool may have failed alone, so whatever the other one gave goes back.
    if (!element || !block) {
        entries.free(element);
        names.free(block);
        return nullptr;
    }
    std::memcpy(block, name, size);
    *nameBlock = static_cast<char*>(block);
    return element;
}

} // namespace NamedSemantic

PNamedSemanticDescriptor::PNamedSemanticDescriptor(const char* name, uint32_t entrySize,
                                                   uint32_t entryAlignment,
                                                   PWriteReferenceCallback nameCallback,
                                                   PResolveReferenceCallback findCallback)
    : PType(name, entrySize, entryAlignment), m_nextDescriptor(g_firstNamedSemanticDescriptor)
{
    m_writeReference = nameCallback;
    m_resolveReference = findCallback;
    g_firstNamedSemanticDescriptor = this;
}

PNamedSemanticDescriptor::~PNamedSemanticDescriptor()
{
    // Walking the links rather than the descriptors lets the head be removed like any other
    // element.
    for (PNamedSemanticDescriptor** link = &g_firstNamedSemanticDescriptor; *link;
         link = &(*link)->m_nextDescriptor) {
        if (*link == this) {
            *link = m_nextDescriptor;
            return;
        }
    }
}

PNamedSemanticDescriptor* PNamedSemanticDescriptor::getNamedSemanticView()
{
    return this;
}

const char* PNamedSemanticDescriptor::getEntryName(const void* entry) const
{
    const void* text = nullptr;
    uint32_t length = 0;
    if (entry)
        m_writeReference(entry, &text, &length, nullptr);
    return static_cast<const char*>(text);
}

PNamedSemanticDescriptor* PNamedSemanticDescriptor::getFirst()
{
    return g_firstNamedSemanticDescriptor;
}

} // namespace Vudad

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/result.h"
#include "tools/cluster_writer/fixup_packer.h"

namespace Vudad {
class PClassDataMember;
class PClassDescriptor;
} // namespace Vudad

namespace Vudad::Tools {

struct PClusterWriteOptions
{
    bool m_bigEndian = false;          // the other byte order's twin
    int m_packingKind = -1;            // 0-6: pack every group with that kind where it can; -1 the shortest
    bool m_memberOffsets = false;      // name every member of a fix-up by its byte offset
    uint32_t m_platformID = 0x5043474C; // the GL build's platform
    uint32_t m_physicsEngineID = 0;
    // The class the file describes its header by (tests: a shorter or longer stored header,
    // stored under the name "PClusterHeader"); null for PClusterHeader. The header holds
    // the 84 bytes of header words cut or zero-padded to its size.
    const PClassDescriptor* m_headerClass = nullptr;
};

// Serialises live reflected objects into a cluster file with the runtime's layouts: the
// header, a packed namespace of every class and type the objects use (with PClusterHeader
// and its parents), one instance list per added list, the object images (padding,
// pointers and storage words from the class defaults), array bytes and the fix-ups that
// rebuild pointers, arrays, pointer arrays, class-descriptor and type references and
// imports, the children of header classes, and the GPU data tail.
//
// The classes must be registered (their members built). Pointers must point into an
// added list's objects or arrays, or to something their type writes as a reference;
// anything else is written as null with a warning. Array elements of a class with pointers
// or arrays become an instance list of their own, which the container points at.
class PClusterWriter
{
public:
    // A list of count objects of exactly this class, laid out at the class size from first
    // (an object's start). Lists are written in the order they are added.
    void addList(PClassDescriptor& descriptor, const void* first, uint32_t count);
    // Stores a class under another name: a forged layout of a runtime class, or a class the
    // loading program lacks.
    void storeClassAs(const PClassDescriptor& descriptor, const char* name);
    // Marks a class as one the loader may build (class flag 1) and stores its default object.
    void markCreatable(const PClassDescriptor& descriptor);

    void setIndexData(const void* data, uint32_t size);
    void setVertexData(const void* data, uint32_t size);
    // One texture upload (a level, or a face's level), after the others.
    void addTextureData(const void* data, uint32_t size);

    // Tests: one more fix-up record for a list, after the writer's own. With a member, the
    // record names it by its index in the namespace's member table.
    enum class PForgedTable
    {
        PointerArray,
        Pointer,
        Array,
    };
    void forgeFixup(PForgedTable table, uint32_t list, const PFixupRecord& record,
                    const PClassDataMember* member = nullptr);

    // The whole file. Result::Ok; Result::InvalidArgument for a list of no objects or of a class
    // without name.
    PResult write(std::vector<unsigned char>& file, const PClusterWriteOptions& options = {}) const;

    struct PList
    {
        PClassDescriptor* m_descriptor;
        const unsigned char* m_first;
        uint32_t m_count;
    };

private:
    std::vector<PList> m_lists;
    std::map<const PClassDescriptor*, std::string> m_storedNames;
    std::vector<const PClassDescriptor*> m_creatable;
    std::vector<unsigned char> m_indexData;
    std::vector<unsigned char> m_vertexData;
    std::vector<unsigned char> m_textureData;
    uint32_t m_maxTextureSize = 0;

public:
    struct PForgedFixup
    {
        PForgedTable m_table;
        uint32_t m_list;
        PFixupRecord m_record;
        const PClassDataMember* m_member;
    };

private:
    std::vector<PForgedFixup> m_forged;
};

} // namespace Vudad::Tools

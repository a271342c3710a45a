#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace Vudad {
class PClassDescriptor;
}

namespace Vudad::Tools {

struct PClusterWriteOptions
{
    bool m_bigEndian = false;          // the other byte order's twin
    int m_packingKind = -1;            // 0-6: pack every group with that kind where it can; -1 the shortest
    bool m_memberOffsets = false;      // name every member of a fix-up by its byte offset
    uint32_t m_platformID = 0x5043474C; // the GL build's platform
    uint32_t m_physicsEngineID = 0;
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
// anything else is written as null with a warning.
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

    // The whole file. 0; 23 for an array whose elements hold pointers or arrays (the format
    // cannot rebuild them); 5 for a class without name or objects outside their list.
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
};

} // namespace Vudad::Tools

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/cluster_writer/byte_writer.h"

namespace Vudad {
class PClassDataMember;
class PClassDescriptor;
class PType;
} // namespace Vudad

namespace Vudad::Tools {

// The classes and types a cluster file describes, numbered as the packed namespace
// numbers them, and the namespace's bytes.
class PStoredLayout
{
public:
    PStoredLayout(const std::map<const PClassDescriptor*, std::string>& storedNames,
                  const std::vector<const PClassDescriptor*>& creatable);

    // Adds a class with its parents and every class and type its members use.
    void addClass(PClassDescriptor& descriptor);
    // A basic type, or a class as above.
    void addType(PType* type);

    // 1 + the class's index in the class table.
    uint32_t getClassNumber(const PClassDescriptor& descriptor) const;
    // Types first, then T + 1 + the class index; T (which names nothing) for null.
    uint32_t getTypeID(const PType* type) const;
    uint32_t getMemberIndex(const PClassDataMember& member) const;

    void writeNamespace(PByteWriter& out) const;

private:
    struct PStoredClass
    {
        PClassDescriptor* m_descriptor;
        std::string m_name;
    };

    const char* storedName(const PType& type) const;
    bool isCreatable(const PClassDescriptor& descriptor) const;

    const std::map<const PClassDescriptor*, std::string>& m_storedNames;
    const std::vector<const PClassDescriptor*>& m_creatable;
    std::vector<PType*> m_types;
    std::vector<PStoredClass> m_classes;
    std::map<const PType*, uint32_t> m_typeIndices;
    std::map<const PType*, uint32_t> m_classIndices;
};

} // namespace Vudad::Tools

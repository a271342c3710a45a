#pragma once

#include "engine/core/class_descriptor.h"
#include "engine/core/class_member.h"
#include "engine/core/cluster.h"
#include "engine/core/instance_list.h"
#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/serialization/cluster_loader.h"
#include "engine/serialization/stream_memory.h"
#include "tools/cluster_writer/cluster_writer.h"

#include "engine/core/reflection_handles.h"
#include "engine/core/script_object.h"
#include "tests/engine/core/script_test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace extras_test {

// The engine started as the program starts it: every class registered by its module. It
// stays up for the whole process (a second start changes nothing) and stops at exit.
class StartedEngine : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Vudad::constructStaticEngineObjects();
        ASSERT_EQ(Vudad::initializeEngine(), Vudad::Result::Ok);
    }
};

// "name:offset:flags" of each registered member of T, in registration order (flags in hex).
template <typename T> std::vector<std::string> memberTable()
{
    std::vector<std::string> members;
    for (Vudad::PClassDataMember* member : Vudad::getClassDescriptor<T>()->m_dataMembers) {
        char flags[16];
        std::snprintf(flags, sizeof flags, "%x", member->getFlags());
        members.push_back(std::string(member->getName()) + ":" + std::to_string(member->m_offset) + ":" + flags);
    }
    return members;
}

template <typename T> std::vector<std::string> methodNames()
{
    std::vector<std::string> names;
    for (Vudad::PClassMethod* method : Vudad::getClassDescriptor<T>()->m_methods)
        names.push_back(method->getName());
    return names;
}

// The first loaded object of T's class in the cluster, or null.
template <typename T> T* firstLoaded(Vudad::PCluster& cluster, uint32_t index = 0)
{
    for (Vudad::PInstanceList* list : cluster.getInstanceLists())
        if (list->m_class == Vudad::getClassDescriptor<T>())
            return static_cast<T*>(list->m_class->objectOf(list->m_firstObject)) + index;
    return nullptr;
}

// Writes the writer's lists into a cluster file and loads it into the cluster.
inline void loadInto(const Vudad::Tools::PClusterWriter& writer, Vudad::PCluster& cluster)
{
    std::vector<unsigned char> file;
    ASSERT_EQ(writer.write(file), Vudad::Result::Ok);
    Vudad::PSerialization::PStreamReaderMemory stream(file.data(), uint32_t(file.size()));
    ASSERT_EQ(Vudad::PSerialization::loadClusterFromStream(stream, cluster), Vudad::Result::Ok);
}

} // namespace extras_test

namespace ExtrasTest {

// The classes of the scene extras, built and registered as engine start would, with the
// loader's environment (once per process).
void startExtrasClasses();

// Writes count objects of class T into a cluster file and loads that into the cluster; the
// first loaded object of T, or null.
Vudad::PBase* loadThroughCluster(Vudad::PClassDescriptor& descriptor, const void* first, uint32_t count,
                                 Vudad::PCluster& cluster);
template <typename T>
T* loadThroughCluster(const T* first, uint32_t count, Vudad::PCluster& cluster)
{
    return Vudad::PReflection::fromHandle<T>(
        loadThroughCluster(*Vudad::getClassDescriptor<T>(), first, count, cluster));
}

// Lua over the engine's scripting module and the extras classes, with objects handed to it
// as globals.
class StartedScripts : public testing::Test
{
protected:
    template <typename T>
    void setGlobal(const char* name, T* object)
    {
        Vudad::pushScriptObject(lua.L, Vudad::PReflection::toHandle(object), Vudad::getClassDescriptor<T>());
        lua_setglobal(lua.L, name);
    }

    // Before the state: classes registered later have no globals in it.
    bool m_started = (startExtrasClasses(), true);
    ScriptTest::LuaState lua;
};

} // namespace ExtrasTest

/*
 * Checks the defaults and copies of triggers, quarries and receivers, and how trigger kinds are
 * resolved by name. Scripts work through the fixture's Lua state on C++ objects handed over as
 * globals, so a change made by a script can be read back in C++. Kinds are tested by writing a
 * trigger to a cluster and loading it again. A kind created by such a load stays registered after
 * its cluster is gone, so its name remains taken for the rest of the process.
 */
#include "engine/core/cluster.h"
#include "engine/extras/gameplay.h"
#include "tests/engine/core/matrix_expect.h"
#include "tests/engine/extras/extras_test_support.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <string>

using namespace Vudad;
using namespace Vudad::PGameplay;
using Vudad::Vectormath::Scalar::Aos::Matrix4;

namespace {

class Triggers : public ExtrasTest::StartedScripts
{
protected:
    // call is a Lua expression whose value passes through the global answer. By Lua's rule nil and
    // false both come back as false, so a test for nil has to be spelled out in the expression.
    bool scriptAnswer(const char* call)
    {
        EXPECT_EQ(lua.run((std::string("answer = ") + call).c_str()), "");
        lua_getglobal(lua.L, "answer");
        const bool answer = lua_toboolean(lua.L, -1);
        lua_settop(lua.L, 0);
        return answer;
    }
};

} // namespace

TEST_F(Triggers, ANewTriggerIsOfTheUnsetKindEnabledAndUnplaced)
{
    PTrigger trigger;
    setGlobal("trigger", &trigger);
    EXPECT_TRUE(scriptAnswer("trigger:isTriggerType('UnsetTrigger')"));
    // The comparison here minds letter case, although a kind named by a cluster is matched without
    // it, as the test of kinds below shows.
    EXPECT_FALSE(scriptAnswer("trigger:isTriggerType('unsettrigger')"));
    EXPECT_FALSE(scriptAnswer("trigger:isTriggerType(nil)"));
    EXPECT_TRUE(scriptAnswer("trigger:getEnabled()"));
    EXPECT_TRUE(scriptAnswer("trigger:getLocalToWorldMatrix() == nil"));
    // setEnabled yields no true value, so Lua's or goes on to getEnabled, and one expression both
    // makes the change and reads it back.
    EXPECT_FALSE(scriptAnswer("trigger:setEnabled(false) or trigger:getEnabled()"));
    EXPECT_FALSE(trigger.m_enabled);
    // A trigger without a kind must answer false rather than follow the null pointer.
    trigger.m_type = nullptr;
    EXPECT_FALSE(trigger.isTriggerType("UnsetTrigger"));
    expectElementsNear(trigger.m_previousLocalToWorldMatrix.m_matrix.toMatrix4(), Matrix4::identity());
}

TEST_F(Triggers, ComponentsStartEmptyWithTheirOwnClasses)
{
    PQuarryComponent quarry;
    EXPECT_EQ(quarry.m_componentType, getClassDescriptor<PQuarryComponent>());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quarry.m_min[i], 0.0f);
        EXPECT_EQ(quarry.m_size[i], 0.0f);
    }
    PTriggerReceiverComponent receiver;
    EXPECT_EQ(receiver.m_componentType, getClassDescriptor<PTriggerReceiverComponent>());
    EXPECT_EQ(receiver.m_script, nullptr);
    // An entry point that was never assigned is a null string, not an empty one.
    EXPECT_EQ(receiver.m_entryHandler.m_entryPoint.c_str(), nullptr);
    EXPECT_EQ(receiver.m_exitHandler.m_handler.m_classDescriptor, getClassDescriptor<PBase>());
    PEntity entity;
    EXPECT_EQ(entity.addComponent(quarry), Result::Ok);
    EXPECT_EQ(entity.addComponent(receiver), Result::Ok);

    // A copy owns its entry point and its receiver list.
    receiver.m_entryHandler.m_entryPoint.assign("onEnter");
    PTriggerReceiverComponent copy = receiver;
    EXPECT_STREQ(copy.m_entryHandler.m_entryPoint.c_str(), "onEnter");
    EXPECT_NE(copy.m_entryHandler.m_entryPoint.c_str(), receiver.m_entryHandler.m_entryPoint.c_str());
    PTrigger trigger;
    ASSERT_EQ(trigger.m_triggerReceivers.resize(2), Result::Ok);
    trigger.m_triggerReceivers.getStorage()[1] = &receiver;
    PTrigger copied = trigger;
    EXPECT_NE(copied.m_triggerReceivers.getStorage(), trigger.m_triggerReceivers.getStorage());
    // The list is copied but the receivers in it are not: both triggers point at the same
    // receiver.
    EXPECT_EQ(copied.m_triggerReceivers.getStorage()[1], &receiver);
}

TEST_F(Triggers, TheCallbackRecordsDefaultPairsTheDefaultReceiverTriggerAndQuarry)
{
    PClassDescriptor* descriptor = getClassDescriptor<PTriggerReceiverTypeCallbackData>();
    alignas(PTriggerReceiverTypeCallbackData) unsigned char storage[sizeof(PTriggerReceiverTypeCallbackData)];
    ASSERT_TRUE(descriptor->constructInPlace(storage));
    const auto* data = reinterpret_cast<PTriggerReceiverTypeCallbackData*>(storage);
    // A fresh record does not hold null here: its three references lead to the default objects of
    // their classes.
    EXPECT_EQ(data->m_triggerReceiverComponent.m_object,
              getClassDescriptor<PTriggerReceiverComponent>()->getDefaultObject());
    EXPECT_EQ(data->m_triggerReceiverComponent.m_classDescriptor, getClassDescriptor<PTriggerReceiverComponent>());
    EXPECT_EQ(PReflection::toHandle(data->m_trigger), getClassDescriptor<PTrigger>()->getDefaultObject());
    EXPECT_EQ(PReflection::toHandle(data->m_quarryComponent), getClassDescriptor<PQuarryComponent>()->getDefaultObject());
    EXPECT_EQ(data->m_entryCount, 0u);
}

TEST_F(Triggers, KindsNamedByClustersAreCreatedOnceAndFoundInAnyLetterCase)
{
    vtest::LogCapture log;
    // The kind lives on this lambda's stack, so a loaded trigger cannot keep a pointer to it. The
    // loader has to find a registered kind by name or create one, and that entry outlives the
    // local cluster.
    auto loadKind = [](const char* name) {
        PTriggerType named(name, false); // as the writer names it; the loading program lacks it
        PTrigger trigger;
        trigger.m_type = &named;
        PCluster cluster;
        PTrigger* loaded = ExtrasTest::loadThroughCluster(&trigger, 1, cluster);
        return loaded ? loaded->m_type : nullptr;
    };
    PTriggerType* lever = loadKind("Lever");
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(loadKind("Lever"), lever);
    // Loading reuses the entry under its first spelling, whereas find is exact: below, LEVER gives
    // null and Lever gives the entry.
    EXPECT_EQ(loadKind("LEVER"), lever);
    EXPECT_EQ(loadKind("UnsetTrigger"), &g_triggerTypeUnset);
    // Name, next entry and the dynamic flag: 24 bytes natively (12 with 4-byte words).
    EXPECT_EQ(sizeof(PTriggerType), 24u);
    EXPECT_EQ(PTriggerType::find("LEVER"), nullptr);
    EXPECT_EQ(PTriggerType::find("Lever"), lever);
    int warnings = 0;
    for (const auto& [level, line] : log.lines)
        warnings += line.find("allocating freelist on demand for 'Lever'") != std::string::npos;
    // The line is expected from the first load alone; the second load of Lever must reuse the
    // entry without allocating.
    EXPECT_EQ(warnings, 1);

    // The name blocks hold 63 characters and the zero.
    EXPECT_NE(PTriggerType::FindOrCreateDynamic(std::string(63, 'k').c_str()), nullptr);
    // 64 characters and the zero need 65 bytes, one more than a block has, so the name is refused
    // rather than cut short.
    EXPECT_EQ(PTriggerType::FindOrCreateDynamic(std::string(64, 'k').c_str()), nullptr);
}

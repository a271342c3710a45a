// The game code's view of values on live instances of the game tables' test data: objects 1
// (parent 115), 3 (pooled) and 115; sprite 13 is 32 x 32.
#include "app/objects/object_manager.h"
#include "engine/platform/assertion.h"
#include "game/tables/constants.h"
#include "game/tables/game.h"
#include "gml/alarms.h"
#include "gml/globals.h"
#include "gml/instance_record.h"
#include "gml/object.h"
#include "gml/payloads.h"
#include "gml/services.h"
#include "tests/game/support/game_data.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace game;

struct SelfTest : testing::Test
{
    SelfTest() { gml::shellServices().objects = manager.get(); }
    ~SelfTest() override
    {
        manager.reset();
        gml::shellServices().objects = nullptr;
        gml::freeObjectTable();
    }

    Self create(int32_t object) { return Self(gml::getOrCreateGMLObject(object)->createInstance(-1)); }
    // Destroyed and released, as the deferred destroys do at the end of a step.
    void destroy(Self self)
    {
        gml::GMLObjectInstance* instance = self.instance();
        InstanceRecord* record = instance->record();
        instance->object()->destroyInstance(instance);
        manager->RemoveInstance(record);
    }

    vtest::GameData data;
    std::unique_ptr<shell::ObjectManager> manager = std::make_unique<shell::ObjectManager>();
};

TEST_F(SelfTest, PlainVariablesReadAndWriteThroughTheView)
{
    Self self = create(1);
    ASSERT_TRUE(self.exists());
    EXPECT_EQ(self[var::menu_page].kind(), GMLVarKind::None);
    self[var::menu_page] = 3.0;
    self[var::menu_page] += 1;
    EXPECT_EQ(self.real(var::menu_page), 4.0);
    EXPECT_EQ(self.integer(var::menu_page), 4);
    self[var::trial_run] = true;
    EXPECT_TRUE(self.truthy(var::trial_run));
    self[var::case_notes] = u"notes";
    self[var::case_notes] += std::u16string(u" more");
    EXPECT_EQ(self.text(var::case_notes), u"notes more");

    // A value copied between variables, not shared: the later write leaves the copy alone.
    Self other = create(1);
    other[var::menu_page] = self[var::menu_page];
    self[var::menu_page] -= 2;
    EXPECT_EQ(other.real(var::menu_page), 4.0);
    other[var::menu_page] *= self[var::menu_page];
    other[var::menu_page] /= 4;
    EXPECT_EQ(other.real(var::menu_page), 2.0);
    EXPECT_EQ(self.instance()->instanceVar(var::menu_page)->to_real(), 2.0);
}

TEST_F(SelfTest, BuiltInsTakeTheirWriteRule)
{
    Self self = create(1);
    self[builtin::hspeed] = 3.0;
    self[builtin::vspeed] = 4;
    EXPECT_DOUBLE_EQ(self.real(builtin::speed), 5.0);
    EXPECT_NEAR(self.real(builtin::direction), 306.87, 0.01);
    EXPECT_DOUBLE_EQ(self.instance()->record()->vspeed, 4.0);

    self[builtin::x] = 10.5;
    self[builtin::x] += 1;
    EXPECT_DOUBLE_EQ(self.real(builtin::x), 11.5);
    EXPECT_DOUBLE_EQ(self.instance()->record()->x, 11.5);
    self[builtin::depth] = 7.0; // an integer built-in converts
    EXPECT_EQ(self[builtin::depth].kind(), GMLVarKind::Int);
    EXPECT_EQ(self.instance()->record()->depth, 7);

    // A sprite value into sprite_index names the sprite and sizes the instance.
    self[builtin::sprite_index] = sprite(spr::GuardStand);
    EXPECT_EQ(self.integer(builtin::sprite_index), spr::GuardStand);
    EXPECT_EQ(self.instance()->record()->spriteIndex, spr::GuardStand);
    EXPECT_EQ(self.integer(builtin::sprite_width), 32);
    // Read-only built-ins drop writes.
    self[builtin::sprite_width] = 5;
    EXPECT_EQ(self.integer(builtin::sprite_width), 32);
    // Plain built-ins are ordinary cells.
    self[builtin::image_speed] = 0.25;
    EXPECT_DOUBLE_EQ(self.real(builtin::image_speed), 0.25);
}

TEST_F(SelfTest, AlarmsAndArrayElements)
{
    Self self = create(1);
    EXPECT_EQ(self.alarm(3).integer(), -1);
    self.alarm(3) = 5;
    self.alarm(3) -= 1;
    EXPECT_EQ(self.instance()->alarms()->alarm(3)->counter(), 4);
    EXPECT_EQ(self.alarm(3).integer(), 4);

    self[var::portrait][2] = 7;
    EXPECT_EQ(self[var::portrait].kind(), GMLVarKind::Array);
    EXPECT_EQ(self[var::portrait].length(), 3u);
    EXPECT_EQ(self[var::portrait][2].integer(), 7);
    EXPECT_EQ(self[var::portrait][0].kind(), GMLVarKind::None);
    self[var::caption].at(1, 2) = u"deep";
    EXPECT_EQ(self[var::caption].at(1, 2).text(), u"deep");
    // A built-in is no array: its elements are fresh empty values.
    self[builtin::x][1] = 9;
    EXPECT_EQ(self[builtin::x][1].integer(), 0);
}

TEST_F(SelfTest, GlobalsShareTheRuntimesTable)
{
    global(glb::menu_page) = 2;
    EXPECT_EQ(gml::globalVar(glb::menu_page)->to_int(), 2);
    gml::globalVar(glb::menu_page)->assign_string(u"Main");
    EXPECT_EQ(global(glb::menu_page).text(), u"Main");
    global(glb::punch_sounds)[1] = room(rm::Hub);
    EXPECT_EQ(global(glb::punch_sounds)[1].kind(), GMLVarKind::Room);
    EXPECT_EQ(gml::globalVar(glb::punch_sounds)->element(1).to_int(), rm::Hub);

    // Without a table globals read empty and drop writes.
    gml::releaseGlobalVariableTable();
    global(glb::menu_page) = 5;
    EXPECT_EQ(global(glb::menu_page).integer(), 0);
    EXPECT_EQ(global(glb::menu_page).text(), u"");
    gml::createGlobalVariableTable();
}

TEST_F(SelfTest, ValuesOfOtherKindsGoInAndComeOut)
{
    Self self = create(1);
    Self other = create(3);
    // An instance goes in as its id, by the runtime's rule, and comes out as the instance.
    self[var::next_room] = other;
    EXPECT_EQ(self.integer(var::next_room), other.id());
    EXPECT_EQ(self[var::next_room].instance(), other);
    EXPECT_EQ(Self::of(self[var::next_room].value()).id(), other.id());

    struct Case
    {
        Value value;
        GMLVarKind kind;
        int32_t index;
    };
    for (const Case& c : {Case{object(obj::Player), GMLVarKind::Object, obj::Player},
                          Case{sprite(spr::GuardStand), GMLVarKind::Sprite, spr::GuardStand},
                          Case{room(rm::Hub), GMLVarKind::Room, rm::Hub},
                          Case{background(0), GMLVarKind::Background, 0}}) {
        self[var::portrait] = c.value;
        EXPECT_EQ(self[var::portrait].kind(), c.kind);
        EXPECT_EQ(self.integer(var::portrait), c.index);
    }
    // Sounds and fonts are the constants of names marked "const"; other indices have none.
    EXPECT_EQ(sound(snd::kConstants[0].index).value(), snd::kConstants[0].holder->value());
    EXPECT_EQ(font(fnt::kConstants[0].index).value(), fnt::kConstants[0].holder->value());
    EXPECT_EQ(sound(-1).type(), GMLVarKind::None);
    EXPECT_EQ(object(700).type(), GMLVarKind::None);
    // The instance value of the view, for the runtime's built-ins.
    EXPECT_EQ(self.handle().as_instance(), self.instance());
    EXPECT_EQ(self.object(), 1);
}

// No instance, an instance destroyed and released, a placeholder no manager lists: every read is
// empty, every write dropped, nothing crashes.
TEST_F(SelfTest, AViewOfNoLiveInstanceIsEmpty)
{
    Self gone = create(1);
    Self pooled = create(3);
    const int32_t goneId = gone.id();
    destroy(gone);
    destroy(pooled);
    gml::GMLObjectInstance placeholder;
    placeholder.markAlive();
    for (Self empty : {Self(), gone, pooled, Self(&placeholder), Self::of(Value::from_int(goneId))}) {
        EXPECT_FALSE(empty.exists());
        empty[var::menu_page] = 3.0;
        empty[var::menu_page] += 1;
        empty[builtin::x] = 4.0;
        empty.alarm(0) = 3;
        empty[var::portrait][2] = 1;
        EXPECT_EQ(empty[var::menu_page].kind(), GMLVarKind::None);
        EXPECT_EQ(empty.real(builtin::x), 0.0);
        EXPECT_EQ(empty.text(var::menu_page), u"");
        EXPECT_FALSE(empty.truthy(var::menu_page));
        EXPECT_EQ(empty.alarm(0).integer(), 0);
        EXPECT_EQ(empty.id(), -1);
        EXPECT_EQ(empty.object(), -1);
        EXPECT_EQ(empty.instance(), nullptr);
        EXPECT_EQ(empty.handle().type(), GMLVarKind::None);
        EXPECT_EQ(empty, Self());
    }
    // A new instance that takes the released block is not the old view's.
    Self reborn = create(1);
    EXPECT_TRUE(reborn.exists());
    EXPECT_FALSE(gone.exists());
}

TEST_F(SelfTest, InstancesOfAnObjectAndItsDescendants)
{
    EXPECT_FALSE(first(115).exists());
    EXPECT_EQ(count(115), 0);
    EXPECT_EQ(count(-1), 0);
    Self a = create(1);
    Self b = create(115);
    Self c = create(1);
    EXPECT_EQ(first(1), a);
    EXPECT_EQ(nth(1, 1), c);
    EXPECT_FALSE(nth(1, 2).exists());
    EXPECT_FALSE(nth(1, -1).exists());
    EXPECT_EQ(count(115), 3);
    EXPECT_EQ(nth(115, 1), b);

    // with: each instance once; one destroyed before it is reached is skipped, one made during
    // the loop is reached.
    std::vector<int32_t> seen;
    with(115, [&](Self self) {
        seen.push_back(self.id());
        self[var::menu_page] += 1;
        if (self == a) {
            gml::GMLObjectInstance* instance = b.instance();
            instance->object()->removeInstance(instance);
            create(1);
        }
    });
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], a.id());
    EXPECT_EQ(seen[1], c.id());
    EXPECT_EQ(a.integer(var::menu_page), 1);
    // with over one instance's value, and over nothing.
    int calls = 0;
    with(c.handle(), [&](Self self) { calls += self == c; });
    with(Value::from_type(GMLVarKind::None), [&](Self) { ++calls; });
    EXPECT_EQ(calls, 1);
}

void stepBoth(Self self, Self other)
{
    self[var::menu_page] = other.id();
}
void stepSelf(Self self)
{
    self[var::menu_page] += 1;
}

TEST_F(SelfTest, EventsTakeViews)
{
    Self self = create(1);
    Self other = create(3);
    event<stepBoth>(self.instance(), other.instance());
    EXPECT_EQ(self.integer(var::menu_page), other.id());
    event<stepSelf>(self.instance(), nullptr);
    EXPECT_EQ(self.integer(var::menu_page), other.id() + 1);
}

} // namespace

namespace {

// The runtime's and the object manager's entry points are the main thread's.
TEST(MainThreadDeathTest, InstancesAreMadeOnTheMainThreadOnly)
{
    if (!VUDAD_ASSERTS_ENABLED)
        GTEST_SKIP() << "asserts are compiled out of this build";
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    vtest::GameData data;
    shell::ObjectManager manager;
    gml::shellServices().objects = &manager;
    const auto elsewhere = [](auto work) {
        std::thread worker(work);
        worker.join();
    };
    EXPECT_DEATH(elsewhere([] { gml::getOrCreateGMLObject(1)->createInstance(-1); }), "main thread only");
    EXPECT_DEATH(elsewhere([&] { manager.Update(0.0); }), "main thread only");
    gml::shellServices().objects = nullptr;
    gml::freeObjectTable();
}

} // namespace

/*
 * Verifies the bridge between reflected C++ classes and Lua: objects travel as userdata records
 * holding a class descriptor and a handle, and method callers convert arguments and results. Small
 * test classes are described with macros, and the fixture builds their descriptors before
 * registering members, then opens each test with an empty Lua stack. Most calls go through a
 * closure that forwards to the caller under lua_pcall, so raised errors come back as text. Others
 * use the typed call interface, which reads arguments from raw memory and writes into a result
 * buffer, or move data members directly.
 */
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include "engine/core/reflection.h"
#include "tests/engine/core/reflection_test_support.h"

namespace ScriptTest {

struct Animal : Vudad::PBase
{
    int32_t m_legs = 4;
    // With every bit set, this shows how an unsigned value reaches Lua; see the member test, which
    // expects -1.
    uint32_t m_code = 0xFFFFFFFF;
    Animal* m_friends[2] = {};
    Vudad::PSharray<int32_t> m_marks;

    // Counts getLegs calls only, so tests can prove that a rejected call never reached the method.
    static inline int s_calls = 0;

    int32_t getLegs() const
    {
        ++s_calls;
        return m_legs;
    }
    void setLegs(int32_t legs) { m_legs = legs; }
    double combine(int32_t a, float b, bool c, const char* d)
    {
        // Each argument lands in its own decimal place, so swapped or misread arguments change the
        // sum: 3, 0.5, true and "abcd" give 3000 + 50 + 10 + 4 = 3064.
        return a * 1000.0 + b * 100.0 + (c ? 10 : 0) + double(std::strlen(d));
    }
    Animal* getNothing() { return nullptr; }
    Animal& self() { return *this; }
    bool likes(const Animal& other) const { return other.m_legs == m_legs; }
    Vudad::PResult check(uint32_t code) { return code; }
    static int32_t count() { return 42; }
    static Animal* find(int32_t legs) { return legs == 4 ? &s_found : nullptr; }
    // Only declared here, because Animal is still incomplete inside its own body; the definition
    // follows the class.
    static Animal s_found;
};
inline Animal Animal::s_found;

struct Dog : Animal
{
};

struct Car : Vudad::PBase
{
};

// Reaches scripts with the class it says it is.
struct Widget : Vudad::PBase
{
    Vudad::PClassDescriptor* m_componentType = nullptr;
};

} // namespace ScriptTest

// The quoted names are the ones the tests look up. Methods take the object as first argument and
// functions take none; check is registered as a result method, which gives its return value a type
// tag of its own.
VUDAD_CLASS_BEGIN(ScriptTest::Animal, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_legs, 0)
    VUDAD_MEMBER(m_code, 0)
    VUDAD_MEMBER(m_friends, 0)
    VUDAD_MEMBER(m_marks, 0)
    VUDAD_METHOD("getLegs", &Class::getLegs)
    VUDAD_METHOD("setLegs", &Class::setLegs)
    VUDAD_METHOD("combine", &Class::combine)
    VUDAD_METHOD("getNothing", &Class::getNothing)
    VUDAD_METHOD("self", &Class::self)
    VUDAD_METHOD("likes", &Class::likes)
    VUDAD_RESULT_METHOD("check", &Class::check)
    VUDAD_FUNCTION("count", &Class::count)
    VUDAD_FUNCTION("find", &Class::find)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ScriptTest::Dog, ScriptTest::Animal, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ScriptTest::Car, Vudad::PBase, Concrete)
VUDAD_CLASS_END()

VUDAD_CLASS_BEGIN(ScriptTest::Widget, Vudad::PBase, Concrete)
    VUDAD_MEMBER(m_componentType, 0)
VUDAD_CLASS_END()

using namespace Vudad;
using namespace ScriptTest;

namespace {

// Lua calls this function; the caller to use travels as the closure's first upvalue, and the
// returned number tells Lua how many values were pushed.
int callThunk(lua_State* state)
{
    auto* caller = static_cast<PCaller*>(lua_touserdata(state, lua_upvalueindex(1)));
    return caller->callFromScript(state);
}

struct CallOutcome
{
    int status;
    // Counts what the call left on the stack. After an error that is the message, so status has to
    // be checked as well.
    int results;
    std::string error;
};

class ScriptBinding : public testing::Test
{
protected:
    void SetUp() override
    {
        // The core descriptors come first because the test classes name PBase as their parent.
        ReflectionTest::constructCoreClassDescriptors();
        constructClassDescriptor<Animal>();
        constructClassDescriptor<Dog>();
        constructClassDescriptor<Car>();
        constructClassDescriptor<Widget>();
        for (PClassDescriptor* descriptor : {getClassDescriptor<Animal>(), getClassDescriptor<Dog>(),
                                             getClassDescriptor<Car>(), getClassDescriptor<Widget>()})
            descriptor->registerMembers();
        // Creates the metatable under the registry name that handles are checked against. It also
        // leaves the table on the stack, which the next line clears.
        luaL_newmetatable(L, "VudadObject");
        lua_settop(L, 0);
        Animal::s_calls = 0;
    }
    void TearDown() override { lua_close(L); }

    // Takes only names registered for Animal, as the lookup result is used directly.
    static PCaller* method(const char* name) { return getClassDescriptor<Animal>()->findMethod(name)->m_caller; }
    static PCaller* function(const char* name) { return getClassDescriptor<Animal>()->findFunction(name)->m_caller; }

    template <typename T>
    void push(T& object)
    {
        // The class recorded is the static type T, so a Dog passed as a Dog carries Dog's
        // descriptor.
        pushScriptObject(L, PReflection::toHandle(&object), getClassDescriptor<T>());
    }

    // Calls the caller as Lua would, the arguments pushed by pushArguments.
    CallOutcome call(PCaller* caller, const std::function<void()>& pushArguments)
    {
        // Earlier results may still lie on the stack, so arguments and results are counted from
        // this mark.
        int base = lua_gettop(L);
        lua_pushlightuserdata(L, caller);
        lua_pushcclosure(L, callThunk, 1);
        pushArguments();
        // Everything above the mark except the closure is an argument: an object and four values
        // put six entries above it, which gives five. The call then replaces them with its
        // results, left there for the test to inspect.
        int status = lua_pcall(L, lua_gettop(L) - base - 1, LUA_MULTRET, 0);
        CallOutcome outcome{status, lua_gettop(L) - base, ""};
        if (status != LUA_OK)
            outcome.error = lua_tostring(L, -1);
        return outcome;
    }

    PScriptObjectRecord* handleAt(int index) { return checkScriptObject(L, index); }

    lua_State* L = luaL_newstate();
};

} // namespace

TEST_F(ScriptBinding, HandlesCarryClassAndObjectAndNeedTheRegistryMetatable)
{
    Dog dog;
    push(dog);
    PScriptObjectRecord* record = handleAt(-1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_classDescriptor, getClassDescriptor<Dog>());
    EXPECT_EQ(record->m_handle, static_cast<PBase*>(&dog));
    EXPECT_EQ(lua_gettop(L), 1);

    // The size is right but the metatable is absent, so size alone must not make a userdata pass
    // as a handle.
    lua_newuserdata(L, sizeof(PScriptObjectRecord)); // no metatable
    lua_newtable(L);
    EXPECT_EQ(handleAt(-1), nullptr);
    EXPECT_EQ(handleAt(-2), nullptr);
    // Both rejected checks must leave the stack as they found it: the first handle, the raw
    // userdata and the table.
    EXPECT_EQ(lua_gettop(L), 3);

    // Pushing still works in a state without the registry entry, but the pushed value is then not
    // recognised as a handle.
    lua_State* bare = luaL_newstate(); // no "VudadObject" entry
    pushScriptObject(bare, &dog, getClassDescriptor<Dog>());
    EXPECT_EQ(checkScriptObject(bare, -1), nullptr);
    lua_close(bare);
}

TEST_F(ScriptBinding, MethodsTakeTheirArgumentsInDeclarationOrder)
{
    Animal animal;
    CallOutcome outcome = call(method("combine"), [&] {
        // The object goes first, followed by the arguments in the order the C++ method declares
        // them.
        push(animal);
        lua_pushinteger(L, 3);
        lua_pushnumber(L, 0.5);
        lua_pushboolean(L, 1);
        lua_pushstring(L, "abcd");
    });
    ASSERT_EQ(outcome.status, LUA_OK) << outcome.error;
    ASSERT_EQ(outcome.results, 1);
    EXPECT_EQ(lua_tonumberx(L, -1, nullptr), 3000 + 50 + 10 + 4);

    outcome = call(method("setLegs"), [&] {
        push(animal);
        lua_pushinteger(L, 6);
    });
    EXPECT_EQ(outcome.results, 0); // void
    EXPECT_EQ(animal.m_legs, 6);

    outcome = call(function("find"), [&] { lua_pushinteger(L, 4); });
    ASSERT_EQ(outcome.results, 1);
    EXPECT_EQ(handleAt(-1)->m_handle, &Animal::s_found);
    outcome = call(function("count"), [] {});
    EXPECT_EQ(lua_tointegerx(L, -1, nullptr), 42);
}

TEST_F(ScriptBinding, ObjectsOfSubclassesAreAcceptedAndOthersRaiseTheExactError)
{
    Dog dog;
    dog.m_legs = 3;
    // getLegs belongs to Animal; a Dog is accepted because the class check follows the parent
    // chain.
    CallOutcome outcome = call(method("getLegs"), [&] { push(dog); });
    ASSERT_EQ(outcome.status, LUA_OK) << outcome.error;
    EXPECT_EQ(lua_tointegerx(L, -1, nullptr), 3);

    Car car;
    outcome = call(method("getLegs"), [&] { push(car); });
    EXPECT_EQ(outcome.status, LUA_ERRRUN);
    EXPECT_EQ(outcome.error,
              "Object pointer obtained from script was of type \"Car\" when an object of type \"Animal\" was required.\n");

    // A number is no object at all, so the message names the Lua type instead of a class; 3 is
    // LUA_TNUMBER.
    outcome = call(method("getLegs"), [&] { lua_pushinteger(L, 5); });
    EXPECT_EQ(outcome.error,
              "Unable to obtain object pointer from script - found another type of data instead (Lua type 3)\n");

    Animal animal;
    // Here the object is right and the argument wrong, which gives a differently worded message
    // from a wrong object.
    outcome = call(method("likes"), [&] {
        push(animal);
        push(car);
    });
    EXPECT_EQ(outcome.error,
              "Object obtained from script was of type \"Car\" when an object of type \"Animal\" was required.\n");
    outcome = call(method("likes"), [&] {
        push(animal);
        // Nil for a reference argument is an error, unlike nil for the object itself, which merely
        // skips the call.
        lua_pushnil(L);
    });
    EXPECT_EQ(outcome.error, "Object obtained from script was not a Vudad Object when an object of type \"Animal\" was "
                             "required.\n");
    outcome = call(method("likes"), [&] {
        push(animal);
        push(dog);
    });
    ASSERT_EQ(outcome.status, LUA_OK) << outcome.error;
    EXPECT_FALSE(lua_toboolean(L, -1));
    // Only the Dog call at the start reached getLegs; the rejected calls did not, and likes reads
    // m_legs directly.
    EXPECT_EQ(Animal::s_calls, 1);
}

TEST_F(ScriptBinding, NilOrNullObjectsAreNotCalled)
{
    CallOutcome outcome = call(method("getLegs"), [&] { lua_pushnil(L); });
    EXPECT_EQ(outcome.status, LUA_OK);
    // Zero results distinguishes a skipped call from a method that ran and returned null, which
    // pushes one nil.
    EXPECT_EQ(outcome.results, 0);
    outcome = call(method("getLegs"), [&] { pushScriptObject(L, nullptr, getClassDescriptor<Animal>()); });
    EXPECT_EQ(outcome.results, 0);
    EXPECT_EQ(Animal::s_calls, 0);

    // A null handle is read without touching what lies below it.
    lua_pushinteger(L, 77);
    pushScriptObject(L, nullptr, getClassDescriptor<Car>());
    // The handle says Car, yet reading it as an Animal raises no error because its object is null.
    EXPECT_EQ(PScripting::PScriptAccessors::PObjectAccessor<Animal*>::Get(L), nullptr);
    // The accessor removed the handle it read, so the number pushed before it is on top again.
    EXPECT_EQ(lua_tointegerx(L, -1, nullptr), 77);
}

TEST_F(ScriptBinding, ResultsArePushedAsHandlesOrNil)
{
    Dog dog;
    CallOutcome outcome = call(method("getNothing"), [&] { push(dog); });
    ASSERT_EQ(outcome.results, 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    outcome = call(method("self"), [&] { push(dog); });
    ASSERT_EQ(outcome.results, 1);
    EXPECT_EQ(handleAt(-1)->m_handle, static_cast<PBase*>(&dog));
    EXPECT_EQ(handleAt(-1)->m_classDescriptor, getClassDescriptor<Animal>()); // the static class
}

TEST_F(ScriptBinding, TypedCallsStoreOnlyTheRequestedResultType)
{
    Animal animal;
    PCaller* combine = method("combine");
    // Four arguments at eight bytes each; even the int32_t, float and bool parameters take a full
    // slot.
    alignas(8) unsigned char arguments[32] = {};
    int64_t a = 2;
    // The parameter is a float, but its slot holds a double.
    double b = 0.25;
    int64_t c = 0;
    const char* d = "xy";
    std::memcpy(arguments, &a, 8);
    std::memcpy(arguments + 8, &b, 8);
    std::memcpy(arguments + 16, &c, 8);
    std::memcpy(arguments + 24, &d, 8);

    alignas(8) unsigned char holder[16];
    // The filler pattern makes bytes that the call did not write easy to recognise.
    std::memset(holder, 0xEE, sizeof(holder));
    const unsigned char* cursor = arguments;
    PTypeTag doubleTag = makeTypeTag(getType<double>(), false);
    EXPECT_EQ(combine->getResultType(), doubleTag);
    EXPECT_EQ(combine->callTyped(&animal, doubleTag, holder, &cursor), 1);
    // The cursor moves past what was consumed: four slots of eight bytes.
    EXPECT_EQ(cursor, arguments + 32);
    uint32_t status;
    double result;
    std::memcpy(&status, holder, 4);
    std::memcpy(&result, holder + 8, 8); // an 8-byte value on the next 8-byte boundary
    EXPECT_EQ(status, 0u);
    // 2 * 1000 + 0.25 * 100 + 0 + 2 = 2027, the last 2 being the length of "xy".
    EXPECT_EQ(result, 2000 + 25 + 2);

    PCaller* getLegs = method("getLegs");
    std::memset(holder, 0xEE, sizeof(holder));
    cursor = arguments;
    // The same type marked as a pointer, so the request almost matches but must still be refused.
    PTypeTag pointerTag = makeTypeTag(getType<PInt32>(), true);
    EXPECT_EQ(getLegs->callTyped(&animal, pointerTag, holder, &cursor), 0); // differs in bit 0 only
    EXPECT_EQ(Animal::s_calls, 1);                                         // called all the same
    // The return value 0 means nothing was stored, so the filler is intact.
    EXPECT_EQ(holder[0], 0xEE);
    // With a null object the method is not run at all, as the unchanged call count shows.
    EXPECT_EQ(getLegs->callTyped(nullptr, getLegs->getResultType(), holder, &cursor), 0);
    EXPECT_EQ(Animal::s_calls, 1);

    PCaller* check = method("check");
    EXPECT_EQ(check->getResultType(), makeTypeTag(getType<PResultTypeTag>(), false));
    int64_t code = 23;
    cursor = reinterpret_cast<const unsigned char*>(&code);
    EXPECT_EQ(check->callTyped(&animal, check->getResultType(), holder, &cursor), 1);
    uint32_t stored;
    // The value's offset depends on its alignment: four bytes fit at offset 4, while the double
    // above had to start at 8.
    std::memcpy(&stored, holder + 4, 4); // a 4-byte value right after the status word
    EXPECT_EQ(stored, 23u);
}

TEST_F(ScriptBinding, ArgumentTypesStartWithTheClass)
{
    const PTypeTag* tags = method("combine")->getArgumentTypes();
    // A method's list opens with its class, tagged as a pointer, and a zero tag ends the list.
    EXPECT_EQ(tags[0], makeTypeTag(getClassDescriptor<Animal>(), true));
    EXPECT_EQ(tags[1], makeTypeTag(getType<PInt32>(), false));
    EXPECT_EQ(tags[2], makeTypeTag(getType<float>(), false));
    EXPECT_EQ(tags[3], makeTypeTag(getType<bool>(), false));
    EXPECT_EQ(tags[4], makeTypeTag(getType<PChar>(), true));
    EXPECT_EQ(tags[5], 0u);
    const PTypeTag* likes = method("likes")->getArgumentTypes();
    // A reference parameter carries the same tag as a pointer to the class.
    EXPECT_EQ(likes[1], makeTypeTag(getClassDescriptor<Animal>(), true));
    // Functions have no object, so a list without parameters starts with the terminating zero.
    EXPECT_EQ(function("count")->getArgumentTypes()[0], 0u);
    EXPECT_EQ(function("find")->getArgumentTypes()[0], makeTypeTag(getType<PInt32>(), false));
}

TEST_F(ScriptBinding, MembersMoveThroughTheirTypes)
{
    Animal animal;
    Dog friendDog;
    animal.m_friends[0] = &friendDog;
    PClassDescriptor* descriptor = getClassDescriptor<Animal>();

    descriptor->findDataMember("m_code")->pushToScript(L, &animal);
    // 0xFFFFFFFF goes through as a signed 32-bit value and arrives as -1.
    EXPECT_EQ(lua_tointegerx(L, -1, nullptr), -1);
    lua_pushinteger(L, 12);
    descriptor->findDataMember("m_legs")->readFromScript(L, &animal);
    EXPECT_EQ(animal.m_legs, 12);

    PClassDataMember* friends = descriptor->findDataMember("m_friends");
    EXPECT_EQ(friends->getArrayKind(), ArrayKind::FixedSize);
    EXPECT_TRUE(friends->isPointer());
    // A fixed array is pushed as one table, and the return value 2 matches its length.
    EXPECT_EQ(friends->pushToScript(L, &animal), 2);
    // Lua tables count from 1, so C++ element 0 is at index 1.
    lua_rawgeti(L, -1, 1);
    EXPECT_EQ(handleAt(-1)->m_handle, static_cast<PBase*>(&friendDog));
    // The element fetched before now lies on top, which moves the table down to -2.
    lua_rawgeti(L, -2, 2);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);

    lua_pushinteger(L, 1);
    // Given something other than a table, the read returns the Lua type it met, and the array
    // keeps its contents, as the later checks start from a fresh table.
    EXPECT_EQ(friends->readFromScript(L, &animal), LUA_TNUMBER);
    lua_settop(L, 0);
    lua_createtable(L, 2, 0);
    lua_pushnil(L);
    // Storing an element pops it, so the table is back on top for the next one.
    lua_rawseti(L, -2, 1);
    push(friendDog);
    lua_rawseti(L, -2, 2);
    EXPECT_EQ(friends->readFromScript(L, &animal), 2);
    // Nil in the table becomes a null pointer, overwriting the friend set at the start.
    EXPECT_EQ(animal.m_friends[0], nullptr);
    EXPECT_EQ(animal.m_friends[1], &friendDog);
    EXPECT_EQ(lua_gettop(L), 1); // the table stays
}

TEST_F(ScriptBinding, SharedArrayMembersExposeTheirSingleElementInPlace)
{
    Animal animal;
    auto* marks = getClassDescriptor<Animal>()->findDataMember("m_marks")->getArrayView();
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->m_arrayKind, ArrayKind::VudadSharray);
    EXPECT_STREQ(marks->m_type->getName(), "PSharray<PInt32>");
    EXPECT_EQ(marks->getData(&animal), nullptr);
    ASSERT_EQ(marks->resizeArray(&animal, 1), Result::Ok);
    // One element sits in the array's own m_u field, so its data address is that field; with none
    // the data is null, and three move elsewhere.
    EXPECT_EQ(marks->getData(&animal), static_cast<void*>(animal.m_marks.m_u));
    ASSERT_EQ(marks->resizeArray(&animal, 3), Result::Ok);
    EXPECT_EQ(marks->getCount(&animal), 3u);
    EXPECT_NE(marks->getData(&animal), static_cast<void*>(animal.m_marks.m_u));
}

TEST_F(ScriptBinding, ComponentsAndTypedObjectsArriveWithTheirOwnClass)
{
    Widget widget;
    widget.m_componentType = getClassDescriptor<Dog>();
    Widget* pointer = &widget;
    // Takes the address of the pointer, not the pointer itself.
    getClassDescriptor<Widget>()->putPointerToScriptContext(L, &pointer);
    // The handle carries the class stored in m_componentType, not Widget.
    EXPECT_EQ(handleAt(-1)->m_classDescriptor, getClassDescriptor<Dog>());

    Dog dog;
    PTypedObject typed{&dog, getClassDescriptor<Dog>()};
    getClassDescriptor<PTypedObject>()->putValueToScriptContext(L, &typed);
    EXPECT_EQ(handleAt(-1)->m_classDescriptor, getClassDescriptor<Dog>());
    PTypedObject empty{nullptr, getClassDescriptor<Dog>()};
    getClassDescriptor<PTypedObject>()->putValueToScriptContext(L, &empty);
    // A null object becomes nil even though a class is given.
    EXPECT_TRUE(lua_isnil(L, -1));

    // Starts with deliberately different values, so the checks below show that construction
    // overwrote both fields.
    PTypedObject built{&dog, nullptr};
    EXPECT_TRUE(getClassDescriptor<PTypedObject>()->constructInPlace(&built));
    EXPECT_EQ(built.m_object, nullptr);
    EXPECT_EQ(built.m_classDescriptor, getClassDescriptor<PBase>());
}

TEST_F(ScriptBinding, CoreClassesAreReachableFromScripts)
{
    // The fixture built these core descriptors but registered members only for PBase, so the rest
    // are registered here.
    for (PClassDescriptor* descriptor : {getClassDescriptor<PNamespace>(), getClassDescriptor<PClassDescriptor>(),
                                         getClassDescriptor<PString>(), getClassDescriptor<PClassMember>()})
        descriptor->registerMembers();
    PClassDescriptor* nameSpace = getClassDescriptor<PNamespace>();
    CallOutcome outcome = call(nameSpace->findFunction("GetGlobalNamespace")->m_caller, [] {});
    ASSERT_EQ(outcome.results, 1);
    EXPECT_EQ(handleAt(-1)->m_classDescriptor, nameSpace);
    // Kept as an absolute index, since negative ones shift as further calls leave results on the
    // stack.
    int global = lua_gettop(L);

    PCaller* find = nameSpace->findMethod("getClassDescriptor")->m_caller;
    outcome = call(find, [&] {
        lua_pushvalue(L, global);
        // The class is found by its bare name, without the C++ namespace it was declared in.
        lua_pushstring(L, "Dog");
    });
    ASSERT_EQ(outcome.status, LUA_OK) << outcome.error;
    EXPECT_EQ(handleAt(-1)->m_handle, static_cast<PBase*>(getClassDescriptor<Dog>()));
    EXPECT_EQ(handleAt(-1)->m_classDescriptor, getClassDescriptor<PClassDescriptor>());
    int dog = lua_gettop(L);
    outcome = call(find, [&] {
        lua_pushvalue(L, global);
        lua_pushstring(L, "Unicorn");
    });
    // An unknown name yields nil, not an error; an error would have left a string on top.
    EXPECT_TRUE(lua_isnil(L, -1));

    // Asks whether Dog is an Animal, with both descriptors passed as script objects themselves.
    outcome = call(getClassDescriptor<PClassDescriptor>()->findMethod("isTypeOf")->m_caller, [&] {
        lua_pushvalue(L, dog);
        pushScriptObject(L, getClassDescriptor<Animal>(), getClassDescriptor<PClassDescriptor>());
    });
    ASSERT_EQ(outcome.status, LUA_OK) << outcome.error;
    EXPECT_TRUE(lua_toboolean(L, -1));

    PString text;
    text.assign("hello");
    outcome = call(getClassDescriptor<PString>()->findMethod("c_str")->m_caller, [&] { push(text); });
    EXPECT_STREQ(lua_tostring(L, -1), "hello");
    PClassDataMemberArray* buffer = getClassDescriptor<PString>()->findDataMember("m_buffer")->getArrayView();
    EXPECT_EQ(buffer->m_arrayKind, ArrayKind::ElementStorage);
    // Five characters of "hello" plus the terminator.
    EXPECT_EQ(buffer->getCount(PReflection::toHandle(&text)), 6u);
    EXPECT_EQ(buffer->m_elementAlignment, 2u);

    PClassDataMember* owner = getClassDescriptor<PClassMember>()->findDataMember("m_classDescriptor");
    // Equality, not a bit test: the member must carry the pointer flag and no other.
    EXPECT_EQ(owner->getFlags(), MemberFlags::Pointer);
    EXPECT_NE(getClassDescriptor<PClassMember>()->findDataMember("m_flags"), nullptr);
    EXPECT_FALSE(getClassDescriptor<PClassMember>()->constructInPlace(nullptr));
}

/*
 * Adapts a bound method or function to the two ways it can be called: from Lua, with arguments on
 * the stack, and from engine code, with arguments in a packed block. Either way PArguments first
 * gathers them into a tuple, the bound pointer is called with the tuple's elements, and PResultOf
 * pushes the result or stores it in a holder. Method callers additionally obtain the object, and
 * setFunction has to run before either kind of call. The argument tags are tables kept per
 * template instantiation and end with a zero.
 */
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/caller.h"
#include "engine/core/script_values.h"

// The callers behind script methods and static script functions: one template per
// shape, over the bound function's type. Part of the reflection templates; include
// reflection.h.

namespace Vudad::PInternal::PCallerImplementation {

template <typename T>
using PValueOf = PScriptValue<std::remove_cv_t<T>>;

// What the two kinds of caller share: reading and passing the arguments A.
template <typename... A>
struct PArguments
{
    using Stored = std::tuple<typename PValueOf<A>::Stored...>;
    static constexpr size_t kCount = sizeof...(A);

    // The last argument is on top of the stack, so the arguments are read last first.
    static Stored readFromScript(lua_State* state)
    {
        Stored values{};
        readReversed(state, values, std::make_index_sequence<kCount>());
        return values;
    }
    // Braces fix the evaluation order left to right, which the shared cursor depends on; in a
    // parenthesised call the elements could be taken in any order.
    static Stored take([[maybe_unused]] const unsigned char** cursor) { return Stored{PValueOf<A>::take(cursor)...}; }

    template <typename Invoke>
    static decltype(auto) apply(Invoke&& invoke, Stored& values)
    {
        return applyIndexed(invoke, values, std::make_index_sequence<kCount>());
    }

    // Writes exactly kCount tags and no terminator; the tables passed in have a zeroed slot left
    // after them.
    static void fillTags([[maybe_unused]] PTypeTag* tags) { ((*tags++ = PValueOf<A>::tag()), ...); }

private:
    // The comma fold runs left to right, so three arguments fill elements 2, 1 and 0 in that
    // order.
    template <size_t... I>
    static void readReversed([[maybe_unused]] lua_State* state, [[maybe_unused]] Stored& values, std::index_sequence<I...>)
    {
        ((std::get<kCount - 1 - I>(values) = PValueOf<std::tuple_element_t<kCount - 1 - I, std::tuple<A...>>>::read(state)),
         ...);
    }
    template <typename Invoke, size_t... I>
    static decltype(auto) applyIndexed(Invoke& invoke, Stored& values, std::index_sequence<I...>)
    {
        return invoke(PValueOf<A>::forward(std::get<I>(values))...);
    }
};

// The result side: pushing to the script and storing for a typed call.
template <typename R, bool kReturnsCode>
struct PResultOf
{
    static PTypeTag tag()
    {
        if constexpr (std::is_void_v<R>)
            return 0;
        else if constexpr (kReturnsCode)
            return makeTypeTag(getType<PResultTypeTag>(), false);
        else
            return PValueOf<R>::tag();
    }

    // Calls and pushes the result; returns the number of results.
    template <typename Call>
    static int callAndPush(lua_State* state, Call&& call)
    {
        if constexpr (std::is_void_v<R>) {
            call();
            return 0;
        } else {
            // decltype(auto) keeps a reference result a reference instead of copying the object.
            decltype(auto) result = call();
            PScriptStack::ensureSpace(state, 1);
            PValueOf<R>::push(state, result);
            return 1;
        }
    }

    // The call is made even when its result cannot be delivered, so 0 does not mean that nothing
    // ran. A float result asked for with the tag of a PInt32 leaves the holder untouched, because
    // storing it would write the wrong type.
    template <typename Call>
    static int callAndStore(PTypeTag wanted, void* holder, Call&& call)
    {
        if constexpr (std::is_void_v<R>) {
            call();
            return 0;
        } else {
            decltype(auto) result = call();
            if (!holder || wanted != tag())
                return 0;
            PValueOf<R>::store(holder, result);
            return 1;
        }
    }
};

template <typename F, bool kReturnsCode = false>
class PMethodCallerConcrete;

template <typename F, bool kReturnsCode = false>
class PFunctionCallerConcrete;

template <typename F, typename C, typename R, bool kReturnsCode, typename... A>
class PMethodCallerBase : public PCaller
{
protected:
    using Arguments = PArguments<A...>;
    using Result = PResultOf<R, kReturnsCode>;

public:
    void setFunction(F function) { m_function = function; }

    int callFromScript(lua_State* state) override
    {
        // The object lies below the arguments, hence one more slot. For a method with two
        // parameters, a call that gives the object and one argument is padded from 2 to 3 values.
        PScriptStack::padArguments(state, int(Arguments::kCount) + 1);
        typename Arguments::Stored values = Arguments::readFromScript(state);
        // Comes after the arguments, whose removal leaves the object on top.
        C* object = PScripting::PScriptAccessors::PObjectAccessor<C*>::Get(state);
        if (!object)
            return 0;
        return Result::callAndPush(state, [&]() -> R { return invoke(object, values); });
    }
    int callTyped(PBase* handle, PTypeTag resultType, void* resultHolder, const unsigned char** cursor) override
    {
        // Returns before the cursor moves, so the argument block is not consumed.
        if (!handle)
            return 0;
        typename Arguments::Stored values = Arguments::take(cursor);
        C* object = PReflection::fromHandle<C>(handle);
        return Result::callAndStore(resultType, resultHolder, [&]() -> R { return invoke(object, values); });
    }
    PTypeTag getResultType() override { return Result::tag(); }
    const PTypeTag* getArgumentTypes() override
    {
        // Two parameters need four entries: the object, both arguments and the closing zero. Entry
        // 0 is written last and doubles as the mark that the table is filled.
        static PTypeTag tags[Arguments::kCount + 2] = {};
        if (!tags[0]) {
            Arguments::fillTags(tags + 1);
            tags[0] = makeTypeTag(PReflection::classOf<C>(), true);
        }
        return tags;
    }

protected:
    R invoke(C* object, typename Arguments::Stored& values)
    {
        return Arguments::apply([&](auto&&... arguments) -> R {
            return (object->*m_function)(std::forward<decltype(arguments)>(arguments)...);
        }, values);
    }

    F m_function = nullptr;
};

template <typename C, typename R, bool kReturnsCode, typename... A>
class PMethodCallerConcrete<R (C::*)(A...), kReturnsCode> final
    : public PMethodCallerBase<R (C::*)(A...), C, R, kReturnsCode, A...>
{
};

template <typename C, typename R, bool kReturnsCode, typename... A>
class PMethodCallerConcrete<R (C::*)(A...) const, kReturnsCode> final
    : public PMethodCallerBase<R (C::*)(A...) const, const C, R, kReturnsCode, A...>
{
};

// A method whose PResult is reported as "Vudad::PResult" rather than PUInt32.
template <typename F>
using PResultMethodCallerConcrete = PMethodCallerConcrete<F, true>;

template <typename R, bool kReturnsCode, typename... A>
class PFunctionCallerConcrete<R (*)(A...), kReturnsCode> final : public PCaller
{
    using Arguments = PArguments<A...>;
    using Result = PResultOf<R, kReturnsCode>;

public:
    void setFunction(R (*function)(A...)) { m_function = function; }

    int callFromScript(lua_State* state) override
    {
        PScriptStack::padArguments(state, int(Arguments::kCount));
        typename Arguments::Stored values = Arguments::readFromScript(state);
        return Result::callAndPush(state, [&]() -> R { return Arguments::apply(m_function, values); });
    }
    // A static function has no object, so the handle is ignored and may be null.
    int callTyped(PBase*, PTypeTag resultType, void* resultHolder, const unsigned char** cursor) override
    {
        typename Arguments::Stored values = Arguments::take(cursor);
        return Result::callAndStore(resultType, resultHolder, [&]() -> R { return Arguments::apply(m_function, values); });
    }
    PTypeTag getResultType() override { return Result::tag(); }
    const PTypeTag* getArgumentTypes() override
    {
        static PTypeTag tags[Arguments::kCount + 1] = {};
        // Without parameters entry 0 stays zero, so unlike in the method table it cannot tell
        // whether the table is filled; the static flag does.
        static bool filled = (Arguments::fillTags(tags), true);
        (void)filled;
        return tags;
    }

private:
    R (*m_function)(A...) = nullptr;
};

} // namespace Vudad::PInternal::PCallerImplementation

// The GML operators. Each operator has one rule over the classes of its two operands; every
// shape (value with value, with a plain number, with text, on handles) goes through it.

#include <initializer_list>

#include "gml/arithmetic.h"
#include "gml/payloads.h"
#include "gml/value.h"

namespace gml {

namespace {

using Arithmetic = GMLVar::Arithmetic;

// Sorts operands into the classes that the arithmetic and ordering rules tell apart. Two values
// are classified, a rule picks the conversion (to_int, to_real, text or element 0 of an array),
// and the result is computed and stored in the caller's GMLVar; the handle forms at the end wrap
// the same functions. Equality goes mostly by the raw GMLVarKind instead, because it separates
// kinds that fall together under Other here. The enumerators double as bit numbers in the 16-bit
// masks of OrderRule, so there is room for 16 of them.
enum class Class : uint8_t
{
    None,
    Int,
    Real,
    String,
    Array,
    Sprite,
    Path,
    Alarm,
    Object,
    Other
};

// Instances, backgrounds, colors, rooms and sounds have no class of their own and come out as
// Other, which the arithmetic rules answer with the int 0 unless the other side is a string or an
// array to unwrap.
Class classOf(IGMLVar& value)
{
    switch (value.type()) {
    case GMLVarKind::None:
        return Class::None;
    case GMLVarKind::Int:
        return Class::Int;
    case GMLVarKind::Real:
        return Class::Real;
    case GMLVarKind::String:
        return Class::String;
    case GMLVarKind::Array:
        return Class::Array;
    case GMLVarKind::Sprite:
        return Class::Sprite;
    case GMLVarKind::Path:
        return Class::Path;
    case GMLVarKind::Alarm:
        return Class::Alarm;
    case GMLVarKind::Object:
        return Class::Object;
    default:
        return Class::Other;
    }
}

bool among(Class c, std::initializer_list<Class> classes)
{
    for (Class member : classes) {
        if (c == member)
            return true;
    }
    return false;
}

// Element 0 of an array operand, kept alive while the operator uses it.
struct FirstElement
{
    explicit FirstElement(IGMLVar& array) : handle(array.element(0)) {}
    // An empty handle from element(0) counts as a none value. The reference points into this
    // struct or to what its handle holds, so it must not be used after the struct is gone.
    IGMLVar& value() { return handle.value() ? *handle.value() : none; }

    GMLVarHandle handle;
    GMLVar none;
};

// What an arithmetic operator does with a pair of operand classes.
enum class Step : uint8_t
{
    Zero,        // int 0
    Ints,        // int of the to_int values, wrapping in 32 bits
    Reals,       // real of the to_real values
    KeepLeft,    // the left real unchanged
    UnwrapLeft,  // element 0 of the left with the right
    UnwrapRight, // the left with element 0 of the right
    UnwrapBoth,  // element 0 with element 0
    Text         // the string rule of +
};

// None counts as the int 0 on either side.
//   +  left none/int: right none, int, array -> ints; real -> reals
//      left real: right none -> the left; int, real, array -> reals
//      a string on either side -> text; left array -> unwrap left
//   -  left none/int: right none, int, alarm -> ints; real -> reals; array -> unwrap right
//      left real: right none, int, real, alarm -> reals
//      left array: right array -> unwrap both, else unwrap left
//   *  left none/int: right none, int -> ints; real -> reals
//      left real: right none, int, real -> reals; left array -> unwrap left
// Every other pair gives the int 0.
Step arithmeticStep(Arithmetic op, Class left, Class right)
{
    bool leftInt = among(left, {Class::None, Class::Int});
    switch (op) {
    // Tested before the array rules, so an array plus a string takes the text rule and the array
    // is not unwrapped: [5] + "a" gives "a".
    case Arithmetic::Add:
        if (left == Class::String || right == Class::String)
            return Step::Text;
        // An array on the right is taken by its own to_int here, while subtraction unwraps its
        // element 0 and decides again by that element's class.
        if (leftInt)
            return among(right, {Class::None, Class::Int, Class::Array}) ? Step::Ints
                   : right == Class::Real                                 ? Step::Reals
                                                                          : Step::Zero;
        if (left == Class::Real)
            return right == Class::None                                    ? Step::KeepLeft
                   : among(right, {Class::Int, Class::Real, Class::Array}) ? Step::Reals
                                                                           : Step::Zero;
        break;
    case Arithmetic::Subtract:
        if (leftInt)
            return among(right, {Class::None, Class::Int, Class::Alarm}) ? Step::Ints
                   : right == Class::Real                                 ? Step::Reals
                   : right == Class::Array                                ? Step::UnwrapRight
                                                                          : Step::Zero;
        if (left == Class::Real)
            return among(right, {Class::None, Class::Int, Class::Real, Class::Alarm}) ? Step::Reals : Step::Zero;
        // Both sides are unwrapped in one step. With a left array and a right that is no array,
        // the last line unwraps the left alone.
        if (left == Class::Array && right == Class::Array)
            return Step::UnwrapBoth;
        break;
    // evaluate and evaluatePlain handle division before any class rule is asked, so in practice
    // this branch decides multiplication.
    case Arithmetic::Multiply:
    case Arithmetic::Divide:
        if (leftInt)
            return among(right, {Class::None, Class::Int}) ? Step::Ints
                   : right == Class::Real                   ? Step::Reals
                                                            : Step::Zero;
        if (left == Class::Real)
            return among(right, {Class::None, Class::Int, Class::Real}) ? Step::Reals : Step::Zero;
        break;
    }
    // A left array gets a second chance with its element 0; a left sprite, path, alarm, object or
    // other kind ends as 0, as in sprite + 1.
    return left == Class::Array ? Step::UnwrapLeft : Step::Zero;
}

// The int result of +, - or * (division never gives one).
int32_t intResult(Arithmetic op, int32_t a, int32_t b)
{
    // Starts at 0 so that the result is defined even if intArithmetic leaves it unset.
    int32_t result = 0;
    intArithmetic(op, a, b, result);
    return result;
}

// A string with a value that is neither a string nor none keeps the string's text alone.
GMLVar text(IGMLVar& left, IGMLVar& right)
{
    bool leftString = left.type() == GMLVarKind::String;
    bool rightString = right.type() == GMLVarKind::String;
    if (leftString && rightString)
        return GMLVar(left.as_string() + right.as_string());
    // The other operand is dropped, not converted: 3 + "ab" gives "ab" and not "3ab".
    return GMLVar(leftString ? left.as_string() : right.as_string());
}

// Returns a new value and leaves both operands as they were. Unwrapping calls evaluate again with
// the element, so the rule is chosen afresh by the element's class, through as many levels of
// nesting as there are: [2.5] - 1 first unwraps the left, then finds real minus int and gives 1.5.
GMLVar evaluate(Arithmetic op, IGMLVar& left, IGMLVar& right)
{
    // Division has no class rule: both sides go through to_real, arrays and strings included, and
    // the result is real even for two ints, so 7 / 2 is 3.5. A zero divisor follows floating-point
    // rules and gives an infinity or NaN.
    if (op == Arithmetic::Divide)
        return GMLVar(left.to_real() / right.to_real());
    switch (arithmeticStep(op, classOf(left), classOf(right))) {
    case Step::Ints:
        return GMLVar(intResult(op, left.to_int(), right.to_int()));
    case Step::Reals:
        return GMLVar(realArithmetic(op, left.to_real(), right.to_real()));
    case Step::KeepLeft:
        return GMLVar(left.to_real());
    case Step::UnwrapLeft: {
        // The element's handle must live until the inner evaluate has built its result, hence the
        // named local and the braces of the case.
        FirstElement first(left);
        return evaluate(op, first.value(), right);
    }
    case Step::UnwrapRight: {
        FirstElement first(right);
        return evaluate(op, left, first.value());
    }
    case Step::UnwrapBoth: {
        FirstElement leftFirst(left), rightFirst(right);
        return evaluate(op, leftFirst.value(), rightFirst.value());
    }
    case Step::Text:
        return text(left, right);
    case Step::Zero:
        break;
    }
    return GMLVar(0);
}

// With a plain number on one side: a real value gives a real result, any other kind an int
// result of its to_int (so a string counts as 0). value + n alone is stricter: only none, int
// and array values give an int, other kinds the int 0.
GMLVar evaluatePlain(Arithmetic op, IGMLVar& value, int32_t n, bool valueOnLeft)
{
    if (op == Arithmetic::Divide)
        return valueOnLeft ? GMLVar(value.to_real() / n) : GMLVar(n / value.to_real());
    Class c = classOf(value);
    if (c == Class::Real)
        return GMLVar(valueOnLeft ? realArithmetic(op, value.to_real(), n) : realArithmetic(op, n, value.to_real()));
    // The strictness holds for one side only: sprite + 1 is 0, while 1 + sprite adds the sprite's
    // to_int to 1.
    if (op == Arithmetic::Add && valueOnLeft && !among(c, {Class::None, Class::Int, Class::Array}))
        return GMLVar(0);
    // Subtraction is looser here than between two values: a sprite minus a plain 1 uses the
    // sprite's to_int, but minus an int value it gives 0 by arithmeticStep.
    return GMLVar(valueOnLeft ? intResult(op, value.to_int(), n) : intResult(op, n, value.to_int()));
}

// With a plain double no class is looked at: each kind goes through to_real and the result is
// real, so a string is not joined as text. Division is also passed on to realArithmetic here,
// unlike in the two functions above, so realArithmetic has to handle it.
GMLVar evaluateReal(Arithmetic op, IGMLVar& value, double x, bool valueOnLeft)
{
    return GMLVar(valueOnLeft ? realArithmetic(op, value.to_real(), x) : realArithmetic(op, x, value.to_real()));
}

// The value is complete before result is overwritten, so result may be one of the operands, as in
// a = a + b. The returned reference is result itself, which the handle forms rely on when they
// move from it.
GMLVar& store(GMLVar& result, GMLVar&& value)
{
    result = std::move(value);
    return result;
}

// Two missing rooms are the same, a missing and a present one are not, and two different records
// count as one room when their indices agree.
bool sameRoom(IndexRecord* a, IndexRecord* b)
{
    return a == b || (a && b && a->index == b->index);
}

// Equality by the left kind, after right arrays have given their element 0 and an object on
// the right has been brought to the left.
bool equal(IGMLVar& leftOperand, IGMLVar& rightOperand)
{
    // Pointers rather than references, because unwrapping and swapping change which value stands
    // on each side.
    IGMLVar* left = &leftOperand;
    IGMLVar* right = &rightOperand;
    // While one array's element is fetched, that array may itself live in a slot, so the element
    // goes into the other slot. For [[[x]]] the levels land in slots 0, 1 and 0 again, and the
    // array being read is not released too early.
    GMLVarHandle held[2];
    int unwrapped = 0;
    GMLVar none;
    auto unwrapRight = [&] {
        while (classOf(*right) == Class::Array) {
            held[unwrapped % 2] = right->element(0);
            // The slot must be chosen with the same count as in the line above; the count goes up
            // only after this use.
            right = held[unwrapped++ % 2].value();
            if (!right)
                right = &none;
        }
    };
    unwrapRight();
    // Puts an object on the left so that the Object case below covers both orders. The former left
    // may be an array that has not been unwrapped yet, hence the second call: [3] against an
    // object whose to_int is 3 becomes object against 3 and is equal.
    if (classOf(*right) == Class::Object && classOf(*left) != Class::Object) {
        std::swap(left, right);
        unwrapRight();
    }
    // Read after the unwrapping and swapping, since either can change what the right side is.
    GMLVarKind r = right->type();
    bool rightNumber = r == GMLVarKind::Int || r == GMLVarKind::Real;
    switch (left->type()) {
    case GMLVarKind::None:
        // Hands the pair over with the sides exchanged, so that the rule of the other kind decides
        // about none. This cannot bounce back: the new left is not none, and it is no array
        // either, as the right has been unwrapped.
        return r == GMLVarKind::None || equal(*right, *left);
    case GMLVarKind::Int:
        // Compared as doubles so that the fraction counts: 2 and 2.5 differ.
        if (r == GMLVarKind::Real)
            return left->to_real() == right->to_real();
        // A string on the right is unequal to every int here, even to 0, whereas compare_equal_int
        // goes by the string's to_int.
        return (r == GMLVarKind::None || r == GMLVarKind::Int || r == GMLVarKind::Instance) &&
               left->to_int() == right->to_int();
    case GMLVarKind::Real:
        // An instance on the right equals an int but not a real.
        return (r == GMLVarKind::None || rightNumber) && left->to_real() == right->to_real();
    case GMLVarKind::String:
        if (r == GMLVarKind::None)
            return left->as_string().empty();
        return r == GMLVarKind::String && left->as_string() == right->as_string();
    case GMLVarKind::Array: {
        // Each call takes one level off the left; the right has none left to take off.
        FirstElement first(*left);
        return equal(first.value(), *right);
    }
    case GMLVarKind::Instance:
        if (r == GMLVarKind::Instance)
            return left->as_instance() == right->as_instance();
        // Only an int can stand for an instance here; a real or none does not match.
        return r == GMLVarKind::Int && left->to_int() == right->to_int();
    case GMLVarKind::Object:
        if (r == GMLVarKind::Object)
            return left->as_object() == right->as_object();
        // A real on the right is turned into an int first, so its fraction plays no part.
        return rightNumber && left->to_int() == right->to_int();
    case GMLVarKind::Sprite:
    case GMLVarKind::Background:
        // The kinds must agree: a sprite equals neither its index as an int nor a background with
        // the same number.
        return r == left->type() && left->to_int() == right->to_int();
    case GMLVarKind::Color:
        // Compares the colors themselves, not the pointers to them. The kind is checked first, so
        // as_color is asked of color values alone.
        return r == GMLVarKind::Color && *left->as_color() == *right->as_color();
    case GMLVarKind::Room:
        return (r == GMLVarKind::None || r == GMLVarKind::Room) && sameRoom(left->as_room(), right->as_room());
    case GMLVarKind::Sound:
        // None matches a sound value that refers to no sound; a number is compared with the
        // sound's to_int.
        if (r == GMLVarKind::None)
            return !left->as_sound();
        return (rightNumber || r == GMLVarKind::Sound) && left->to_int() == right->to_int();
    case GMLVarKind::Path:
        // Just the sign of the int counts: a value holding a path equals 0, 5 or any other int
        // from 0 up, and a value without a path equals any negative int.
        return r == GMLVarKind::Int && (right->to_int() >= 0) == (left->as_path() != nullptr);
    default:
        // Kinds without a case are equal to nothing, not even to themselves; alarms are among
        // them.
        return false;
    }
}

// The values index kOrderRules, so both must keep the same order.
enum class Order : uint8_t
{
    Less,
    Greater,
    LessEqual,
    GreaterEqual
};

// The conversion under which a pair is compared; Never makes the comparison false whatever the
// values are.
enum class By : uint8_t
{
    Never,
    Ints,
    Reals
};

// One bit per class, at the position of its enumerator: None, Int and Real give 1 + 2 + 4 = 7.
// Being constexpr, it lets the rule table be built at compile time.
constexpr uint16_t classes(std::initializer_list<Class> members)
{
    uint16_t mask = 0;
    for (Class member : members)
        mask |= uint16_t(1u << unsigned(member));
    return mask;
}

constexpr bool in(uint16_t mask, Class c)
{
    return mask & (1u << unsigned(c));
}

// How two values are ordered: a left of intLefts compares by to_int with a right of intRights
// and as doubles with a real right; a real left compares as doubles with a right of
// realLeftRights; a left of anyRightLefts compares by to_int with any right. Every other pair
// is false; for <= and >= a none right is no number.
struct OrderRule
{
    uint16_t intLefts;
    uint16_t intRights;
    uint16_t realLeftRights;
    uint16_t anyRightLefts;
};

// One row per Order value, in that order. The rows differ on purpose: none as a right operand is
// in the masks of < and > but not of <= and >=, so 5 > none is true (5 against 0) while 5 >= none
// is false. Strings and arrays are in no mask, so as left operands they are in no order with
// anything.
constexpr OrderRule kOrderRules[] = {
    // <   a sprite or path compares like an int on either side
    {classes({Class::None, Class::Int, Class::Sprite, Class::Path}),
     classes({Class::None, Class::Int, Class::Sprite, Class::Path}), classes({Class::None, Class::Int, Class::Real}),
     0},
    // >   a sprite on the left is its index (-1 for none) against anything
    {classes({Class::None, Class::Int, Class::Path}), classes({Class::None, Class::Int}),
     classes({Class::None, Class::Int, Class::Real}), classes({Class::Sprite})},
    // <=
    {classes({Class::None, Class::Int}), classes({Class::Int}), classes({Class::Int, Class::Real}), 0},
    // >=  an alarm on the left is its counter
    {classes({Class::None, Class::Int, Class::Path, Class::Alarm}), classes({Class::Int}),
     classes({Class::Int, Class::Real}), 0},
};

// The tests run from the special to the general: a real left uses its own mask and ignores the
// other three, then come the lefts that accept any right, then the int-like ones.
By orderBy(Order order, Class left, Class right)
{
    const OrderRule& rule = kOrderRules[unsigned(order)];
    if (left == Class::Real)
        return in(rule.realLeftRights, right) ? By::Reals : By::Never;
    if (in(rule.anyRightLefts, left))
        return By::Ints;
    if (!in(rule.intLefts, left))
        return By::Never;
    // A real right is not listed in intRights but caught here, so an int-like left is compared
    // with it as a double: 2 < 2.5 is true, which an int comparison could miss.
    return in(rule.intRights, right) ? By::Ints : right == Class::Real ? By::Reals : By::Never;
}

// Both arguments must have the same type for T to be deduced, which is why orderedInt converts n
// to double. With a NaN on either side all four orders are false.
template <class T> bool holds(Order order, T a, T b)
{
    switch (order) {
    case Order::Less:
        return a < b;
    case Order::Greater:
        return a > b;
    case Order::LessEqual:
        return a <= b;
    case Order::GreaterEqual:
        return a >= b;
    }
    return false;
}

// For two values not <= is not the same as >, since a pair without a rule is false for both;
// callers must not replace one by the negation of the other.
bool ordered(Order order, IGMLVar& left, IGMLVar& right)
{
    switch (orderBy(order, classOf(left), classOf(right))) {
    case By::Ints:
        return holds(order, left.to_int(), right.to_int());
    case By::Reals:
        return holds(order, left.to_real(), right.to_real());
    case By::Never:
        break;
    }
    return false;
}

// value against a plain integer: a real value compares as a double. strict: kinds other
// than int and real are never in order (<= and >=).
bool orderedInt(Order order, IGMLVar& value, int32_t n, bool valueOnLeft, bool strict)
{
    Class c = classOf(value);
    if (c == Class::Real)
        return valueOnLeft ? holds(order, value.to_real(), double(n)) : holds(order, double(n), value.to_real());
    if (strict && c != Class::Int)
        return false;
    return valueOnLeft ? holds(order, value.to_int(), n) : holds(order, n, value.to_int());
}

} // namespace

// Generates the five forms of one operator: value with value, and a plain int or double on either
// side. In the int_ and real_ forms the value is passed first and the plain number second, and the
// false at the end tells the evaluator that the number really stands on the left; losing it would
// turn 10 - v into v - 10.
#define GML_VALUE_ARITHMETIC(name, op)                                                                          \
    GMLVar& GMLVar::name(GMLVar& result, IGMLVar& left, IGMLVar& right)                                        \
    {                                                                                                           \
        return store(result, evaluate(Arithmetic::op, left, right));                                           \
    }                                                                                                           \
    GMLVar& GMLVar::name##_int(GMLVar& result, IGMLVar& left, int32_t right)                                   \
    {                                                                                                           \
        return store(result, evaluatePlain(Arithmetic::op, left, right, true));                                \
    }                                                                                                           \
    GMLVar& GMLVar::name##_real(GMLVar& result, IGMLVar& left, double right)                                   \
    {                                                                                                           \
        return store(result, evaluateReal(Arithmetic::op, left, right, true));                                 \
    }                                                                                                           \
    GMLVar& GMLVar::int_##name(GMLVar& result, int32_t left, IGMLVar& right)                                   \
    {                                                                                                           \
        return store(result, evaluatePlain(Arithmetic::op, right, left, false));                               \
    }                                                                                                           \
    GMLVar& GMLVar::real_##name(GMLVar& result, double left, IGMLVar& right)                                   \
    {                                                                                                           \
        return store(result, evaluateReal(Arithmetic::op, right, left, false));                                \
    }
GML_VALUE_ARITHMETIC(add, Add)
GML_VALUE_ARITHMETIC(subtract, Subtract)
GML_VALUE_ARITHMETIC(multiply, Multiply)
GML_VALUE_ARITHMETIC(divide, Divide)
#undef GML_VALUE_ARITHMETIC

GMLVar& GMLVar::add_string(GMLVar& result, IGMLVar& left, const std::u16string& right)
{
    // Does not go through the text rule of +: the left is converted by as_string whatever its
    // kind, instead of being dropped when it is no string.
    return store(result, GMLVar(left.as_string() + right));
}

GMLVar& GMLVar::negate(GMLVar& result, IGMLVar& operand)
{
    switch (classOf(operand)) {
    case Class::None:
    case Class::Int:
        // Negates in unsigned arithmetic, where overflow is defined: -2147483648 has no positive
        // counterpart in 32 bits and comes out unchanged.
        return store(result, GMLVar(int32_t(0u - uint32_t(operand.to_int()))));
    case Class::Real:
        return store(result, GMLVar(-operand.to_real()));
    case Class::Array: {
        FirstElement first(operand);
        // Looks one level deep, unlike evaluate: [5] gives -5, but [[5]] falls through to 0. The
        // element's handle stays alive during the inner call, so result may even be the array
        // operand.
        if (among(classOf(first.value()), {Class::None, Class::Int, Class::Real}))
            return negate(result, first.value());
        break;
    }
    default:
        break;
    }
    // Strings, sprites and the other kinds without a numeric rule negate to the int 0.
    return store(result, GMLVar(0));
}

bool GMLVar::compare_equal(IGMLVar& left, IGMLVar& right)
{
    return equal(left, right);
}

bool GMLVar::compare_not_equal(IGMLVar& left, IGMLVar& right)
{
    return !equal(left, right);
}

// Only a real value is compared with its fraction, so 2.5 differs from 2. All other kinds go by
// to_int without the kind checks of equal, and arrays are not unwrapped.
bool GMLVar::compare_equal_int(IGMLVar& left, int32_t right)
{
    return left.type() == GMLVarKind::Real ? left.to_real() == right : left.to_int() == right;
}

// Equality with a plain int does not depend on the side, so the operands are simply exchanged.
bool GMLVar::int_compare_equal(int32_t left, IGMLVar& right)
{
    return compare_equal_int(right, left);
}

bool GMLVar::compare_not_equal_int(IGMLVar& left, int32_t right)
{
    return !compare_equal_int(left, right);
}

// Takes every kind by its to_real, so a value of a kind that equal would refuse can still match
// here.
bool GMLVar::compare_equal_real(IGMLVar& left, double right)
{
    return left.to_real() == right;
}

// true stands for exactly 1 and false for 0, so an int value of 2 equals neither.
bool GMLVar::compare_equal_bool(IGMLVar& left, bool right)
{
    return left.to_int() == int32_t(right);
}

bool GMLVar::compare_less(IGMLVar& left, IGMLVar& right)
{
    return ordered(Order::Less, left, right);
}

bool GMLVar::compare_greater(IGMLVar& left, IGMLVar& right)
{
    return ordered(Order::Greater, left, right);
}

bool GMLVar::compare_less_equal(IGMLVar& left, IGMLVar& right)
{
    return ordered(Order::LessEqual, left, right);
}

bool GMLVar::compare_greater_equal(IGMLVar& left, IGMLVar& right)
{
    return ordered(Order::GreaterEqual, left, right);
}

bool GMLVar::compare_less_int(IGMLVar& left, int32_t right)
{
    return orderedInt(Order::Less, left, right, true, false);
}

bool GMLVar::compare_greater_int(IGMLVar& left, int32_t right)
{
    return orderedInt(Order::Greater, left, right, true, false);
}

// The last argument makes this strict, as in the other <= and >= forms with a plain int; the < and
// > forms pass false.
bool GMLVar::compare_less_equal_int(IGMLVar& left, int32_t right)
{
    return orderedInt(Order::LessEqual, left, right, true, true);
}

bool GMLVar::compare_greater_equal_int(IGMLVar& left, int32_t right)
{
    return orderedInt(Order::GreaterEqual, left, right, true, true);
}

// orderedInt expects the value first, so the operands are exchanged in the call but not in the
// comparison: false keeps the plain int on the left, as in left >= right.
bool GMLVar::int_compare_greater_equal(int32_t left, IGMLVar& right)
{
    return orderedInt(Order::GreaterEqual, right, left, false, true);
}

// The forms with a plain double, here and below, use to_real with no look at the class;
// real_compare_greater_equal is the exception.
bool GMLVar::compare_less_real(IGMLVar& left, double right)
{
    return left.to_real() < right;
}

bool GMLVar::compare_greater_real(IGMLVar& left, double right)
{
    return left.to_real() > right;
}

bool GMLVar::real_compare_less(double left, IGMLVar& right)
{
    return left < right.to_real();
}

bool GMLVar::real_compare_greater(double left, IGMLVar& right)
{
    return left > right.to_real();
}

// Refuses all but numbers, in line with >= elsewhere: 1.0 >= none is false, although 1.0 > none
// goes through to_real and compares with 0.
bool GMLVar::real_compare_greater_equal(double left, IGMLVar& right)
{
    return among(classOf(right), {Class::Int, Class::Real}) && left >= right.to_real();
}

// Handles: a handle that holds nothing takes part as a none value of the call's own.

namespace {

// Gives a handle's value as a reference that can be used without a null test. It does not keep the
// value alive, so the handle must outlive it, which holds for the parameters of the functions
// below.
struct Operand
{
    explicit Operand(const GMLVarHandle& handle) : value(handle.value() ? *handle.value() : none) {}
    // Must be declared before value: members are initialized in this order, and value may be bound
    // to it. For the same reason an Operand should not be copied, as the copy would refer to the
    // none of the original.
    GMLVar none;
    IGMLVar& value;
};

} // namespace

#define GML_HANDLE_ARITHMETIC(name)                                                                              \
    GMLVarHandle GMLVarHandle::name(const GMLVarHandle& left, const GMLVarHandle& right)                         \
    {                                                                                                             \
        Operand a(left), b(right);                                                                                \
        GMLVar result;                                                                                            \
        return make(std::move(GMLVar::name(result, a.value, b.value)));                                           \
    }                                                                                                             \
    GMLVarHandle GMLVarHandle::name##_int(const GMLVarHandle& left, int32_t right)                               \
    {                                                                                                             \
        Operand a(left);                                                                                          \
        GMLVar result;                                                                                            \
        return make(std::move(GMLVar::name##_int(result, a.value, right)));                                       \
    }                                                                                                             \
    GMLVarHandle GMLVarHandle::name##_real(const GMLVarHandle& left, double right)                               \
    {                                                                                                             \
        Operand a(left);                                                                                          \
        GMLVar result;                                                                                            \
        return make(std::move(GMLVar::name##_real(result, a.value, right)));                                      \
    }                                                                                                             \
    GMLVarHandle GMLVarHandle::int_##name(int32_t left, const GMLVarHandle& right)                               \
    {                                                                                                             \
        Operand b(right);                                                                                         \
        GMLVar result;                                                                                            \
        return make(std::move(GMLVar::int_##name(result, left, b.value)));                                        \
    }                                                                                                             \
    GMLVarHandle GMLVarHandle::real_##name(double left, const GMLVarHandle& right)                               \
    {                                                                                                             \
        Operand b(right);                                                                                         \
        GMLVar result;                                                                                            \
        return make(std::move(GMLVar::real_##name(result, left, b.value)));                                       \
    }
GML_HANDLE_ARITHMETIC(add)
GML_HANDLE_ARITHMETIC(subtract)
GML_HANDLE_ARITHMETIC(multiply)
GML_HANDLE_ARITHMETIC(divide)
#undef GML_HANDLE_ARITHMETIC

GMLVarHandle GMLVarHandle::add_string(const GMLVarHandle& left, const std::u16string& right)
{
    Operand a(left);
    GMLVar result;
    return make(std::move(GMLVar::add_string(result, a.value, right)));
}

GMLVarHandle GMLVarHandle::negate(const GMLVarHandle& operand)
{
    Operand a(operand);
    GMLVar result;
    return make(std::move(GMLVar::negate(result, a.value)));
}

// This and the four functions below unpack the handle that a division returns. Since division
// yields a real for every pair of kinds, to_real loses nothing.
double GMLVarHandle::divide_as_real(GMLVarHandle left, GMLVarHandle right)
{
    return divide(left, right).to_real();
}

double GMLVarHandle::divide_int_as_real(GMLVarHandle left, int32_t right)
{
    return divide_int(left, right).to_real();
}

double GMLVarHandle::divide_real_as_real(GMLVarHandle left, double right)
{
    return divide_real(left, right).to_real();
}

double GMLVarHandle::int_divide_as_real(int32_t left, GMLVarHandle right)
{
    return int_divide(left, right).to_real();
}

double GMLVarHandle::real_divide_as_real(double left, GMLVarHandle right)
{
    return real_divide(left, right).to_real();
}

// The three comparison macros forward to the GMLVar function of the same name, so a name can be
// listed below only if GMLVar has it with the same operand types.
#define GML_HANDLE_COMPARE(name)                                                                                 \
    bool GMLVarHandle::name(const GMLVarHandle& left, const GMLVarHandle& right)                                 \
    {                                                                                                             \
        Operand a(left), b(right);                                                                                \
        return GMLVar::name(a.value, b.value);                                                                    \
    }
// Plain is the type of the bare operand and has to match the declaration in GMLVarHandle exactly,
// as these are definitions of declared members.
#define GML_HANDLE_COMPARE_RIGHT(name, Plain)                                                                    \
    bool GMLVarHandle::name(const GMLVarHandle& left, Plain right)                                               \
    {                                                                                                             \
        Operand a(left);                                                                                          \
        return GMLVar::name(a.value, right);                                                                      \
    }
// The bare number stays on the left all the way, so < and > keep their direction.
#define GML_HANDLE_COMPARE_LEFT(name, Plain)                                                                     \
    bool GMLVarHandle::name(Plain left, const GMLVarHandle& right)                                               \
    {                                                                                                             \
        Operand b(right);                                                                                         \
        return GMLVar::name(left, b.value);                                                                       \
    }
GML_HANDLE_COMPARE(compare_equal)
GML_HANDLE_COMPARE(compare_not_equal)
GML_HANDLE_COMPARE(compare_less)
GML_HANDLE_COMPARE(compare_greater)
GML_HANDLE_COMPARE(compare_less_equal)
GML_HANDLE_COMPARE(compare_greater_equal)
GML_HANDLE_COMPARE_RIGHT(compare_equal_int, int32_t)
GML_HANDLE_COMPARE_RIGHT(compare_not_equal_int, int32_t)
GML_HANDLE_COMPARE_RIGHT(compare_equal_real, double)
GML_HANDLE_COMPARE_RIGHT(compare_equal_bool, bool)
GML_HANDLE_COMPARE_RIGHT(compare_less_int, int32_t)
GML_HANDLE_COMPARE_RIGHT(compare_less_real, double)
GML_HANDLE_COMPARE_RIGHT(compare_greater_int, int32_t)
GML_HANDLE_COMPARE_RIGHT(compare_greater_real, double)
GML_HANDLE_COMPARE_RIGHT(compare_less_equal_int, int32_t)
GML_HANDLE_COMPARE_RIGHT(compare_greater_equal_int, int32_t)
GML_HANDLE_COMPARE_LEFT(int_compare_equal, int32_t)
GML_HANDLE_COMPARE_LEFT(real_compare_less, double)
GML_HANDLE_COMPARE_LEFT(real_compare_greater, double)
GML_HANDLE_COMPARE_LEFT(int_compare_greater_equal, int32_t)
GML_HANDLE_COMPARE_LEFT(real_compare_greater_equal, double)
#undef GML_HANDLE_COMPARE
#undef GML_HANDLE_COMPARE_RIGHT
#undef GML_HANDLE_COMPARE_LEFT

} // namespace gml

#include "engine/core/maths_reflection.h"

#include <cstring>

#include "engine/core/reflection.h"

namespace Vudad {

namespace {

using PInternal::PCallerImplementation::PMethodCallerBase;

// A setter called on a "Vector": the receiver is the userdata, not an engine object. The
// userdata takes the new element and a new "Vector" of the result is returned; a receiver of
// the wrong kind reads as zero and is changed only in the copy that is returned.
template <typename T>
class PVectorSetterCaller final : public PMethodCallerBase<T& (T::*)(float), T, T&, false, float>
{
public:
    int callFromScript(lua_State* state) override
    {
        PScriptStack::padArguments(state, 2);
        typename PVectorSetterCaller::Arguments::Stored value = PVectorSetterCaller::Arguments::readFromScript(state);
        float* receiver = PScripting::getScriptVector(state);
        T result;
        std::memcpy(result.m_elements, receiver, sizeof(result.m_elements));
        this->invoke(&result, value);
        if (!PScripting::isZeroScriptValue(receiver))
            std::memcpy(receiver, result.m_elements, sizeof(result.m_elements));
        PScriptStack::ensureSpace(state, 1);
        PScriptMathsValue<T>::push(state, result);
        return 1;
    }
};

} // namespace

// The slots of the maths wrappers exchange their "Vector" and "Matrix" forms.
template <typename T>
    requires kIsScriptMathsValue<T>
struct PClassHooks<T>
{
    static void getValue(lua_State* state, T& destination) { PScriptMathsValue<T>::read(state, destination); }
    static void putValue(lua_State* state, const T& source) { PScriptMathsValue<T>::push(state, source); }
    // The userdata's own data; a PMatrix4x3 is an engine object. A value of the wrong kind
    // gives null rather than the shared zero value, which nothing may write through.
    static void getPointer(lua_State* state, T** destination)
    {
        if constexpr (std::is_same_v<T, PMatrix4x3>) {
            *destination = PScripting::PScriptAccessors::PObjectAccessor<T*>::Get(state);
        } else {
            constexpr bool isVector = sizeof(T) == 4 * sizeof(float);
            float* data = isVector ? PScripting::getScriptVector(state) : PScripting::getScriptMatrix(state);
            *destination = PScripting::isZeroScriptValue(data) ? nullptr : reinterpret_cast<T*>(data);
        }
    }
    static void putPointer(lua_State* state, T* const* source)
    {
        if (*source)
            PScriptMathsValue<T>::push(state, **source);
        else
            PScriptStack::pushNil(state);
    }
};

} // namespace Vudad

#define VUDAD_VECTOR_SETTER(name, function)                                                                            \
    VUDAD_CALLER_RECORD(name, PVectorSetterCaller<Class>, function, addMethod)
#define VUDAD_XYZ_SETTERS                                                                                              \
    VUDAD_VECTOR_SETTER("setX", &Class::setX)                                                                          \
    VUDAD_VECTOR_SETTER("setY", &Class::setY)                                                                          \
    VUDAD_VECTOR_SETTER("setZ", &Class::setZ)

#define VUDAD_XYZW_SETTERS VUDAD_XYZ_SETTERS VUDAD_VECTOR_SETTER("setW", &Class::setW)
#define VUDAD_TRANSLATION_SETTER VUDAD_METHOD("setTranslation", &Class::setTranslation)

// Each maths type is its elements (four, twelve or sixteen floats), then its script methods.
#define VUDAD_MATHS_WRAPPER(T, methods)                                                                                \
    VUDAD_WRAPPER_BEGIN(T)                                                                                             \
        VUDAD_MEMBER(m_elements, 0)                                                                                    \
        methods                                                                                                        \
    VUDAD_WRAPPER_END()

VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Vector3, VUDAD_XYZ_SETTERS)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Vector4, VUDAD_XYZW_SETTERS)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Quat, VUDAD_XYZW_SETTERS)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Point3, VUDAD_XYZ_SETTERS)
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Matrix3, )
VUDAD_MATHS_WRAPPER(Vudad::Vectormath::Scalar::Aos::Matrix4, )
VUDAD_MATHS_WRAPPER(Vudad::PMatrix4, )
VUDAD_MATHS_WRAPPER(Vudad::PMatrix4x3, VUDAD_TRANSLATION_SETTER)

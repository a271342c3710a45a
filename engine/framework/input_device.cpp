/*
 * Links input devices into one global list and bindings into the list of their device. A binding
 * holds a pointer to a button byte or an axis integer inside the device, and the base poll has
 * each binding copy its current value from there.
 */
#include "engine/framework/input_device.h"

#include "engine/core/memory.h"
#include "engine/framework/input_semantics.h"
#include "engine/platform/thread.h"

namespace Vudad::PFramework {

namespace {

constexpr uint32_t kLastByteAxis = 6; // axes up to here count in 255ths, the rest in 1023rds

} // namespace

void PInputBinding::unbind()
{
    PSimpleDoubleList<PInputBinding>::remove(this);
    m_device = nullptr;
    m_buttonSource = nullptr;
    m_axisSource = nullptr;
}

void PInputBinding::refresh()
{
    if (m_buttonSource) {
        m_down = *m_buttonSource;
    } else if (m_axisSource) {
        const float x = m_scale * normaliseAxis(*m_axisSource, m_semantic) + m_bias;
        // The dead zone is tested after scale and bias, and a value on its edge passes: with 0.25,
        // -0.2 becomes 0 and -0.25 stays.
        m_value = m_deadZone > (x < 0.0f ? -x : x) ? 0.0f : x;
    }
}

float normaliseAxis(int32_t raw, uint32_t semantic)
{
    if (semantic < InputValue::FirstAxis || semantic > InputValue::LastAxis)
        return 0.0f;
    return static_cast<float>(raw / (semantic <= kLastByteAxis ? 255.0 : 1023.0));
}

void* PInputDevice::operator new(size_t size) noexcept
{
    return engineNew(size);
}

void PInputDevice::operator delete(void* block)
{
    engineDelete(block);
}

PInputDevice::PInputDevice(void* deviceInterface) : m_deviceInterface(deviceInterface)
{
    inputDeviceList().pushBack(this);
}

PInputDevice::~PInputDevice()
{
    // unbind takes the binding out of this list, which is what moves the loop on.
    while (PInputBinding* binding = m_bindings.getFirst())
        binding->unbind();
    PInputDeviceList::remove(this);
}

void PInputDevice::poll()
{
    for (PInputBinding* binding : m_bindings)
        binding->refresh();
}

PResult PInputDevice::attachBinding(PInputBinding* binding, uint32_t semantic, const uint8_t* button,
                                    const int32_t* axis)
{
    // A binding has only one set of list links, so it must leave one device before joining
    // another.
    if (binding->isBound())
        return Result::AlreadyExists;
    binding->m_buttonSource = button;
    binding->m_axisSource = axis;
    binding->m_device = this;
    binding->m_semantic = semantic;
    m_bindings.pushBack(binding);
    return Result::Ok;
}

PInputDeviceList& inputDeviceList()
{
    VUDAD_ASSERT_MAIN_THREAD();
    static PInputDeviceList list;
    return list;
}

PInputDevice* findInputDevice(uint32_t kind, uint32_t n)
{
    for (PInputDevice* device : inputDeviceList()) {
        // n drops only on a device of the right kind: n = 1 skips the first match and returns the
        // second.
        if (device->getDeviceKind() == kind && n-- == 0)
            return device;
    }
    return nullptr;
}

} // namespace Vudad::PFramework

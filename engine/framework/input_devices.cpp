/*
 * Creates the input devices from what the backend enumerates, polls them and deletes them at the
 * end. New devices are not kept in a variable here: polling, the search for known pads and
 * deletion all go through inputDeviceList(). initInputDevices must come first, as it starts the
 * backend; pollInputDevices then runs repeatedly, and PInput::Terminate closes everything.
 */
#include "engine/framework/input_devices.h"

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/framework/input_device_keyboard.h"
#include "engine/framework/input_device_mouse.h"
#include "engine/framework/input_device_pad.h"
#include "engine/framework/window.h"
#include "engine/platform/sdl/input_backend.h"

namespace Vudad::PFramework {

namespace {

uint32_t g_controllerCount = 0; // controllers met since the devices were started; only grows

uint8_t deviceType(const Platform::InputDeviceInstance& instance)
{
    return static_cast<uint8_t>(instance.type);
}

bool isPadType(uint8_t type)
{
    return type == Platform::InputDeviceTypeJoystick || type == Platform::InputDeviceTypeGamepad ||
           type == Platform::InputDeviceTypeFirstPerson;
}

void createMouseDevice(const Platform::InputDeviceInstance& instance)
{
    Platform::InputDevice* device = Platform::inputBackend().openDevice(instance);
    if (!device)
        return;
    // The mouse device takes a holder around the opened handle. The holder is allocated
    // separately, so it must be freed here when the device cannot be created.
    auto* holder = static_cast<PInputMouseHolder*>(
        engineAllocate(sizeof(PInputMouseHolder), alignof(PInputMouseHolder)));
    if (holder) {
        *holder = PInputMouseHolder{0, device};
        if (new PInputDeviceMouse(holder))
            return;
        engineFree(holder);
    }
    // Reached when either the holder or the mouse device could not be made; nothing else would
    // close the handle then.
    Platform::inputBackend().closeDevice(device);
}

void createKeyboardDevice(const Platform::InputDeviceInstance& instance)
{
    Platform::InputDevice* device = Platform::inputBackend().openDevice(instance);
    if (device && !new PInputDeviceKeyboard(device))
        Platform::inputBackend().closeDevice(device);
}

// Every pad of the list counts, so a pad found again is never created twice.
bool isKnownPad(const Platform::InputGuid& instance)
{
    for (PInputDevice* device : inputDeviceList()) {
        if (device->getDeviceKind() == InputDevicePad &&
            static_cast<PInputDevicePad*>(device)->getInstanceGuid() == instance)
            return true;
    }
    return false;
}

bool isXInputDevice(const Platform::InputDeviceInstance& instance)
{
    return Platform::inputBackend().isController(instance);
}

void createPadDevice(const Platform::InputDeviceInstance& instance)
{
    // Must come before anything is opened or counted, because each new enumeration reports the
    // pads already in use again.
    if (isKnownPad(instance.instance))
        return;
    Platform::InputBackend& backend = Platform::inputBackend();
    // Controllers are sorted out first, so that none is also opened as a plain joystick.
    if (isXInputDevice(instance)) {
        // Controllers beyond the fourth get no device at all.
        if (g_controllerCount < Platform::kMaxControllers) {
            printMessage(MessageInfo, "Creating new XInput Device: %d\n",
                         static_cast<int32_t>(instance.instance.data1));
            // The count before the increment is the user index: the first controller gets 0, the
            // fourth 3. The backend must be given the same number, since the device polls by it.
            if (new PInputDevicePadXInput(g_controllerCount, instance))
                backend.attachController(g_controllerCount, instance);
        }
        // Counts even when no device was made, so user indexes are not handed out twice.
        ++g_controllerCount;
        return;
    }
    printMessage(MessageInfo, "Creating new DirectInput Device\n");
    Platform::InputDevice* device = backend.openDevice(instance);
    if (device && !new PInputDevicePadDirectInput(device, instance))
        backend.closeDevice(device);
}

void enumAllDevicesCallback(const Platform::InputDeviceInstance& instance, void*)
{
    const uint8_t type = deviceType(instance);
    if (type == Platform::InputDeviceTypeMouse)
        createMouseDevice(instance);
    else if (type == Platform::InputDeviceTypeKeyboard)
        createKeyboardDevice(instance);
    else if (isPadType(type))
        createPadDevice(instance);
}

// Mice and keyboards must be left out here: their create functions do not look for an existing
// device, so a second enumeration would add duplicates.
void enumPadDevicesCallback(const Platform::InputDeviceInstance& instance, void*)
{
    if (isPadType(deviceType(instance)))
        createPadDevice(instance);
}

} // namespace

PResult initInputDevices()
{
    Platform::InputBackend& backend = Platform::inputBackend();
    // A restart after Terminate hands out user indexes from 0 again.
    g_controllerCount = 0;
    if (!backend.start())
        return Result::UnknownError;
    if (!backend.enumerateDevices(enumAllDevicesCallback, nullptr))
        return Result::UnknownError;
    return Result::Ok;
}

PResult pollInputDevices()
{
    uint8_t& reenumerate = deviceReenumerationFlag();
    if (reenumerate) {
        // Cleared before the enumeration, so that a flag raised meanwhile is kept for the next
        // pass.
        reenumerate = 0;
        if (!Platform::inputBackend().enumerateDevices(enumPadDevicesCallback, nullptr))
            return Result::UnknownError;
    }
    for (PInputDevice* device : inputDeviceList())
        device->poll();
    return Result::Ok;
}

namespace PInput {

PResult Terminate()
{
    // Takes the first device afresh each time and relies on a deleted device leaving the list.
    while (PInputDevice* device = inputDeviceList().getFirst())
        delete device;
    // Stopped last, because device destructors still close their handles through the backend.
    Platform::inputBackend().stop();
    return Result::Ok;
}

} // namespace PInput

} // namespace Vudad::PFramework

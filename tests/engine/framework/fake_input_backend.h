/*
 * Stands in for the platform's input layer, so a test decides which devices exist and what each
 * read returns. Tests set the public fields and add device records; the engine's device layer
 * calls the overridden methods, which answer from that state and count or record some of the
 * calls. FakeInputTest installs the fake before the device layer can start over it, and takes the
 * two down in the opposite order.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/input_devices.h"
#include "engine/platform/sdl/input_backend.h"
#include "tests/support/log_capture.h"

namespace vtest {

// Input hardware that tests set by hand. Devices are reported in the order they were added;
// a device's handle is the address of its record.
class FakeInputBackend : public Vudad::Platform::InputBackend
{
public:
    // Each flag fails a different call. With `attached` false the device is still enumerated and
    // can be opened, but isAttached and readJoystick report failure; `readFails` affects
    // readJoystick alone.
    struct Device
    {
        Vudad::Platform::InputDeviceInstance instance{};
        bool controller = false;
        bool attached = true;
        bool openFails = false;
        bool readFails = false;
        Vudad::Platform::JoystickReading joystick{};
    };

    bool startFails = false;
    bool enumerateFails = false;
    bool focused = true; // reads of keyboard, mouse and joysticks fail without
    bool cursorFails = false;
    uint8_t keys[256] = {};
    Vudad::Platform::MouseReading mouse{};
    Vudad::Platform::CursorReading cursor{0, 0, 640, 480, 0, true};
    // Indexed by user index without a range check, so callers must stay below kMaxControllers.
    Vudad::Platform::ControllerReading controllers[Vudad::Platform::kMaxControllers] = {};
    bool controllerConnected[Vudad::Platform::kMaxControllers] = {};
    std::vector<uint32_t> attachedControllers; // user indices, in the order they were given out
    std::vector<std::tuple<uint32_t, uint16_t, uint16_t>> vibrations;
    int started = 0;
    int stopped = 0;
    // Successful opens minus closes; back at 0, as many handles were closed as were opened.
    int openDevices = 0;

    Device& addDevice(uint8_t type, uint32_t id, bool controller = false)
    {
        // Adding at the end of a deque moves no element, so the returned reference and the handles
        // already given out hold while more devices are added.
        Device& device = m_devices.emplace_back();
        device.instance.size = sizeof(device.instance);
        device.instance.instance.data1 = id;
        // Made from the id so that it is repeatable yet never equal to it: id 1 gives 0x5A5B.
        device.instance.product.data1 = id ^ 0x5A5A;
        device.instance.type = type;
        device.controller = controller;
        return device;
    }
    // The id is fixed, so a second mouse would share it and `find` would return the first; the
    // same goes for the keyboard.
    Device& addMouse() { return addDevice(Vudad::Platform::InputDeviceTypeMouse, 0x6F1D2B60); }
    Device& addKeyboard() { return addDevice(Vudad::Platform::InputDeviceTypeKeyboard, 0x6F1D2B61); }
    Device& addPad(uint32_t id, bool controller)
    {
        return addDevice(controller ? Vudad::Platform::InputDeviceTypeGamepad
                                    : Vudad::Platform::InputDeviceTypeJoystick,
                         id, controller);
    }
    void removeDevice(uint32_t id)
    {
        for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
            if (it->instance.instance.data1 == id) {
                m_devices.erase(it);
                return;
            }
        }
    }
    // Null for an instance never added or already removed, which the callers turn into "no such
    // device".
    Device* find(const Vudad::Platform::InputGuid& instance)
    {
        for (Device& device : m_devices) {
            if (device.instance.instance == instance)
                return &device;
        }
        return nullptr;
    }
    // A new controller state: the packet number moves on.
    void setController(uint32_t userIndex, const Vudad::Platform::ControllerReading& reading)
    {
        // Taken from the old state before the assignment overwrites it. The packet number inside
        // `reading` is ignored, so setting the same state twice still counts as a change.
        const uint32_t packet = controllers[userIndex].packetNumber + 1;
        controllers[userIndex] = reading;
        controllers[userIndex].packetNumber = packet;
        controllerConnected[userIndex] = true;
    }

    bool start() override
    {
        // Counts attempts, so a start told to fail is counted as well.
        ++started;
        return !startFails;
    }
    void stop() override { ++stopped; }
    bool enumerateDevices(Vudad::Platform::InputDeviceFound found, void* context) override
    {
        // Fails before the first callback, so the caller gets no partial list.
        if (enumerateFails)
            return false;
        for (Device& device : m_devices)
            found(device.instance, context);
        return true;
    }
    bool isController(const Vudad::Platform::InputDeviceInstance& instance) override
    {
        Device* device = find(instance.instance);
        return device && device->controller;
    }
    Vudad::Platform::InputDevice* openDevice(const Vudad::Platform::InputDeviceInstance& instance) override
    {
        Device* device = find(instance.instance);
        if (!device || device->openFails)
            return nullptr;
        ++openDevices;
        // The record's address serves as the opaque handle, and readJoystick casts it back.
        return reinterpret_cast<Vudad::Platform::InputDevice*>(device);
    }
    void closeDevice(Vudad::Platform::InputDevice* device) override
    {
        // A null handle is ignored, so closing a device that never opened leaves the count right.
        if (device)
            --openDevices;
    }
    bool readKeyboard(Vudad::Platform::InputDevice*, uint8_t out[256]) override
    {
        // Without focus the caller's buffer is left as it was, not cleared. readMouse does the
        // same.
        if (focused)
            std::memcpy(out, keys, sizeof(keys));
        return focused;
    }
    bool readMouse(Vudad::Platform::InputDevice*, Vudad::Platform::MouseReading* reading) override
    {
        if (focused)
            *reading = mouse;
        return focused;
    }
    bool readCursor(Vudad::Platform::Window*, Vudad::Platform::CursorReading* reading) override
    {
        // Depends on its own switch and not on focus, so the cursor can be read while the other
        // devices fail.
        if (!cursorFails)
            *reading = cursor;
        return !cursorFails;
    }
    bool isAttached(const Vudad::Platform::InputGuid& instance) override
    {
        Device* device = find(instance);
        return device && device->attached;
    }
    bool readJoystick(Vudad::Platform::InputDevice* handle,
                      Vudad::Platform::JoystickReading* reading) override
    {
        auto* device = reinterpret_cast<Device*>(handle);
        if (!focused || device->readFails || !device->attached)
            return false;
        *reading = device->joystick;
        return true;
    }
    void attachController(uint32_t userIndex, const Vudad::Platform::InputDeviceInstance&) override
    {
        // Only notes the call; a controller counts as connected once setController has given it a
        // state.
        attachedControllers.push_back(userIndex);
    }
    bool readController(uint32_t userIndex, Vudad::Platform::ControllerReading* reading) override
    {
        *reading = Vudad::Platform::ControllerReading{};
        // The reading has been cleared by now, so an unconnected controller yields zeros along
        // with the failure, unlike the other reads.
        if (!controllerConnected[userIndex])
            return false;
        *reading = controllers[userIndex];
        return true;
    }
    void setControllerVibration(uint32_t userIndex, uint16_t left, uint16_t right) override
    {
        vibrations.emplace_back(userIndex, left, right);
    }

private:
    std::deque<Device> m_devices; // records keep their addresses
};

// The fake installed for the test's lifetime; devices() starts the device layer over it.
class FakeInputTest : public ::testing::Test
{
protected:
    FakeInputTest() { Vudad::Platform::setInputBackend(&hardware); }
    ~FakeInputTest() override
    {
        // The device layer has to shut down first, while the fake it calls into is still
        // installed. Only then is the pointer to `hardware` withdrawn, before that member is
        // destroyed.
        Vudad::PFramework::PInput::Terminate();
        Vudad::Platform::setInputBackend(nullptr);
    }

    // Tests call this after setting up the hardware they want found at the start. A failed ASSERT
    // returns from this method only, not from the test.
    void startDevices() { ASSERT_EQ(Vudad::PFramework::initInputDevices(), 0u); }

    // Declared ahead of the hardware, so it is constructed before it and destroyed after it.
    LogCapture log;
    FakeInputBackend hardware;
};

} // namespace vtest

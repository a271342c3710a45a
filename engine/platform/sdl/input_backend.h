#pragma once

#include <cstdint>

// The input hardware as the framework's input devices see it: the device list, the system
// keyboard and mouse, joysticks and game controllers, each read on demand. The records keep
// the shapes of the DirectInput and XInput ones they stand for. SDL underneath, or a fake
// installed by tests. Main thread only.

namespace Vudad::Platform {

struct Window;

struct InputGuid
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];

    bool operator==(const InputGuid& other) const;
};

// The low byte of InputDeviceInstance::type.
enum InputDeviceType : uint8_t
{
    InputDeviceTypeMouse = 0x12,
    InputDeviceTypeKeyboard = 0x13,
    InputDeviceTypeJoystick = 0x14,
    InputDeviceTypeGamepad = 0x15,
    InputDeviceTypeFirstPerson = 0x18
};

// One attached device as the enumeration reports it.
struct InputDeviceInstance
{
    uint32_t size;      // of this record
    InputGuid instance; // stays the same while the device stays plugged where it is
    InputGuid product;  // data1: product id << 16 | vendor id
    uint32_t type;      // InputDeviceType in the low byte
    char instanceName[260];
    char productName[260];
    InputGuid forceFeedbackDriver;
    uint16_t usagePage;
    uint16_t usage;
};
static_assert(sizeof(InputDeviceInstance) == 580);

// Mouse movement since the previous reading (the wheel in 120ths of a notch, forward
// positive) and the buttons, bit 7 set while down: 0 left, 1 right, 2 middle.
struct MouseReading
{
    int32_t x;
    int32_t y;
    int32_t z;
    uint8_t buttons[8];
};

// The cursor in the client area of a window. inWindow is false once the cursor has left it.
struct CursorReading
{
    int32_t x;
    int32_t y;
    int32_t clientWidth;
    int32_t clientHeight;
    int32_t frame; // width of the window's side frame, 0 without one
    bool inWindow;
};

// A joystick's first four axes, each in -255..255, and its buttons, bit 7 set while down.
struct JoystickReading
{
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t rz;
    uint8_t buttons[128];
};

// A game controller's state. The packet number changes whenever the state does; thumb Y
// axes grow upward; triggers 0..255.
struct ControllerReading
{
    uint32_t packetNumber;
    uint16_t buttons; // the ControllerButton bits
    uint8_t leftTrigger;
    uint8_t rightTrigger;
    int16_t thumbLX;
    int16_t thumbLY;
    int16_t thumbRX;
    int16_t thumbRY;
};
static_assert(sizeof(ControllerReading) == 16);

enum ControllerButton : uint16_t
{
    ControllerButtonUp = 0x0001,
    ControllerButtonDown = 0x0002,
    ControllerButtonLeft = 0x0004,
    ControllerButtonRight = 0x0008,
    ControllerButtonStart = 0x0010,
    ControllerButtonBack = 0x0020,
    ControllerButtonLeftThumb = 0x0040,
    ControllerButtonRightThumb = 0x0080,
    ControllerButtonLeftShoulder = 0x0100,
    ControllerButtonRightShoulder = 0x0200,
    ControllerButtonA = 0x1000,
    ControllerButtonB = 0x2000,
    ControllerButtonX = 0x4000,
    ControllerButtonY = 0x8000
};

constexpr uint32_t kMaxControllers = 4;

struct InputDevice; // an opened keyboard, mouse or joystick

using InputDeviceFound = void (*)(const InputDeviceInstance& instance, void* context);

class InputBackend
{
public:
    virtual ~InputBackend() = default;

    virtual bool start() = 0; // false when there is no input system
    virtual void stop() = 0;  // closes everything still open
    // Reports every attached device: the mouse, the keyboard, then the joysticks and
    // controllers. False when the list cannot be had.
    virtual bool enumerateDevices(InputDeviceFound found, void* context) = 0;
    // The device speaks the game-controller protocol (read with readController).
    virtual bool isController(const InputDeviceInstance& instance) = 0;

    // Keyboards, mice and joysticks; null when the device cannot be opened.
    virtual InputDevice* openDevice(const InputDeviceInstance& instance) = 0;
    virtual void closeDevice(InputDevice* device) = 0;
    // Each read fails while the window has lost the focus, or when the device is gone.
    virtual bool readKeyboard(InputDevice* keyboard, uint8_t keys[256]) = 0; // by key code, bit 7 down
    virtual bool readMouse(InputDevice* mouse, MouseReading* reading) = 0;
    virtual bool readCursor(Window* window, CursorReading* reading) = 0;
    virtual bool isAttached(const InputGuid& instance) = 0;
    virtual bool readJoystick(InputDevice* joystick, JoystickReading* reading) = 0;

    // Controllers are addressed by user index 0..3; attaching gives the index to a device.
    virtual void attachController(uint32_t userIndex, const InputDeviceInstance& instance) = 0;
    // False (and a zeroed reading) when no controller is connected at that index.
    virtual bool readController(uint32_t userIndex, ControllerReading* reading) = 0;
    // Motor speeds 0..65535, left the low-frequency one; they hold until changed.
    virtual void setControllerVibration(uint32_t userIndex, uint16_t left, uint16_t right) = 0;
};

// The backend the input devices use: the SDL one unless another was installed.
InputBackend& inputBackend();
// Installs a backend (null: the SDL one again); returns the previous one.
InputBackend* setInputBackend(InputBackend* backend);

} // namespace Vudad::Platform

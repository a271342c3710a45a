#pragma once

// The game's keyboard, mouse and pad events. First form: made by the loading thread; its frame
// steps deliver no events yet.
class InputManager
{
public:
    void InputTiming(double elapsedSeconds) {}
    void Update() {}
};

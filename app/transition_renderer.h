#pragma once

#include <cstdint>

// The fade between two rooms. First form: made by the loading thread; no transition starts yet.
class TransitionRenderer
{
public:
    bool IsActive() const { return m_active != 0; }
    bool HasNewImage() const { return m_newImage >= 0; }

private:
    int32_t m_step = 0;
    int32_t m_stepCount = 0;
    int32_t m_kind = 0;
    uint8_t m_active = 0;
    int32_t m_newImage = -1;
    int32_t m_oldImage = -1;
    float m_destination[4] = {};
};

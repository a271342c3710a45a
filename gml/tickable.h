#pragma once

// Something the shell's tick manager ticks once per object-manager update.
class ITickable
{
public:
    virtual ~ITickable() = default;
    virtual void tick() = 0;
};

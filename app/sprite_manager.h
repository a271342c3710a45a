#pragma once

// The sprites of the game and their frame batches. First form: made by the loading thread; the
// frame's sprite steps have nothing to do yet.
class SpriteManager
{
public:
    void SwapFrame() {}
    void RemovePendingDynamic() {}
    void FlushBatch() {}
    void QueueAllDynamicForRemoval() {}
};

#pragma once

// Shape drawing. First form: made by the loading thread; nothing is drawn yet.
class ShapeDrawingManager
{
public:
    void ResetFrame() {}
};

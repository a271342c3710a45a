#pragma once

namespace Vudad::Platform {
struct DisplayModeInfo;
}

namespace Vudad::PFramework {

struct PDisplayMode
{
    int m_width;
    int m_height;
    int m_bitsPerPixel;
    char m_name[16]; // "%dx%d"
};

// Keeps, in order, every 32-bit mode whose size is not kept yet. kept has room for count records;
// returns how many were kept.
int keepDisplayModes(const Platform::DisplayModeInfo* modes, int count, PDisplayMode* kept);

// An exact size stays; otherwise the smallest mode that holds the size (least added width plus
// height, the first on ties) replaces it; with no such mode the size stays.
void chooseClosestDisplayMode(const PDisplayMode* modes, int count, int* width, int* height);

} // namespace Vudad::PFramework

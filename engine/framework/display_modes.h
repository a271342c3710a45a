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

// The largest size a display smaller than it is still offered (the largest of the game's
// resolution rows): a smaller display still shows such a window in part, a larger size only
// costs memory (a window of 16384 x 16384 held 1.2 GB before its first frame).
inline constexpr int kLargestOfferedWidth = 1920;
inline constexpr int kLargestOfferedHeight = 1200;

struct PDisplaySize
{
    int m_width;
    int m_height;
};

// The largest size a display of displayWidth x displayHeight offers, side by side: its own, or
// the largest offered where that is larger (an unknown display, 0 x 0, offers that).
PDisplaySize largestOfferedSize(int displayWidth, int displayHeight);

// An exact size stays; otherwise the smallest mode that holds the size (least added width plus
// height, the first on ties) replaces it; with no such mode the size stays.
void chooseClosestDisplayMode(const PDisplayMode* modes, int count, int* width, int* height);

} // namespace Vudad::PFramework

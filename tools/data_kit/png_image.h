#pragma once

#include <cstdint>
#include <string>

#include "tools/data_kit/byte_emitter.h"

namespace Vellmark::DataKit {

// An image as RGBA8 rows, top row first, without padding.
struct RgbaImage
{
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    Bytes m_pixels{}; // width x height x 4

    uint8_t* pixel(uint32_t x, uint32_t y) { return &m_pixels[(size_t(y) * m_width + x) * 4]; }
    const uint8_t* pixel(uint32_t x, uint32_t y) const { return &m_pixels[(size_t(y) * m_width + x) * 4]; }
};

// The largest side of an image the kit reads (a texture of the shell is smaller).
constexpr uint32_t kMaxImageSide = 16384;

// Any PNG libpng reads, converted to RGBA8. Result::CorruptData, with a log line naming `what`,
// for bytes that are no PNG; Result::InvalidArgument for a side over kMaxImageSide.
PResult decodePng(const Bytes& file, const std::string& what, RgbaImage& image);
// The image as an RGBA8 PNG file. Result::InvalidArgument for an empty image.
PResult encodePng(const RgbaImage& image, Bytes& file);

} // namespace Vellmark::DataKit

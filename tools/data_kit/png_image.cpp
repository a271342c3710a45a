/*
 * Converts between PNG bytes in memory and tightly packed RGBA8 rows through libpng's simplified
 * API, one function for each direction. Decoding reads the header, checks the sides, and only then
 * allocates and fills the pixels; encoding asks libpng for the size before it writes.
 */
#include "tools/data_kit/png_image.h"

#include <png.h>

namespace Vellmark::DataKit {

PResult decodePng(const Bytes& file, const std::string& what, RgbaImage& image)
{
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reader, file.data(), file.size()))
        return refuse(Vudad::Result::CorruptData, what, "not a PNG image (%s)", reader.message);
    // The header alone sizes the pixel block: a forged one must not reach the allocator.
    if (reader.width > kMaxImageSide || reader.height > kMaxImageSide) {
        png_image_free(&reader);
        return refuse(Vudad::Result::InvalidArgument, what, "%ux%u pixels, at most %u a side", reader.width,
                      reader.height, kMaxImageSide);
    }
    // The format must be set before PNG_IMAGE_SIZE, which derives the bytes per pixel from it: at
    // 4 bytes, the largest accepted image, 16384 by 16384, takes 1 GiB.
    reader.format = PNG_FORMAT_RGBA;
    image.m_width = reader.width;
    image.m_height = reader.height;
    image.m_pixels.assign(PNG_IMAGE_SIZE(reader), 0);
    if (!png_image_finish_read(&reader, nullptr, image.m_pixels.data(), 0, nullptr)) {
        png_image_free(&reader);
        return refuse(Vudad::Result::CorruptData, what, "damaged PNG image (%s)", reader.message);
    }
    return Vudad::Result::Ok;
}

PResult encodePng(const RgbaImage& image, Bytes& file)
{
    if (image.m_width == 0 || image.m_height == 0)
        return Vudad::Result::InvalidArgument;
    png_image writer{};
    writer.version = PNG_IMAGE_VERSION;
    writer.width = image.m_width;
    writer.height = image.m_height;
    writer.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(writer, size, 0, image.m_pixels.data(), 0, nullptr))
        return Vudad::Result::InvalidArgument;
    file.assign(size, 0);
    if (!png_image_write_to_memory(&writer, file.data(), &size, 0, image.m_pixels.data(), 0, nullptr))
        return Vudad::Result::InvalidArgument;
    // The write stores the byte count it really used in size, so the buffer is cut to that.
    file.resize(size);
    return Vudad::Result::Ok;
}

} // namespace Vellmark::DataKit

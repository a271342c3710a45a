// libFuzzer over the data kit's PNG reader and the atlas packer behind it: an input is a PNG
// file; what decodes is packed as a sprite frame beside a fixed background.
#include "tools/data_kit/image_clusters.h"
#include "tools/data_kit/png_image.h"

namespace kit = Vellmark::DataKit;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kit::RgbaImage image;
    if (kit::decodePng(kit::Bytes(data, data + size), "input", image) != Vudad::Result::Ok)
        return 0;
    const std::vector<kit::AtlasImage> images = {{"input_0", image}, {"sky", {2, 2, kit::Bytes(16, 0x80)}}};
    kit::PackedAtlas packed;
    kit::packAtlas(images, packed);
    return 0;
}

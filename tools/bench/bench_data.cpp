/*
 * Builds the data set in stages, each leaving its files under the data folder until the last packs
 * that folder into the archive. sourceText describes sounds, sprites, objects and rooms as text,
 * which the data kit parses into a DataSet and writes as tables. The atlas is then made from
 * generated pixels, and the shell's own files are copied from the demo. Any stage that reports
 * failure ends the work through failed, leaving earlier files in place.
 */
#include "tools/bench/bench_data.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/bench/bench_common.h"
#include "tools/data_kit/archive.h"
#include "tools/data_kit/data_source.h"
#include "tools/data_kit/image_clusters.h"

namespace bench {

namespace {

using namespace Vellmark::DataKit;

// Each room shows itself one to one through view 0 and holds the driver.
std::string roomLines(int room, int firstId)
{
    // The view and its port both have the room's size, so nothing is scaled. The caller picks
    // firstId, which must differ from every other instance's id.
    return "room index=" + std::to_string(room) + " width=" + std::to_string(kWindowWidth) +
           " height=" + std::to_string(kWindowHeight) + " speed=0 colour=0x000000\n" +
           "view slot=0 visible=1 wview=" + std::to_string(kWindowWidth) + " hview=" + std::to_string(kWindowHeight) +
           " wport=" + std::to_string(kWindowWidth) + " hport=" + std::to_string(kWindowHeight) + "\n" +
           "instance id=" + std::to_string(firstId) + " object=" + std::to_string(kObjectDriver) + " x=0 y=0\n";
}

std::string sourceText(int movers)
{
    std::string text = "sound index=0 name=snd_bench volume=100\n"
                       "font index=0 name=fnt_bench\n"
                       "background index=0 name=bg_bench width=64 height=64\n";
    for (const int sprite : {kSpriteLarge, kSpriteSmall}) {
        const std::string side = std::to_string(spriteSide(sprite));
        // The box's bounds are pixel indices, so a side of 64 ends at 63.
        const std::string last = std::to_string(spriteSide(sprite) - 1);
        text += "sprite index=" + std::to_string(sprite) + " name=spr_bench" + side + " width=" + side +
                " height=" + side + " xorigin=0 yorigin=0 left=0 right=" + last + " top=0 bottom=" + last +
                " frames=1\n";
    }
    text += "object index=" + std::to_string(kObjectDriver) + " sprite=-1 depth=0 parent=-1 mask=-1 visible=1\n";
    // Only the first mover object has the large sprite, so about a third of the movers draw 64 x
    // 64 and the rest 8 x 8.
    for (int i = 0; i < 3; ++i)
        text += "object index=" + std::to_string(kObjectMovers[i]) + " sprite=" +
                std::to_string(i == 0 ? kSpriteLarge : kSpriteSmall) + " depth=0 parent=-1 mask=-1 visible=1\n";
    text += roomLines(kRoomSprites, 100001) + roomLines(kRoomObjects, 100002);
    // These lines name no room, so they must directly follow those of the objects' room. Ids go on
    // from the two drivers'. Mover 40, for example, gets id 100043, object 686, x = 1480 % 1280 =
    // 200 and y = 2120 % 720 = 680.
    for (int i = 0; i < movers; ++i)
        text += "instance id=" + std::to_string(100003 + i) + " object=" + std::to_string(kObjectMovers[i % 3]) +
                " x=" + std::to_string(i * 37 % kWindowWidth) + " y=" + std::to_string(i * 53 % kWindowHeight) + "\n";
    text += "order " + std::to_string(kRoomSprites) + " " + std::to_string(kRoomObjects) + "\n" +
            "localisation entries=2\nlanguage name=English\ntext id=1 text=\"Vellmark\"\n"
            "atlas name=Bench\nspriteatlases 0 0\nbackgroundatlases 0\nevents 0 0\n";
    return text;
}

// Returns false so that a caller can report and leave in one statement.
bool failed(const char* step)
{
    std::fprintf(stderr, "vellmark-bench: the bench data was not made: %s\n", step);
    return false;
}

} // namespace

bool writeBenchData(const std::string& folder, const std::string& demoFolder, int movers)
{
    const std::string data = folder + "/data";
    DataSet set;
    if (parseDataSource(sourceText(movers), "bench", set) != Vudad::Result::Ok ||
        writeDataSet(set, data + "/" + kPlatformFolder) != Vudad::Result::Ok)
        return failed("tables");

    std::vector<AtlasImage> images;
    for (const int sprite : {kSpriteLarge, kSpriteSmall}) {
        const int side = spriteSide(sprite);
        RgbaImage image{uint32_t(side), uint32_t(side), spritePixels(side)};
        // The name is the sprite's name in sourceText plus the index of its single frame, as in
        // "spr_bench64_0"; a change to one needs the other.
        images.push_back({"spr_bench" + std::to_string(side) + "_0", image});
    }
    PackedAtlas packed;
    Bytes atlas;
    // The order counts: the cluster is written from the packed atlas, after the engine's classes
    // are started, and the first failure skips the rest.
    if (packAtlas(images, packed) != Vudad::Result::Ok || startEngineClasses() != Vudad::Result::Ok ||
        writeAtlasCluster(packed, atlas) != Vudad::Result::Ok ||
        saveFile(data + "/" + atlasArchiveEntry("Bench"), atlas) != Vudad::Result::Ok)
        return failed("atlas");

    // The shell draws through its effects and shows its splash first.
    std::error_code error;
    for (const char* part : {"Shaders", "Assets"})
        std::filesystem::copy(demoFolder + "/data/GL/" + part, data + "/GL/" + part,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              error);
    if (error)
        return failed(("the demo's effects and splash in " + demoFolder + ": " + error.message()).c_str());
    // Packing comes last because it takes in the whole data folder; the archive goes beside that
    // folder, not into it.
    if (packFolder(data, folder + "/" + kArchiveFile) != Vudad::Result::Ok)
        return failed("archive");
    return true;
}

} // namespace bench

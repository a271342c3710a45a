/*
 * Drives a windowed application one frame at a time and checks its clock, the order of its stages,
 * its result codes, its BMP screenshots, its resizing and its input log. Each test calls start(),
 * with command line entries and a window size where they matter, before the first step(). The
 * fixture's app records the names of the stages it runs in calls and returns the codes put into
 * failures, while log holds the lines written with their level. The screenshot tests with pixel
 * checks paint after a step and then read the written file back byte by byte.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/framework/application_viewport.h"
#include "engine/rendering/render_device.h"
#include "tests/engine/framework/framework_fixture.h"
#include "tests/support/temp_dir.h"

using namespace Vudad;
using namespace Vudad::PFramework;

namespace {

using ApplicationStep = vtest::WindowedApplicationTest;

// A file that cannot be opened gives an empty string, so a missing file shows up as a wrong size
// or text in the caller.
std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are; a text mode that translates line ends would change
    // the size and shift the offsets.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Goes from the last byte down to the first, so the byte at the given offset ends up lowest: 36 10
// 0E 00 gives 0x0E1036, which is 921654. The size may be at most 4, and the range must lie inside
// the string, as the index is not checked.
uint32_t readLittleEndian(const std::string& bytes, size_t at, int size)
{
    uint32_t value = 0;
    // Where char is signed, a byte such as 0xFF would widen to a negative number and set all the
    // higher bits, hence the cast.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Clears the whole back buffer, then the rectangle, through the renderer as a frame would.
void paint(PApplication& app, const float color[3], const PRendering::PViewportRect* rectangle = nullptr)
{
    PRendering::PRenderer& renderer = app.getRenderer();
    // The rectangle stays set as the renderer's viewport afterwards; a caller that needs the whole
    // window again must set it back.
    if (rectangle)
        renderer.setViewport(rectangle->m_x, rectangle->m_y, rectangle->m_width, rectangle->m_height);
    renderer.setClearColor(color[0], color[1], color[2], 1.0f);
    // A failed ASSERT here leaves only paint(), not the test that called it.
    ASSERT_EQ(renderer.beginScene(PRendering::ClearColor), 0u);
    ASSERT_EQ(renderer.endScene(), 0u);
}

} // namespace

TEST_F(ApplicationStep, FixedTimeStepGivesZeroOnTheFirstFrameAndTheStepAfter)
{
    start({"-timestep=0.05"});
    EXPECT_EQ(app.getTotalElapsedTime(), 0.0);
    // The step is held as a float, so the expected value is double(0.05f) and not the double 0.05,
    // which differs from about the ninth decimal.
    for (int frame = 1; frame <= 5; ++frame) {
        ASSERT_EQ(app.step(), 0u);
        EXPECT_DOUBLE_EQ(app.getElapsedTime(), frame == 1 ? 0.0 : double(0.05f)) << frame;
        // The total already holds one step after the first frame, although that frame's own
        // elapsed time is 0: five frames give 0.25, not 0.20.
        EXPECT_NEAR(app.getTotalElapsedTime(), frame * double(0.05f), 1e-12) << frame;
        EXPECT_FLOAT_EQ(app.getSceneContext().m_time, float(app.getTotalElapsedTime()));
    }
    EXPECT_EQ(app.getFrameCount(), 5);
}

TEST_F(ApplicationStep, RealTimeFramesMeasureFromTheEndOfStartUp)
{
    start();
    ASSERT_EQ(app.step(), 0u);
    EXPECT_EQ(app.getElapsedTime(), 0.0);
    // The real clock cannot be predicted, so the first total is only bounded: a second or more
    // would mean that start-up time had been counted in.
    const double first = app.getTotalElapsedTime();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    ASSERT_EQ(app.step(), 0u);
    EXPECT_GE(app.getElapsedTime(), 0.0);
    EXPECT_DOUBLE_EQ(app.getTotalElapsedTime(), first + app.getElapsedTime());
}

TEST_F(ApplicationStep, FirstStepRunsEveryStageAndResizesTwice)
{
    start();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"initApplication", "initScene"}));
    app.calls.clear();
    ASSERT_EQ(app.step(), 0u);
    // The first frame resizes before preAnimate and again between animate and render; the second
    // frame, with the size unchanged, does neither.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"resize", "preAnimate", "animate", "resize", "render"}));
    EXPECT_EQ(app.getRenderer().getPresentedFrameCount(), 1u);
    app.calls.clear();
    ASSERT_EQ(app.step(), 0u);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"preAnimate", "animate", "render"}));
}

TEST_F(ApplicationStep, FrameRateIsFirstMeasuredWhenTwoSecondsHaveAccumulated)
{
    // Step 102 has seen 101 additions of 0.02, about 2.02 seconds, and the rate counts all 102
    // frames: 102 / 2.02 is about 50.5.
    start({"-timestep=0.02"});
    // The first frame adds no time; the rest add the step as a float.
    float accumulated = 0.0f;
    int firstValidStep = 0;
    // The limit of 110 ends the loop if the rate never becomes valid; firstValidStep is then still
    // 0 and the check below fails.
    for (int step = 1; step <= 110 && !firstValidStep; ++step) {
        ASSERT_EQ(app.step(), 0u);
        if (app.isFrameRateValid())
            firstValidStep = step;
        else
            EXPECT_EQ(app.getFrameRate(), 0.0f);
        // Summed in float one step at a time, because the rounding of each addition is part of the
        // expected rate.
        if (step > 1)
            accumulated += static_cast<float>(double(0.02f));
    }
    EXPECT_EQ(firstValidStep, 102);
    EXPECT_FLOAT_EQ(app.getFrameRate(), 102.0f / accumulated);
    EXPECT_NEAR(app.getFrameRate(), 50.5f, 0.01f);
}

TEST_F(ApplicationStep, QuitMakesTheNextStepReturn9BeforeTheFrameCounts)
{
    start();
    ASSERT_EQ(app.step(), 0u);
    // The quit flag is seen before the frame is counted, so the count stays at the 1 of the
    // earlier step.
    app.setQuit(1);
    EXPECT_EQ(app.getQuit(), 1);
    EXPECT_EQ(app.step(), 9u);
    EXPECT_EQ(app.getFrameCount(), 1);
}

TEST_F(ApplicationStep, PhaseFailuresAreLoggedAndReturned)
{
    start();
    app.failures["animate"] = 5;
    EXPECT_EQ(app.step(), 5u);
    EXPECT_TRUE(log.contains(3, "App failed during animate with error: \"\"\n"));
    // Assigning the whole map also drops the animate failure, which would otherwise end the step
    // before render is reached.
    app.failures = {{"render", 7}};
    EXPECT_EQ(app.step(), 7u);
    EXPECT_TRUE(log.contains(3, "App failed during render with error: \"\"\n"));
    app.failures = {{"preAnimate", 4}};
    // A preAnimate failure is returned like the others but writes no log line, so the line count
    // must not move.
    const size_t lines = log.lines.size();
    EXPECT_EQ(app.step(), 4u);
    EXPECT_EQ(log.lines.size(), lines);
}

TEST_F(ApplicationStep, TerminateRunsEveryStageAndReturnsTheFirstFailure)
{
    start();
    ASSERT_EQ(app.step(), 0u);
    // Both exit stages fail: the 5 of exitScene is returned because it comes first, and the 7 of
    // exitApplication is only logged, which shows that the second stage still runs.
    app.failures = {{"exitScene", 5}, {"exitApplication", 7}};
    EXPECT_EQ(app.terminate(), 5u);
    EXPECT_EQ(app.count("exitApplication"), 1);
    EXPECT_TRUE(log.contains(3, "App failed during exitScene with error: \"\"\n"));
    EXPECT_TRUE(log.contains(3, "App failed during exitApplication with error: \"\"\n"));
    EXPECT_EQ(PRendering::getRenderDeviceHooks(), nullptr);
    EXPECT_EQ(app.getApplicationName(), nullptr);
}

TEST_F(ApplicationStep, ScreenshotOf640x480IsA24BitBmp)
{
    start({}, 640, 480);
    ASSERT_EQ(app.step(), 0u);
    const float orange[3] = {1.0f, 0.2f, 0.0f};
    paint(app, orange);
    vtest::TempDir dir;
    // The ",1" after the name is not part of the path: the file and the log line both carry the
    // name without it.
    ASSERT_EQ(app.screenshot((dir.file("shot.bmp") + ",1").c_str()), 0u);
    EXPECT_TRUE(log.contains(2, "PApplication::screenshot: " + dir.file("shot.bmp") + " \n"));
    const std::string bmp = readFile(dir.file("shot.bmp"));
    // A row is 640 * 3 = 1920 bytes, already a multiple of 4, so there is no padding: 54 + 1920 *
    // 480 = 921654.
    ASSERT_EQ(bmp.size(), 921654u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(readLittleEndian(bmp, 2, 4), 921654u); // the file size: readers refuse 0
    EXPECT_EQ(readLittleEndian(bmp, 10, 4), 54u);
    EXPECT_EQ(readLittleEndian(bmp, 14, 4), 40u);
    EXPECT_EQ(readLittleEndian(bmp, 18, 4), 640u);
    EXPECT_EQ(readLittleEndian(bmp, 22, 4), 480u);
    EXPECT_EQ(readLittleEndian(bmp, 26, 2), 1u);
    EXPECT_EQ(readLittleEndian(bmp, 28, 2), 24u);
    EXPECT_EQ(bmp.substr(30, 24), std::string(24, '\0'));
    // 0.2 * 255 is 51, or 0x33. The length 6 must be given, as the leading zero byte would
    // otherwise end the string at once.
    EXPECT_EQ(bmp.substr(54, 6), std::string("\x00\x33\xff\x00\x33\xff", 6)); // blue, green, red
}

TEST_F(ApplicationStep, ScreenshotRowsOfAnOddWidthAreNotSheared)
{
    // 1366 * 3 = 4098 bytes of pixels, rounded up to the next multiple of 4, gives a pitch of 4100
    // with 2 bytes of padding.
    constexpr uint32_t kWidth = 1366, kHeight = 6, kPitch = 4100;
    start({}, kWidth, kHeight);
    ASSERT_EQ(app.step(), 0u);
    const float lower[3] = {1.0f, 0.2f, 0.0f};
    const float upper[3] = {0.0f, 0.2f, 1.0f};
    paint(app, lower);
    // The renderer's y runs upwards, so starting at y = 3 covers the upper half, which is rows 3
    // to 5 of the bottom-up file.
    const PRendering::PViewportRect top{0, kHeight / 2, kWidth, kHeight / 2};
    paint(app, upper, &top);
    // Undoes the viewport that the second paint() left on the upper half.
    app.getRenderer().setViewport(0, 0, kWidth, kHeight);
    vtest::TempDir dir;
    ASSERT_EQ(app.screenshot(dir.file("wide.bmp").c_str()), 0u);
    const std::string bmp = readFile(dir.file("wide.bmp"));
    ASSERT_EQ(bmp.size(), 54u + kPitch * kHeight);
    // Rows are bottom-up: the lower half in orange, the upper in blue; every row ends in 2 zero bytes.
    for (uint32_t row = 0; row < kHeight; ++row) {
        const std::string expected = row < kHeight / 2 ? std::string("\x00\x33\xff", 3) : std::string("\xff\x33\x00", 3);
        const std::string pixels = bmp.substr(54 + row * kPitch, kPitch);
        // Steps of 455 land on pixels 0, 455, 910 and 1365, the last one of the row. Rows written
        // without their padding would slip by 2 bytes each and fail here.
        for (uint32_t x = 0; x < kWidth; x += 455)
            ASSERT_EQ(pixels.substr(x * 3, 3), expected) << "row " << row << " pixel " << x;
        ASSERT_EQ(pixels.substr(kWidth * 3 - 3, 3), expected) << "row " << row;
        ASSERT_EQ(pixels.substr(kWidth * 3), std::string(2, '\0')) << "row " << row;
    }
}

TEST_F(ApplicationStep, ScreenshotIntoAFolderThatDoesNotExistReturnsTheWritersCode)
{
    start();
    vtest::TempDir dir;
    // The missing folder is not created; the call returns 11 and leaves no file.
    EXPECT_EQ(app.screenshot(dir.file("missing/shot.bmp").c_str()), 11u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing/shot.bmp")));
}

TEST_F(ApplicationStep, ResizeCarriesViewportsOverToTheNewSize)
{
    start({}, 200, 100);
    auto* viewport = new PApplicationViewport(&app);
    ASSERT_EQ(app.addViewport(viewport), 0u);
    ASSERT_EQ(viewport->fit(20, 10, 100, 50), 0u);
    ASSERT_EQ(app.step(), 0u);
    // The new size takes effect in the next step(), which scales the viewport by 400/200 across
    // and 300/100 down: x 20 becomes 40, y 10 becomes 30, and 100x50 becomes 200x150.
    app.setWindowSize(400, 300);
    ASSERT_EQ(app.step(), 0u);
    EXPECT_EQ(viewport->getX(), 40);
    EXPECT_EQ(viewport->getY(), 30);
    EXPECT_EQ(viewport->getWidth(), 200);
    EXPECT_EQ(viewport->getHeight(), 150);
    const PRendering::PViewportRect& whole = app.getRenderer().getViewport();
    EXPECT_EQ(whole.m_width, 400);
    EXPECT_EQ(whole.m_height, 300);
}

TEST_F(ApplicationStep, LoggingInputFixesTheTimeStepAndWritesItFirst)
{
    vtest::TempDir dir;
    start({"-log=" + dir.file("input.log")});
    EXPECT_TRUE(log.contains(2, "INFO: Set fixed timestep to 0.016660 in logging mode\n"));
    ASSERT_EQ(app.step(), 0u);
    ASSERT_EQ(app.step(), 0u);
    // Checked after the second step, since a first frame has an elapsed time of 0 whatever the
    // step is.
    EXPECT_DOUBLE_EQ(app.getElapsedTime(), double(0.01666f));
    ASSERT_EQ(app.terminate(), 0u);
    // From here on this local hides the fixture's start(). Two steps without input must add
    // nothing, so the file equals this text exactly.
    const std::string start = vtest::inputLogStart();
    EXPECT_TRUE(log.contains(2, "INFO: Wrote " + std::to_string(start.size()) + " bytes to log file: " +
                                    dir.file("input.log") + "\n"));
    EXPECT_EQ(readFile(dir.file("input.log")), start);
}

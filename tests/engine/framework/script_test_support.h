/*
 * Lets a test watch the framework from inside its frame loop. The test sets callbacks on the
 * fixture's application, then calls run, which passes the options to frameworkMain and comes back
 * only when that returns, so anything to be seen mid-run must be done in the callbacks.
 */
#pragma once

#include "engine/framework/framework_main.h"
#include "tests/engine/framework/fake_input_backend.h"
#include "tests/engine/framework/framework_fixture.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace vtest {

// The temporary stream is destroyed at the end of the statement, so the file is closed before the
// caller goes on. Binary mode keeps line ends as given.
inline void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string.
inline std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An application whose preAnimate and animate the test watches.
class ScriptedApplication : public RecordingApplication
{
public:
    std::function<void()> onPreAnimate;
    std::function<void(int frame)> onAnimate;
    const float* clearColor = nullptr; // when set, every render clears the frame to it

    Vudad::PResult preAnimate() override
    {
        // Calling an empty std::function throws, so an unset callback is skipped.
        if (onPreAnimate)
            onPreAnimate();
        return RecordingApplication::preAnimate();
    }
    Vudad::PResult animate() override
    {
        if (onAnimate)
            onAnimate(getFrameCount());
        return RecordingApplication::animate();
    }
    Vudad::PResult render() override
    {
        if (clearColor) {
            Vudad::PRendering::PRenderer& renderer = getRenderer();
            renderer.setClearColor(clearColor[0], clearColor[1], clearColor[2], 1.0f);
            if (Vudad::PResult result = renderer.beginScene(Vudad::PRendering::ClearColor))
                return result;
            if (Vudad::PResult result = renderer.endScene())
                return result;
        }
        return RecordingApplication::render();
    }
};

// The fake hardware's DirectInput code of Key_A.
constexpr uint8_t kKeyCodeA = 0x1E;

// The whole program over fake input hardware: one keyboard, one mouse and one controller.
class FakeInputProgramTest : public ::testing::Test
{
protected:
    FakeInputProgramTest()
    {
        hardware.addKeyboard();
        hardware.addMouse();
        hardware.addPad(0x51, true);
        Vudad::Platform::setInputBackend(&hardware);
    }
    // Runs before the members are destroyed, so the backend is unset while hardware still exists.
    ~FakeInputProgramTest() override { Vudad::Platform::setInputBackend(nullptr); }

    // frameworkMain over a small window with these options.
    int run(std::vector<std::string> options)
    {
        std::vector<std::string> arguments = {"vellmark", "-resolution=480p", "-msaa=0"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        std::vector<char*> pointers;
        // The pointers are taken only once arguments is complete: a later insertion could move the
        // strings and leave them dangling.
        for (std::string& argument : arguments)
            pointers.push_back(argument.data());
        const int result =
            Vudad::PFramework::frameworkMain(static_cast<int>(pointers.size()), pointers.data());
        // The settings outlive the call, so they are reset to keep one run's options out of the
        // next.
        Vudad::PFramework::commandLineSettings() = {};
        return result;
    }

    FakeInputBackend hardware;
    LogCapture log;
    ScriptedApplication app;
};

} // namespace vtest

#pragma once

#include "engine/core/render_context_lock.h"
#include "engine/platform/sdl/gl_window.h"
#include "engine/rendering/gl/gl_dispatch.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/render_command.h"
#include "engine/rendering/renderer.h"
#include "engine/rendering/gl/window_context.h"
#include "tests/support/log_capture.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace Vudad::PRendering {
class PRenderInterface;
}

namespace vtest {

// GL functions the tests call themselves, beside the engine's dispatch table.
template <typename Function> Function glFunction(const char* name)
{
    return reinterpret_cast<Function>(Vudad::Platform::getGLProcAddress(name));
}
GLint glInteger(GLenum name);
bool glBufferMapped(GLuint buffer, GLenum target);
GLint glBufferSize(GLuint buffer, GLenum target);

// Clears with the device's clear colour and reads the back buffer into pitch x height bytes
// first filled with 0xEE.
std::vector<uint8_t> clearAndReadBack(const Vudad::PRendering::PRenderInterface& device);
void expectClearColour(const uint8_t* rgb); // 0.1, 0.1, 0.8 of 255

// One argument as a recorded call shows it: numbers in decimal, pointers as "ptr" or "null".
template <typename T> std::string glArgumentText(T value)
{
    if constexpr (std::is_pointer_v<T>) {
        return value ? "ptr" : "null";
    } else if constexpr (std::is_floating_point_v<T>) {
        std::ostringstream text;
        text << value;
        return text.str();
    } else {
        return std::to_string(value);
    }
}

// A call as the recording table writes it: "glViewport(0, 0, 64, 48)".
template <typename... Arguments> std::string glCall(const char* name, Arguments... arguments)
{
    std::string text = std::string(name) + "(";
    [[maybe_unused]] const char* separator = ""; // unread for a call without arguments
    ((text += separator + glArgumentText(arguments), separator = ", "), ...);
    return text + ")";
}

// The platform's dispatch table with entries withheld, strings replaced and window-system calls
// counted or failing; installed while it lives.
class TestDispatch
{
public:
    TestDispatch();
    ~TestDispatch();
    TestDispatch(const TestDispatch&) = delete;
    TestDispatch& operator=(const TestDispatch&) = delete;

    Vudad::PRendering::PGLDispatch table;

    static inline std::set<std::string> withheldEntries;
    static inline bool replaceExtensions = false;
    static inline bool noExtensionString = false;
    static inline std::string extensions; // used when replaceExtensions is set
    static inline int createContextCalls = 0;
    static inline int deleteContextCalls = 0;
    static inline int makeCurrentCalls = 0;
    static inline int makeCurrentFailuresLeft = 0; // the next calls that fail; -1: all fail
    static inline bool createContextFails = false;
    static inline Vudad::Platform::GLContext* lastMadeCurrent = nullptr;
    // While recording is set, every GL call through the table and the extension entries it
    // hands out, and every swap ("SwapBuffers()"), is appended to calls, then made.
    static inline bool recording = false;
    static inline std::vector<std::string> calls;

    // The real extension string without one name.
    static void withholdExtension(const std::string& name);
};

// A hidden window with the framework's first context current, and the process-wide GL state of
// the back end cleared, so every test loads the extension table afresh.
class GLWindowTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Vudad::PRendering::PWindowContext windowContext() const
    {
        return {window, frameworkContext, width, height};
    }
    void createWindow(int windowWidth, int windowHeight);

    int width = 64;
    int height = 48;
    Vudad::Platform::Window* window = nullptr;
    Vudad::Platform::GLContext* frameworkContext = nullptr;
};

// The process's device on the hidden window under a recording table, for objects that reach GL
// through it.
class GLDeviceTest : public GLWindowTest
{
protected:
    void SetUp() override; // the window, the recording table, then startDevice
    void TearDown() override;
    void startDevice();

    // The GL calls of the work, made on this thread under the render-context lock.
    template <typename Work> std::vector<std::string> calls(Work work)
    {
        startRecording();
        work();
        return stopRecording();
    }

    Vudad::PRendering::PRenderInterface& device;
    std::unique_ptr<TestDispatch> dispatch;

public:
    GLDeviceTest();

private:
    void startRecording();
    std::vector<std::string> stopRecording();

    std::unique_ptr<Vudad::PRenderContextLock> m_recordingLock;
};

// The device with the render thread running and a renderer over its rings.
class RenderThreadTest : public GLDeviceTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The GL calls of the records, executed by the render thread.
    std::vector<std::string> execute(std::initializer_list<Vudad::PRendering::PRenderCommand> records);
    // The GL calls of what the renderer records, submitted and executed.
    std::vector<std::string> record(const std::function<void(Vudad::PRendering::PRenderer&)>& recording);
    // The back buffer's RGB rows, bottom first, at the device's pitch.
    std::vector<uint8_t> readBack();

    Vudad::PRendering::PSceneContext sceneContext;
    Vudad::PRendering::PRenderer renderer{&sceneContext};
    void* memory = nullptr;
};

// A record of the opcode with its argument words from word 2 on.
Vudad::PRendering::PRenderCommand command(uint32_t opcode, std::initializer_list<uint32_t> words = {});

void resetBackEndState();

// Gives a program the stream and parameter names its GLSL declares, as an effect would.
template <typename Program>
void describeProgram(Program& program, std::initializer_list<const char*> streams,
                     std::initializer_list<std::pair<const char*, uint8_t>> parameters)
{
    Vudad::PRendering::PShaderProgramParamsAndStreamsGL& table = program.m_paramsAndStreams;
    ASSERT_EQ(table.m_streamDefinitions.resize(uint32_t(streams.size())), Vudad::Result::Ok);
    uint32_t i = 0;
    for (const char* name : streams)
        table.m_streamDefinitions.m_els[i++].assign(name);
    ASSERT_EQ(table.m_parameterDefinitions.resize(uint32_t(parameters.size())), Vudad::Result::Ok);
    i = 0;
    for (const auto& [name, type] : parameters) {
        table.m_parameterDefinitions.m_els[i].m_name.assign(name);
        table.m_parameterDefinitions.m_els[i++].m_parameterType = type;
    }
}

} // namespace vtest

/*
 * Provides the GL test fixtures and a dispatch table that can record, hide or fail GL calls.
 * TestDispatch copies the system table, wraps its entries in recorders, puts its own functions in
 * a few places and installs itself; its switches and the call list are static, so its destructor
 * resets them. The fixtures build on each other: a window with a context, then the device started
 * through a TestDispatch, then the render thread and a renderer. Teardown runs in the reverse
 * order, and the back end's globals are reset both before and after a test.
 */
#include "gl_test_support.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/rendering/render_thread.h"

#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/gl/shader_gl.h"
#include "engine/rendering/render_device.h"
#include "engine/rendering/gl/stencil_routine.h"

using namespace Vudad;
using namespace Vudad::PRendering;

namespace vtest {

namespace {

// A stand-in for one GL function that records the call and then makes it; one per entry, told
// apart by Index.
template <typename Function, int Index> struct Recorder;
// Splits a function pointer type into result and arguments, so that call has the very signature it
// replaces. The state is static because a plain function pointer has no room for any; Index keeps
// entries with equal signatures from sharing it.
template <typename R, typename... Arguments, int Index> struct Recorder<R (*)(Arguments...), Index>
{
    static inline R (*real)(Arguments...) = nullptr;
    static inline const char* name = nullptr;

    static R call(Arguments... arguments)
    {
        // Recorded before the real call is made, so the list keeps the order in which calls were
        // begun.
        if (TestDispatch::recording)
            TestDispatch::calls.push_back(glCall(name, arguments...));
        return real(arguments...);
    }

    // Must be given the real function. Passing it call itself would make call invoke itself
    // without end; the constructor avoids this by starting from the system table each time.
    static auto wrap(R (*function)(Arguments...), const char* entryName)
    {
        real = function;
        name = entryName;
        return &call;
    }
};

enum CoreEntry
{
#define VUDAD_CORE_INDEX(name) Core_##name,
    VUDAD_GL_CORE_ENTRIES(VUDAD_CORE_INDEX)
#undef VUDAD_CORE_INDEX
};

// Numbering goes on from 500, so the first program entry is 501. The core entries have to stay
// below that, or two entries of the same type could share one recorder.
enum ProgramEntry
{
    ProgramBefore = 500,
#define VUDAD_PROGRAM_INDEX(name, type) Program_##name,
    VUDAD_GL_PROGRAM_ENTRIES(VUDAD_PROGRAM_INDEX)
#undef VUDAD_PROGRAM_INDEX
};

// After the core entries, so an extension entry of the same type never shares a recorder.
enum ExtensionEntry
{
    ExtensionBefore = 1000,
#define VUDAD_EXTENSION_INDEX(name, type, version, extension) Extension_##name,
    VUDAD_GL_EXTENSION_ENTRIES(VUDAD_EXTENSION_INDEX)
#undef VUDAD_EXTENSION_INDEX
};

// The macro expands to one name comparison per extension entry. A name found in the list comes
// back wrapped in its recorder; any other keeps its real address and is not recorded.
void* recordingEntry(const char* name, void* real)
{
#define VUDAD_RECORD_EXTENSION(entry, type, version, extension)                                              \
    if (std::strcmp(name, #entry) == 0)                                                                        \
        return reinterpret_cast<void*>(Recorder<type, Extension_##entry>::wrap(reinterpret_cast<type>(real), #entry));
    VUDAD_GL_EXTENSION_ENTRIES(VUDAD_RECORD_EXTENSION)
#undef VUDAD_RECORD_EXTENSION
    return real;
}

void* lookupUnlessWithheld(const char* name)
{
    if (TestDispatch::withheldEntries.count(name))
        return nullptr;
    void* real = systemGLDispatch().getProcAddress(name);
    // A missing function must stay null: wrapping it would give a valid address and make the entry
    // look supported.
    return real ? recordingEntry(name, real) : nullptr;
}

void recordedSwap(Platform::Window* window)
{
    if (TestDispatch::recording)
        TestDispatch::calls.push_back("SwapBuffers()");
    Platform::swapGLBuffers(window);
}

const GLubyte* getStringWithReplacements(GLenum name)
{
    // This switch is tested first, so it wins over a replaced string when both are set.
    if (name == GL_EXTENSIONS && TestDispatch::noExtensionString)
        return nullptr;
    if (name == GL_EXTENSIONS && TestDispatch::replaceExtensions)
        return reinterpret_cast<const GLubyte*>(TestDispatch::extensions.c_str());
    return systemGLDispatch().glGetString(name);
}

Platform::GLContext* countedCreateContext(Platform::Window* window)
{
    // Counted before the forced failure is looked at, so failed attempts count too.
    ++TestDispatch::createContextCalls;
    return TestDispatch::createContextFails ? nullptr : Platform::createGLContext(window);
}

void countedDeleteContext(Platform::GLContext* context)
{
    ++TestDispatch::deleteContextCalls;
    Platform::deleteGLContext(context);
}

bool countedMakeCurrent(Platform::Window* window, Platform::GLContext* context)
{
    ++TestDispatch::makeCurrentCalls;
    // A positive count is used up one failure at a time: with 2, two calls fail and the third goes
    // through. A negative count never runs down, so each call fails until it is changed.
    if (TestDispatch::makeCurrentFailuresLeft != 0) {
        if (TestDispatch::makeCurrentFailuresLeft > 0)
            --TestDispatch::makeCurrentFailuresLeft;
        return false;
    }
    TestDispatch::lastMadeCurrent = context;
    return Platform::makeGLContextCurrent(window, context);
}

// The address is looked up once per function type, not per name, so each name used here needs a
// type of its own.
template <typename Function> Function glBufferFunction(const char* name)
{
    static const Function function = glFunction<Function>(name);
    return function;
}

// Leaves the buffer bound to the target, so a test that cares about bindings should check them
// first. If GL rejects the query, the result is 0.
GLint bufferParameter(GLuint buffer, GLenum target, GLenum parameter)
{
    glBufferFunction<PFNGLBINDBUFFERPROC>("glBindBuffer")(target, buffer);
    GLint value = 0;
    glBufferFunction<PFNGLGETBUFFERPARAMETERIVPROC>("glGetBufferParameteriv")(target, parameter, &value);
    return value;
}

} // namespace

GLint glInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

bool glBufferMapped(GLuint buffer, GLenum target)
{
    return bufferParameter(buffer, target, GL_BUFFER_MAPPED) != 0;
}

GLint glBufferSize(GLuint buffer, GLenum target)
{
    return bufferParameter(buffer, target, GL_BUFFER_SIZE);
}

// Works on the current context, so the caller has to hold it.
std::vector<uint8_t> clearAndReadBack(const PRenderInterface& device)
{
    const PColor4& c = device.m_clearColor;
    gl().glClearColor(c.r, c.g, c.b, c.a);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    uint32_t width = 0, height = 0, pitch = 0;
    device.getBackBufferSize(&width, &height, &pitch);
    // The fill value makes bytes that the read did not write stand out from cleared ones.
    std::vector<uint8_t> pixels(pitch * height, 0xEE);
    EXPECT_EQ(device.readBackBufferPixels(pixels.data()), 0u);
    return pixels;
}

void expectClearColour(const uint8_t* rgb)
{
    // A tolerance of 1 allows for rounding when the colour is stored in 8 bits.
    EXPECT_NEAR(rgb[0], 26, 1);
    EXPECT_NEAR(rgb[1], 26, 1);
    EXPECT_NEAR(rgb[2], 204, 1);
}

TestDispatch::TestDispatch() : table(systemGLDispatch())
{
// Starts from the system table copied above, so the function wrapped is the real one and not a
// recorder left by an earlier TestDispatch.
#define VUDAD_RECORD_CORE(name) table.name = Recorder<decltype(table.name), Core_##name>::wrap(table.name, #name);
    VUDAD_GL_CORE_ENTRIES(VUDAD_RECORD_CORE)
#undef VUDAD_RECORD_CORE
#define VUDAD_RECORD_PROGRAM(name, type)                                                                     \
    table.name = Recorder<type, Program_##name>::wrap(table.name, #name);
    VUDAD_GL_PROGRAM_ENTRIES(VUDAD_RECORD_PROGRAM)
#undef VUDAD_RECORD_PROGRAM
    table.swapBuffers = recordedSwap;
    // This and the assignments around it come after the macros, so a recorder for the same field
    // cannot replace them.
    table.getProcAddress = lookupUnlessWithheld;
    table.glGetString = getStringWithReplacements;
    table.createContext = countedCreateContext;
    table.deleteContext = countedDeleteContext;
    table.makeCurrent = countedMakeCurrent;
    // The table is installed by address, so this object must stay in place until its destructor
    // takes the table out again.
    installGLDispatch(&table);
}

TestDispatch::~TestDispatch()
{
    installGLDispatch(nullptr);
    withheldEntries.clear();
    replaceExtensions = false;
    noExtensionString = false;
    extensions.clear();
    createContextCalls = deleteContextCalls = makeCurrentCalls = makeCurrentFailuresLeft = 0;
    createContextFails = false;
    lastMadeCurrent = nullptr;
    recording = false;
    calls.clear();
}

// Removes one whole name from the driver's list, so a context must be current. It starts from the
// real list each time, so a second call brings the first name back.
void TestDispatch::withholdExtension(const std::string& name)
{
    std::string list = reinterpret_cast<const char*>(systemGLDispatch().glGetString(GL_EXTENSIONS));
    // The padding makes the match cover whole names, also at either end. The added leading space
    // makes the found position fit the unpadded list: in "A GL_X B", " GL_X " is found at 2, which
    // is where GL_X begins.
    const size_t at = (" " + list + " ").find(" " + name + " ");
    ASSERT_NE(at, std::string::npos) << name;
    list.erase(at, name.size());
    extensions = list;
    replaceExtensions = true;
}

// The globals outlast a test, and a table left marked as loaded would keep the next init from
// loading at all.
void resetBackEndState()
{
    installGLDispatch(nullptr);
    g_glExtensions = {};
    g_glExtensionsLoaded = false;
    g_glHasATITextureFloat = false;
    g_currentRenderState = {};
    g_currentDepthBounds = {};
    setRenderDeviceHooks(nullptr);
    g_stencilRoutineKind = StencilRoutineNone;
}

void GLWindowTest::createWindow(int windowWidth, int windowHeight)
{
    width = windowWidth;
    height = windowHeight;
    window =
        Platform::createWindow("gl test", width, height, Platform::WindowHidden, Platform::GLAttributes{});
    ASSERT_NE(window, nullptr) << Platform::getLastError();
    frameworkContext = Platform::createGLContext(window);
    ASSERT_NE(frameworkContext, nullptr) << Platform::getLastError();
}

void GLWindowTest::SetUp()
{
    // Video stays up for the whole program: stopping it unloads the GL library, and with it the
    // functions the platform's dispatch table holds.
    static const bool videoStarted = Platform::initializeVideo();
    ASSERT_TRUE(videoStarted) << Platform::getLastError();
    resetBackEndState();
    createWindow(width, height);
}

void GLWindowTest::TearDown()
{
    resetBackEndState();
    Platform::deleteGLContext(frameworkContext);
    Platform::destroyWindow(window);
}

// The device is one instance shared by the whole program, so whatever a test leaves in it reaches
// the next one.
GLDeviceTest::GLDeviceTest() : device(PRenderInterface::getInstance()) {}

void GLDeviceTest::SetUp()
{
    GLWindowTest::SetUp();
    // Installed before the device starts, so that the entries the device loads are recorders.
    dispatch = std::make_unique<TestDispatch>();
    startDevice();
}

void GLDeviceTest::startDevice()
{
    // The mutex has to exist before the first PRenderContextLock below.
    ASSERT_EQ(initializeRenderMutex(), 0u);
    const PWindowContext context = windowContext();
    PRenderContextLock lock;
    ASSERT_EQ(device.initializeGLDevice(&context), 0u);
}

void GLDeviceTest::TearDown()
{
    {
        // The scope gives up the lock before the context is deleted and the mutex is ended.
        PRenderContextLock lock;
        device.terminate();
    }
    Platform::deleteGLContext(device.m_hglrc);
    // The device outlives this test, so it must not keep the handle of a deleted context.
    device.m_hglrc = nullptr;
    dispatch.reset();
    terminateRenderMutex();
    GLWindowTest::TearDown();
}

void GLDeviceTest::startRecording()
{
    // Held until stopRecording, so another thread that needs the lock cannot add its calls to the
    // list.
    m_recordingLock = std::make_unique<PRenderContextLock>();
    TestDispatch::calls.clear();
    TestDispatch::recording = true;
}

std::vector<std::string> GLDeviceTest::stopRecording()
{
    TestDispatch::recording = false;
    m_recordingLock.reset();
    return TestDispatch::calls;
}

void RenderThreadTest::SetUp()
{
    GLDeviceTest::SetUp();
    ASSERT_EQ(PRenderThread::getInstance().initialize(), 0u);
    // One allocation serves both sizes given to the renderer: 0x100000 + 0x80000 = 0x180000 bytes.
    memory = engineAllocate(0x180000, 16);
    ASSERT_EQ(renderer.initialize(memory, 0x100000, 0x80000), 0u);
}

void RenderThreadTest::TearDown()
{
    // The thread stops first, so nothing runs while the renderer goes; the memory is freed after
    // its user, and the device goes last.
    PRenderThread::getInstance().terminate();
    renderer.terminate();
    engineFree(memory);
    GLDeviceTest::TearDown();
}

std::vector<std::string> RenderThreadTest::execute(std::initializer_list<PRenderCommand> records)
{
    std::vector<PRenderCommand> batch(records);
    TestDispatch::calls.clear();
    // Switched on before submit, because the render thread may start on the records at once.
    TestDispatch::recording = true;
    PRenderThread::getInstance().submit(batch.data(), batch.data() + batch.size(), nullptr);
    // Waits for the thread: the batch is a local that the records are read from, and the call list
    // must be complete before it is copied.
    PRenderThread::getInstance().finish();
    TestDispatch::recording = false;
    return TestDispatch::calls;
}

std::vector<std::string> RenderThreadTest::record(const std::function<void(PRenderer&)>& recording)
{
    // Runs with recording off, so the list holds calls from submitting and executing the commands,
    // not from building them.
    recording(renderer);
    TestDispatch::calls.clear();
    TestDispatch::recording = true;
    renderer.submit();
    renderer.finish();
    TestDispatch::recording = false;
    return TestDispatch::calls;
}

std::vector<uint8_t> RenderThreadTest::readBack()
{
    // Taken after the render thread's work, since the pixels are read on the test's own thread.
    PRenderContextLock lock;
    uint32_t width = 0, height = 0, pitch = 0;
    device.getBackBufferSize(&width, &height, &pitch);
    std::vector<uint8_t> pixels(pitch * height, 0xEE);
    EXPECT_EQ(device.readBackBufferPixels(pixels.data()), 0u);
    return pixels;
}

PRenderCommand command(uint32_t opcode, std::initializer_list<uint32_t> words)
{
    PRenderCommand record{};
    record.m_opcode = opcode;
    // Words fill the argument slots in order from kFirstArgument: two words go there and to the
    // slot after it, and the rest keep the zero from the initialisation. The caller must not pass
    // more words than the record holds.
    unsigned n = PRenderCommand::kFirstArgument;
    for (uint32_t word : words)
        record.word(n++).u = word;
    return record;
}

} // namespace vtest

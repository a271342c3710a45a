/*
 * Runs the life of the one application object: start-up, a step per frame, and shutdown, calling
 * the derived class's phases in between. The caller goes through initialize, then runCurrentStep
 * over and over, then terminate. The current step is either an ordinary frame or one script
 * command, and attachScript picks which; input playback is itself turned into a short script. The
 * clock, the quit flag and the frame counters are shared by both kinds of step. A non-zero result
 * ends start-up or a step at once, while terminate carries on through failures and returns the
 * first.
 */
#include "engine/framework/application.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/reflection.h"
#include "engine/core/render_context_lock.h"
#include "engine/core/timer.h"
#include "engine/core/static_object.h"
#include "engine/core/utility.h"
#include "engine/extras/utility_sprite.h"
#include "engine/framework/application_classes.h"
#include "engine/framework/application_script.h"
#include "engine/framework/application_viewport.h"
#include "engine/framework/input_classes.h"
#include "engine/framework/input_devices.h"
#include "engine/framework/input_playback.h"
#include "engine/core/thread_pool.h"
#include "engine/platform/sdl/display_modes.h"
#include "engine/platform/thread.h"
#include "engine/rendering/gl/render_interface.h"
#include "engine/rendering/preprocess_ring_buffer.h"
#include "engine/rendering/render_thread.h"
#include "engine/serialization/stream_file.h"

namespace Vudad::PFramework {

namespace {

// Set by the constructor and cleared by the destructor of the object it points to; getApplication
// hands it out, so it may be null.
PApplication* g_application = nullptr;

// The renderer's block holds both of its buffers: 0x100000 + 0x80000 = 0x180000. Changing either
// buffer size means changing this total as well.
constexpr uint32_t kRendererMemorySize = 0x180000;
constexpr uint32_t kRendererMainBufferSize = 0x100000;
constexpr uint32_t kRendererSecondBufferSize = 0x80000;
constexpr uint32_t kPreprocessMemorySize = 0x100000;
constexpr float kLoggingTimeStep = 0.01666f;
constexpr double kFrameRateInterval = 2.0;

// The engine's error text, quoted in every failure message; nothing in the system sets it.
const char* const kEngineErrorText = "";

// Hands the result back unchanged, so a call can be wrapped in place inside a condition. It prints
// only on failure.
PResult reportPhase(PResult result, int level, const char* phase)
{
    if (result != Result::Ok)
        printMessage(level, "App failed during %s with error: \"%s\"\n", phase, kEngineErrorText);
    return result;
}

// Keeps the first failure of a sequence that runs to the end whatever fails.
void keepFirst(PResult& first, PResult result)
{
    // With results Ok, 5, 13 in that order, the value kept is 5: once it holds a failure, later
    // ones no longer replace it.
    if (first == Result::Ok)
        first = result;
}

} // namespace

PApplication::PApplication()
{
    VUDAD_ASSERT_MAIN_THREAD();
    m_name.assign("VudadFrameworkApplication");
    // Published here in the base constructor, so getApplication already works while the derived
    // class is still constructing.
    g_application = this;
}

// Also covers a run that never reached terminate. Terminate nulls the pointers it frees and
// empties the viewport array, so nothing is released twice when both run.
PApplication::~PApplication()
{
    releaseViewports();
    engineFree(m_rendererMemory);
    engineFree(m_preprocessMemory);
    delete m_applicationScript;
    // Only the registered object clears the pointer; destroying another instance leaves the
    // registered one reachable.
    if (g_application == this)
        g_application = nullptr;
}

PApplication* PApplication::getApplication()
{
    return g_application;
}

void PApplication::setWindowSize(int width, int height)
{
    m_options.m_width = width;
    m_options.m_height = height;
    // The new size is only noted here. The back buffer changes in the next frame step, after
    // animate, once the renderer has been drained.
    m_resizePending = 1;
}

PResult PApplication::addViewport(PApplicationViewport* viewport)
{
    const uint32_t count = m_viewports.getCount();
    // When the array cannot grow, the viewport is not stored and so is not owned: the caller still
    // has to delete it.
    const PResult result = m_viewports.resize(count + 1);
    if (result == Result::Ok)
        m_viewports.m_els[count] = viewport;
    return result;
}

void PApplication::releaseViewports()
{
    for (uint32_t i = 0; i < m_viewports.getCount(); ++i)
        delete m_viewports.m_els[i];
    m_viewports.reset();
}

// Keeps the frame time and the running total in step. With a fixed step both move by that amount
// whatever the real time; otherwise the total is read from the real clock and the frame time is
// its difference from the previous total, so rounding errors do not add up.
void PApplication::advanceClock()
{
    if (m_fixedTimeStep > 0.0f) {
        m_frameTime = m_fixedTimeStep;
        m_totalElapsedTime += m_fixedTimeStep;
    } else {
        const double now = getElapsedSeconds() - getEngineStartTime() - m_timeBase;
        m_frameTime = now - m_totalElapsedTime;
        m_totalElapsedTime = now;
    }
    m_sceneContext.m_time = static_cast<float>(m_totalElapsedTime);
}

// The order matters: the GL device comes before the render thread, and initApplication runs before
// the renderer has its memory, so only initScene and later phases can use an initialised renderer.
// A failure returns at once and leaves what was already set up for terminate or the destructor to
// release.
PResult PApplication::initialize(char** arguments, int count)
{
    VUDAD_ASSERT_MAIN_THREAD();
    m_totalElapsedTime = 0.0;
    m_quit = 0;
    m_frameCounter = 0;
    m_frameSteps = 0;
    m_resizePending = 1;
    m_timeBase = getElapsedSeconds() - getEngineStartTime();
    m_currentStep = &PApplication::step;
    const PCommandLineSettings& settings = commandLineSettings();
    // Read before the log is set up, because logging supplies its own step only when the command
    // line gave none.
    m_fixedTimeStep = settings.m_fixedTimeStep;

    if (settings.m_scriptFileName)
        attachScript(settings.m_scriptFileName, PScriptSource::File);
    if (settings.m_inputLogFileName) {
        m_inputLog = PSerialization::PStreamWriterFile::create(settings.m_inputLogFileName);
        m_mouseWritten = {};
        if (m_fixedTimeStep == 0.0f) {
            // A recorded run needs equal steps so that playback can repeat its timing; real frame
            // times would differ from run to run.
            m_fixedTimeStep = kLoggingTimeStep;
            printMessage(MessageInfo, "INFO: Set fixed timestep to %f in logging mode\n", m_fixedTimeStep);
        }
        if (m_inputLog) {
            int width = 0, height = 0;
            getDisplaySize(&width, &height);
            char line[255];
            // The first line is always the step, for example "0:Timestep:0.016660". Length then
            // marks where the optional display line is appended, and the total is what gets
            // written.
            int length = std::snprintf(line, sizeof(line), "0:Timestep:%f\n", m_fixedTimeStep);
            // A display that cannot be asked gives no line: a played size must be one.
            if (width > 0 && height > 0)
                length += std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), "0:%s:%d:%d\n",
                                        kDisplayLineName, width, height);
            m_inputLog->write(line, static_cast<uint32_t>(length));
        }
    } else if (!settings.m_scriptFileName && settings.m_playbackFileName) {
        attachPlayback(settings.m_playbackFileName);
        // Live keys and mouse must not mix with the recorded input.
        m_inputMapper->ignoreDevices();
    }

    {
        // The context lock covers only the device set-up; the scope ends it before the render
        // thread is started.
        PRenderContextLock lock;
        PRendering::PRenderInterface& renderInterface = PRendering::PRenderInterface::getInstance();
        renderInterface.m_dynamicVertexBufferSize = m_vertexBufferSizes[0];
        renderInterface.m_dynamicIndexBufferSize = m_vertexBufferSizes[1];
        const PResult result = renderInterface.initializeGLDevice(m_windowContext);
        if (result != Result::Ok) {
            printMessage(MessageInfo, "Error initializing Vudad Render Interface with error: \"%s\"\n",
                         kEngineErrorText);
            return result;
        }
    }
    if (PResult result = PRendering::PRenderThread::getInstance().initialize()) {
        printMessage(MessageInfo, "Error initializing Vudad Render Thread with error: \"%s\"\n", kEngineErrorText);
        return result;
    }

    if (PResult result = initInputDevices())
        return result;

    if (PResult result = reportPhase(initApplication(arguments, count), MessageInfo, "initApplication"))
        return result;

    m_rendererMemory = engineAllocate(kRendererMemorySize, 16);
    if (!m_rendererMemory)
        return Result::OutOfMemory;
    if (PResult result = m_renderer.initialize(m_rendererMemory, kRendererMainBufferSize, kRendererSecondBufferSize))
        return result;
    m_preprocessMemory = engineAllocate(kPreprocessMemorySize, 16);
    if (!m_preprocessMemory)
        return Result::OutOfMemory;
    PRendering::PPreprocessRingBuffer::getInstance().initialize(m_preprocessMemory, kPreprocessMemorySize);
    const uint32_t workers = PThreadPool::getWorkerCount();
    // A single worker gets no job renderers.
    if (workers > 1) {
        if (PResult result = m_jobRenderers.createJobRenderers(workers, &m_sceneContext))
            return result;
    }

    if (PResult result = reportPhase(initScene(), MessageError, "initScene"))
        return result;
    if (PResult result = m_world.initializeClassTable())
        return result;

    // The first frame measures its time from the end of the start-up.
    advanceClock();
    // Moves the zero point past the loading time. If start-up took 3 seconds, the base grows by 3
    // and the total returns to 0, so a first step 0.02 seconds later sees a total of 0.02 rather
    // than 3.02. With a fixed step the base goes unused until real time is switched on.
    m_timeBase += m_totalElapsedTime;
    m_totalElapsedTime = 0.0;
    m_inputMapper->bindDevices();
    return Result::Ok;
}

// The old proxy is destroyed first, so this must not be called from inside a command that proxy is
// still running. A script without text stays attached but leaves the ordinary step in charge, even
// if an earlier script was driving.
void PApplication::attachScript(const char* source, PScriptSource kind)
{
    delete m_applicationScript;
    m_applicationScript = new PApplicationScriptProxy(this, source, kind);
    const bool drives = m_applicationScript && m_applicationScript->hasText();
    m_currentStep = drives ? &PApplication::scriptStep : &PApplication::step;
}

void PApplication::attachPlayback(const char* fileName)
{
    // Loading the log takes the first step, setting the frame count the second; then every
    // recorded frame and one more.
    static const char* const kPlaybackScript = "InputSource(%s)\nFrames(%06i)\n";
    // A counted log of 10 frames gives Frames(000011).
    const int frames = countInputLogFrames(fileName) + 1;
    // The first pass writes nothing and returns the length without the terminator, hence the extra
    // byte in the allocation.
    const int length = std::snprintf(nullptr, 0, kPlaybackScript, fileName, frames);
    char* text = static_cast<char*>(engineAllocate(static_cast<size_t>(length) + 1, 1));
    if (!text)
        return;
    std::snprintf(text, static_cast<size_t>(length) + 1, kPlaybackScript, fileName, frames);
    attachScript(text, PScriptSource::Text);
    // The text lives only for the length of the attach call.
    engineFree(text);
}

bool PApplication::getDisplaySize(int* width, int* height) const
{
    // Testing the width is enough, since both sizes are set together and must be positive; 0 means
    // no played size was given.
    if (m_playedDisplaySize[0] > 0) {
        *width = m_playedDisplaySize[0];
        *height = m_playedDisplaySize[1];
        return true;
    }
    return Platform::getScreenSize(width, height);
}

void PApplication::setPlayedDisplaySize(int width, int height)
{
    VUDAD_ASSERT(width > 0 && height > 0);
    m_playedDisplaySize[0] = width;
    m_playedDisplaySize[1] = height;
}

void PApplication::setFixedTimeStep(float seconds)
{
    if (seconds > 0.0f) {
        m_fixedTimeStep = seconds;
        return;
    }
    // The next frame starts where the total stands now.
    m_fixedTimeStep = 0.0f;
    // Chosen so that real time minus the base equals the present total. With a total of 5 seconds
    // at the switch, a frame 0.02 seconds later reads 5.02 and gets a frame time of 0.02, with no
    // jump.
    m_timeBase = getElapsedSeconds() - getEngineStartTime() - m_totalElapsedTime;
}

void PApplication::countFrameRate()
{
    ++m_frameRateFrames;
    m_frameRateTime += static_cast<float>(m_frameTime);
    if (m_frameRateTime > kFrameRateInterval) {
        m_frameRate = static_cast<float>(m_frameRateFrames) / m_frameRateTime;
        m_frameRateValid = 1;
        m_frameRateFrames = 0;
        m_frameRateTime = 0.0f;
    }
}

PResult PApplication::renderViewports()
{
    // A viewport may change the renderer's rectangle while drawing, so the one in force before the
    // pass is put back after each. The next viewport and the application's own render then start
    // from the same rectangle.
    const PRendering::PViewportRect remembered = m_renderer.getViewport();
    for (uint32_t i = 0; i < m_viewports.getCount(); ++i) {
        if (PResult result = reportPhase(m_viewports.m_els[i]->render(), MessageError, "viewport render"))
            return result;
        m_renderer.setViewport(remembered.m_x, remembered.m_y, remembered.m_width, remembered.m_height);
    }
    return Result::Ok;
}

// One frame: clock, input, animation, any pending resize, viewports, the application's render,
// then present. The first failing stage ends the frame, and the stages after it are skipped.
PResult PApplication::step()
{
    VUDAD_ASSERT_MAIN_THREAD();
    advanceClock();
    if (m_quit)
        return Result::UnknownError;
    if (m_frameCounter == 0) {
        // The first frame animates with no elapsed time, although the total has already moved on.
        m_frameTime = 0.0;
        if (PResult result = resize())
            return result;
    }
    ++m_frameCounter;
    // Raised before the input log is written, so that the lines of this frame carry its own
    // number.
    ++m_frameSteps;
    if (m_inputLog)
        writeInputLog();
    // Runs before preAnimate and animate, so both see the same input for the whole frame.
    m_inputMapper->latchInputState();
    if (PResult result = preAnimate())
        return result;
    countFrameRate();
    if (PResult result = reportPhase(animate(), MessageError, "animate"))
        return result;
    if (m_resizePending) {
        // Queued drawing was made for the old back buffer, so it is submitted and finished before
        // the size changes.
        m_renderer.submit();
        m_renderer.finish();
        if (PResult result = reportPhase(resize(), MessageError, "resize"))
            return result;
        // Cleared only after success; a failed resize stays pending.
        m_resizePending = 0;
    }
    if (PResult result = renderViewports())
        return result;
    if (PResult result = reportPhase(render(), MessageError, "render"))
        return result;
    writeFrameLine();
    if (PResult result = m_renderer.present())
        return result;
    return m_renderer.submit();
}

bool PApplication::isFrameUnread(int reach) const
{
    // The playback query is asked last, and only when the run draws read frames alone and this
    // frame is not being read.
    return commandLineSettings().m_drawReadFramesOnly && !m_frameRead && !inputPlaybackMayReadWithin(*this, reach);
}

// Leaves the clock and the frame step count alone; only an ordinary step moves those, so commands
// that draw no frame take no game time.
PResult PApplication::scriptStep()
{
    VUDAD_ASSERT_MAIN_THREAD();
    if (m_quit)
        return Result::UnknownError;
    if (m_frameCounter == 0) {
        // The back buffer gets its size before the first command, which may already depend on it.
        if (PResult result = resize())
            return result;
    }
    ++m_frameCounter;
    return m_applicationScript->runNextCommand();
}

void PApplication::failRun(PResult reason)
{
    VUDAD_ASSERT(reason != Result::Ok);
    if (m_runFailure == Result::Ok)
        m_runFailure = reason;
    // The step after this one returns UnknownError because of the quit flag; the real reason is
    // found through getRunFailure.
    m_quit = 1;
}

bool PApplication::hasFinishedItsScript() const
{
    // The step is compared too, because a proxy without text can be attached while ordinary steps
    // run the program.
    return m_currentStep == &PApplication::scriptStep && m_applicationScript && m_applicationScript->hasFinished();
}

PResult PApplication::resize()
{
    PRenderContextLock lock;
    PRendering::PRenderInterface& renderInterface = PRendering::PRenderInterface::getInstance();
    uint32_t oldWidth = 0, oldHeight = 0, pitch = 0;
    // The old size has to be read before the new one is set, since the viewports are scaled by the
    // ratio of the two.
    renderInterface.getBackBufferSize(&oldWidth, &oldHeight, &pitch);
    const uint32_t width = static_cast<uint32_t>(m_options.m_width);
    const uint32_t height = static_cast<uint32_t>(m_options.m_height);
    renderInterface.setBackBufferSize(width, height);
    if (PResult result = m_renderer.setViewport(0, 0, m_options.m_width, m_options.m_height))
        return result;
    // A back buffer without a size gives no scale to carry the viewports over.
    const bool scale = (width != oldWidth || height != oldHeight) && oldWidth && oldHeight;
    // Multiplies before dividing to keep the integer ratio: a viewport at x 400 in a width of 800
    // lands at 400 * 1600 / 800 = 800 when the width becomes 1600. Dividing first would lose the
    // fraction. Results round down.
    for (uint32_t i = 0; i < m_viewports.getCount(); ++i) {
        PApplicationViewport& viewport = *m_viewports.m_els[i];
        const PResult result =
            scale ? viewport.fit(static_cast<uint32_t>(viewport.getX()) * width / oldWidth,
                                 static_cast<uint32_t>(viewport.getY()) * height / oldHeight,
                                 static_cast<uint32_t>(viewport.getWidth()) * width / oldWidth,
                                 static_cast<uint32_t>(viewport.getHeight()) * height / oldHeight)
                  : viewport.resized();
        if (result != Result::Ok)
            return result;
    }
    return Result::Ok;
}

// Takes things down roughly in reverse of initialize. Each failing phase is still reported when it
// happens, even though only the first code is returned.
PResult PApplication::terminate()
{
    VUDAD_ASSERT_MAIN_THREAD();
    PResult first = Result::Ok;
    // Outstanding drawing is completed before the viewports and the scene it may refer to are
    // destroyed.
    keepFirst(first, reportPhase(m_renderer.submit(), MessageError, "submit"));
    keepFirst(first, m_renderer.finish());

    for (uint32_t i = 0; i < m_viewports.getCount(); ++i)
        keepFirst(first, reportPhase(m_viewports.m_els[i]->terminate(), MessageError, "viewport terminate"));
    // Every viewport has been terminated by now; this deletes the objects and empties the array.
    releaseViewports();

    if (m_inputLog) {
        if (m_inputLog->isOpen()) {
            printMessage(MessageInfo, "INFO: Wrote %d bytes to log file: %s\n", m_inputLog->getWritten(),
                         commandLineSettings().m_inputLogFileName);
            m_inputLog->close();
        }
        delete m_inputLog;
        m_inputLog = nullptr;
    }

    keepFirst(first, reportPhase(exitScene(), MessageError, "exitScene"));
    keepFirst(first, reportPhase(exitApplication(), MessageError, "exitApplication"));
    keepFirst(first, m_world.releaseClassTable());

    // The render thread, the renderer and the ring buffer are all shut down before the memory
    // blocks they were given are freed.
    PRendering::PRenderThread::getInstance().terminate();
    m_renderer.terminate();
    // The block doubles as the sign that the ring buffer was initialised; without it there is
    // nothing to terminate.
    if (m_preprocessMemory) {
        keepFirst(first, PRendering::PPreprocessRingBuffer::getInstance().terminate());
        engineFree(m_preprocessMemory);
        m_preprocessMemory = nullptr;
    }
    engineFree(m_rendererMemory);
    m_rendererMemory = nullptr;
    m_jobRenderers.release();
    m_name.assign(nullptr);

    {
        // GL objects can only be released while the context is held, and the quad must go before
        // the render interface itself.
        PRenderContextLock lock;
        // The sprite module's quad is the one GL object a module keeps; its own terminate comes
        // after the window and the GL library are gone, too late for a GL call.
        if (PStaticObject<PSprite::PUtilitySprite>::isConstructed())
            PStaticObject<PSprite::PUtilitySprite>::get().releaseQuadMesh();
        PRendering::PRenderInterface::getInstance().terminate();
    }
    delete m_applicationScript;
    m_applicationScript = nullptr;
    m_inputMapper->terminate();
    keepFirst(first, reportPhase(PInput::Terminate(), MessageError, "PInput::Terminate()"));
    return first;
}

PTypedObject PApplication::GetApplicationForScript()
{
    return PTypedObject{PReflection::toHandle(getApplication()), getClassDescriptor<PApplication>()};
}

PResult PApplication::registerClasses()
{
    runClassRegistrations({getClassDescriptor<PApplication>(), getClassDescriptor<PApplicationViewport>()});
    registerInputClasses();
    return Result::Ok;
}

} // namespace Vudad::PFramework

// The quoted names are what scripts call, so changing one breaks the scripts that use it, while
// the C++ method behind it can be renamed freely.
VUDAD_CLASS_BEGIN(Vudad::PFramework::PApplication, Vudad::PBase, Abstract)
    VUDAD_FUNCTION("GetApplicationForScript", &Class::GetApplicationForScript)
    VUDAD_METHOD("getTotalElapsedTime", &Class::getTotalElapsedTime)
    VUDAD_METHOD("getElapsedTime", &Class::getElapsedTime)
    VUDAD_METHOD("getFrameCount", &Class::getFrameCount)
    VUDAD_MEMBER(m_world, 0)
    VUDAD_METHOD("getInput", &Class::getInput)
VUDAD_CLASS_END()

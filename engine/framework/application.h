#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/base.h"
#include "engine/core/pstring.h"
#include "engine/core/typed_object.h"
#include "engine/extras/world.h"
#include "engine/framework/command_line_options.h"
#include "engine/framework/input_mapper.h"
#include "engine/platform/result.h"
#include "engine/rendering/renderer.h"

namespace Vudad::PRendering {
struct PWindowContext;
}

namespace Vudad::PSerialization {
class PStreamWriterFile;
}

namespace Vudad::PFramework {

class PApplicationViewport;
class PApplicationScriptProxy;
struct PInputPlaybackEvent;
enum class PScriptSource;

// A line of the application's own in the input log, one per frame step, and what playback does
// with it: installed by the application at start, so the framework reaches the application's
// state only through it. Main thread only.
class PInputLogExtension
{
public:
    static constexpr uint32_t kParametersSize = 132; // as much as a played-back line keeps

    virtual ~PInputLogExtension() = default;
    // The line's type field: a name no other line type and no script command uses.
    virtual const char* getLineName() const = 0;
    // Called after a frame step's render with its frame number in the log: the parameter text of
    // this frame's line, or false when the frame has none. Called while input is logged or a
    // played-back log still holds lines of this name; skipFrameLine otherwise.
    virtual bool getFrameLine(int frame, char* parameters, uint32_t size) = 0;
    // A frame step whose line no one reads: nothing records it and no playback compares it.
    virtual void skipFrameLine() {}
    // A line of that name met by playback, with the frame it names, once the frame step of
    // that number has run (when the log and the run line up).
    virtual void playLine(int frame, const char* parameters) = 0;
};

// The program derives its application from this class, makes exactly one and overrides the
// phases; the framework runs everything around them. Main thread only.
class PApplication : public PBase
{
public:
    PApplication(); // becomes the application of the process
    virtual ~PApplication();
    PApplication(const PApplication&) = delete;
    PApplication& operator=(const PApplication&) = delete;

    static PApplication* getApplication();
    // Script function: the application as a PApplication whatever its own class; a null
    // object (nil in scripts) before there is one.
    static PTypedObject GetApplicationForScript();

    // The phases, in slot order. A non-zero result is an error code.
    virtual void focusGained() {}
    virtual void focusLost() {}
    // A fault of the program (the signal number and the platform's crash pointers), reported
    // from inside the signal handler when no debugger is attached: signal-safe work only.
    virtual void handleStructuredException(uint32_t code, void* exceptionPointers) {}
    virtual PResult registerClasses(); // the base enters the framework's reflected classes
    // Once the command line is accepted, before the engine starts: the application's own checks
    // of the run. A failure (told in one line) ends the program before anything starts.
    virtual PResult beginRun() { return Result::Ok; }
    virtual PResult initApplication(char** arguments, int count) { return Result::Ok; }
    virtual PResult initScene() { return Result::Ok; }
    virtual PResult animate() { return Result::Ok; }
    virtual PResult exitScene() { return Result::Ok; }
    virtual PResult exitApplication() { return Result::Ok; }
    virtual PResult preAnimate() { return Result::Ok; } // every frame after the input update
    virtual PResult render() { return Result::Ok; }
    virtual PResult resize(); // the base fits the back buffer and the viewports to the window

    PResult initialize(char** arguments, int count); // once the window and its context exist
    PResult step(); // one frame
    // The step while a script drives the run: one script command (a frame, when it says so).
    PResult scriptStep();
    PResult runCurrentStep() { return (this->*m_currentStep)(); }
    PResult terminate(); // every stage runs; the first failure is returned
    PResult screenshot(const char* fileName); // a 24-bit BMP of the back buffer

    void setWindowSize(int width, int height);
    void setResizePending() { m_resizePending = 1; }
    void clearResizePending() { m_resizePending = 0; }
    uint8_t setQuit(uint8_t quit) { return m_quit = quit; }
    uint8_t getQuit() const { return m_quit; }
    // Ends the run as failed (damaged data, a script command that could not be done): the
    // program quits and exits non-zero. The first reason stays.
    void failRun(PResult reason);
    PResult getRunFailure() const { return m_runFailure; }
    // Whether a script drives the run and has run out of commands, its normal end.
    bool hasFinishedItsScript() const;

    PRendering::PWindowContext* getWindowContext() const { return m_windowContext; }
    void setWindowContext(PRendering::PWindowContext* context) { m_windowContext = context; }
    PResult setApplicationName(const char* name) { return m_name.assign(name); }
    const char* getApplicationName() const { return m_name.c_str(); }

    PApplicationOptions& getOptions() { return m_options; }
    PRendering::PRenderer& getRenderer() { return m_renderer; }
    PRendering::PSceneContext& getSceneContext() { return m_sceneContext; }
    PWorld& getWorld() { return m_world; }
    // The application owns the viewport from then on; Result::OutOfMemory when the array cannot grow.
    PResult addViewport(PApplicationViewport* viewport);

    double getTotalElapsedTime() const { return m_totalElapsedTime; }
    double getElapsedTime() const { return m_frameTime; }
    int getFrameCount() const { return m_frameCounter; }
    void setFrameCount(int count) { m_frameCounter = count; }
    // The frame steps run so far: the frame counter less the steps a script took for its other
    // commands, so a script run and its replay count the same.
    int getFrameStepCount() const { return m_frameSteps; }
    // The number a log gives what is written now: the playback pass (with -input=) that plays it,
    // which comes before the next frame step. After a step, its state hash line's number.
    int logFrame() const;
    // Seconds per frame whatever the real time; 0 or below returns to real time from the
    // present total on.
    void setFixedTimeStep(float seconds);
    float getFixedTimeStep() const { return m_fixedTimeStep; }
    float getFrameRate() const { return m_frameRate; }
    bool isFrameRateValid() const { return m_frameRateValid != 0; }
    // Set by a RenderFrame command around the frame whose picture it reads.
    void setFrameRead(bool read) { m_frameRead = read ? 1 : 0; }
    // Whether the frame about to render goes unread: the run was told to draw only the frames its
    // screenshots may show (-draw=read), none reads this one, and none lies within `reach` frames,
    // which may still show this frame's picture (a transition starts from the frame before it).
    bool isFrameUnread(int reach) const;

    // The input state. Keys and pad buttons by their values (input_semantics.h), as the latch
    // and scripts left them; false for a slot or value out of range.
    PInputMapper* getInputMapper() const { return m_inputMapper; }
    bool isKeyDown(uint32_t keyValue, uint32_t keyboardSlot) const;
    bool isPadButtonDown(uint32_t buttonValue, uint32_t padSlot) const;
    float getInput(const char* actionName) const; // the value of the input action of that name
    // The script that drives the run, or null; while one is attached, focus loss leaves the keys.
    PApplicationScriptProxy* getApplicationScript() const { return m_applicationScript; }
    // Replaces the script (initialise does this for the command line); once the new script has
    // text, it drives the run in place of the ordinary step.
    void attachScript(const char* source, PScriptSource kind);
    // The display's size as the run sees it: the one a played-back log's display line gave,
    // else the screen's (false, both 0, when it cannot be asked). A run recorded with -log= writes
    // the screen's at its start, so that its playback sees the same wherever it plays.
    bool getDisplaySize(int* width, int* height) const;
    void setPlayedDisplaySize(int width, int height);
    // This frame's key and mouse changes into the input log; Result::NotFound when no input is
    // logged.
    PResult writeInputLog();
    // An event that playback has just applied into the input log, at the present frame, so that
    // a run driven by a log records a log that drives it again. Result::NotFound when no input
    // is logged.
    PResult writePlayedInput(const PInputPlaybackEvent& event);
    // Null uninstalls; the caller keeps ownership.
    void setInputLogExtension(PInputLogExtension* extension) { m_inputLogExtension = extension; }
    PInputLogExtension* getInputLogExtension() const { return m_inputLogExtension; }

private:
    void advanceClock();
    void attachPlayback(const char* fileName); // a script that plays the input log back
    void countFrameRate();
    PResult renderViewports();
    void releaseViewports();
    PResult writeScreenshot(const char* fileName);
    // The extension's line of the frame just stepped, into the log when input is logged.
    void writeFrameLine();

    uint8_t m_resizePending = 0;
    double m_totalElapsedTime = 0.0;
    double m_frameTime = 0.0;
    double m_timeBase = 0.0;
    PApplicationScriptProxy* m_applicationScript = nullptr; // owned
    float m_frameRate = 0.0f;
    int m_frameCounter = 0;
    // A log numbers its lines by the frame steps, not by the frame counter: a script's commands
    // other than its frames take steps of their own that playback has not.
    int m_frameSteps = 0;
    uint8_t m_frameRateValid = 0;
    uint8_t m_frameRead = 0;
    uint8_t m_quit = 0;
    PResult m_runFailure = Result::Ok;
    float m_fixedTimeStep = 0.0f; // 0: real time
    PRendering::PSceneContext m_sceneContext;
    PRendering::PRenderer m_renderer{&m_sceneContext};
    PRendering::PWindowContext* m_windowContext = nullptr;
    PResult (PApplication::*m_currentStep)() = &PApplication::step; // the script step replaces it
    PApplicationOptions m_options;
    PSerialization::PStreamWriterFile* m_inputLog = nullptr; // owned; only while input is logged
    PInputLogExtension* m_inputLogExtension = nullptr;
    PMouseState m_mouseWritten; // the mouse as the input log last recorded it
    int m_playedDisplaySize[2] = {}; // none while 0
    int m_vertexBufferSizes[2] = {0x100000, 0x40000};
    PArray<PApplicationViewport*> m_viewports;

public:
    PWorld m_world; // the scene world; reflected, so scripts reach it

private:
    void* m_rendererMemory = nullptr;
    void* m_preprocessMemory = nullptr;
    PRendering::PJobRenderers m_jobRenderers;
    PInputMapper* m_inputMapper = &m_inputMapperStorage;
    PInputMapper m_inputMapperStorage;
    PString m_name;
    // Frames and frame time since the frame rate was last measured.
    int m_frameRateFrames = 0;
    float m_frameRateTime = 0.0f;
};

} // namespace Vudad::PFramework

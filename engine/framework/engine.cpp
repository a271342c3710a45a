/*
 * Starts and stops the engine's global services in a fixed order. initializeEngine registers the
 * built-in classes, starts the modules, the clock and the thread pool, and numbers the classes
 * last; the first step to return a nonzero PResult ends the start with that code. terminateEngine
 * stops the modules, clock and pool before it removes the classes and the asset registry. One
 * flag, g_engineRunning, ties the two together and turns a repeated start or stop into a no-op.
 */
#include "engine/framework/engine.h"

#include "engine/core/asset_reference.h"
#include "engine/core/cluster.h"
#include "engine/core/cluster_dependency_list.h"
#include "engine/core/dynamic_class.h"
#include "engine/core/maths_reflection.h"
#include "engine/core/namespace.h"
#include "engine/core/script_timer.h"
#include "engine/core/thread_pool.h"
#include "engine/core/timer.h"
#include "engine/core/type_registry.h"
#include "engine/core/utility.h"
#include "engine/extras/camera.h"
#include "engine/extras/entity.h"
#include "engine/framework/static_engine_objects.h"
#include "engine/platform/assertion.h"
#include "engine/platform/thread.h"
#include "engine/rendering/gl/gl_classes.h"

#include <cstdlib>

namespace Vudad {

namespace {

// Touched without a lock; both functions that write it assert that they run on the main thread.
bool g_engineRunning = false;

void registerCoreClasses()
{
    runClassRegistrations({
        getClassDescriptor<PBase>(),
        getClassDescriptor<PNamespace>(),
        getClassDescriptor<PClassMember>(),
        getClassDescriptor<PClassDataMemberDynamic>(),
        getClassDescriptor<PClassDescriptor>(),
        getClassDescriptor<PClassDescriptorDynamic>(),
        getClassDescriptor<PCluster>(),
        getClassDescriptor<PEntity>(),
        getClassDescriptor<PComponent>(),
        getClassDescriptor<PWorldMatrix>(),
        getClassDescriptor<PCamera>(),
        getClassDescriptor<PCameraProjection>(),
        getClassDescriptor<PCameraPerspective>(),
        getClassDescriptor<PCameraOrthographic>(),
        getClassDescriptor<PString>(),
        getClassDescriptor<PAssetReference>(),
        getClassDescriptor<PAssetReferenceImport>(),
        getClassDescriptor<PTypedObject>(),
        getClassDescriptor<PClusterDependencyList>(),
        getClassDescriptor<PInstancesComponent>(),
        getClassDescriptor<PNameComponent>(),
        getClassDescriptor<PRandom::PRandomGenerator>(),
    });
}

// Built on first use; a name already registered is refused, which changes nothing.
void registerWrapperTypes()
{
    using namespace Vectormath::Scalar::Aos;
    for (PClassDescriptor* type :
         {getClassDescriptor<PTimer>(), getClassDescriptor<Vector3>(), getClassDescriptor<Vector4>(),
          getClassDescriptor<Quat>(), getClassDescriptor<Point3>(), getClassDescriptor<Matrix3>(),
          getClassDescriptor<Matrix4>(), getClassDescriptor<PMatrix4>(), getClassDescriptor<PMatrix4x3>()})
        registerClassDescriptor(type);
}

PResult initializeModules()
{
    // The modules form a linked list. The first failure ends the walk, so the modules after it are
    // not initialized.
    for (PUtility* module = PUtility::getFirst(); module; module = module->next)
        if (PResult result = module->initialize())
            return result;
    return Result::Ok;
}

PResult startThreadPool()
{
    // The limits are set on the class before the pool is fetched and started.
    PThreadPool::setScratchSize(0x40000);
    PThreadPool::setStackSize(0x8000);
    PThreadPool::setMaxJobs(2048);
    return PThreadPool::getThreadPool()->start();
}

} // namespace

PResult initializeEngine()
{
    VUDAD_ASSERT_MAIN_THREAD();
    VUDAD_ASSERT_MSG(areStaticEngineObjectsConstructed(), "the static objects are built before the engine starts");
    // A second start reports success without repeating a step.
    if (g_engineRunning)
        return Result::Ok;
    initialiseAssetRegistry();
    registerCoreClasses();
    registerWrapperTypes();
    if (PResult result = initializeModules())
        return result;
    if (PResult result = PRendering::registerGLClasses())
        return result;
    if (PResult result = initializeTimer())
        return result;
    // Reads the clock, so it follows the successful initializeTimer.
    setEngineStartTime(getElapsedSeconds());
    if (PResult result = startThreadPool())
        return result;
    registerCoreTypes();
    registerClassDescriptor(getClassDescriptor<PBase>());
    PNamespace::GetGlobalNamespace().beginInitialisation();
    // Numbering comes after all the registrations above, so the classes they add are already
    // there.
    if (PResult result = PClassDescriptor::assignClassIndices())
        return result;
    // Once per process: every later start and stop pairs up by itself.
    static const bool stopAtExit = (std::atexit(&terminateEngine), true);
    (void)stopAtExit;
    // Set only after the last step: after a failed start terminateEngine returns at once, and
    // another initializeEngine goes through all the steps again from the top.
    g_engineRunning = true;
    return Result::Ok;
}

void terminateEngine()
{
    VUDAD_ASSERT_MAIN_THREAD();
    // The exit handler calls this too, so after an explicit stop the call at exit ends here.
    if (!g_engineRunning)
        return;
    // Modules stop in the order they were started, not in reverse, and while the clock, thread
    // pool and class registrations still exist.
    for (PUtility* module = PUtility::getFirst(); module; module = module->next)
        module->terminate();
    terminateTimer();
    PThreadPool::getThreadPool()->stop();
    PNamespace::GetGlobalNamespace().removeAllClasses();
    terminateAssetRegistry();
    g_engineRunning = false;
}

bool isEngineRunning()
{
    return g_engineRunning;
}

} // namespace Vudad

/*
 * Keeps the worker count in one unsynchronised variable, stored as given, zero included.
 */
#include "engine/framework/worker_count.h"

namespace Vudad {

namespace {

unsigned g_workerThreadCount = 1;

} // namespace

void setWorkerThreadCount(unsigned count)
{
    g_workerThreadCount = count;
}

unsigned getWorkerThreadCount()
{
    return g_workerThreadCount;
}

} // namespace Vudad

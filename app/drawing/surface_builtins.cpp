/*
 * Thin layer that turns GML numbers and index records into calls on the installed surface manager,
 * doing nothing when none is installed.
 */
#include "app/drawing/surface_builtins.h"

#include <new>

#include "app/drawing/surface_manager.h"
#include "gml/arithmetic.h"
#include "gml/payloads.h"

using namespace shell;

namespace {

// The application's surface manager is the only implementation of the runtime's surface slots.
SurfaceManager* surfaces()
{
    return static_cast<SurfaceManager*>(gml::installedSurfaceSlots());
}

} // namespace

gml::IndexRecord* surface_create(double w, double h)
{
    SurfaceManager* manager = surfaces();
    const int32_t slot = manager ? manager->AcquireSurface(gml::truncateToInt(w), gml::truncateToInt(h)) : -1;
    auto* record = new (std::nothrow) gml::IndexRecord{slot};
    // Without a record nobody could ever release the slot, so it goes back here; a slot of 0 or
    // more also proves that manager is not null.
    if (!record && slot >= 0)
        manager->ReleaseSurface(slot);
    return record;
}

void surface_set_target(const gml::IndexRecord* surface)
{
    SurfaceManager* manager = surfaces();
    if (manager && surface && surface->index != -1)
        manager->SetTarget(surface->index);
}

void surface_reset_target()
{
    if (SurfaceManager* manager = surfaces())
        manager->ResetTarget();
}

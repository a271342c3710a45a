/*
 * Finds engine clusters by name in a fixed table of slots and reads missing ones from the archive
 * on request. A slot is taken exactly while its m_cluster is set, so each failure after a slot is
 * claimed goes through freeSlot to give it back. Callers get bare pointers that the manager owns,
 * with no count of users: one Release deletes the cluster for everyone who loaded that name.
 */
#include "app/cluster_manager.h"

#include <new>

#include "engine/core/cluster.h"
#include "engine/core/log.h"
#include "engine/serialization/cluster_loader.h"

namespace shell {

ClusterManager::ClusterManager(ArchiveManager* archive) : m_archive(archive) {}

ClusterManager::~ClusterManager()
{
    for (Slot& slot : m_slots)
        freeSlot(slot);
}

void ClusterManager::freeSlot(Slot& slot)
{
    if (slot.m_cluster) {
        slot.m_cluster->deleteAllInstances();
        delete slot.m_cluster;
    }
    slot.m_cluster = nullptr;
    slot.m_name.clear();
}

Vudad::PCluster* ClusterManager::Load(const char* name, bool create)
{
    for (Slot& slot : m_slots) {
        if (slot.m_cluster && slot.m_name == name)
            return slot.m_cluster;
    }
    if (!create)
        return nullptr;
    Slot* free = nullptr;
    // The search goes on where the last one stopped and makes at most one lap. m_nextSlot moves
    // before the slot is tested, so it ends one past the slot taken: from 1023 it looks at slot
    // 1023, then wraps to 0.
    for (uint32_t looked = 0; looked < kSlotCount && !free; ++looked) {
        Slot& slot = m_slots[m_nextSlot];
        m_nextSlot = (m_nextSlot + 1) % kSlotCount;
        if (!slot.m_cluster)
            free = &slot;
    }
    if (!free) {
        Vudad::printMessage(Vudad::MessageInfo, "ClusterManager: no free slot for cluster %s\n", name);
        return nullptr;
    }
    free->m_name = name;
    const std::string path = std::string("GL/") + name + ".vudad";
    free->m_cluster = new (std::nothrow) Vudad::PCluster;
    if (!free->m_cluster) {
        Vudad::printMessage(Vudad::MessageInfo, "Failed to load cluster! (OOM?)\n");
        freeSlot(*free);
        return nullptr;
    }
    Vudad::printMessage(Vudad::MessageInfo, "Loading cluster %s from archive\n", path.c_str());
    // Read from the file as the cluster takes it: a texture's bytes are never all in memory beside
    // the texture itself.
    ArchiveEntryReader stream;
    if (!m_archive || !m_archive->OpenEntry(path, stream)) {
        Vudad::printMessage(Vudad::MessageInfo, "ClusterManager: the archive has no cluster %s\n", path.c_str());
        freeSlot(*free);
        return nullptr;
    }
    // A failed read may leave the cluster partly filled, so it is deleted and not kept under its
    // name.
    const Vudad::PResult result = Vudad::PSerialization::loadClusterFromStream(stream, *free->m_cluster);
    if (result != Vudad::Result::Ok) {
        Vudad::printMessage(Vudad::MessageInfo, "ClusterManager: cluster %s cannot be loaded: %s\n", path.c_str(),
                            Vudad::describeResult(result));
        freeSlot(*free);
        return nullptr;
    }
    return free->m_cluster;
}

void ClusterManager::Release(Vudad::PCluster* cluster)
{
    if (!cluster)
        return;
    // A cluster sits in at most one slot, so the first match ends the search.
    for (Slot& slot : m_slots) {
        if (slot.m_cluster == cluster) {
            freeSlot(slot);
            return;
        }
    }
}

uint32_t ClusterManager::GetLoadedCount() const
{
    uint32_t count = 0;
    for (const Slot& slot : m_slots)
        count += slot.m_cluster != nullptr;
    return count;
}

} // namespace shell

#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "assets/archive_manager.h"

namespace Vudad {
class PCluster;
}

namespace shell {

// The engine clusters of the game (images, effects, atlases) by name, each loaded once from the
// archive entry "GL/<name>.vudad" and kept in one of 1024 slots. No lock: the loading thread and
// the main thread never load at the same time.
class ClusterManager
{
public:
    static constexpr uint32_t kSlotCount = 1024;

    explicit ClusterManager(ArchiveManager* archive);
    ~ClusterManager(); // deletes every cluster still loaded
    ClusterManager(const ClusterManager&) = delete;
    ClusterManager& operator=(const ClusterManager&) = delete;

    // The cluster of that name; when it is not loaded and create is set, loads it from the archive
    // file, keeping none of the entry's bytes (the cluster copies what it needs, the device its
    // textures).
    // Null, with a log line and the slot left free, when every slot is taken, the archive lacks
    // the entry or the cluster cannot be read.
    Vudad::PCluster* Load(const char* name, bool create);
    // Frees the slot and deletes the cluster; nothing for null or a cluster not held here.
    void Release(Vudad::PCluster* cluster);
    uint32_t GetLoadedCount() const;

private:
    struct Slot
    {
        Vudad::PCluster* m_cluster = nullptr;
        std::string m_name;
    };

    void freeSlot(Slot& slot);

    uint32_t m_nextSlot = 0;
    std::array<Slot, kSlotCount> m_slots;
    ArchiveManager* m_archive;
};

} // namespace shell

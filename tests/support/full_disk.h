#pragma once

// A full disk and a writer cut off in the middle of its write, both through the file size limit,
// which leaves the writer's folder and its path as they are (a temporary on /dev/full was a link,
// which the replace step no longer follows). Past the limit a write that would make a file larger
// fails, as on a full disk (EFBIG, its signal ignored); with the signal at its default the system
// ends the writer there instead, part of its bytes written.
#include <csignal>

#include <sys/resource.h>

namespace vtest {

// While it lives, every write of this process that would make a file larger than bytes fails.
class FullDisk
{
public:
    explicit FullDisk(rlim_t bytes = 0)
    {
        getrlimit(RLIMIT_FSIZE, &m_limit);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = m_limit;
        full.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_handler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_limit{};
    void (*m_handler)(int) = SIG_DFL;
};

// For a forked writer, in the child: the system kills it (SIGXFSZ) at its first write past bytes.
inline void killWritesPast(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit cut{};
    getrlimit(RLIMIT_FSIZE, &cut);
    cut.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cut);
}

} // namespace vtest

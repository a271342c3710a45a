#pragma once

// Tests that need the system's permission bits to hold, where the tests may run as root: root
// reads and lists any folder (its permission override), so a folder "the player may write but
// not list" is one only for a process without that override.
#include <linux/capability.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vtest {

// Runs run() in a child process whose permission override (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH) is dropped, and answers its value (0 to 255), or -1 when the child could not
// drop it or did not end by itself. Only the child's files and exit code reach the caller.
template <typename Run> int runWithoutOverridingPermissions(Run run)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (syscall(SYS_capget, &header, data) != 0)
            _exit(255);
        // Both capabilities are in the first 32.
        constexpr __u32 kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective &= ~kOverride;
        data[0].permitted &= ~kOverride;
        data[0].inheritable &= ~kOverride;
        if (syscall(SYS_capset, &header, data) != 0)
            _exit(255);
        _exit(run() & 0xFF);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

} // namespace vtest

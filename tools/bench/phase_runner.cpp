/*
 * Starts a program as a child process in a given folder, polls it until it exits or overruns its
 * limit, and collects its exit status and peak memory. The pid from spawnIn goes to waitForExit or
 * stopChild, which reap the child. Both take a failed fork's -1 without touching any process.
 */
#include "tools/bench/phase_runner.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "tools/bench/bench_common.h"

namespace bench {

pid_t spawnIn(const std::string& folder, const std::vector<std::string>& arguments, const std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // The folder changes first, so a relative output name lands inside it.
        const int log = chdir(folder.c_str()) == 0 ? open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
        if (log >= 0 && dup2(log, STDOUT_FILENO) >= 0 && dup2(log, STDERR_FILENO) >= 0)
            execv(argv[0], argv.data());
        std::perror(arguments[0].c_str());
        // _exit skips the exit handlers and stdio buffers inherited from the parent; waitForExit
        // then returns 127.
        _exit(127);
    }
    return child;
}

int waitForExit(pid_t child, double timeLimitSeconds, long* peakKilobytes)
{
    // To wait4, -1 would mean any child.
    if (child <= 0)
        return -1;
    const int64_t deadline = nowTicks() + int64_t(timeLimitSeconds * 1e9);
    for (;;) {
        int status = 0;
        rusage usage{};
        // WNOHANG makes this return 0 while the child still runs, which leads on to the deadline
        // check and the sleep.
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) {
            if (peakKilobytes)
                *peakKilobytes = usage.ru_maxrss;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0)
            return -1;
        if (nowTicks() > deadline) {
            std::fprintf(stderr, "vellmark-bench: process %d ran past %.0f s and is stopped\n", int(child),
                         timeLimitSeconds);
            stopChild(child, peakKilobytes);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void stopChild(pid_t child, long* peakKilobytes)
{
    if (child <= 0)
        return;
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    // This wait blocks until the killed child is reaped, so no zombie stays.
    if (wait4(child, &status, 0, &usage) == child && peakKilobytes)
        *peakKilobytes = usage.ru_maxrss;
}

std::string programPath()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

} // namespace bench

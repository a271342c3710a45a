#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Child processes of the benchmark: each started in its folder, waited for with a time limit.
namespace bench {

// The program with its arguments (argument 0 included) in the folder, its standard output and
// error into the file output there; -1 when it cannot start.
pid_t spawnIn(const std::string& folder, const std::vector<std::string>& arguments, const std::string& output);
// The child's exit status, or -1 when it failed to exit normally or within the time limit (then
// it is killed). peakKilobytes, when given, receives the child's peak resident memory.
int waitForExit(pid_t child, double timeLimitSeconds, long* peakKilobytes = nullptr);
// Stops a child that the benchmark started and reaps it; its peak resident memory as above.
void stopChild(pid_t child, long* peakKilobytes = nullptr);

// This program's own path, to start its phases.
std::string programPath();

} // namespace bench

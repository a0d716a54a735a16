// Whether a process or thread is stuck opening a FIFO that has no other end,
// read from where the kernel has it sleep: a hang is told by that, never by
// how long the machine has taken so far.
#pragma once

#include <string>
#include <vector>

// `task` is "/proc/PID" or "/proc/self/task/TID".
bool WaitsForFifoPartner(const std::string& task);
// The thread id of the calling thread, for /proc/self/task/TID.
int CurrentThreadId();
// The process ids of this process's children.
std::vector<int> ChildProcesses();

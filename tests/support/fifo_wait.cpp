#include "support/fifo_wait.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

bool WaitsForFifoPartner(const std::string& task) {
    std::ifstream in(task + "/wchan");
    std::string where;
    in >> where;
    // The open of a FIFO sleeps here until the other end is opened; older
    // kernels name the pipe's own wait.
    return where == "wait_for_partner" || where == "fifo_open" || where == "pipe_wait";
}

int CurrentThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

std::vector<int> ChildProcesses() {
    std::vector<int> children;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream in(task.path() / "children");
        for (int pid; in >> pid;) children.push_back(pid);
    }
    return children;
}

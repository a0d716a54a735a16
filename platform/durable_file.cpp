// Making a written file durable before it replaces another.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform.h"

int SyncFileToDisk(FILE* file) {
    if (!file || std::fflush(file) != 0) return -1;
    int descriptor = fileno(file);
    if (descriptor < 0) return -1;
    while (fsync(descriptor) != 0) {
        if (errno != EINTR) return -1;
    }
    return 0;
}

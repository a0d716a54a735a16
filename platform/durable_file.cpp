// Making a written file durable before it replaces another, and the
// replacement itself: a file of its own beside the one replaced, renamed over
// it, the folder synced after.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "internal.h"
#include "platform.h"

namespace {

// More links in a row than this is a loop, as the kernel counts it.
constexpr int MAX_LINKS = 40;
// Names tried before a store gives up: each is new, so only files planted at
// random names, or another game storing at the same moment, can take one.
constexpr int NAME_TRIES = 16;
// The replaced file's name is cut to this in the temporary name, so the
// whole stays within a folder entry's 255 bytes.
constexpr size_t NAME_KEPT = 200;

std::string plannedName;  // tests only

// The file `path` leads to through any symbolic links, existing or not: a
// save kept elsewhere through a link stays there. False (with the reason in
// `error`) for a loop or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& target, int& error) {
    std::string current = path;
    for (int hop = 0; hop <= MAX_LINKS; ++hop) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0) {
            // Not there yet: it is created under this name.
            if (errno != ENOENT) return error = errno, false;
            target = current;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = current;
            return true;
        }
        char link[4096];
        ssize_t length = readlink(current.c_str(), link, sizeof link);
        if (length <= 0 || length >= static_cast<ssize_t>(sizeof link)) return error = ENAMETOOLONG, false;
        std::string next(link, static_cast<size_t>(length));
        // A relative link is read from the folder that holds it.
        size_t slash = current.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = current.substr(0, slash + 1) + next;
        current = next;
    }
    return error = ELOOP, false;
}

std::string RandomHex() {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        static std::atomic<uint64_t> counter{0};
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        bits = (uint64_t(getpid()) << 40) ^ (uint64_t(now.tv_nsec) << 8) ^ uint64_t(now.tv_sec) ^ ++counter;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

bool CopyName(char (&into)[FILE_REPLACEMENT_NAME_SIZE], const std::string& name) {
    if (name.size() >= sizeof into) return false;
    std::memcpy(into, name.c_str(), name.size() + 1);
    return true;
}

void CloseFolder(FileReplacement* replacement) {
    if (replacement->folder >= 0) ::close(replacement->folder);
    replacement->folder = -1;
}

}  // namespace

int SyncFileToDisk(FILE* file) {
    if (!file || std::fflush(file) != 0) return -1;
    int descriptor = fileno(file);
    if (descriptor < 0) return -1;
    while (fsync(descriptor) != 0) {
        if (errno != EINTR) return -1;
    }
    return 0;
}

int BeginFileReplacement(const char* path, FileReplacement* replacement) {
    if (!replacement) return EINVAL;
    *replacement = FileReplacement();
    if (!path || !*path) return EINVAL;
    std::string target;
    int error = 0;
    if (!FollowLinks(path, target, error)) return error;
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty() || name == "." || name == ".." || !CopyName(replacement->name, name)) return EINVAL;
    replacement->folder = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (replacement->folder < 0) return errno;
    // Only a regular file is replaced; so is nothing, where none is there yet.
    struct stat info;
    if (fstatat(replacement->folder, replacement->name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        CloseFolder(replacement);
        return ENXIO;
    }
    // Created anew, never opened: whatever lies under the name already, a
    // link or a file, makes the name taken and another is tried.
    error = EEXIST;
    for (int attempt = 0; attempt < NAME_TRIES && error == EEXIST; ++attempt) {
        std::string temporary = name.substr(0, NAME_KEPT) + "." + RandomHex() + ".tmp";
        if (!plannedName.empty()) temporary = std::exchange(plannedName, std::string());
        if (!CopyName(replacement->temporary, temporary)) {
            error = ENAMETOOLONG;
            break;
        }
        int fd = openat(replacement->folder, replacement->temporary,
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            continue;
        }
        replacement->file = fdopen(fd, "wb");
        if (replacement->file) return 0;
        error = errno != 0 ? errno : EIO;
        ::close(fd);
        unlinkat(replacement->folder, replacement->temporary, 0);
        break;
    }
    replacement->temporary[0] = 0;
    CloseFolder(replacement);
    return error;
}

int RenameFileReplacement(FileReplacement* replacement) {
    if (!replacement || replacement->folder < 0 || !replacement->temporary[0]) return -1;
    if (renameat(replacement->folder, replacement->temporary, replacement->folder, replacement->name) != 0) return -1;
    replacement->temporary[0] = 0;
    return 0;
}

int SyncFileReplacementFolder(FileReplacement* replacement) {
    if (!replacement || replacement->folder < 0) return -1;
    int result = 0;
    while (fsync(replacement->folder) != 0) {
        if (errno == EINTR) continue;
        // A file system that cannot sync a folder has nothing more to write.
        if (errno != EINVAL && errno != ENOTSUP) result = -1;
        break;
    }
    CloseFolder(replacement);
    return result;
}

void AbandonFileReplacement(FileReplacement* replacement) {
    if (!replacement) return;
    if (replacement->file) std::fclose(replacement->file);
    replacement->file = nullptr;
    if (replacement->folder >= 0 && replacement->temporary[0]) unlinkat(replacement->folder, replacement->temporary, 0);
    replacement->temporary[0] = 0;
    CloseFolder(replacement);
}

namespace platform::test {
void PlanTemporaryName(const std::string& name) { plannedName = name; }
}  // namespace platform::test

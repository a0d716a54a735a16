// Files: the ones read through the data archive (an open file is its whole
// entry in memory, which the archive bounds, and a read position), and the
// one gate every other file the game or the scripted mode opens goes through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "internal.h"
#include "platform.h"

namespace {

constexpr int MAX_OPEN_FILES = 1024;

struct OpenFile {
    int generation = 0;
    bool open = false;
    std::vector<uint8_t> data;
    long long position = 0;
};

struct FileTable {
    std::mutex mutex;
    std::vector<OpenFile> slots;
    // A freed slot is handed out again at once; its generation keeps the old
    // handle from reaching the new file.
    std::vector<int> freeSlots;
};

FileTable& Table() {
    static FileTable* table = new FileTable;
    return *table;
}

OpenFile* Find(FileTable& t, int handle) {
    if (platform::HandleKindOf(handle) != platform::HANDLE_FILE) return nullptr;
    int slot = platform::HandleSlot(handle);
    if (slot >= static_cast<int>(t.slots.size())) return nullptr;
    OpenFile& file = t.slots[static_cast<size_t>(slot)];
    if (!file.open || file.generation != platform::HandleGeneration(handle)) return nullptr;
    return &file;
}

}  // namespace

int FileRead_open(const wchar_t* filePath, int) {
    if (!filePath) return 0;
    // Reading is synchronous whatever the flag says; the map loads need it so.
    std::vector<uint8_t> data;
    if (!platform::ArchiveReadFile(filePath, data)) return 0;
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    int slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else if (static_cast<int>(t.slots.size()) < MAX_OPEN_FILES) {
        slot = static_cast<int>(t.slots.size());
        t.slots.emplace_back();
    } else {
        return 0;
    }
    OpenFile& file = t.slots[static_cast<size_t>(slot)];
    file.generation = (file.generation + 1) & 0x3FF;
    file.open = true;
    file.data = std::move(data);
    file.position = 0;
    return platform::MakeHandle(platform::HANDLE_FILE, file.generation, slot);
}

long long FileRead_seek(int fileHandle, long long offset, int origin) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    OpenFile* file = Find(t, fileHandle);
    if (!file) return -1;
    long long base;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = file->position; break;
    case SEEK_END: base = static_cast<long long>(file->data.size()); break;
    default: return -1;
    }
    long long target;
    if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
    // A position past the end is allowed, as with stdio; reads there return 0.
    file->position = target;
    return 0;
}

int FileRead_read(void* buffer, int readSize, int fileHandle) {
    if (readSize < 0 || (readSize > 0 && !buffer)) return -1;
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    OpenFile* file = Find(t, fileHandle);
    if (!file) return -1;
    long long size = static_cast<long long>(file->data.size());
    long long available = file->position < size ? size - file->position : 0;
    int count = static_cast<int>(std::min<long long>(readSize, available));
    if (count > 0) std::memcpy(buffer, file->data.data() + file->position, static_cast<size_t>(count));
    file->position += count;
    return count;
}

int FileRead_close(int fileHandle) {
    FileTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    OpenFile* file = Find(t, fileHandle);
    // The game closes handle 0 after a failed open and closes some files
    // twice; both must leave every other file alone.
    if (!file) return -1;
    file->open = false;
    file->data = std::vector<uint8_t>();
    file->position = 0;
    t.freeSlots.push_back(platform::HandleSlot(fileHandle));
    return 0;
}

// ---- Plain files --------------------------------------------------------------

namespace platform {

int OpenRegularFile(const char* path, int flags, int* error) {
    int failure = EINVAL;
    int fd = -1;
    if (path && *path) {
        // O_NONBLOCK: a FIFO named like a game file must not wait for a
        // writer (or a reader) before the test below can refuse it.
        fd = ::open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
        failure = errno;
    }
    if (fd >= 0) {
        struct stat info;
        bool known = fstat(fd, &info) == 0;
        if (known && S_ISREG(info.st_mode)) {
            int status = fcntl(fd, F_GETFL);
            if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
            return fd;
        }
        // A FIFO, a device or a folder is no file of the game's: the same
        // failure as a missing one.
        ::close(fd);
        failure = known && S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    }
    if (error) *error = failure != 0 ? failure : EIO;
    return -1;
}

int OpenOutputFile(const char* path, bool append, std::string* problem) {
    auto fail = [problem](const char* why) {
        if (problem) *problem = why;
        return -1;
    };
    if (!path || !*path) return fail("no file name");
    const int mode = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : 0);
    // Twice at most: a file that appears between the two opens is opened
    // again as an existing one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_NONBLOCK: a FIFO without a reader fails at once, one with a
        // reader opens and is refused below; neither waits.
        int fd = ::open(path, mode | O_NONBLOCK);
        if (fd >= 0) {
            struct stat info;
            if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                ::close(fd);
                return fail("not a regular file");
            }
            // Writing it would change the file of its other name too.
            if (info.st_nlink > 1) {
                ::close(fd);
                return fail("a file with another name (a hard link)");
            }
            int status = fcntl(fd, F_GETFL);
            if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
            if (!append && ftruncate(fd, 0) != 0) {
                ::close(fd);
                return fail(std::strerror(errno));
            }
            return fd;
        }
        if (errno == ELOOP) return fail("a symbolic link");
        if (errno == ENXIO) return fail("not a regular file");
        if (errno != ENOENT) return fail(std::strerror(errno));
        // Not there: made here, and only here. A link of any kind under the
        // name, a dangling one too, makes this fail.
        fd = ::open(path, mode | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return fail(std::strerror(errno));
    }
    return fail("a symbolic link");
}

std::string EscapeLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

bool ReadRegularFile(const std::string& path, long long limit, std::vector<uint8_t>& out, std::string* problem) {
    out.clear();
    int error = 0;
    int fd = OpenRegularFile(path.c_str(), O_RDONLY, &error);
    if (fd < 0) {
        if (problem) *problem = error == ENXIO ? "not a regular file" : std::strerror(error);
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    if (ok && info.st_size > limit) {
        if (problem) *problem = "larger than " + std::to_string(limit) + " bytes";
        ::close(fd);
        return false;
    }
    if (ok) {
        // A file that grows while it is read is read as far as it was.
        out.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < out.size()) {
            ssize_t got = ::read(fd, out.data() + done, out.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        out.resize(done);
    }
    ::close(fd);
    if (!ok) {
        if (problem) *problem = "cannot be read";
        out.clear();
    }
    return ok;
}

}  // namespace platform

// save.dat and the presence test of data.bin come through here, so neither can
// block on a FIFO nor read a device.
errno_t fopen_s(FILE** file, const char* name, const char* mode) {
    if (!file) return EINVAL;
    *file = nullptr;
    if (!name || !mode) return EINVAL;
    int flags;
    switch (mode[0]) {
    case 'r': flags = 0; break;
    case 'w': flags = O_CREAT | O_TRUNC; break;
    case 'a': flags = O_CREAT | O_APPEND; break;
    default: return EINVAL;
    }
    bool update = std::strchr(mode, '+') != nullptr;
    flags |= update ? O_RDWR : (mode[0] == 'r' ? O_RDONLY : O_WRONLY);
    if (std::strchr(mode, 'x')) flags |= O_EXCL;
    int error = 0;
    int fd = platform::OpenRegularFile(name, flags, &error);
    if (fd < 0) return error;
    // The descriptor already truncates or appends as asked; the stream only
    // needs the direction.
    char streamMode[4] = {mode[0], update ? '+' : 'b', 'b', 0};
    *file = fdopen(fd, streamMode);
    if (*file) return 0;
    error = errno;
    ::close(fd);
    return error != 0 ? error : EIO;
}

// The data archive as the game's paths see it. Once the archive extension is
// set, a path whose first component is "data" (any case) names an entry of
// "data.bin" in the current directory: "data/texture/tile.png" is the entry
// "texture/tile.png". Every other path is an ordinary file.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "archive_format.h"
#include "internal.h"
#include "platform.h"

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec modified = {};
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};

struct ArchiveState {
    std::mutex mutex;
    std::string extension;  // empty: no path maps into an archive
    std::string key;        // empty: not set, nothing opens
    std::string pathOverride;
    // The archive opened for (openPath, openKey) as the file was then; readers
    // in flight keep their copy alive across a reopen.
    std::shared_ptr<archive::Reader> reader;
    std::string openPath;
    std::string openKey;
    FileIdentity openIdentity;
    std::string lastFailure;  // reported once, not on every load
};

// Never destroyed: loader threads may still read while the process exits.
ArchiveState& State() {
    static ArchiveState* state = new ArchiveState;
    return *state;
}

// Game paths and the key are ASCII; anything else is carried as UTF-8.
std::string ToUtf8(const wchar_t* text) { return platform::WideToUtf8(std::wstring(text)); }

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

bool Identify(const std::string& path, FileIdentity* identity) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    identity->device = info.st_dev;
    identity->inode = info.st_ino;
    identity->size = info.st_size;
    identity->modified = info.st_mtim;
    return true;
}

// The archive for the current path and key, opened on first use and again
// whenever the key, the path or the file itself has changed.
std::shared_ptr<archive::Reader> CurrentArchive() {
    ArchiveState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.key.empty()) return nullptr;
    std::string path = s.pathOverride.empty() ? "data." + s.extension : s.pathOverride;
    FileIdentity identity;
    bool exists = Identify(path, &identity);
    if (s.reader && exists && path == s.openPath && s.key == s.openKey && identity == s.openIdentity) return s.reader;
    s.reader.reset();
    auto reader = std::make_shared<archive::Reader>();
    std::string error;
    if (!exists || !reader->Open(path, s.key, &error)) {
        if (error.empty()) error = path + ": not found";
        if (error != s.lastFailure) {
            std::fprintf(stderr, "archive: %s\n", error.c_str());
            s.lastFailure = error;
        }
        return nullptr;
    }
    s.lastFailure.clear();
    s.reader = reader;
    s.openPath = path;
    s.openKey = s.key;
    s.openIdentity = identity;
    return reader;
}

bool ReadPlainFile(const std::string& path, std::vector<uint8_t>& out) {
    return platform::ReadRegularFile(path, static_cast<long long>(archive::MAX_ENTRY_SIZE), out);
}

}  // namespace

int SetDXArchiveExtension(const wchar_t* extension) {
    ArchiveState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.extension = extension ? ToUtf8(extension) : std::string();
    return 0;
}

int SetDXArchiveKeyString(const wchar_t* keyString) {
    ArchiveState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.key = keyString ? ToUtf8(keyString) : std::string();
    return 0;
}

namespace platform {

namespace {

// The game's path as a name to look up: true with the entry's name when the
// path maps into the archive, false with the plain file's path otherwise.
bool MapPath(const std::wstring& path, std::string* name) {
    *name = ToUtf8(path.c_str());
    for (char& c : *name)
        if (c == '\\') c = '/';
    size_t start = 0;
    while (name->compare(start, 2, "./") == 0) start += 2;
    size_t slash = name->find('/', start);
    bool mapped;
    {
        ArchiveState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        mapped = !s.extension.empty() && slash != std::string::npos &&
                 EqualsIgnoringCase(name->substr(start, slash - start), "data");
    }
    if (mapped) *name = name->substr(slash + 1);
    return mapped;
}

}  // namespace

bool ArchiveReadFile(const std::wstring& path, std::vector<uint8_t>& out) {
    out.clear();
    std::string name;
    if (!MapPath(path, &name)) return !name.empty() && ReadPlainFile(name, out);
    std::shared_ptr<archive::Reader> reader = CurrentArchive();
    return reader && reader->Read(name, out);
}

bool ArchiveOpenPart(const std::wstring& path, ArchivePart& out) {
    out = ArchivePart();
    std::string name;
    if (!MapPath(path, &name)) return false;
    std::shared_ptr<archive::Reader> reader = CurrentArchive();
    if (!reader || !reader->Size(name, &out.size)) return false;
    out.reader = std::move(reader);
    out.name = std::move(name);
    return true;
}

bool ArchiveReadPart(const ArchivePart& part, uint64_t position, uint8_t* out, size_t size) {
    return part.reader && part.reader->ReadPart(part.name, position, out, size);
}

namespace test {
void SetArchivePath(const std::string& path) {
    ArchiveState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.pathOverride = path;
    s.reader.reset();
    s.lastFailure.clear();
}
}  // namespace test

}  // namespace platform

// Files read through the data archive. An open file is its whole entry in
// memory (the archive bounds it) and a read position.
#include <algorithm>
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

#include "support/hostile_data.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/archive_format.h"
#include "support/game_run.h"

namespace layout = archive::layout;

namespace {

// Reads the lowest byte first in the file by starting at the highest: bytes 10 00 ... 00 (hex)
// give 16. The caller must make sure that eight bytes exist from `at` on.
uint64_t GetU64(const std::vector<uint8_t>& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}
// Each shift brings the next byte down and the cast cuts off the rest, so 0x0102 is stored as 02
// 01 followed by six zeros.
void PutU64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The checksum of `size` zero bytes of entry data as the reader sees them:
// the keystream of the entry, unscrambled from zeros.
uint32_t CrcOfHole(const std::string& key, uint32_t nonce, uint64_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<uint8_t> chunk;
    for (uint64_t at = 0; at < size; at += chunk.size()) {
        // Works in pieces of at most 1 MiB, so a huge declared size needs no matching memory: 2.5
        // MiB takes two full pieces and a half one.
        chunk.assign(static_cast<size_t>(std::min<uint64_t>(size - at, 1u << 20)), 0);
        // Passing `at` continues the keystream where the last piece ended; starting each piece at
        // 0 would give another checksum.
        archive::ApplyKeystream(key, nonce, at, chunk.data(), chunk.size());
        crc = crc32(crc, chunk.data(), static_cast<uInt>(chunk.size()));
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace

bool WriteSampleArchiveWith(const std::string& path, const std::map<std::string, std::vector<uint8_t>>& replaced,
                            std::string* error) {
    archive::Reader reader;
    if (!reader.Open(std::string(TEST_RUN_DIR) + "/data.bin", ArchiveKey(), error)) return false;
    std::vector<archive::Entry> entries;
    for (const std::string& name : reader.Names()) {
        archive::Entry entry{name, {}};
        auto it = replaced.find(name);
        if (it != replaced.end()) entry.data = it->second;
        else if (!reader.Read(name, entry.data)) return *error = "cannot read " + name, false;
        entries.push_back(std::move(entry));
    }
    // A misspelt name would otherwise go unnoticed and yield an unchanged archive. The check comes
    // before the write, so no file is produced then.
    for (const auto& [name, bytes] : replaced)
        if (!reader.Contains(name)) return *error = name + " is not in the sample data", false;
    return archive::Write(path, entries, ArchiveKey(), error);
}

bool GrowEntryIntoHole(const std::string& path, const std::string& key, const std::string& name, uint64_t size,
                       bool mendCrc, std::string* error) {
    std::vector<uint8_t> file;
    {
        std::ifstream in(path, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (file.size() < layout::HEADER_SIZE) return *error = path + " is no archive", false;
    const uint64_t dirOffset = GetU64(file, layout::DIRECTORY_OFFSET);
    std::vector<uint8_t> dir(file.begin() + static_cast<ptrdiff_t>(dirOffset), file.end());
    archive::ApplyKeystream(key, layout::DIRECTORY_NONCE, 0, dir.data(), dir.size());
    bool found = false;
    uint32_t index = 0;
    for (size_t at = 0; at < dir.size(); ++index) {
        const uint32_t nameLength = GetU32(dir, at + layout::RECORD_NAME_LENGTH);
        std::string recordName(dir.begin() + static_cast<ptrdiff_t>(at + layout::RECORD_NAME),
                               dir.begin() + static_cast<ptrdiff_t>(at + layout::RECORD_NAME + nameLength));
        if (recordName == name) {
            // The old bytes of the entry stay behind as an unused gap.
            PutU64(dir, at + layout::RECORD_DATA_OFFSET, dirOffset);
            PutU64(dir, at + layout::RECORD_DATA_SIZE, size);
            if (mendCrc) PutU32(dir, at + layout::RECORD_CRC, CrcOfHole(key, index + 1, size));
            found = true;
        }
        at += layout::RECORD_NAME + nameLength + 1;
    }
    if (!found) return *error = name + " is not in " + path, false;
    PutU32(file, layout::DIRECTORY_CRC, archive::Crc32(dir.data(), dir.size()));
    archive::ApplyKeystream(key, layout::DIRECTORY_NONCE, 0, dir.data(), dir.size());
    PutU64(file, layout::DIRECTORY_OFFSET, dirOffset + size);
    PutU32(file, layout::HEADER_CRC, archive::Crc32(file.data(), layout::HEADER_CRC));
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok =
        fd >= 0 && ::pwrite(fd, file.data(), dirOffset, 0) == static_cast<ssize_t>(dirOffset) &&
        ::pwrite(fd, dir.data(), dir.size(), static_cast<off_t>(dirOffset + size)) == static_cast<ssize_t>(dir.size());
    if (fd >= 0) ::close(fd);
    if (!ok) *error = "cannot write " + path;
    return ok;
}

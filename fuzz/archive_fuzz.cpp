// The data archive's reader on hostile files. The first byte chooses how the
// rest is taken: as an archive file exactly as it stands, or (bit 0) as an
// archive whose directory and entries are plain bytes, which the harness
// scrambles and gives valid checksums, so the reader's own bounds checks are
// reached and not only the checksum tests in front of them; and (bit 1) as a
// sparse file, grown by a hole to where its header says the directory ends,
// so the file's size vouches for whatever the header declares.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/archive_format.h"

namespace {

namespace layout = archive::layout;
const std::string KEY = FUZZ_ARCHIVE_KEY;
// As far as a sparse file is grown: terabytes of hole.
constexpr uint64_t MAX_SPARSE_SIZE = uint64_t(1) << 42;

uint64_t GetU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
uint32_t GetU32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

int MemoryFile() {
    static int fd = memfd_create("archive_fuzz", MFD_CLOEXEC);
    return fd;
}

// The key check the reader expects, taken from an archive written with the key.
std::vector<uint8_t> KeyCheck() {
    static std::vector<uint8_t> check = [] {
        std::string error;
        if (FILE* file = fdopen(dup(MemoryFile()), "wb")) {
            archive::WriteTo(file, {}, KEY, &error);
            std::fclose(file);
        }
        std::vector<uint8_t> header(layout::HEADER_SIZE);
        if (pread(MemoryFile(), header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) return header;
        return std::vector<uint8_t>(header.begin() + layout::KEY_CHECK, header.begin() + layout::KEY_CHECK + 8);
    }();
    return check;
}

void Mend(std::vector<uint8_t>& file) {
    if (file.size() < layout::HEADER_SIZE) return;
    std::memcpy(file.data() + layout::KEY_CHECK, KeyCheck().data(), 8);
    const uint64_t dirOffset = GetU64(file.data() + layout::DIRECTORY_OFFSET);
    const uint64_t dirSize = GetU64(file.data() + layout::DIRECTORY_SIZE);
    if (dirOffset <= file.size() && dirSize <= file.size() - dirOffset) {
        uint8_t* dir = file.data() + dirOffset;
        // Entry data first, while the records are still plain.
        uint32_t nonce = 1;
        for (uint64_t at = 0; dirSize - at >= layout::RECORD_NAME; ++nonce) {
            uint8_t* record = dir + at;
            const uint64_t offset = GetU64(record + layout::RECORD_DATA_OFFSET);
            const uint64_t size = GetU64(record + layout::RECORD_DATA_SIZE);
            if (offset <= dirOffset && size <= dirOffset - offset) {
                PutU32(record + layout::RECORD_CRC, archive::Crc32(file.data() + offset, size));
                archive::ApplyKeystream(KEY, nonce, 0, file.data() + offset, size);
            }
            const uint64_t nameLength = GetU32(record + layout::RECORD_NAME_LENGTH);
            if (nameLength >= dirSize - at - layout::RECORD_NAME) break;
            at += layout::RECORD_NAME + nameLength + 1;
        }
        PutU32(file.data() + layout::DIRECTORY_CRC, archive::Crc32(dir, dirSize));
        archive::ApplyKeystream(KEY, layout::DIRECTORY_NONCE, 0, dir, dirSize);
    }
    PutU32(file.data() + layout::HEADER_CRC, archive::Crc32(file.data(), layout::HEADER_CRC));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1) Mend(file);
    const int fd = MemoryFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) return 0;
    if ((data[0] & 2) && file.size() >= layout::HEADER_SIZE) {
        const uint64_t offset = GetU64(file.data() + layout::DIRECTORY_OFFSET);
        const uint64_t size = GetU64(file.data() + layout::DIRECTORY_SIZE);
        const uint64_t end =
            offset > MAX_SPARSE_SIZE || size > MAX_SPARSE_SIZE - offset ? MAX_SPARSE_SIZE : offset + size;
        if (end > file.size() && ftruncate(fd, static_cast<off_t>(end)) != 0) return 0;
    }
    archive::Reader reader;
    std::string error;
    if (reader.Open("/proc/self/fd/" + std::to_string(fd), KEY, &error)) {
        std::vector<uint8_t> entry;
        for (const std::string& name : reader.Names()) reader.Read(name, entry);
        reader.Read("texture/tile.png", entry);
    }
    return 0;
}

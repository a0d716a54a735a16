// The data archive "data.bin".
//
// A file of three parts, all integers little-endian:
//
//   header (56 bytes, plain)
//      0  magic "NRPKARC" 0x1A
//      8  u32 version (1)
//     12  u32 entry count
//     16  u64 directory offset
//     24  u64 directory size in bytes
//     32  u32 CRC-32 of the directory as plain bytes
//     36  u32 flags (0; anything else is a format this reader does not know)
//     40  u64 key check: a keyed hash of the key (never the key itself)
//     48  u32 reserved (0)
//     52  u32 CRC-32 of bytes 0..51
//   entry data, one run of bytes per entry, in directory order, no gaps needed
//   directory, right after the data and ending the file, one record per
//   entry, sorted by name:
//      0  u64 data offset (from the start of the file)
//      8  u64 data size
//     16  u32 CRC-32 of the plain data
//     20  u32 name length n (1..1024)
//     24  n bytes of the normalised name, then one zero byte
//
// The key keeps casual hands out of the data; it is NOT encryption. A keystream
// (splitmix64 over a seed hashed from the key and a nonce, counter by counter)
// is XORed over the directory (nonce 0) and over each entry's data (nonce
// index + 1). A wrong key is recognised by the key check before anything else
// is read, so it opens nothing.
//
// The reader trusts nothing: every field is checked against the file's real
// size before it is used, records must lie inside the directory, names must be
// terminated, normalised and strictly ascending (so no duplicates), data runs
// must lie between the header and the directory without overlapping, and
// entry data is verified against its CRC on every read. No allocation is ever
// larger than the file, nor than the budgets of archive_format.h (a sparse
// file's size proves nothing).
#include "archive_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace archive {

namespace {

constexpr char MAGIC_BYTES[8] = {'N', 'R', 'P', 'K', 'A', 'R', 'C', 0x1A};
constexpr uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;
// A key file is a handful of characters; anything larger is not one.
constexpr uintmax_t MAX_KEY_FILE_SIZE = 4096;

uint64_t Mix(uint64_t z) {
    z += GOLDEN;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A keyed hash: FNV-1a over a domain label and the key, then mixed. Used for
// the keystream seed and the key check under different labels, so the check
// says nothing about the stream.
uint64_t KeyHash(const std::string& key, const char* domain) {
    uint64_t h = 0xCBF29CE484222325ull;
    auto feed = [&h](unsigned char c) {
        h ^= c;
        h *= 0x100000001B3ull;
    };
    for (const char* p = domain; *p; ++p) feed(static_cast<unsigned char>(*p));
    feed(0);
    for (char c : key) feed(static_cast<unsigned char>(c));
    return Mix(Mix(h) ^ key.size());
}

uint64_t KeyCheck(const std::string& key) { return KeyHash(key, "nurupeko archive key check"); }

void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}
uint64_t GetU64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Reads exactly size bytes at offset; pread keeps concurrent readers apart.
bool ReadAt(int fd, uint64_t offset, uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t got = pread(fd, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

bool WriteAll(FILE* file, const uint8_t* data, size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

constexpr uint64_t LONGEST_RECORD = layout::RECORD_NAME + layout::MAX_NAME_LENGTH + 1;

struct Record {
    std::string name;
    uint64_t offset;
    uint64_t size;
    uint32_t crc;
    uint32_t nonce;
};

}  // namespace

std::string NormaliseName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    size_t i = 0;
    while (i <= name.size()) {
        size_t end = i;
        while (end < name.size() && name[end] != '/' && name[end] != '\\') ++end;
        std::string part = name.substr(i, end - i);
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            for (char c : part) out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        }
        i = end + 1;
    }
    return out;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

namespace {

void ApplyStream(uint64_t seed, uint32_t nonce, uint64_t position, uint8_t* data, size_t size) {
    uint64_t stream = Mix(seed ^ Mix(GOLDEN * (uint64_t(nonce) + 1)));
    uint64_t block = position / 8;
    unsigned byteInBlock = static_cast<unsigned>(position % 8);
    size_t i = 0;
    while (i < size) {
        uint64_t bits = Mix(stream + block * GOLDEN);
        for (unsigned b = byteInBlock; b < 8 && i < size; ++b, ++i) data[i] ^= static_cast<uint8_t>(bits >> (8 * b));
        byteInBlock = 0;
        ++block;
    }
}

uint64_t StreamSeed(const std::string& key) { return KeyHash(key, "nurupeko archive keystream"); }

}  // namespace

void ApplyKeystream(const std::string& key, uint32_t nonce, uint64_t position, uint8_t* data, size_t size) {
    ApplyStream(StreamSeed(key), nonce, position, data, size);
}

bool WriteTo(FILE* file, const std::vector<Entry>& entries, const std::string& key, std::string* error) {
    if (key.empty()) {
        SetError(error, "the archive key is empty");
        return false;
    }
    if (entries.size() > std::numeric_limits<uint32_t>::max() - 1) {
        SetError(error, "too many entries");
        return false;
    }
    // Sorted by normalised name, so the same input always gives the same bytes.
    std::vector<std::pair<std::string, const Entry*>> sorted;
    sorted.reserve(entries.size());
    for (const Entry& entry : entries) {
        std::string name = NormaliseName(entry.name);
        if (name.empty()) {
            SetError(error, "empty entry name \"" + entry.name + "\"");
            return false;
        }
        if (name.size() > layout::MAX_NAME_LENGTH || name.find('\0') != std::string::npos) {
            SetError(error, "bad entry name \"" + name + "\"");
            return false;
        }
        if (entry.data.size() > MAX_ENTRY_SIZE) {
            SetError(error, "\"" + name + "\" is larger than the game reads");
            return false;
        }
        sorted.emplace_back(std::move(name), &entry);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].first == sorted[i - 1].first) {
            SetError(error, "duplicate entry name \"" + sorted[i].first + "\"");
            return false;
        }
    }

    uint64_t seed = StreamSeed(key);
    std::vector<uint8_t> directory;
    uint64_t offset = layout::HEADER_SIZE;
    for (const auto& [name, entry] : sorted) {
        uint8_t record[layout::RECORD_NAME];
        PutU64(record + layout::RECORD_DATA_OFFSET, offset);
        PutU64(record + layout::RECORD_DATA_SIZE, entry->data.size());
        PutU32(record + layout::RECORD_CRC, Crc32(entry->data.data(), entry->data.size()));
        PutU32(record + layout::RECORD_NAME_LENGTH, static_cast<uint32_t>(name.size()));
        directory.insert(directory.end(), record, record + sizeof record);
        directory.insert(directory.end(), name.begin(), name.end());
        directory.push_back(0);
        offset += entry->data.size();
    }

    if (directory.size() > MAX_DIRECTORY_SIZE) {
        SetError(error, "too many entries: the directory is larger than the game reads");
        return false;
    }

    uint8_t header[layout::HEADER_SIZE] = {};
    std::memcpy(header + layout::MAGIC, MAGIC_BYTES, sizeof MAGIC_BYTES);
    PutU32(header + layout::VERSION, layout::VERSION_1);
    PutU32(header + layout::ENTRY_COUNT, static_cast<uint32_t>(sorted.size()));
    PutU64(header + layout::DIRECTORY_OFFSET, offset);
    PutU64(header + layout::DIRECTORY_SIZE, directory.size());
    PutU32(header + layout::DIRECTORY_CRC, Crc32(directory.data(), directory.size()));
    PutU64(header + layout::KEY_CHECK, KeyCheck(key));
    PutU32(header + layout::HEADER_CRC, Crc32(header, layout::HEADER_CRC));
    ApplyStream(seed, layout::DIRECTORY_NONCE, 0, directory.data(), directory.size());

    bool ok = WriteAll(file, header, sizeof header);
    std::vector<uint8_t> chunk;
    for (size_t i = 0; ok && i < sorted.size(); ++i) {
        const std::vector<uint8_t>& data = sorted[i].second->data;
        for (size_t at = 0; ok && at < data.size(); at += chunk.size()) {
            chunk.assign(data.begin() + static_cast<ptrdiff_t>(at),
                         data.begin() + static_cast<ptrdiff_t>(std::min(data.size(), at + (1u << 16))));
            ApplyStream(seed, static_cast<uint32_t>(i + 1), at, chunk.data(), chunk.size());
            ok = WriteAll(file, chunk.data(), chunk.size());
        }
    }
    ok = ok && WriteAll(file, directory.data(), directory.size());
    if (!ok) SetError(error, std::string("write failed: ") + std::strerror(errno));
    return ok;
}

bool Write(const std::string& archivePath, const std::vector<Entry>& entries, const std::string& key,
           std::string* error) {
    // Written beside the target and renamed over it, so a failed write never
    // leaves a half archive under the real name.
    std::string temporary = archivePath + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        SetError(error, "cannot create " + temporary + ": " + std::strerror(errno));
        return false;
    }
    bool ok = WriteTo(file, entries, key, error);
    if (std::fclose(file) != 0 && ok) {
        SetError(error, "cannot write " + archivePath + ": " + std::strerror(errno));
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), archivePath.c_str()) != 0) {
        SetError(error, "cannot write " + archivePath + ": " + std::strerror(errno));
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

namespace {

bool ReadWholeFile(const std::filesystem::path& path, uintmax_t limit, std::vector<uint8_t>& out, std::string* error) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, "cannot open " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    struct stat info;
    FILE* file = nullptr;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !(file = fdopen(fd, "rb"))) {
        ::close(fd);
        SetError(error, path.string() + " is not a regular file");
        return false;
    }
    if (static_cast<uintmax_t>(info.st_size) > limit) {
        std::fclose(file);
        SetError(error, path.string() + " is too large");
        return false;
    }
    out.resize(static_cast<size_t>(info.st_size));
    bool ok = out.empty() || std::fread(out.data(), 1, out.size(), file) == out.size();
    // A file that grew after fstat is read as far as it was then.
    std::fclose(file);
    if (!ok) {
        SetError(error, "cannot read " + path.string());
        out.clear();
    }
    return ok;
}

}  // namespace

bool PackFolder(const std::string& folder, const std::string& key, const std::string& archivePath, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        SetError(error, folder + " is not a folder");
        return false;
    }
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (ec) {
        SetError(error, "cannot list " + folder + ": " + ec.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    std::vector<Entry> entries;
    entries.reserve(files.size());
    for (const fs::path& file : files) {
        Entry entry;
        entry.name = file.lexically_relative(folder).generic_string();
        if (!ReadWholeFile(file, MAX_ENTRY_SIZE, entry.data, error)) return false;
        entries.push_back(std::move(entry));
    }
    return Write(archivePath, entries, key, error);
}

bool ReadKeyFile(const std::string& path, std::string* key, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, MAX_KEY_FILE_SIZE, bytes, error)) return false;
    std::string text(bytes.begin(), bytes.end());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) {
        SetError(error, "the key file " + path + " is empty");
        return false;
    }
    if (text.find_first_of(std::string("\0\n\r", 3)) != std::string::npos) {
        SetError(error, "the key file " + path + " holds more than one line");
        return false;
    }
    *key = std::move(text);
    return true;
}

// ---- Reader -----------------------------------------------------------------

struct Reader::Impl {
    int fd = -1;  // owned: closed with the reader
    uint64_t seed = 0;
    std::vector<Record> records;  // sorted by name

    const Record* Find(const std::string& name) const {
        std::string wanted = NormaliseName(name);
        auto it = std::lower_bound(records.begin(), records.end(), wanted,
                                   [](const Record& r, const std::string& n) { return r.name < n; });
        return (it != records.end() && it->name == wanted) ? &*it : nullptr;
    }
    ~Impl() {
        if (fd >= 0) ::close(fd);
    }
};

Reader::Reader() = default;
Reader::~Reader() { Close(); }

void Reader::Close() { impl_.reset(); }

bool Reader::IsOpen() const { return impl_ != nullptr; }

bool Reader::Open(const std::string& archivePath, const std::string& key, std::string* error) {
    Close();
    auto fail = [&](const std::string& why) {
        SetError(error, archivePath + ": " + why);
        return false;
    };
    if (key.empty()) return fail("no archive key is set");
    int fd = ::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(std::strerror(errno));
    auto failClosing = [&](const std::string& why) {
        ::close(fd);
        return fail(why);
    };
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return failClosing("not a regular file");
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);

    uint8_t header[layout::HEADER_SIZE];
    if (fileSize < sizeof header || !ReadAt(fd, 0, header, sizeof header)) return failClosing("truncated header");
    if (std::memcmp(header + layout::MAGIC, MAGIC_BYTES, sizeof MAGIC_BYTES) != 0)
        return failClosing("not a data archive");
    if (GetU32(header + layout::HEADER_CRC) != Crc32(header, layout::HEADER_CRC))
        return failClosing("corrupt header (checksum mismatch)");
    uint32_t version = GetU32(header + layout::VERSION);
    if (version != layout::VERSION_1) return failClosing("unsupported archive version " + std::to_string(version));
    if (GetU32(header + layout::FLAGS) != 0 || GetU32(header + layout::RESERVED) != 0)
        return failClosing("unsupported archive features");
    if (GetU64(header + layout::KEY_CHECK) != KeyCheck(key)) return failClosing("wrong archive key");

    const uint32_t count = GetU32(header + layout::ENTRY_COUNT);
    const uint64_t dirOffset = GetU64(header + layout::DIRECTORY_OFFSET);
    const uint64_t dirSize = GetU64(header + layout::DIRECTORY_SIZE);
    if (dirOffset < sizeof header || dirOffset > fileSize || dirSize > fileSize - dirOffset)
        return failClosing("directory lies outside the file");
    if (dirOffset + dirSize != fileSize) return failClosing("bytes after the directory");
    const uint64_t minRecord = layout::RECORD_NAME + 2;
    if (uint64_t(count) > dirSize / minRecord) return failClosing("entry count does not fit the directory");
    if (dirSize > MAX_DIRECTORY_SIZE || dirSize > uint64_t(count) * LONGEST_RECORD)
        return failClosing("directory larger than its records can need");

    std::vector<uint8_t> directory(static_cast<size_t>(dirSize));
    if (!ReadAt(fd, dirOffset, directory.data(), directory.size())) return failClosing("cannot read the directory");
    const uint64_t seed = StreamSeed(key);
    ApplyStream(seed, layout::DIRECTORY_NONCE, 0, directory.data(), directory.size());
    if (Crc32(directory.data(), directory.size()) != GetU32(header + layout::DIRECTORY_CRC))
        return failClosing("corrupt directory (checksum mismatch)");

    std::vector<Record> records;
    records.reserve(count);
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string where = "entry " + std::to_string(i) + ": ";
        if (directory.size() - at < layout::RECORD_NAME) return failClosing(where + "record cut short");
        const uint8_t* record = directory.data() + at;
        Record r;
        r.offset = GetU64(record + layout::RECORD_DATA_OFFSET);
        r.size = GetU64(record + layout::RECORD_DATA_SIZE);
        r.crc = GetU32(record + layout::RECORD_CRC);
        r.nonce = i + 1;
        const uint32_t nameLength = GetU32(record + layout::RECORD_NAME_LENGTH);
        at += layout::RECORD_NAME;
        if (nameLength == 0 || nameLength > layout::MAX_NAME_LENGTH || directory.size() - at < uint64_t(nameLength) + 1)
            return failClosing(where + "bad name length");
        r.name.assign(reinterpret_cast<const char*>(directory.data() + at), nameLength);
        if (directory[at + nameLength] != 0) return failClosing(where + "name without terminator");
        at += nameLength + 1;
        if (r.name.find('\0') != std::string::npos || NormaliseName(r.name) != r.name)
            return failClosing(where + "name not normalised");
        if (!records.empty() && !(records.back().name < r.name))
            return failClosing(where + "names duplicated or out of order");
        if (r.offset < sizeof header || r.offset > dirOffset || r.size > dirOffset - r.offset)
            return failClosing(where + "data lies outside the data area");
        records.push_back(std::move(r));
    }
    if (at != directory.size()) return failClosing("directory has trailing bytes");

    std::vector<const Record*> byOffset;
    byOffset.reserve(records.size());
    for (const Record& r : records)
        if (r.size > 0) byOffset.push_back(&r);
    std::sort(byOffset.begin(), byOffset.end(), [](const Record* a, const Record* b) { return a->offset < b->offset; });
    for (size_t i = 1; i < byOffset.size(); ++i) {
        if (byOffset[i - 1]->offset + byOffset[i - 1]->size > byOffset[i]->offset)
            return failClosing("entries \"" + byOffset[i - 1]->name + "\" and \"" + byOffset[i]->name + "\" overlap");
    }

    impl_ = std::make_unique<Impl>();
    impl_->fd = fd;
    impl_->seed = seed;
    impl_->records = std::move(records);
    return true;
}

std::vector<std::string> Reader::Names() const {
    std::vector<std::string> names;
    if (!impl_) return names;
    names.reserve(impl_->records.size());
    for (const Record& r : impl_->records) names.push_back(r.name);
    return names;
}

bool Reader::Contains(const std::string& name) const { return impl_ && impl_->Find(name); }

bool Reader::Read(const std::string& name, std::vector<uint8_t>& out) const {
    out.clear();
    if (!impl_) return false;
    const Record* r = impl_->Find(name);
    // The size was checked against the file at Open, but a sparse file can
    // still declare gigabytes.
    if (!r || r->size > MAX_ENTRY_SIZE) return false;
    out.resize(static_cast<size_t>(r->size));
    if (!ReadAt(impl_->fd, r->offset, out.data(), out.size())) {
        out.clear();
        return false;
    }
    ApplyStream(impl_->seed, r->nonce, 0, out.data(), out.size());
    if (Crc32(out.data(), out.size()) != r->crc) {
        out.clear();
        return false;
    }
    return true;
}

bool Reader::Size(const std::string& name, uint64_t* size) const {
    const Record* r = impl_ ? impl_->Find(name) : nullptr;
    if (!r || r->size > MAX_ENTRY_SIZE) return false;
    *size = r->size;
    return true;
}

bool Reader::ReadPart(const std::string& name, uint64_t position, uint8_t* out, size_t size) const {
    const Record* r = impl_ ? impl_->Find(name) : nullptr;
    if (!r || r->size > MAX_ENTRY_SIZE || position > r->size || size > r->size - position) return false;
    if (!ReadAt(impl_->fd, r->offset + position, out, size)) return false;
    ApplyStream(impl_->seed, r->nonce, position, out, size);
    return true;
}

}  // namespace archive

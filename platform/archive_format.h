// The format of the data archive "data.bin", shared by the platform (reading)
// and the tools (packing, listing, extracting). No SDL, no game code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace archive {

// Entry names are stored normalised: lower case ASCII, '/' separators, no
// leading "./" or '/'; lookups normalise the same way.
std::string NormaliseName(const std::string& name);

// No file of the game comes near this; an entry above it is refused before a
// byte of it is read, so a forged size cannot make a load allocate gigabytes.
// Plain files read whole share the bound, and the packer refuses such files.
constexpr uint64_t MAX_ENTRY_SIZE = uint64_t(64) << 20;
// The directory is read whole when the archive opens. It is refused unless
// its records can need its size (its entry count times the longest record)
// and it stays under this cap, both before anything is allocated for it: a
// sparse file can be as large as it likes. The sample data's directory takes
// a few kilobytes; the cap holds thousands of records of the longest name.
constexpr uint64_t MAX_DIRECTORY_SIZE = uint64_t(4) << 20;

struct Entry {
    std::string name;
    std::vector<uint8_t> data;
};

// Builds an archive from entries (duplicate names after normalising and
// entries above MAX_ENTRY_SIZE are errors).
bool Write(const std::string& archivePath, const std::vector<Entry>& entries, const std::string& key,
           std::string* error);
// The same, written to an open stream from its current position on.
bool WriteTo(FILE* file, const std::vector<Entry>& entries, const std::string& key, std::string* error);
// Packs every regular file below folder, named by its path relative to folder.
bool PackFolder(const std::string& folder, const std::string& key, const std::string& archivePath, std::string* error);
// Reads a key file (the key's characters, a trailing line break ignored).
bool ReadKeyFile(const std::string& path, std::string* key, std::string* error);

// An opened archive: the directory is read and checked once; entries are read
// on demand. Reading is safe from several threads at once.
// The byte layout, for tests and tools that inspect or patch an archive byte
// by byte. All integers are little-endian; archive_format.cpp describes the
// whole format.
namespace layout {
constexpr uint32_t VERSION_1 = 1;
constexpr size_t HEADER_SIZE = 56;
// Header fields (byte offsets).
constexpr size_t MAGIC = 0, VERSION = 8, ENTRY_COUNT = 12, DIRECTORY_OFFSET = 16, DIRECTORY_SIZE = 24,
                 DIRECTORY_CRC = 32, FLAGS = 36, KEY_CHECK = 40, RESERVED = 48, HEADER_CRC = 52;
// Directory record fields (byte offsets within a record); the name follows,
// then one zero byte.
constexpr size_t RECORD_DATA_OFFSET = 0, RECORD_DATA_SIZE = 8, RECORD_CRC = 16, RECORD_NAME_LENGTH = 20,
                 RECORD_NAME = 24;
constexpr size_t MAX_NAME_LENGTH = 1024;
// The directory is scrambled under this nonce; entry i under i + 1.
constexpr uint32_t DIRECTORY_NONCE = 0;
}  // namespace layout

uint32_t Crc32(const uint8_t* data, size_t size);
// XORs the keystream of (key, nonce), from byte `position` of the stream on,
// over data. Applying it twice restores the data.
void ApplyKeystream(const std::string& key, uint32_t nonce, uint64_t position, uint8_t* data, size_t size);

class Reader {
public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Fails (false, with a message) for a missing, truncated or corrupt file or a wrong key.
    bool Open(const std::string& archivePath, const std::string& key, std::string* error);
    void Close();
    bool IsOpen() const;
    std::vector<std::string> Names() const;
    bool Contains(const std::string& name) const;
    // Reads one entry whole; false when it is missing, larger than
    // MAX_ENTRY_SIZE or its data is corrupt.
    bool Read(const std::string& name, std::vector<uint8_t>& out) const;
    // The size of an entry; false when it is missing or larger than MAX_ENTRY_SIZE.
    bool Size(const std::string& name, uint64_t* size) const;
    // Reads `size` bytes of an entry from byte `position` on, unscrambled, into
    // out: for an entry too long to hold whole. Only Read checks the entry's
    // CRC, so a caller reads the entry whole once before it streams it. False
    // past the entry's end or when the file no longer holds the bytes.
    bool ReadPart(const std::string& name, uint64_t position, uint8_t* out, size_t size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;  // null while closed
};

}  // namespace archive

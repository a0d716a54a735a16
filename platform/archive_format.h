// The format of the data archive "data.bin", shared by the platform (reading)
// and the tools (packing, listing, extracting). No SDL, no game code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archive {

// Entry names are stored normalised: lower case ASCII, '/' separators, no
// leading "./" or '/'; lookups normalise the same way.
std::string NormaliseName(const std::string& name);

struct Entry {
    std::string name;
    std::vector<uint8_t> data;
};

// Builds an archive from entries (duplicate names after normalising are an error).
bool Write(const std::string& archivePath, const std::vector<Entry>& entries, const std::string& key,
           std::string* error);
// Packs every regular file below folder, named by its path relative to folder.
bool PackFolder(const std::string& folder, const std::string& key, const std::string& archivePath,
                std::string* error);
// Reads a key file (the key's characters, a trailing line break ignored).
bool ReadKeyFile(const std::string& path, std::string* key, std::string* error);

// An opened archive: the directory is read and checked once; entries are read
// on demand. Reading is safe from several threads at once.
class Reader {
public:
    Reader() = default;
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Fails (false, with a message) for a missing, truncated or corrupt file or a wrong key.
    bool Open(const std::string& archivePath, const std::string& key, std::string* error);
    void Close();
    bool IsOpen() const;
    std::vector<std::string> Names() const;
    bool Contains(const std::string& name) const;
    // Reads one entry whole; false when it is missing or its data is corrupt.
    bool Read(const std::string& name, std::vector<uint8_t>& out) const;

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace archive

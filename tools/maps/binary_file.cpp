/*
 * Moves whole files between disk and a byte vector, reporting failure through the return value and
 * an error text that starts with the path.
 */
#include "maps/binary_file.h"

#include <cstdio>

bool ReadBinaryFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": cannot be opened";
        return false;
    }
    bytes->clear();
    uint8_t buffer[65536];
    size_t n;
    // Maps are small; a file far larger than any map is refused rather than read.
    const size_t limit = 4u << 20;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes->insert(bytes->end(), buffer, buffer + n);
        // Tested after each 64 KiB block is added, so memory use stays within one block of the
        // limit.
        if (bytes->size() > limit) {
            std::fclose(f);
            *error = path + ": larger than any map can be";
            return false;
        }
    }
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) *error = path + ": read error";
    return ok;
}

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = path + ": cannot be created";
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first so it happens even after a short write; buffered bytes may fail only
    // when it flushes them.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) *error = path + ": write error";
    return ok;
}

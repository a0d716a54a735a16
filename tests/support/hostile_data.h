// Hostile variants of the data archive for the tests of bad data: the sample
// archive with entries replaced, and an entry grown into a hole of the file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes the sample data.bin to `path` with the named entries' bytes replaced.
// False (with the reason in `error`) when an entry is not in the sample data.
bool WriteSampleArchiveWith(const std::string& path, const std::map<std::string, std::vector<uint8_t>>& replaced,
                            std::string* error);

// Makes entry `name` of the archive at `path` declare `size` bytes that the
// file holds only as a hole (a sparse run of zeros): the directory moves past
// the hole, so every check but the entry's size still passes. With `mendCrc`
// the entry's checksum matches those zeros, so only a size budget refuses it.
bool GrowEntryIntoHole(const std::string& path, const std::string& key, const std::string& name, uint64_t size,
                       bool mendCrc, std::string* error);

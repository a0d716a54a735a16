// Whole files in and out, for the map tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool ReadBinaryFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

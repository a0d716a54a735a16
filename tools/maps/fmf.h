// FMF map files: the three-layer stage grids the game reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int FMF_HEADER_SIZE = 20;
constexpr int FMF_MAX_DATA_SIZE = 262144;
constexpr int FMF_MIN_WIDTH = 20;
constexpr int FMF_MIN_HEIGHT = 15;
constexpr int FMF_MAX_SIDE = 1024;

enum MapLayer { LAYER_TERRAIN = 0, LAYER_OBJECTS = 1, LAYER_MARKERS = 2 };

struct FmfMap {
    int width = 0;
    int height = 0;
    // layers[k][row * width + column]
    std::vector<uint8_t> layers[3];

    void Resize(int w, int h);
    bool Inside(int column, int row) const {
        return column >= 0 && row >= 0 && column < width && row < height;
    }
    // Outside the map every layer reads 0.
    int At(int layer, int column, int row) const {
        return Inside(column, row) ? layers[layer][row * width + column] : 0;
    }
    void Set(int layer, int column, int row, int code) {
        layers[layer][row * width + column] = static_cast<uint8_t>(code);
    }
};

bool operator==(const FmfMap& a, const FmfMap& b);

// The file image: "FMF_", data size, width, height, 32, 32, 3, 8, then the
// layers terrain, objects, markers, each row by row.
std::vector<uint8_t> EncodeFmf(const FmfMap& map);

// Reads a file image. Any header fault (signature, sizes, chip fields, a data
// size that is not 3 x width x height or not what the file holds) is appended
// to faults as one sentence and the result is false; the map is filled only
// when the header is sound.
bool DecodeFmf(const std::vector<uint8_t>& bytes, FmfMap* map, std::vector<std::string>* faults);

bool ReadBinaryFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);
bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

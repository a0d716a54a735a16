#include "core/map_format.h"

#include <cstring>

void FmfMap::Resize(int w, int h) {
    width = w;
    height = h;
    // assign overwrites the old cells too, so resizing clears the map.
    for (auto& layer : layers) layer.assign(static_cast<size_t>(w) * h, 0);
}

bool operator==(const FmfMap& a, const FmfMap& b) {
    return a.width == b.width && a.height == b.height && a.layers[0] == b.layers[0] && a.layers[1] == b.layers[1] &&
           a.layers[2] == b.layers[2];
}

std::vector<uint8_t> EncodeFmf(const FmfMap& map) {
    size_t cells = static_cast<size_t>(map.width) * map.height;
    // The header is put together in a fixed array and the vector is sized
    // once for it and the layers: growing the vector piece by piece gains
    // nothing and trips the compiler's overflow analysis.
    uint8_t header[FMF_HEADER_SIZE];
    std::memcpy(header, "FMF_", 4);
    WriteInt32LE(header + FMF_OFFSET_DATA_SIZE, static_cast<int32_t>(3 * cells));
    WriteInt32LE(header + FMF_OFFSET_WIDTH, map.width);
    WriteInt32LE(header + FMF_OFFSET_HEIGHT, map.height);
    std::memcpy(header + FMF_OFFSET_CHIPS, FMF_CHIP_FIELDS, sizeof FMF_CHIP_FIELDS);
    std::vector<uint8_t> out;
    out.reserve(FMF_HEADER_SIZE + 3 * cells);
    out.assign(header, header + FMF_HEADER_SIZE);
    for (const auto& layer : map.layers) out.insert(out.end(), layer.begin(), layer.end());
    return out;
}

bool DecodeFmf(const std::vector<uint8_t>& bytes, FmfMap* map, std::vector<std::string>* faults) {
    size_t before = faults->size();
    auto fault = [&](const std::string& text) { faults->push_back("header: " + text); };
    if (bytes.size() < FMF_HEADER_SIZE) {
        fault("the file has " + std::to_string(bytes.size()) + " bytes, fewer than the 20 of a header");
        return false;
    }
    if (std::memcmp(bytes.data(), "FMF_", 4) != 0) {
        std::string shown;
        for (int i = 0; i < 4; i++) {
            char c = static_cast<char>(bytes[i]);
            shown += (c >= 32 && c < 127) ? std::string(1, c) : "?";
        }
        fault("signature is \"" + shown + "\", not \"FMF_\"");
    }
    int32_t dataSize = ReadInt32LE(bytes.data() + FMF_OFFSET_DATA_SIZE);
    int32_t width = ReadInt32LE(bytes.data() + FMF_OFFSET_WIDTH);
    int32_t height = ReadInt32LE(bytes.data() + FMF_OFFSET_HEIGHT);
    bool sidesOk = true;
    if (width < FMF_MIN_WIDTH || width > MAP_MAX_COLUMNS) {
        fault("width " + std::to_string(width) + " is outside 20..1024");
        sidesOk = false;
    }
    if (height < FMF_MIN_HEIGHT || height > MAP_MAX_ROWS) {
        fault("height " + std::to_string(height) + " is outside 15..1024");
        sidesOk = false;
    }
    if (dataSize < 0 || dataSize > FMF_BUFFER_SIZE)
        fault("data size " + std::to_string(dataSize) + " is outside 0..262144");
    if (sidesOk) {
        int64_t expected = 3LL * width * height;
        if (expected > FMF_BUFFER_SIZE) fault("3 x width x height = " + std::to_string(expected) + " exceeds 262144");
        if (dataSize != expected)
            fault("data size " + std::to_string(dataSize) + " is not 3 x " + std::to_string(width) + " x " +
                  std::to_string(height) + " = " + std::to_string(expected));
    }
    static const char* chipNames[4] = {"chip width", "chip height", "layer count", "bits per chip"};
    for (int i = 0; i < 4; i++)
        if (bytes[FMF_OFFSET_CHIPS + i] != FMF_CHIP_FIELDS[i])
            fault(std::string(chipNames[i]) + " (byte " + std::to_string(FMF_OFFSET_CHIPS + i) + ") is " +
                  std::to_string(bytes[FMF_OFFSET_CHIPS + i]) + ", not " + std::to_string(FMF_CHIP_FIELDS[i]));
    if (dataSize >= 0 && bytes.size() != static_cast<size_t>(FMF_HEADER_SIZE) + dataSize)
        fault("the file holds " + std::to_string(bytes.size() - FMF_HEADER_SIZE) +
              " bytes of layer data, the header declares " + std::to_string(dataSize));
    if (faults->size() != before) return false;

    map->Resize(width, height);
    size_t layerSize = static_cast<size_t>(width) * height;
    for (int k = 0; k < 3; k++)
        std::memcpy(map->layers[k].data(), bytes.data() + FMF_HEADER_SIZE + k * layerSize, layerSize);
    return true;
}

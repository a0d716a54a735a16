// FMF map files: reading and writing.
#include "maps/fmf.h"

#include <cstdio>
#include <cstring>

// Converts stage grids between an FmfMap in memory and the byte image of a map file, and moves
// such images to and from disk. Loading goes through ReadBinaryFile and then DecodeFmf, saving
// through EncodeFmf and then WriteBinaryFile; the disk functions know nothing of the format.
// Header integers are put together byte by byte, low byte first, so the image does not depend on
// the machine. Failures come back as false plus text for the user, and decoding sizes the map only
// after the whole header has passed.
void FmfMap::Resize(int w, int h) {
    width = w;
    height = h;
    for (auto& layer : layers) layer.assign(static_cast<size_t>(w) * h, 0);
}

// The sides are compared as well as the cells, because a 20 x 30 and a 30 x 20 map can hold
// identical byte sequences.
bool operator==(const FmfMap& a, const FmfMap& b) {
    return a.width == b.width && a.height == b.height && a.layers[0] == b.layers[0] &&
           a.layers[1] == b.layers[1] && a.layers[2] == b.layers[2];
}

// Shifting an unsigned copy keeps negative values well defined. 900, the data size of a 20 x 15
// map, is 0x384 and is written as 84 03 00 00.
static void PutInt32(std::vector<uint8_t>& out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Reads four bytes from at without a bounds check; DecodeFmf tests the header length before
// calling it.
static int32_t GetInt32(const std::vector<uint8_t>& in, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// Does not check the limits that DecodeFmf enforces. Each layer must hold width x height cells, or
// the declared data size will not match the bytes that follow.
std::vector<uint8_t> EncodeFmf(const FmfMap& map) {
    std::vector<uint8_t> out;
    size_t cells = static_cast<size_t>(map.width) * map.height;
    out.reserve(FMF_HEADER_SIZE + 3 * cells);
    out.insert(out.end(), {'F', 'M', 'F', '_'});
    PutInt32(out, static_cast<int32_t>(3 * cells));
    PutInt32(out, map.width);
    PutInt32(out, map.height);
    out.insert(out.end(), {32, 32, 3, 8});
    for (const auto& layer : map.layers) out.insert(out.end(), layer.begin(), layer.end());
    return out;
}

bool DecodeFmf(const std::vector<uint8_t>& bytes, FmfMap* map, std::vector<std::string>* faults) {
    // The caller's list may already hold faults, so success is judged by whether it grew here.
    size_t before = faults->size();
    auto fault = [&](const std::string& text) { faults->push_back("header: " + text); };
    // This fault ends the check at once because the reads below use fixed offsets up to byte 19.
    // Later faults are collected, so one run reports them together.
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
    int32_t dataSize = GetInt32(bytes, 4);
    int32_t width = GetInt32(bytes, 8);
    int32_t height = GetInt32(bytes, 12);
    bool sidesOk = true;
    if (width < FMF_MIN_WIDTH || width > FMF_MAX_SIDE) {
        fault("width " + std::to_string(width) + " is outside 20..1024");
        sidesOk = false;
    }
    if (height < FMF_MIN_HEIGHT || height > FMF_MAX_SIDE) {
        fault("height " + std::to_string(height) + " is outside 15..1024");
        sidesOk = false;
    }
    if (dataSize < 0 || dataSize > FMF_MAX_DATA_SIZE)
        fault("data size " + std::to_string(dataSize) + " is outside 0..262144");
    if (sidesOk) {
        // Sides within their own limits can still be too large together: 1024 x 86 needs 264192
        // bytes, over the 262144 allowed.
        int64_t expected = 3LL * width * height;
        if (expected > FMF_MAX_DATA_SIZE)
            fault("3 x width x height = " + std::to_string(expected) + " exceeds 262144");
        if (dataSize != expected)
            fault("data size " + std::to_string(dataSize) + " is not 3 x " + std::to_string(width) + " x " +
                  std::to_string(height) + " = " + std::to_string(expected));
    }
    static const uint8_t chips[4] = {32, 32, 3, 8};
    static const char* chipNames[4] = {"chip width", "chip height", "layer count", "bits per chip"};
    for (int i = 0; i < 4; i++)
        if (bytes[16 + i] != chips[i])
            fault(std::string(chipNames[i]) + " (byte " + std::to_string(16 + i) + ") is " +
                  std::to_string(bytes[16 + i]) + ", not " + std::to_string(chips[i]));
    // A negative size would turn into a huge unsigned number here, so it is left to the range
    // fault above. Surplus bytes at the end are a fault just like missing ones.
    if (dataSize >= 0 && bytes.size() != static_cast<size_t>(FMF_HEADER_SIZE) + dataSize)
        fault("the file holds " + std::to_string(bytes.size() - FMF_HEADER_SIZE) +
              " bytes of layer data, the header declares " + std::to_string(dataSize));
    if (faults->size() != before) return false;

    map->Resize(width, height);
    size_t layerSize = static_cast<size_t>(width) * height;
    // The size checks above keep these copies inside the file. For a 20 x 15 map the layers start
    // at bytes 20, 320 and 620.
    for (int k = 0; k < 3; k++)
        std::memcpy(map->layers[k].data(), bytes.data() + FMF_HEADER_SIZE + k * layerSize, layerSize);
    return true;
}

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
        // Tested after each block, so memory use stays within one buffer of the limit. The bytes
        // read so far remain in the caller's vector.
        if (bytes->size() > limit) {
            std::fclose(f);
            *error = path + ": larger than any map can be";
            return false;
        }
    }
    // fread returns 0 both at the end of the file and on an error; the stream must be asked which
    // before it is closed.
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
    // Closing flushes buffered data and can fail even when fwrite succeeded. It stands first in
    // the expression so that the file is closed after a failed write too.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) *error = path + ": write error";
    return ok;
}

// PNG decoding into 0xAARRGGBB pixels (png.cpp). Every colour type and bit
// depth becomes 8-bit RGBA, a tRNS chunk included. Named apart from libpng's
// own <png.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Larger pictures are refused before anything is allocated for them.
constexpr int PNG_MAX_SIDE = 8192;
constexpr long long PNG_MAX_PIXELS = 16LL * 1024 * 1024;
// No chunk of a picture the game draws comes near this (encoders write the
// pixels in pieces of a few kilobytes); a larger one makes the file corrupt.
constexpr size_t PNG_MAX_CHUNK = 8u << 20;

struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row after row, 0xAARRGGBB
};

// Asked with the picture's size once its header has been read, before its
// pixels are allocated; false refuses the picture.
using PngSizeCheck = std::function<bool(int width, int height)>;

// False, with a reason in `error`, for anything that is not a whole, sound PNG
// within the limits above and allowed by `allow`.
bool DecodePng(const uint8_t* data, size_t size, DecodedPng& out, std::string* error = nullptr,
               const PngSizeCheck& allow = nullptr);

}  // namespace platform

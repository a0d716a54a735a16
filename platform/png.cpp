// PNG decoding with libpng, from bytes in memory. libpng reports errors by
// longjmp, so the two functions that call into it hold no C++ objects.
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "png_decode.h"

namespace platform {
namespace {

static_assert(std::endian::native == std::endian::little, "pixels are read as B, G, R, A bytes");

struct Source {
    const uint8_t* data;
    size_t size;
    size_t position;
    char error[160];
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
    Source* src = static_cast<Source*>(png_get_io_ptr(png));
    if (length > src->size - src->position) png_error(png, "file is truncated");
    std::memcpy(out, src->data + src->position, length);
    src->position += length;
}

void OnError(png_structp png, png_const_charp message) {
    Source* src = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(src->error, sizeof src->error, "%s", message ? message : "corrupt");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Walks the chunk list before libpng sees it: every chunk must lie inside the
// file and stay within PNG_MAX_CHUNK. libpng allocates a text chunk's declared
// length before reading it, so a forged length must never reach it.
const char* CheckChunks(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (at < size) {
        if (size - at < 12) return "file is truncated";
        const size_t length = BigEndian32(data + at);
        if (length > PNG_MAX_CHUNK) return "chunk too large";
        if (length > size - at - 12) return "file is truncated";
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) return nullptr;
        at += 12 + length;
    }
    return "file is truncated";
}

// Reads the header and sets up the conversion to 8-bit RGBA.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, PNG_MAX_SIDE, PNG_MAX_SIDE);
    png_set_chunk_malloc_max(png, PNG_MAX_CHUNK);
    // Text, colour profiles, times and the like change nothing the game draws:
    // libpng skips them unread (it keeps IHDR, PLTE, tRNS, IDAT and IEND).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Every IDAT chunk's CRC is checked, so a damaged file still fails; the
    // zlib stream's own checksum over the same bytes adds nothing but time.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // B, G, R, A bytes: the platform's 0xAARRGGBB words in memory.
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(*width) * 4) png_error(png, "unexpected pixel layout");
    return true;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedPng& out, std::string* error, const PngSizeCheck& allow) {
    out = DecodedPng();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return Fail(error, "not a PNG file");
    if (const char* reason = CheckChunks(data, size)) return Fail(error, reason);
    Source src = {data, size, 0, "corrupt"};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, OnError, OnWarning);
    if (!png) return Fail(error, "out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Fail(error, "out of memory");
    }
    png_set_read_fn(png, &src, ReadBytes);

    png_uint_32 width = 0, height = 0;
    bool ok = ReadHeader(png, info, &width, &height);
    if (ok && (width == 0 || height == 0 || width > PNG_MAX_SIDE || height > PNG_MAX_SIDE ||
               static_cast<long long>(width) * height > PNG_MAX_PIXELS)) {
        std::snprintf(src.error, sizeof src.error, "picture too large");
        ok = false;
    }
    if (ok && allow && !allow(static_cast<int>(width), static_cast<int>(height))) {
        std::snprintf(src.error, sizeof src.error, "picture beyond the budget of all pictures");
        ok = false;
    }
    std::vector<uint32_t> pixels;
    std::vector<png_bytep> rows;
    if (ok) {
        try {
            pixels.resize(static_cast<size_t>(width) * height);
            rows.resize(height);
        } catch (const std::bad_alloc&) {
            std::snprintf(src.error, sizeof src.error, "out of memory");
            ok = false;
        }
    }
    if (ok) {
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(pixels.data() + static_cast<size_t>(y) * width);
        ok = ReadRows(png, info, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return Fail(error, src.error);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels = std::move(pixels);
    if (error) error->clear();
    return true;
}

}  // namespace platform

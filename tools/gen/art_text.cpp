// Japanese lettering for the banners and signs, with the installed IPAGothic
// found through fontconfig and rasterised by FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "gen/art.h"

// Turns a UTF-8 string into antialiased lettering on a canvas. OpenArtFont must succeed first: it
// locates the font file, opens it and leaves a shared FontFace in Art, which RenderText then
// dereferences without a check. RenderText builds a coverage mask from the glyphs; DrawText
// centres that mask, derives shadow and outline from it and blends the layers. The destructor
// releases the face before the library that owns it, and skips whatever was not opened.
struct FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FontFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

// Returns an empty string when fontconfig cannot load or its best match is a different family,
// which OpenArtFont reports as not installed.
std::string FindFontFile(const char* family) {
    std::string file;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    // Both substitutions have to run before FcFontMatch, which expects a pattern completed by the
    // configuration's rules and the defaults.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        FcChar8* found = nullptr;
        // fontconfig always answers with some font: only the family asked for will do.
        if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
            std::string(reinterpret_cast<char*>(found)) == family &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<char*>(path);
        // The path string belongs to the match, so the copy into file has to come before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

// Decodes one UTF-8 sequence; malformed bytes come out as U+FFFD.
char32_t NextCodePoint(const std::string& s, size_t* i) {
    unsigned char c = static_cast<unsigned char>(s[(*i)++]);
    // The lead byte gives the number of continuation bytes: for E3 81 82, 0xE3 >> 4 is 14, so two
    // follow; the mask keeps 3, and the loop builds 0xC1, then U+3042.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte stays unread, so the next call starts a fresh sequence there.
        if (*i >= s.size() || (static_cast<unsigned char>(s[*i]) >> 6) != 2) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[(*i)++]) & 0x3F);
    }
    return cp;
}

}  // namespace

bool OpenArtFont(Art* art, std::string* error) {
    const char* family = "IPAGothic";
    std::string file = FindFontFile(family);
    if (file.empty()) {
        *error = "the Japanese font IPAGothic is not installed (Debian package fonts-ipafont-gothic)";
        return false;
    }
    auto font = std::make_shared<FontFace>();
    // FreeType returns nonzero on failure; the early return drops font, and its destructor closes
    // whatever got opened.
    if (FT_Init_FreeType(&font->library) || FT_New_Face(font->library, file.c_str(), 0, &font->face)) {
        *error = "cannot open the font " + file;
        return false;
    }
    art->font = font;
    return true;
}

TextMask RenderText(const Art& art, const std::string& utf8, int pixelSize, float bold, int margin) {
    FT_Face face = art.font->face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    struct Glyph {
        std::vector<unsigned char> bits;
        int w, h, pitch, left, top;
        long pen;
    };
    std::vector<Glyph> glyphs;
    long pen = 0;
    int pad = static_cast<int>(std::ceil(bold)) + 2 + margin;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, &i);
        if (FT_Load_Char(face, cp, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
        FT_GlyphSlot slot = face->glyph;
        if (bold > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(bold * 64));
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) continue;
        const FT_Bitmap& bm = slot->bitmap;
        Glyph g{{},       static_cast<int>(bm.width), static_cast<int>(bm.rows),
                bm.pitch, slot->bitmap_left,          slot->bitmap_top,
                pen};
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) g.bits.push_back(bm.buffer[r * bm.pitch + c]);
        glyphs.push_back(std::move(g));
        pen += slot->advance.x + static_cast<long>(bold * 64);
    }
    int ascent = pixelSize + pad, descent = pixelSize / 3 + pad;
    TextMask mask;
    mask.width = static_cast<int>(pen / 64) + 2 * pad + pixelSize / 2;
    mask.height = ascent + descent;
    mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0);
    for (const Glyph& g : glyphs) {
        int ox = pad + static_cast<int>(g.pen / 64) + g.left, oy = ascent - g.top;
        for (int r = 0; r < g.h; ++r)
            for (int c = 0; c < g.w; ++c) {
                int x = ox + c, y = oy + r;
                if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
                float& v = mask.coverage[static_cast<size_t>(y) * mask.width + x];
                v = std::max(v, g.bits[static_cast<size_t>(r) * g.w + c] / 255.0f);
            }
    }
    return mask;
}

void DrawText(Canvas& canvas, const Art& art, const std::string& utf8, float cx, float cy, const TextStyle& style) {
    TextMask m = RenderText(art, utf8, style.size, style.bold, static_cast<int>(std::ceil(style.outlineWidth)) + 1);
    int x0 = m.width, y0 = m.height, x1 = -1, y1 = -1;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.At(x, y) > 0.02f)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0) return;
    int left = static_cast<int>(std::lround(cx - (x0 + x1 + 1) / 2.0f));
    int top = static_cast<int>(std::lround(cy - (y0 + y1 + 1) / 2.0f));

    // The outline is the lettering dilated by a round brush: every inked
    // pixel stamps the brush, keeping the strongest coverage.
    std::vector<float> outline;
    if (style.outlineWidth > 0) {
        int r = static_cast<int>(std::ceil(style.outlineWidth)) + 1;
        struct Tap {
            int dx, dy;
            float weight;
        };
        std::vector<Tap> brush;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                float w = std::clamp(
                    style.outlineWidth + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)), 0.0f, 1.0f);
                if (w > 0) brush.push_back({dx, dy, w});
            }
        outline.assign(m.coverage.size(), 0);
        float* out = outline.data();
        const float* in = m.coverage.data();
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                float v = in[static_cast<size_t>(y) * m.width + x];
                if (v <= 0) continue;
                for (const Tap& t : brush) {
                    int tx = x + t.dx, ty = y + t.dy;
                    if (tx < 0 || ty < 0 || tx >= m.width || ty >= m.height) continue;
                    float& o = out[static_cast<size_t>(ty) * m.width + tx];
                    o = std::max(o, v * t.weight);
                }
            }
    }
    auto layer = [&](int dx, int dy, Rgba colour, bool useOutline) {
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                float c = useOutline ? outline[static_cast<size_t>(y) * m.width + x] : m.At(x, y);
                if (c > 0) BlendPixel(canvas, left + x + dx, top + y + dy, colour, c);
            }
    };
    bool haveOutline = style.outlineWidth > 0;
    if (style.shadow.a > 0)
        layer(static_cast<int>(style.shadowDx), static_cast<int>(style.shadowDy), style.shadow, haveOutline);
    if (haveOutline) layer(0, 0, style.outline, true);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float c = m.At(x, y);
            int px = left + x, py = top + y;
            if (c > 0) BlendPixel(canvas, px, py, style.fill(px + 0.5f, py + 0.5f), c);
        }
}

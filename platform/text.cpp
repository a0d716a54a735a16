// Fonts and text: faces found through fontconfig, strings rendered by SDL2_ttf
// into coverage masks, cached, and blended into the back buffer.
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include <initializer_list>
#include <list>
#include <string_view>
#include <unordered_map>

#include "internal.h"
#include "platform.h"
#include "wformat.h"

namespace platform {

// wchar_t is UTF-32 here. Anything that is not a Unicode scalar value (a
// surrogate, a negative value, beyond U+10FFFF) becomes U+FFFD, so SDL and
// the log never see malformed UTF-8.
std::string WideToUtf8(const wchar_t* text, size_t length) {
    std::string out;
    if (!text) return out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }

namespace {

constexpr int MAX_FONTS = 256;
constexpr int MAX_FONT_SIZE = 256;
constexpr int MAX_EDGE = 8;
constexpr size_t CACHE_ENTRIES = 256;
constexpr size_t CACHE_BYTES = 16u << 20;
// The frame-rate text's font: small enough that "60.00FPS" fits in the
// bottom-right corner at (560, 464).
constexpr int DEFAULT_FONT_HEIGHT = 16;
// The message boxes' text: the game's face at a desktop dialog's size.
constexpr int MESSAGE_BOX_FONT_SIZE = 15;

// Each face is opened twice, core and outline: TTF_SetFontOutline flushes the
// glyph cache, so one font toggled between the two renders far slower.
struct Font {
    bool used = false;
    int generation = 0;
    TTF_Font* core = nullptr;
    TTF_Font* outline = nullptr;  // null for fonts without an edge
    int edge = 0;
    int lineHeight = 0;  // never less than a rendered string's height
};

// Coverage of one colour, trimmed to its ink: leading spaces and the empty
// rows above and below the glyphs cost nothing when drawn.
struct Mask {
    int x = 0, y = 0;  // offset from the top-left of the text line
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

// A rendered string: its measured size (the whole box, edge included) and
// the masks of the edge and the core. Colours are applied at draw time.
struct RenderedText {
    std::wstring key;  // the font handle as the first unit, then the text
    int width = 0, height = 0;
    Mask edge, core;
    size_t Bytes() const { return edge.coverage.size() + core.coverage.size() + key.size() * sizeof(wchar_t); }
};

std::vector<Font> fonts;
int defaultFontHandle = 0;
int messageBoxFontHandle = 0;
bool ttfStarted = false;
bool fontconfigStarted = false;

std::list<RenderedText> cacheOrder;  // most recently used first
std::unordered_map<std::wstring_view, std::list<RenderedText>::iterator> cacheIndex;
size_t cacheBytes = 0;

Font* FontOf(int handle) {
    if (HandleKindOf(handle) != HANDLE_FONT) return nullptr;
    size_t slot = static_cast<size_t>(HandleSlot(handle));
    if (slot >= fonts.size()) return nullptr;
    Font& font = fonts[slot];
    if (!font.used || (font.generation & 0x3FF) != HandleGeneration(handle)) return nullptr;
    return &font;
}

// ---- Faces ------------------------------------------------------------------

struct Face {
    std::string file;
    int index = 0;
    bool bold = false;  // the face itself is bold; otherwise bold is synthesised
    bool japanese = false;
};

Face MatchFace(const char* family, const char* lang, bool bold) {
    Face face;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return face;
    if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return face;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        face.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
        int weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
            face.bold = weight >= FC_WEIGHT_DEMIBOLD;
        FcCharSet* chars = nullptr;
        if (FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && chars)
            face.japanese = FcCharSetHasChar(chars, 0x3042) && FcCharSetHasChar(chars, 0x4F53);  // あ 体
    }
    FcPatternDestroy(match);
    return face;
}

// The game asks for a Windows face that Linux lacks; every text it draws is
// Japanese, so a face that cannot show kana is never taken while one that can
// exists. IPAGothic comes first because the setup always installs it, which
// keeps the pictures the same on every machine.
Face MatchJapaneseFace(const std::string& family, bool bold) {
    Face first;
    const char* fallbacks[] = {"IPAGothic", "Noto Sans CJK JP"};
    std::vector<const char*> families;
    if (!family.empty()) families.push_back(family.c_str());
    families.insert(families.end(), std::begin(fallbacks), std::end(fallbacks));
    for (const char* name : families) {
        Face face = MatchFace(name, nullptr, bold);
        if (face.japanese) return face;
        if (first.file.empty()) first = face;
    }
    Face face = MatchFace(nullptr, "ja", bold);
    if (face.japanese) return face;
    return first.file.empty() ? face : first;
}

// The game makes its four fonts (and the message boxes theirs) from one
// family: each match walks every installed face, so it is made once.
struct ResolvedFace {
    std::string family;
    bool bold;
    Face face;
};
std::vector<ResolvedFace> resolvedFaces;  // until fontconfig is finished

Face ResolveFace(const std::string& family, bool bold) {
    if (!fontconfigStarted) fontconfigStarted = FcInit() == FcTrue;
    if (!fontconfigStarted) return {};
    for (const ResolvedFace& known : resolvedFaces)
        if (known.bold == bold && known.family == family) return known.face;
    Face face = MatchJapaneseFace(family, bold);
    resolvedFaces.push_back({family, bold, face});
    return face;
}

// ---- Fonts ------------------------------------------------------------------

bool StartTtf() {
    if (!ttfStarted) ttfStarted = TTF_Init() == 0;
    return ttfStarted;
}

int OpenFont(const std::string& family, int size, bool bold, bool italic, int edge) {
    if (!StartTtf()) return -1;
    Face face = ResolveFace(family, bold);
    if (face.file.empty()) return -1;
    size_t slot = 0;
    while (slot < fonts.size() && fonts[slot].used) ++slot;
    if (slot >= MAX_FONTS) return -1;
    if (slot == fonts.size()) fonts.emplace_back();

    TTF_Font* core = TTF_OpenFontIndex(face.file.c_str(), size, face.index);
    TTF_Font* outline = edge > 0 ? TTF_OpenFontIndex(face.file.c_str(), size, face.index) : nullptr;
    if (!core || (edge > 0 && !outline)) {
        if (core) TTF_CloseFont(core);
        if (outline) TTF_CloseFont(outline);
        return -1;
    }
    int style = (bold && !face.bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
    TTF_SetFontStyle(core, style);
    if (outline) {
        TTF_SetFontStyle(outline, style);
        TTF_SetFontOutline(outline, edge);
    }

    Font& font = fonts[slot];
    font.used = true;
    font.generation = (font.generation + 1) & 0x3FF;
    font.core = core;
    font.outline = outline;
    font.edge = edge;
    font.lineHeight = std::max(TTF_FontHeight(core), outline ? TTF_FontHeight(outline) : 0) + 2 * edge;
    return MakeHandle(HANDLE_FONT, font.generation, static_cast<int>(slot));
}

int DefaultFont() {
    if (FontOf(defaultFontHandle)) return defaultFontHandle;
    // Faces differ in line gap: shrink until a line fits the corner.
    for (int size = DEFAULT_FONT_HEIGHT; size >= 8; --size) {
        int handle = OpenFont("", size, false, false, 0);
        if (handle <= 0) return 0;
        Font* font = FontOf(handle);
        if (font->lineHeight <= DEFAULT_FONT_HEIGHT || size == 8) return defaultFontHandle = handle;
        TTF_CloseFont(font->core);
        *font = Font{false, font->generation};
    }
    return 0;
}

// ---- Rendering and the cache --------------------------------------------------

// The alpha channel of a blended render (SDL2_ttf gives ARGB8888), trimmed,
// placed at (offsetX, offsetY).
bool MaskOf(SDL_Surface* surface, int offsetX, int offsetY, Mask& mask) {
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    if (SDL_LockSurface(argb) != 0) {
        if (argb != surface) SDL_FreeSurface(argb);
        return false;
    }
    auto alpha = [argb](int x, int y) {
        const uint8_t* row = static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
        return static_cast<uint8_t>(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
    };
    int x1 = argb->w, y1 = argb->h, x2 = -1, y2 = -1;
    for (int y = 0; y < argb->h; ++y)
        for (int x = 0; x < argb->w; ++x)
            if (alpha(x, y)) {
                x1 = std::min(x1, x);
                x2 = std::max(x2, x);
                y1 = std::min(y1, y);
                y2 = std::max(y2, y);
            }
    mask = Mask{};
    if (x2 >= 0) {
        mask.x = offsetX + x1;
        mask.y = offsetY + y1;
        mask.width = x2 - x1 + 1;
        mask.height = y2 - y1 + 1;
        mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.coverage[static_cast<size_t>(y) * mask.width + x] = alpha(x1 + x, y1 + y);
    }
    SDL_UnlockSurface(argb);
    if (argb != surface) SDL_FreeSurface(argb);
    return true;
}

// A failed render (a text the font cannot lay out) stays in the cache with
// width 0, so it is not retried every frame. The core sits `edge` pixels in
// from the top-left corner of the outline's box.
void Render(const Font& font, const wchar_t* text, size_t length, RenderedText& out) {
    std::string utf8 = WideToUtf8(text, length);
    const SDL_Color white = {255, 255, 255, 255};
    SDL_Surface* core = TTF_RenderUTF8_Blended(font.core, utf8.c_str(), white);
    SDL_Surface* edge = font.outline ? TTF_RenderUTF8_Blended(font.outline, utf8.c_str(), white) : nullptr;
    int inset = edge ? font.edge : 0;
    bool ok = core && (!font.outline || edge) && MaskOf(core, inset, inset, out.core) &&
              (!edge || MaskOf(edge, 0, 0, out.edge));
    if (ok) {
        out.width = edge ? edge->w : core->w;
        out.height = edge ? edge->h : core->h;
    } else {
        out.core = Mask{};
        out.edge = Mask{};
    }
    if (core) SDL_FreeSurface(core);
    if (edge) SDL_FreeSurface(edge);
}

void DrawMask(int x, int y, const Mask& mask, uint32_t color) {
    if (mask.width > 0)
        BlendCoverage(x + mask.x, y + mask.y, mask.coverage.data(), mask.width, mask.height, mask.width,
                      color & 0xFFFFFF);
}

void CacheEvict() {
    while (cacheOrder.size() > 1 && (cacheOrder.size() > CACHE_ENTRIES || cacheBytes > CACHE_BYTES)) {
        RenderedText& last = cacheOrder.back();
        cacheIndex.erase(std::wstring_view(last.key));
        cacheBytes -= last.Bytes();
        cacheOrder.pop_back();
    }
}

void CacheClear() {
    cacheIndex.clear();
    cacheOrder.clear();
    cacheBytes = 0;
}

const RenderedText& Rendered(int handle, const Font& font, const wchar_t* text, size_t length) {
    static std::wstring key;
    key.assign(1, static_cast<wchar_t>(handle));
    key.append(text, length);
    auto found = cacheIndex.find(std::wstring_view(key));
    if (found != cacheIndex.end()) {
        cacheOrder.splice(cacheOrder.begin(), cacheOrder, found->second);
        return *found->second;
    }
    cacheOrder.emplace_front();
    RenderedText& entry = cacheOrder.front();
    entry.key = key;
    Render(font, text, length, entry);
    cacheIndex.emplace(std::wstring_view(entry.key), cacheOrder.begin());
    cacheBytes += entry.Bytes();
    CacheEvict();
    return entry;
}

int TextWidth(int handle, const wchar_t* text, size_t length) {
    Font* font = FontOf(handle);
    if (!font || !text || length == 0) return 0;
    return Rendered(handle, *font, text, length).width;
}

int DrawText(int x, int y, const wchar_t* text, size_t length, uint32_t color, int handle, uint32_t edgeColor) {
    Font* font = FontOf(handle);
    if (!font) return -1;
    if (!text || length == 0) return 0;
    // Credit lines scroll thousands of pixels off-screen: skip them before rendering.
    if (x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT || int64_t{y} + font->lineHeight <= 0) return 0;
    const RenderedText& r = Rendered(handle, *font, text, length);
    if (r.width == 0 || int64_t{x} + r.width <= 0) return 0;
    DrawMask(x, y, r.edge, edgeColor);
    DrawMask(x, y, r.core, color);
    return 0;
}

}  // namespace

int MessageBoxFont() {
    if (!FontOf(messageBoxFontHandle))
        messageBoxFontHandle = std::max(OpenFont("Meiryo", MESSAGE_BOX_FONT_SIZE, false, false, 0), 0);
    return messageBoxFontHandle;
}

int FontLineHeight(int fontHandle) {
    Font* font = FontOf(fontHandle);
    return font ? font->lineHeight : 0;
}

// The glyphs' coverage over the picture's own colour: out = dst + (src - dst) * a / 255.
void DrawTextOnto(uint32_t* pixels, int width, int height, int x, int y, const std::wstring& text, uint32_t color,
                  int fontHandle) {
    Font* font = FontOf(fontHandle);
    if (!font || text.empty()) return;
    const Mask& mask = Rendered(fontHandle, *font, text.data(), text.size()).core;
    for (int my = 0; my < mask.height; ++my) {
        int py = y + mask.y + my;
        if (py < 0 || py >= height) continue;
        for (int mx = 0; mx < mask.width; ++mx) {
            int px = x + mask.x + mx;
            if (px < 0 || px >= width) continue;
            uint32_t a = mask.coverage[static_cast<size_t>(my) * mask.width + mx];
            if (a == 0) continue;
            uint32_t& dst = pixels[static_cast<size_t>(py) * width + px];
            uint32_t out = 0;
            for (int shift : {16, 8, 0}) {
                int d = static_cast<int>((dst >> shift) & 0xFF), c = static_cast<int>((color >> shift) & 0xFF);
                out |= static_cast<uint32_t>(d + (c - d) * static_cast<int>(a) / 255) << shift;
            }
            dst = out;
        }
    }
}

void TextShutdown() {
    CacheClear();
    for (Font& font : fonts) {
        if (!font.used) continue;
        TTF_CloseFont(font.core);
        if (font.outline) TTF_CloseFont(font.outline);
        font = Font{false, font.generation};
    }
    defaultFontHandle = 0;
    messageBoxFontHandle = 0;
    if (ttfStarted) TTF_Quit();
    ttfStarted = false;
    resolvedFaces.clear();
    if (fontconfigStarted) FcFini();
    fontconfigStarted = false;
}

}  // namespace platform

using namespace platform;

int CreateFontToHandle(const wchar_t* fontName, int size, int thick, int fontType, int charSet, int edgeSize,
                       int italic, int handle) {
    if (size <= 0) size = DEFAULT_FONT_HEIGHT;
    size = std::min(size, MAX_FONT_SIZE);
    int edge = 0;
    if (fontType == DX_FONTTYPE_ANTIALIASING_EDGE_4X4)
        edge = edgeSize >= 0 ? std::min(edgeSize, MAX_EDGE) : (size >= 40 ? 2 : 1);
    // Thickness runs 0..9; 9, which the game asks for, is the heaviest.
    bool bold = thick >= 7;
    std::string family = fontName ? WideToUtf8(fontName, std::wcslen(fontName)) : std::string();
    return OpenFont(family, size, bold, italic != FALSE, edge);
}

int GetDrawStringWidthToHandle(const wchar_t* text, int length, int fontHandle) {
    if (!text || length <= 0) return 0;
    return TextWidth(fontHandle, text, wcsnlen(text, static_cast<size_t>(length)));
}

int GetDrawFormatStringWidthToHandle(int fontHandle, const wchar_t* format, ...) {
    if (!FontOf(fontHandle)) return 0;
    va_list args;
    va_start(args, format);
    std::wstring text = FormatWide(format, args);
    va_end(args);
    return TextWidth(fontHandle, text.c_str(), text.size());
}

int DrawStringToHandle(int x, int y, const wchar_t* text, unsigned int color, int fontHandle, unsigned int edgeColor) {
    if (!text) return FontOf(fontHandle) ? 0 : -1;
    return DrawText(x, y, text, std::wcslen(text), color, fontHandle, edgeColor);
}

int DrawNStringToHandle(int x, int y, const wchar_t* text, size_t length, unsigned int color, int fontHandle,
                        unsigned int edgeColor) {
    if (!text) return FontOf(fontHandle) ? 0 : -1;
    return DrawText(x, y, text, wcsnlen(text, length), color, fontHandle, edgeColor);
}

int DrawFormatStringToHandle(int x, int y, unsigned int color, int fontHandle, const wchar_t* format, ...) {
    if (!FontOf(fontHandle)) return -1;
    va_list args;
    va_start(args, format);
    std::wstring text = FormatWide(format, args);
    va_end(args);
    return DrawText(x, y, text.c_str(), text.size(), color, fontHandle, 0);
}

int DrawFormatString(int x, int y, unsigned int color, const wchar_t* format, ...) {
    int font = DefaultFont();
    if (!font) return -1;
    va_list args;
    va_start(args, format);
    std::wstring text = FormatWide(format, args);
    va_end(args);
    return DrawText(x, y, text.c_str(), text.size(), color, font, 0);
}

// The game's wide printf. glibc's swprintf reads %s as a narrow string, so the
// directives are walked here and only single numeric conversions go to snprintf.
#include "wformat.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace platform {

namespace {

// Appends `text` (count units) padded to `width`, on the left unless leftAlign.
void AppendPadded(std::wstring& out, const wchar_t* text, size_t count, int width, bool leftAlign) {
    size_t pad = width > 0 && static_cast<size_t>(width) > count ? width - count : 0;
    if (!leftAlign) out.append(pad, L' ');
    out.append(text, count);
    if (leftAlign) out.append(pad, L' ');
}

// snprintf output is ASCII for the numeric conversions in the C locale.
void AppendNarrow(std::wstring& out, const char* text, int length) {
    for (int i = 0; i < length; ++i) out += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
}

template <typename T>
void AppendNumber(std::wstring& out, const std::string& spec, T value) {
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        AppendNarrow(out, small, n);
        return;
    }
    // Only a huge width or precision gets here; cap it rather than allocate without bound.
    if (n > 1 << 20) return;
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    AppendNarrow(out, big.data(), n);
}

// Reads a run of digits; a width or precision is capped so a hostile format
// cannot ask for unbounded padding.
int ParseCount(const wchar_t*& p) {
    int value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
        if (value < 100000) value = value * 10 + (*p - L'0');
    return value;
}

}  // namespace

std::wstring FormatWide(const wchar_t* format, va_list args) {
    std::wstring out;
    if (!format) return out;
    const wchar_t* p = format;
    while (*p) {
        if (*p != L'%') {
            out += *p++;
            continue;
        }
        const wchar_t* start = p++;
        if (*p == L'%') {
            out += L'%';
            ++p;
            continue;
        }
        std::string spec = "%";
        bool leftAlign = false;
        while (*p && std::wcschr(L"-+ #0", *p)) {
            if (*p == L'-') leftAlign = true;
            spec += static_cast<char>(*p++);
        }
        int width = -1;
        if (*p == L'*') {
            width = va_arg(args, int);
            if (width < 0) {
                leftAlign = true;
                spec += '-';
                width = width < -100000 ? 100000 : -width;
            }
            if (width > 100000) width = 100000;
            ++p;
        } else if (*p >= L'0' && *p <= L'9') {
            width = ParseCount(p);
        }
        int precision = -1;
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                precision = va_arg(args, int);  // negative: as if none was given
                if (precision > 100000) precision = 100000;
                ++p;
            } else {
                precision = ParseCount(p);  // "%.f" is precision 0, as in printf
            }
        }
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) {
            spec += '.';
            spec += std::to_string(precision);
        }

        // Length modifiers: h, hh, l, ll, L, z, j, t.
        std::string length;
        while (*p && std::wcschr(L"hlLzjt", *p)) length += static_cast<char>(*p++);

        wchar_t conv = *p;
        if (!conv) {
            out.append(start);  // a lone trailing directive stays as written
            break;
        }
        ++p;
        switch (conv) {
        case L's':
        case L'S': {
            const wchar_t* s = va_arg(args, const wchar_t*);
            if (!s) s = L"(null)";
            size_t count = precision >= 0 ? wcsnlen(s, static_cast<size_t>(precision)) : std::wcslen(s);
            AppendPadded(out, s, count, width, leftAlign);
            break;
        }
        case L'c':
        case L'C': {
            wchar_t c = static_cast<wchar_t>(va_arg(args, wint_t));
            AppendPadded(out, &c, 1, width, leftAlign);
            break;
        }
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
        case L'o': {
            std::string s = spec;
            if (length == "ll" || length == "j") {
                AppendNumber(out, s + "ll" + static_cast<char>(conv), va_arg(args, long long));
            } else if (length == "l" || length == "z" || length == "t") {
                AppendNumber(out, s + "l" + static_cast<char>(conv), va_arg(args, long));
            } else {
                // int, and h/hh which arrive promoted to int
                s += length == "h" || length == "hh" ? length : "";
                AppendNumber(out, s + static_cast<char>(conv), va_arg(args, int));
            }
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A': {
            if (length == "L") AppendNumber(out, spec + "L" + static_cast<char>(conv), va_arg(args, long double));
            else AppendNumber(out, spec + static_cast<char>(conv), va_arg(args, double));
            break;
        }
        case L'p': AppendNumber(out, spec + "p", va_arg(args, void*)); break;
        case L'n':
            // Writing through a pointer taken from the format is never wanted here.
            (void)va_arg(args, void*);
            break;
        default:
            // Unknown directive: keep the text as written, consume nothing.
            out.append(start, p);
            break;
        }
    }
    return out;
}

std::wstring FormatWideArgs(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring out = FormatWide(format, args);
    va_end(args);
    return out;
}

}  // namespace platform

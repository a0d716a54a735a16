// Fonts and text.
#include "internal.h"
#include "platform.h"

int CreateFontToHandle(const wchar_t*, int, int, int, int, int, int, int) { return -1; }
int GetDrawStringWidthToHandle(const wchar_t*, int, int) { return 0; }
int GetDrawFormatStringWidthToHandle(int, const wchar_t*, ...) { return 0; }
int DrawStringToHandle(int, int, const wchar_t*, unsigned int, int, unsigned int) { return 0; }
int DrawNStringToHandle(int, int, const wchar_t*, size_t, unsigned int, int, unsigned int) { return 0; }
int DrawFormatStringToHandle(int, int, unsigned int, int, const wchar_t*, ...) { return 0; }
int DrawFormatString(int, int, unsigned int, const wchar_t*, ...) { return 0; }
namespace platform {
std::string WideToUtf8(const wchar_t*, size_t) { return {}; }
std::string WideToUtf8(const std::wstring&) { return {}; }
void TextShutdown() {}
}  // namespace platform

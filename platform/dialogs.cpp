// Message boxes, opening the readme, and the C run-time shims.
#include "internal.h"
#include "platform.h"

int MessageBoxW(HWND, const wchar_t*, const wchar_t*, unsigned int) { return 0; }
HINSTANCE ShellExecuteW(HWND, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int) {
    return nullptr;
}
errno_t fopen_s(FILE** file, const char* name, const char* mode) {
    *file = std::fopen(name, mode);
    return *file ? 0 : 1;
}

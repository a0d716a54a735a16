// The game's wide printf: %s takes a wide string (as the game's format strings
// expect), numeric conversions behave as in printf, %% is a percent sign, and
// every other character, full-width "％" included, is copied as it stands.
#pragma once

#include <cstdarg>
#include <string>

namespace platform {

// Consumes the arguments of `format` from `args`; the caller owns va_start/va_end.
std::wstring FormatWide(const wchar_t* format, va_list args);
std::wstring FormatWideArgs(const wchar_t* format, ...);

}  // namespace platform

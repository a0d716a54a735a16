// The fatal-error convention as one call: a topmost error box captioned with
// the game's title, the library shut down, exit code -1.
#pragma once

[[noreturn]] void ShowFatalError(const wchar_t* text);

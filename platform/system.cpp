// Window, library start and end, message pump, presenting.
#include "internal.h"
#include "platform.h"

int SetGraphMode(int, int, int, int) { return 0; }
int SetMainWindowText(const wchar_t*) { return 0; }
int ChangeWindowMode(int) { return 0; }
int SetWindowVisibleFlag(int) { return 0; }
int SetWindowIconID(int) { return 0; }
int SetWindowSizeChangeEnableFlag(int, int) { return 0; }
int DxLib_Init() { return 0; }
int DxLib_End() { return 0; }
int ProcessMessage() { return 0; }
HWND GetMainWindowHandle() { return nullptr; }
int ScreenFlip() { return 0; }
namespace platform {
bool LibraryRunning() { return false; }
void PresentBackBuffer() {}
void PumpEvents() {}
bool RealKeyHeld(int) { return false; }
int RealPadBits() { return 0; }
int RealJoypadCount() { return 0; }
}  // namespace platform

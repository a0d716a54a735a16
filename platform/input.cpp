// Keyboard and joypad 1.
#include "internal.h"
#include "platform.h"

int CheckHitKey(int) { return 0; }
int GetJoypadInputState(int) { return 0; }
int GetJoypadNum() { return 0; }

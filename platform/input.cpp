// Keyboard and joypad 1.
//
// The game stores these values in latches and compares them as they are, so a
// held key is exactly 1 (never a "non-zero" mask) and the pad is joypad 1
// alone, never merged with the keyboard.
#include "internal.h"
#include "platform.h"

int CheckHitKey(int keyCode) {
    bool held = platform::Headless() ? platform::ScriptKeyHeld(keyCode) : platform::RealKeyHeld(keyCode);
    return held ? 1 : 0;
}

int GetJoypadInputState(int inputType) {
    if (inputType != DX_INPUT_PAD1) return 0;
    return platform::Headless() ? platform::ScriptPadBits() : platform::RealPadBits();
}

int GetJoypadNum() { return platform::Headless() ? platform::ScriptJoypadCount() : platform::RealJoypadCount(); }

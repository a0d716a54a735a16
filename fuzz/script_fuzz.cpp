// The scripted mode's reader on hostile scripts, and the held input it gives
// frame by frame. No frame is flipped, so no shot is written and no limit
// ends the run.
#include <cstdint>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!platform::test::BeginHeadless(text, &error)) return 0;
    const int keys[] = {KEY_INPUT_ESCAPE,
                        KEY_INPUT_LEFT,
                        KEY_INPUT_RIGHT,
                        KEY_INPUT_UP,
                        KEY_INPUT_DOWN,
                        KEY_INPUT_Z,
                        KEY_INPUT_X,
                        KEY_INPUT_T,
                        KEY_INPUT_TAB,
                        KEY_INPUT_RETURN,
                        0};
    for (int frame : {1, 2, 3, 7, 100, 65535, 1 << 20, 2147483646, 2147483647}) {
        platform::test::SetScriptFrame(frame);
        for (int key : keys) platform::ScriptKeyHeld(key);
        platform::ScriptPadBits();
        platform::ScriptWindowClosed();
    }
    while (platform::ScriptNextAnswer() != 0) {}
    return 0;
}

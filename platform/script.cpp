// The headless scripted mode.
#include "internal.h"
#include "platform.h"

namespace platform {
bool Headless() { return false; }
int CurrentFrame() { return 1; }
bool ScriptKeyHeld(int) { return false; }
int ScriptPadBits() { return 0; }
int ScriptJoypadCount() { return 0; }
bool ScriptWindowClosed() { return false; }
int ScriptNextAnswer() { return 0; }
bool ScriptInitFails() { return false; }
int ScriptLoadsPerFlip() { return 0; }
void ScriptAfterFlip() {}
int64_t VirtualNowMs() { return 0; }
void VirtualAdvanceMs(int64_t) {}
namespace test {
bool BeginHeadless(const std::string&, std::string*) { return true; }
void SetFlipHook(std::function<void(int)>) {}
}  // namespace test
}  // namespace platform

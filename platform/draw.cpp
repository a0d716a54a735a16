// The back buffer, the draw state and the primitives.
#include "internal.h"
#include "platform.h"

namespace platform {
uint32_t backBuffer[SCREEN_WIDTH * SCREEN_HEIGHT];
DrawState drawState = {DX_BLENDMODE_NOBLEND, 0, 255, 255, 255};
}  // namespace platform

int SetDrawScreen(int) { return 0; }
int ClearDrawScreen() { return 0; }
int SetDrawBlendMode(int, int) { return 0; }
int SetDrawBright(int, int, int) { return 0; }
unsigned int GetColor(int r, int g, int b) { return (unsigned)(r << 16 | g << 8 | b); }
int DrawFillBox(int, int, int, int, unsigned int) { return 0; }
int DrawBox(int, int, int, int, unsigned int, int) { return 0; }
int DrawLineBox(int, int, int, int, unsigned int) { return 0; }
namespace platform {
void BlendCoverage(int, int, const uint8_t*, int, int, int, uint32_t) {}
}

// Entry and start-up.
#include "platform/platform.h"

int RunGame(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }

#include "shell/pipe_warp.h"

void WarpThroughPipe() {}

// The pipe warp: fade out, move the player to the exit pipe, fade in.
#pragma once

void WarpThroughPipe();

// The loading screen shown while every texture and sound loads.
#pragma once

void RunLoadingScreen(int splashGraph, int waitGraph);

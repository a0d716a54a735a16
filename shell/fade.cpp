#include "shell/fade.h"

void FadeScreen(int direction) {}

#include "shell/title.h"

int titleMode = 0;

void RunTitleScreen() {}

#include "shell/title.h"

void RunTitleScreen() {}

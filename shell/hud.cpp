#include "shell/hud.h"

void UpdateMenusOrHud() {}

#include "shell/title_menus.h"

void UpdateTitleMenus() {}

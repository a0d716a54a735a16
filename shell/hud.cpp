#include "shell/hud.h"

#include "common/play_state.h"
#include "shell/title_menus.h"

void UpdateMenusOrHud() {
    if (titleMode == 0) RunHud();
    else UpdateTitleMenus();
}

void RunHud() {}

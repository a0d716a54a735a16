/*
 * Shows the error box before shutting the library down, while its owner window still exists.
 */
#include "common/fatal.h"

#include <cstdlib>

#include "common/play_state.h"
#include "platform/platform.h"

void ShowFatalError(const wchar_t* text) {
    MessageBoxW(GetMainWindowHandle(), text, GAME_TITLE, MB_TOPMOST | MB_ICONERROR);
    DxLib_End();
    std::exit(-1);
}

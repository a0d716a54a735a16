// The title menus over the demo stage: the top menu, difficulty, continue or
// start over, the erase question, the options and the stage select.
#pragma once

enum MenuScreen {
    MENU_LEAVE_TITLE = -1,
    MENU_TITLE = 0,
    MENU_DIFFICULTY = 1,
    MENU_CONTINUE_OR_NEW = 2,
    MENU_ERASE_CONFIRM = 5,
    MENU_FRESH_START = 6,
    MENU_OPTIONS = 7,
    MENU_STAGE_SELECT = 8,
    MENU_NOT_SELECTABLE = 9,
    MENU_REPLAY_CONFIRM = 10,
    MENU_START_SELECTED = 11,
};

// The four menu keys in the order each screen reads them.
enum MenuKey { MENU_KEY_UP = 0, MENU_KEY_DOWN = 1, MENU_KEY_CONFIRM = 2, MENU_KEY_BACK = 3 };

extern int menuScreen;
extern int menuCursor;
// Up, Down, Confirm and Back as they were at the last reading: a key acts only
// in the frame it goes down, also across a change of screen.
extern int menuKeyWasDown[4];
// 1 while a stage already cleared is replayed: its clear stores nothing.
extern int replayMode;

// The menus' half of every title and title-fade frame.
void UpdateTitleMenus();

// Shared by the stage select.
struct MenuPresses {
    bool pressed[4];
    int down[4];  // the state read now, for the refresh at the end
};
// Reads Up, Down, Confirm (and Back when withBack) from the chosen device.
MenuPresses ReadMenuKeys(bool withBack);
// Remembers the keys read for the next frame.
void RefreshMenuKeys(const MenuPresses& keys, bool withBack);
// Moves the cursor by the presses of Up and Down, with the select sound; it
// may then stand outside the screen's rows until ClampMenuCursor.
void MoveMenuCursor(const MenuPresses& keys);
// Keeps the cursor on the rows 0..rows-1.
void ClampMenuCursor(int rows);
void PlayConfirmSound();
// A text centred on centreX, in white unless a colour is given.
void DrawCentredText(int centreX, int y, const wchar_t* text, int font, unsigned int color);
// ">", the spaces and "<" in cyan, centred on x 320 at y.
void DrawCursorMarker(int y, int spaces, int font);

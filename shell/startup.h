// Entry and start-up, the normal exit and the fatal-error convention.
#pragma once

#define GAME_TITLE L"ぬるぺこ大冒険"
constexpr int BGM_VOLUME = 160;

enum InputDevice { INPUT_KEYBOARD = 0, INPUT_CONTROLLER = 1 };
enum Difficulty { DIFFICULTY_EASY = 0, DIFFICULTY_NORMAL = 1, DIFFICULTY_HARD = 2 };

extern int inputDevice;
extern int padState;
extern int font28, font40, font24, font18;
extern int difficulty;

// The four fonts of the game.
void CreateFonts();
// Points every path below "data/" into data.bin, with the key restored.
void OpenDataArchive();

// Releases every graphic and sound handle, then shuts the library down.
void NormalExit();

// Shows the message, shuts the library down and ends the process with -1.
[[noreturn]] void ShowFatalError(const wchar_t* text);

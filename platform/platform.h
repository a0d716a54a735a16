// The game library as the game sees it: exactly the operations, constants and
// results the game relies on, implemented on SDL2, SDL2_mixer, SDL2_ttf,
// fontconfig and libpng. Nothing outside platform/ includes SDL or talks to the
// operating system for these jobs.
//
// Conventions every operation follows:
// - texts are wide strings (wchar_t, UTF-32 here); the platform converts them;
// - handles are int: -1 is a failure, 0 is never valid, and every operation
//   given 0, -1, a deleted or a failed handle does nothing;
// - coordinates are int: the game truncates its floats itself.
#pragma once

#include <cstddef>
#include <cstdio>

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

using HWND = void*;
using HINSTANCE = void*;
using LPSTR = char*;
using errno_t = int;

// ---- Constants ------------------------------------------------------------

constexpr int DX_SCREEN_BACK = -2;

constexpr int DX_BLENDMODE_NOBLEND = 0;
constexpr int DX_BLENDMODE_ALPHA = 1;
constexpr int DX_BLENDMODE_ADD = 2;
constexpr int DX_BLENDMODE_INVSRC = 3;

constexpr int DX_FONTTYPE_ANTIALIASING_EDGE_4X4 = 0x13;

constexpr int DX_PLAYTYPE_BACK = 1;
constexpr int DX_PLAYTYPE_LOOP = 3;

constexpr int DX_INPUT_PAD1 = 1;

// Key codes are SDL scancodes, so they name physical keys.
constexpr int KEY_INPUT_RETURN = 40;
constexpr int KEY_INPUT_ESCAPE = 41;
constexpr int KEY_INPUT_TAB = 43;
constexpr int KEY_INPUT_T = 23;
constexpr int KEY_INPUT_X = 27;
constexpr int KEY_INPUT_Z = 29;
constexpr int KEY_INPUT_RIGHT = 79;
constexpr int KEY_INPUT_LEFT = 80;
constexpr int KEY_INPUT_DOWN = 81;
constexpr int KEY_INPUT_UP = 82;

constexpr int PAD_INPUT_DOWN = 0x1;
constexpr int PAD_INPUT_LEFT = 0x2;
constexpr int PAD_INPUT_RIGHT = 0x4;
constexpr int PAD_INPUT_UP = 0x8;
constexpr int PAD_INPUT_1 = 0x10;
constexpr int PAD_INPUT_2 = 0x20;
constexpr int PAD_INPUT_3 = 0x40;
constexpr int PAD_INPUT_4 = 0x80;
constexpr int PAD_INPUT_5 = 0x100;
constexpr int PAD_INPUT_6 = 0x200;
constexpr int PAD_INPUT_7 = 0x400;
constexpr int PAD_INPUT_8 = 0x800;

constexpr unsigned int MB_YESNO = 0x4;
constexpr unsigned int MB_ICONERROR = 0x10;
constexpr unsigned int MB_ICONINFORMATION = 0x40;
constexpr unsigned int MB_TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr int SW_SHOWNORMAL = 1;

// ---- The game's entry ----------------------------------------------------
// The platform owns main(); it calls the game's entry with dummy values and
// returns its result as the process exit code.
int RunGame(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showMode);

// ---- System, window, message pump ----------------------------------------
int SetGraphMode(int width, int height, int colorBitDepth, int refreshRate);
int SetMainWindowText(const wchar_t* text);
int ChangeWindowMode(int windowed);  // after DxLib_Init: 0 on success
int SetWindowVisibleFlag(int visible);
int SetWindowIconID(int iconId);
int SetWindowSizeChangeEnableFlag(int enable, int fitScreen);
int DxLib_Init();  // 0, or -1 when no display can be opened
int DxLib_End();
int ProcessMessage();        // 0 while the window is open, -1 from its close on
HWND GetMainWindowHandle();  // null before DxLib_Init

// ---- Screen, draw state, primitives, colours -----------------------------
int SetDrawScreen(int screen);
int ClearDrawScreen();
int ScreenFlip();
int SetDrawBlendMode(int blendMode, int blendParam);  // param clamped to 0..255
int SetDrawBright(int red, int green, int blue);
unsigned int GetColor(int red, int green, int blue);  // 0x00RRGGBB
// Boxes are half-open: they cover x1..x2-1 and y1..y2-1.
int DrawFillBox(int x1, int y1, int x2, int y2, unsigned int color);
int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag);
int DrawLineBox(int x1, int y1, int x2, int y2, unsigned int color);

// ---- Images ---------------------------------------------------------------
int LoadGraph(const wchar_t* path, int notUse3DFlag = FALSE);
int LoadDivGraph(const wchar_t* path, int allNum, int xNum, int yNum, int xSize, int ySize, int* handleArray);
int DerivationGraph(int srcX, int srcY, int width, int height, int srcGraphHandle);
int DeleteGraph(int graphHandle);
int InitGraph();
int DrawGraph(int x, int y, int graphHandle, int transFlag);
int DrawRectGraph(int destX, int destY, int srcX, int srcY, int width, int height, int graphHandle, int transFlag,
                  int turnFlag);
// Centred on (x, y); a positive angle turns clockwise on the screen.
int DrawRotaGraph(int x, int y, double extRate, double angle, int graphHandle, int transFlag);

// ---- Kept tile layer --------------------------------------------------------
// A layer of 21 x 16 cells of 32 x 32 pixels kept between frames: cell
// (column, row) shows the 32 x 32 part at (srcX, srcY) of a graph as
// DrawRectGraph would draw it, its alpha scaled by `alpha` (0..255) as
// SetDrawBlendMode(DX_BLENDMODE_ALPHA, alpha) would; alpha 0 or an invalid
// graph leaves the cell empty. Setting a cell to what it shows already
// costs nothing.
constexpr int KEPT_COLUMNS = 21;
constexpr int KEPT_ROWS = 16;
int SetKeptCell(int column, int row, int graphHandle, int srcX, int srcY, int alpha);
// Draws every cell under the current draw state, cell column c at screen x
// columnX[c] and cell row r at y rowY[r] (a column or row off the screen is
// not drawn), as drawing the cells one by one would. Cells must not overlap.
int DrawKeptCells(const int* columnX, const int* rowY);

// ---- Fonts and text -------------------------------------------------------
int CreateFontToHandle(const wchar_t* fontName, int size, int thick, int fontType = -1, int charSet = -1,
                       int edgeSize = -1, int italic = FALSE, int handle = -1);
int GetDrawStringWidthToHandle(const wchar_t* text, int length, int fontHandle);
// Format strings follow the game's wide rules: %s takes a wide string.
int GetDrawFormatStringWidthToHandle(int fontHandle, const wchar_t* format, ...);
int DrawStringToHandle(int x, int y, const wchar_t* text, unsigned int color, int fontHandle,
                       unsigned int edgeColor = 0);
int DrawNStringToHandle(int x, int y, const wchar_t* text, size_t length, unsigned int color, int fontHandle,
                        unsigned int edgeColor = 0);
int DrawFormatStringToHandle(int x, int y, unsigned int color, int fontHandle, const wchar_t* format, ...);
int DrawFormatString(int x, int y, unsigned int color, const wchar_t* format, ...);

// ---- Sound ----------------------------------------------------------------
int LoadSoundMem(const wchar_t* path, int bufferNum = 3);
int DuplicateSoundMem(int srcSoundHandle);
int PlaySoundMem(int soundHandle, int playType, int topPositionFlag = TRUE);
int StopSoundMem(int soundHandle);
int ChangeVolumeSoundMem(int volume, int soundHandle);  // 0..255
int InitSoundMem();

// ---- Input ----------------------------------------------------------------
int CheckHitKey(int keyCode);  // exactly 1 while held, else 0
int GetJoypadInputState(int inputType);
int GetJoypadNum();

// ---- Files and the data archive ------------------------------------------
int SetDXArchiveExtension(const wchar_t* extension);
int SetDXArchiveKeyString(const wchar_t* keyString);
int FileRead_open(const wchar_t* filePath, int async = FALSE);  // 0 on failure
long long FileRead_seek(int fileHandle, long long offset, int origin);
int FileRead_read(void* buffer, int readSize, int fileHandle);
int FileRead_close(int fileHandle);

// ---- Asynchronous loading -------------------------------------------------
int SetUseASyncLoadFlag(int flag);
int GetASyncLoadNum();
int CheckHandleASyncLoad(int handle);  // 1 loading, 0 done, -1 failed or invalid

// ---- Clock ----------------------------------------------------------------
int GetNowCount();  // milliseconds, 31 bits
int WaitTimer(int waitTime);

// ---- Operating system -----------------------------------------------------
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, unsigned int type);
HINSTANCE ShellExecuteW(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                        const wchar_t* directory, int showCmd);
errno_t fopen_s(FILE** file, const char* name, const char* mode);
// Hands what was written to the file down to the disk (fflush, then fsync):
// 0 once it is there, -1 on failure.
int SyncFileToDisk(FILE* file);

// Replacing a file whole, so that a crash, a kill or a full disk leaves the
// old file or the new one: the new contents go to a file of their own beside
// the one replaced, which is renamed over it. Where the path is a symbolic
// link, or a chain of them, the file replaced is the one they lead to (it may
// not exist yet), and the links stay. The new file is created exclusively
// under a name of its own for each replacement, never following a link, so
// neither a file planted beside it nor another game storing at the same time
// can take its place. In order: Begin, write `file`, SyncFileToDisk, fclose
// it (and set `file` to null), Rename, SyncFolder; Abandon after any failure.
constexpr int FILE_REPLACEMENT_NAME_SIZE = 256;
struct FileReplacement {
    FILE* file = nullptr;                             // the new contents go here
    int folder = -1;                                  // the folder of the file replaced
    char name[FILE_REPLACEMENT_NAME_SIZE] = {};       // the file replaced, in that folder
    char temporary[FILE_REPLACEMENT_NAME_SIZE] = {};  // the new file until its rename
};
// Creates the new file: 0, or an errno value (nothing is left behind). Only a
// regular file, or none yet, can be replaced.
int BeginFileReplacement(const char* path, FileReplacement* replacement);
// Renames the new file over the old one: 0, or -1.
int RenameFileReplacement(FileReplacement* replacement);
// Makes the rename durable too: 0, or -1.
int SyncFileReplacementFolder(FileReplacement* replacement);
// Closes what is still open and removes the new file unless it was renamed.
void AbandonFileReplacement(FileReplacement* replacement);

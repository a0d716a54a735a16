// The window icon, resource 101: a round, smiling face drawn as pixel art.
#include "runtime.h"

namespace platform {
namespace {

// One character per pixel; see the palette below.
const char* const ICON_ROWS[ICON_SIZE] = {
    "................................", "...........##########...........", ".........####oooooo####.........",
    ".......###oooooooooooo###.......", "......##oooooooooooooooo##......", ".....##oooooooooooooooooo##.....",
    "....##ohhhhooooooooooooooo##....", "...##ohhhhhhooooooooooooooo##...", "...#ooohhhhooooooooooooooooo#...",
    "..##oooooooooooooooooooooooo##..", "..#oooooooooooooooooooooooooo#..", ".##oooooooeooooooooooeooooooo##.",
    ".##ooooooweeooooooooweeoooooo##.", ".#oooooooeeeooooooooeeeooooooo#.", ".#oooooooeeeooooooooeeeooooooo#.",
    ".#oooooooeeeooooooooeeeooooooo#.", ".#ooooooooeooooooooooeoooooooo#.", ".#oooooooooooooooooooooooooooo#.",
    ".#oooccccooooooooooooooccccooo#.", ".##ooccccomoooooooooomoccccoo##.", ".##ooooooommoooooooommooooooo##.",
    "..#oooooooommmoooommmoooooooo#..", "..##ooooooooommmmmmooooooooo##..", "...#oooooooooooooooooooooooo#...",
    "...##oooooooooooooooooooooo##...", "....##oooooooooooooooooooo##....", ".....##oooooooooooooooooo##.....",
    "......##oooooooooooooooo##......", ".......###oooooooooooo###.......", ".........####oooooo####.........",
    "...........##########...........", "................................",
};

// Ties one character of the drawing to the colour it paints.
struct PaletteEntry {
    char symbol;
    // Alpha is the top byte, then red, green and blue: 0xFF5A3A2A is opaque with red 0x5A.
    uint32_t argb;
};
// Each symbol appears once; were one repeated, its later entry would win, since the lookup runs
// through the whole table.
constexpr PaletteEntry PALETTE[] = {
    {'.', 0x00000000},  // transparent
    {'#', 0xFF5A3A2A},  // outline
    {'o', 0xFFFFD27A},  // face
    {'h', 0xFFFFF0C8},  // shine
    {'e', 0xFF2B1D14},  // eyes
    {'w', 0xFFFFFFFF},  // eye glint
    {'c', 0xFFFF9AA2},  // cheeks
    {'m', 0xFFA0303A},  // mouth
};

}  // namespace

// Fills the caller's buffer completely, top row first. The array bound in the parameter is not
// enforced by the language, so the caller must provide ICON_SIZE * ICON_SIZE elements.
void WindowIconPixels(uint32_t out[ICON_SIZE * ICON_SIZE]) {
    for (int y = 0; y < ICON_SIZE; ++y) {
        for (int x = 0; x < ICON_SIZE; ++x) {
            // A character missing from the palette keeps this 0 and comes out transparent, just
            // like '.'.
            uint32_t argb = 0;
            for (const PaletteEntry& entry : PALETTE) {
                // Reads ICON_SIZE characters of each row, so a shorter string would be read past
                // its end.
                if (entry.symbol == ICON_ROWS[y][x]) argb = entry.argb;
            }
            // With 32 columns, the '#' at x = 11, y = 1 goes to out[43].
            out[y * ICON_SIZE + x] = argb;
        }
    }
}

}  // namespace platform

// The keys the planner holds and the short moves its look-ahead tries.
#pragma once

#include <cstdint>
#include <iterator>

#include "platform/platform.h"

namespace planner {

enum : uint8_t { RIGHT = 1, LEFT = 2, UP = 4, DOWN = 8, JUMP = 16, FIRE = 32, ESCAPE = 64, RETURN = 128 };
struct KeyWord {
    uint8_t bit;
    int code;
    const char* word;
};
inline constexpr KeyWord KEYS[] = {{RIGHT, KEY_INPUT_RIGHT, "right"},
                                   {LEFT, KEY_INPUT_LEFT, "left"},
                                   {UP, KEY_INPUT_UP, "up"},
                                   {DOWN, KEY_INPUT_DOWN, "down"},
                                   {JUMP, KEY_INPUT_Z, "z"},
                                   {FIRE, KEY_INPUT_X, "x"},
                                   {ESCAPE, KEY_INPUT_ESCAPE, "escape"},
                                   {RETURN, KEY_INPUT_RETURN, "return"}};

constexpr int MOVE_FRAMES = 8;
// A move holds `held` for all its frames and `tapped` for the first few.
struct Move {
    uint8_t held, tapped;
    int tapFrames;
};
inline constexpr Move MOVES[] = {
    {RIGHT, 0, 0},   {RIGHT | JUMP, 0, 0}, {RIGHT, JUMP, 3}, {LEFT, 0, 0}, {LEFT | JUMP, 0, 0}, {LEFT, JUMP, 3},
    {0, 0, 0},       {JUMP, 0, 0},         {DOWN, 0, 0},     {UP, 0, 0},   {UP | JUMP, 0, 0},   {RIGHT, FIRE, 2},
    {LEFT, FIRE, 2}, {0, FIRE, 2},
};
constexpr int MOVE_COUNT = static_cast<int>(std::size(MOVES));
constexpr int FIRST_FIRE_MOVE = 11;  // a pipe's mouth overhead takes up held while he jumps into it

uint8_t KeysOfMove(int move, int frameInMove);
// Holds exactly these keys from the next frame on.
void HoldBits(uint8_t bits);

}  // namespace planner

// The pickups' rules that the map checker shares with the game: where a
// placed star or a heart stands in its cell, the windows in which the player
// takes them, and the star blocks' collision with the player (the game runs
// it with the pickups, the checker with its terrain pass).
#pragma once

#include "core/movement.h"

// A placed star (object 22, and the switch-timed 23) stands this far right of
// and below its cell's corner; a heart stands on the corner.
constexpr int PLACED_STAR_INSET = 8;

// The player's top-left (x, y) takes a placed or switch-timed star whose
// picture's top-left is (starX, starY); every bound strict.
inline bool InStarWindow(float x, float y, float starX, float starY) {
    return starX - 28 < x && x < starX + 12 && starY - 64 < y && y < starY + 12;
}

// The same for a heart at (heartX, heartY).
inline bool InHeartWindow(float x, float y, float heartX, float heartY) {
    return heartX - 26 < x && x < heartX + 26 && heartY - 58 < y && y < heartY + 26;
}

// ---- Star blocks -----------------------------------------------------------
// One block at (blockX, blockY), its cell's corner. The three tests run in
// this order for each block, and after every block the fall from a bump.

// Falling onto its top carries him, a hidden block too; true when it did.
inline bool LandOnStarBlock(MoveBody& body, float blockX, float blockY) {
    if (!(blockX - 28 < body.x && body.x < blockX + 28 && blockY - 68 < body.y && body.y < blockY - 56 &&
          body.velY > 0))
        return false;
    body.velY = 0.0f;
    body.airborne = 0;
    body.y = blockY - 64;
    return true;
}

// His head meets its underside while he rises: the block bursts or, used,
// just stops him.
inline bool HeadBumpsStarBlock(const MoveBody& body, float blockX, float blockY) {
    return blockX - 28 < body.x && body.x < blockX + 28 && blockY + 16 < body.y && body.y < blockY + 28 &&
           body.velY < 0;
}

// A block that shows (visible or used) pushes him out at its sides; true when
// it did.
inline bool PushOutOfStarBlock(MoveBody& body, float blockX, float blockY) {
    if (!(blockY - 56 < body.y && body.y < blockY + 16)) return false;
    bool pushed = false;
    if (blockX - 32 < body.x && body.x < blockX + 8) {
        body.velX = 0.0f;
        body.x = blockX - 32;
        pushed = true;
    }
    if (blockX - 8 < body.x && body.x < blockX + 32) {
        body.velX = 0.0f;
        body.x = blockX + 32;
        pushed = true;
    }
    return pushed;
}

// After a bump in this frame he falls away from the block.
inline void FallAwayFromStarBlock(MoveBody& body) {
    body.velY = 0.3f;
    body.airborne = 1;
}

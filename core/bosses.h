// Where the bosses wake, the one copy the game and the map checker share: a
// sleeping boss wakes when the player's top-left comes strictly inside its
// box, centred 48 pixels right of and below the boss's position.
#pragma once

#include <cmath>

struct WakeBox {
    float halfWidth, halfHeight;
};

constexpr float WAKE_BOX_CENTRE = 48.0f;
constexpr WakeBox MOLE_WAKE_BOX = {200.0f, 200.0f};
constexpr WakeBox URCHIN_WAKE_BOX = {160.0f, 160.0f};
constexpr WakeBox BOAR_WAKE_BOX = {160.0f, 480.0f};
constexpr WakeBox WITCH_WAKE_BOX = {128.0f, 480.0f};
// By boss, mole first.
constexpr WakeBox BOSS_WAKE_BOXES[4] = {MOLE_WAKE_BOX, URCHIN_WAKE_BOX, BOAR_WAKE_BOX, WITCH_WAKE_BOX};

// The boar's floor line: it drops onto this y from its map cell before it
// wakes (a boss arena is one screen high, so the screen's y and the world's
// agree).
constexpr float BOAR_FLOOR = 384.0f;

inline bool InWakeBox(float playerX, float playerY, float bossX, float bossY, WakeBox box) {
    return std::fabs(playerX - bossX - WAKE_BOX_CENTRE) < box.halfWidth &&
           std::fabs(playerY - bossY - WAKE_BOX_CENTRE) < box.halfHeight;
}

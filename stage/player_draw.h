// Drawing the player: his sprite by state, the caught and slowed overlays
// and the barrier.
#pragma once

// Rows (source y) of the player sheet; the column is the walk frame.
constexpr int PLAYER_ROW_PLAIN = 0;
constexpr int PLAYER_ROW_FIRE_POWER = 64;
constexpr int PLAYER_ROW_CAUGHT = 128;
constexpr int PLAYER_ROW_SLOWED = 192;
constexpr int PLAYER_ROW_AIR_ITEM = 256;

// One 32 x 64 cell of the sheet at the player's place, in the blend mode set
// now (the invincibility blink).
void DrawPlayerCell(int sourceY);
// The air-item row wins over the fire power where it is allowed (in play).
void DrawPlayerSprite(bool airItemRowAllowed);
void DrawCaughtAndSlowedOverlays();
// Also animates the barrier and counts its cooldown down, in every play
// frame it is up, paused or not.
void DrawBarrier();
void RestorePlayerDrawState();

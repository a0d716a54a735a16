// Lifts that start when first ridden and carry the player.
#pragma once

void UpdateLifts();

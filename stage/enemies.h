// The eight enemy kinds.
#pragma once

void UpdateEnemies();

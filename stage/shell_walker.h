// Enemy kind 3: a walker that turns into a shell when stomped; a kicked shell
// slides, bounces between walls and breaks what it meets, and breaks itself
// after twelve wall hits.
#pragma once

// The kind-3 step of the enemies' routine.
void UpdateShellWalkers();

// Enemy kind 3: a walker that turns into a shell when stomped; a kicked shell
// slides, bounces between walls and breaks what it meets, and breaks itself
// after twelve wall hits.
#pragma once

// The kind-3 step of the enemies' routine.
void UpdateShellWalkers();

// The contacts of walker i with walker a: each turns away from the other 24
// to 30 pixels apart, and a blow exactly 32 apart breaks one or both.
void ShellWalkerContact(int i, int a);
// The contacts of walker i with every other walker, in slot order, skipping
// only those that cannot touch it: the same as ShellWalkerContact(i, a) for
// every slot a. The walkers must have been indexed when the frame began and
// every move since told to the index.
void ContactsWithNearbyWalkers(int i);
void IndexShellWalkers();
void ShellWalkerMoved(int i);

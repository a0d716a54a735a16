// Sound handles on SDL2_mixer.
#include "internal.h"
#include "platform.h"

int LoadSoundMem(const wchar_t*, int) { return -1; }
int DuplicateSoundMem(int) { return -1; }
int PlaySoundMem(int, int, int) { return 0; }
int StopSoundMem(int) { return 0; }
int ChangeVolumeSoundMem(int, int) { return 0; }
int InitSoundMem() { return 0; }
namespace platform {
int SoundAsyncState(int) { return -1; }
bool SoundInit() { return true; }
void SoundShutdown() {}
namespace test {
int SoundLengthMs(int) { return -1; }
}
}

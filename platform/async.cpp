// Asynchronous loading on worker threads.
#include "internal.h"
#include "platform.h"

int SetUseASyncLoadFlag(int) { return 0; }
int GetASyncLoadNum() { return 0; }
int CheckHandleASyncLoad(int) { return -1; }
namespace platform {
bool AsyncFlagOn() { return false; }
int AsyncSubmit(std::function<bool()> work) { return work() ? 0 : 0; }
bool AsyncWait(int) { return true; }
int AsyncState(int) { return 0; }
int AsyncPendingCount() { return 0; }
void AsyncPublishAtFlip() {}
void AsyncShutdown() {}
}  // namespace platform

// The millisecond clock and timed waits.
#include "internal.h"
#include "platform.h"

int GetNowCount() { return 0; }
int WaitTimer(int) { return 0; }

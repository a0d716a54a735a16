// The process entry: runs the game's entry and returns its result.
#include "platform.h"

int main() { return RunGame(nullptr, nullptr, const_cast<char*>(""), SW_SHOWNORMAL); }

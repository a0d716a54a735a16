#include "shell/save_file.h"

void AccessSaveFile(int mode) {}

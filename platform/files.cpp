// Files read through the data archive.
#include "internal.h"
#include "platform.h"

int FileRead_open(const wchar_t*, int) { return 0; }
long long FileRead_seek(int, long long, int) { return -1; }
int FileRead_read(void*, int, int) { return -1; }
int FileRead_close(int) { return 0; }

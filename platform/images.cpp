// Graph handles: loading, cutting, deleting and drawing images.
#include "internal.h"
#include "platform.h"

int LoadGraph(const wchar_t*, int) { return -1; }
int LoadDivGraph(const wchar_t*, int, int, int, int, int, int*) { return -1; }
int DerivationGraph(int, int, int, int, int) { return -1; }
int DeleteGraph(int) { return 0; }
int InitGraph() { return 0; }
int DrawGraph(int, int, int, int) { return 0; }
int DrawRectGraph(int, int, int, int, int, int, int, int, int) { return 0; }
int DrawRotaGraph(int, int, double, double, int, int) { return 0; }
namespace platform {
int GraphAsyncState(int) { return -1; }
void GraphShutdown() {}
namespace test {
int LoadGraphFromPixels(int, int, const uint32_t*) { return -1; }
}
}

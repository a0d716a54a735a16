// The data archive as the game's paths see it.
#include "internal.h"
#include "platform.h"

int SetDXArchiveExtension(const wchar_t*) { return 0; }
int SetDXArchiveKeyString(const wchar_t*) { return 0; }
namespace platform {
bool ArchiveReadFile(const std::wstring&, std::vector<uint8_t>&) { return false; }
namespace test {
void SetArchivePath(const std::string&) {}
}
}  // namespace platform

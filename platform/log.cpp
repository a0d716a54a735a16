// The event log that PLATFORM_LOG names.
#include "internal.h"

namespace platform {
void Log(const std::string&) {}
bool LogEnabled() { return false; }
namespace test {
void SetLogSink(std::function<void(const std::string&)>) {}
}  // namespace test
}  // namespace platform

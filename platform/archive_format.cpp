#include "archive_format.h"

namespace archive {
std::string NormaliseName(const std::string& name) { return name; }
bool Write(const std::string&, const std::vector<Entry>&, const std::string&, std::string*) { return true; }
bool PackFolder(const std::string&, const std::string&, const std::string&, std::string*) { return true; }
bool ReadKeyFile(const std::string&, std::string*, std::string*) { return true; }
struct Reader::Impl {};
Reader::~Reader() { Close(); }
bool Reader::Open(const std::string&, const std::string&, std::string*) { return false; }
void Reader::Close() {}
bool Reader::IsOpen() const { return false; }
std::vector<std::string> Reader::Names() const { return {}; }
bool Reader::Contains(const std::string&) const { return false; }
bool Reader::Read(const std::string&, std::vector<uint8_t>&) const { return false; }
}  // namespace archive

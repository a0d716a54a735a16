// packer: builds, lists and unpacks the data archive.
//   packer pack FOLDER ARCHIVE --key-file FILE
//   packer list ARCHIVE --key-file FILE
//   packer extract ARCHIVE NAME OUTFILE --key-file FILE
// The key only ever comes from a file, so it never shows in a process list or
// a build log. The same folder always packs to the same bytes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive_format.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: packer pack FOLDER ARCHIVE --key-file FILE\n"
                 "       packer list ARCHIVE --key-file FILE\n"
                 "       packer extract ARCHIVE NAME OUTFILE --key-file FILE\n");
    return 1;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "packer: %s\n", message.c_str());
    return 1;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok) *error = "cannot write " + path;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::string keyFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--key-file") {
            if (i + 1 >= argc) return Usage();
            keyFile = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Fail("unknown option " + arg + " (the key is read from --key-file only)");
        } else {
            args.push_back(arg);
        }
    }
    if (args.empty()) return Usage();
    const std::string& command = args[0];
    size_t wanted = command == "pack" ? 3 : command == "list" ? 2 : command == "extract" ? 4 : 0;
    if (wanted == 0 || args.size() != wanted) return Usage();
    if (keyFile.empty()) return Fail("--key-file FILE is required");

    std::string key, error;
    if (!archive::ReadKeyFile(keyFile, &key, &error)) return Fail(error);

    if (command == "pack") {
        if (!archive::PackFolder(args[1], key, args[2], &error)) return Fail(error);
        return 0;
    }
    archive::Reader reader;
    if (!reader.Open(args[1], key, &error)) return Fail(error);
    if (command == "list") {
        for (const std::string& name : reader.Names()) std::printf("%s\n", name.c_str());
        return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the listing");
    }
    const std::string& name = args[2];
    if (!reader.Contains(name)) return Fail(args[1] + ": no entry \"" + name + "\"");
    std::vector<uint8_t> data;
    if (!reader.Read(name, data)) return Fail(args[1] + ": entry \"" + name + "\" is corrupt");
    if (!WriteFile(args[3], data, &error)) return Fail(error);
    return 0;
}

// The gate for plain files: fopen_s (save.dat, the presence test of data.bin)
// and whole-file reads (plain game paths, the script) open only regular files
// and never wait while opening.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "support/fifo_wait.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own directory, named from the process id and the running test's name, so
// tests running at once in separate processes don't share files. It has to be created inside a
// running test, because the name comes from current_test_info().
struct Scratch {
    fs::path dir;
    Scratch() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("nurupeko_files_" + std::to_string(getpid()) + "_" + info->name());
        // Clears leftovers from an earlier run that had the same process id, since some cases rely
        // on a file being absent.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

// The temporary stream is destroyed at the end of the statement, which flushes and closes it, so
// the text can be read back once this returns.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Runs `open` on a thread. When the kernel has that thread sleep in the
// open of the FIFO, waiting for a partner, it is stuck: the test opens the
// FIFO's other end to set it free, and reports the hang instead of hanging
// itself. However slowly the thread runs, only where it waits counts.
template <typename Result>
Result WithoutBlocking(const std::string& fifo, std::function<Result()> open, bool* blocked) {
    std::atomic<int> thread{0};
    auto future = std::async(std::launch::async, [&] {
        thread = CurrentThreadId();
        return open();
    });
    *blocked = false;
    while (future.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        if (thread != 0 && WaitsForFifoPartner("/proc/self/task/" + std::to_string(thread.load()))) {
            *blocked = true;
            break;
        }
    }
    int release = -1;
    if (*blocked) release = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    Result result = future.get();
    if (release >= 0) ::close(release);
    return result;
}

TEST(PlainFiles, FopenOpensOnlyRegularFilesAndNeverWaits) {
    Scratch scratch;
    const std::string regular = scratch.Path("save.dat"), fifo = scratch.Path("fifo");
    WriteText(regular, "SAVENPK0");
    // Nobody holds the other end of this FIFO, so an ordinary blocking open of it for reading or
    // writing would wait.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(scratch.Path("folder"));
    struct Case {
        std::string path;
        const char* mode;
        bool opens;
    } cases[] = {
        {regular, "rb", true},
        {regular, "r+b", true},
        {scratch.Path("new.dat"), "wb", true},
        {scratch.Path("missing.dat"), "rb", false},
        {scratch.Path("folder"), "rb", false},
        {scratch.Path("folder"), "wb", false},
        {fifo, "rb", false},
        {fifo, "wb", false},
        {fifo, "ab", false},
        {"/dev/zero", "rb", false},
        {"/dev/null", "wb", false},
        {regular, "qb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.mode);
        // A non-null marker: a refused open passes the check below only if fopen_s itself stores
        // null.
        FILE* file = reinterpret_cast<FILE*>(1);
        bool blocked = false;
        errno_t result = WithoutBlocking<errno_t>(
            fifo, [&] { return fopen_s(&file, c.path.c_str(), c.mode); }, &blocked);
        EXPECT_FALSE(blocked) << "the open waited for the other end of a FIFO";
        EXPECT_EQ(result == 0, c.opens) << "error " << result;
        EXPECT_EQ(file != nullptr, c.opens);
        if (file) std::fclose(file);
    }
}

TEST(PlainFiles, FopenStreamsReadWriteAndTruncateAsAsked) {
    Scratch scratch;
    const std::string path = scratch.Path("save.dat");
    FILE* file = nullptr;
    ASSERT_EQ(fopen_s(&file, path.c_str(), "wb"), 0);
    std::fputs("0123456789", file);
    std::fclose(file);
    ASSERT_EQ(fopen_s(&file, path.c_str(), "rb"), 0);
    // Zeroed and larger than the file: the 10 bytes read leave a terminator for the string
    // comparison, and asking for 16 shows that nothing follows them.
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 10u);
    EXPECT_STREQ(text, "0123456789");
    EXPECT_EQ(std::fputc('x', file), EOF) << "a file opened for reading took a write";
    std::fclose(file);
    ASSERT_EQ(fopen_s(&file, path.c_str(), "wb"), 0);
    std::fputs("ab", file);
    std::fclose(file);
    EXPECT_EQ(fs::file_size(path), 2u) << "wb must truncate";
    EXPECT_EQ(fopen_s(nullptr, path.c_str(), "rb"), EINVAL);
    // Here file still holds the old pointer of the closed stream, so the null check after it
    // proves that a failed call resets it.
    EXPECT_NE(fopen_s(&file, nullptr, "rb"), 0);
    EXPECT_EQ(file, nullptr);
}

TEST(PlainFiles, WholeReadsRefuseWhatIsNoFileOrTooLarge) {
    Scratch scratch;
    const std::string path = scratch.Path("script.txt"), fifo = scratch.Path("fifo");
    WriteText(path, "key z 1 2\n");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        long long limit;
        bool reads;
    } cases[] = {
        {path, 10, true},   {path, 9, false},          {scratch.Path("none"), 100, false},
        {fifo, 100, false}, {"/dev/zero", 100, false}, {scratch.dir.string(), 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        std::vector<uint8_t> bytes;
        std::string problem;
        bool blocked = false;
        bool read = WithoutBlocking<bool>(
            fifo, [&] { return platform::ReadRegularFile(c.path, c.limit, bytes, &problem); }, &blocked);
        EXPECT_FALSE(blocked);
        EXPECT_EQ(read, c.reads) << problem;
        EXPECT_EQ(bytes.size(), c.reads ? 10u : 0u);
        EXPECT_EQ(problem.empty(), c.reads) << problem;
    }
}

}  // namespace

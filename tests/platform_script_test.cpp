// The headless scripted mode: the script language, scripted input per frame,
// message-box answers and the log, pictures, the frame limit, the virtual clock.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/runtime.h"
#include "support/game_run.h"

namespace {

// Fixture whose tests drive process-wide platform state, so SetUp and TearDown bracket each test
// with the same drivers and a fresh log.
class ScriptTest : public testing::Test {
protected:
    // The driver variables must be set before DxLib_Init, because SDL reads them when it starts
    // up.
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::test::SetLogSink([this](const std::string& line) { log.push_back(line); });
    }
    // The sink holds this fixture and a flip hook may hold a test's local variable, so both are
    // dropped before the fixture is destroyed.
    void TearDown() override {
        DxLib_End();
        platform::test::SetLogSink(nullptr);
        platform::test::SetFlipHook(nullptr);
    }
    // Loads the script before start-up, since lines such as initfail change what DxLib_Init does.
    // A failed ASSERT here leaves only this helper, and the calling test runs on.
    void Begin(const std::string& script) {
        std::string error;
        ASSERT_TRUE(platform::test::BeginHeadless(script, &error)) << error;
        ASSERT_EQ(DxLib_Init(), 0);
    }
    std::vector<std::string> log;
};

// Parses only: with initfail in the script, DxLib_Init would fail. The text also covers a CRLF
// ending, decimal and hexadecimal pad bits, and a file name with a space in it.
TEST_F(ScriptTest, AcceptsEveryDocumentedLine) {
    const char* script =
        "# a comment line\n"
        "\n"
        "answer yes\r\n"
        "answer no   # trailing comment\n"
        "joypads 1\n"
        "key escape 1\nkey left 2 3\nkey right 4\nkey up 5\nkey down 6\n"
        "key z 7\nkey x 8\nkey t 9\nkey tab 10\nkey return 11 20\n"
        "pad 16 1 2\npad 0x800 3\n"
        "close 30\n"
        "shot 5 out/frame 5.png\n"
        "limit 40\n"
        "initfail\n"
        "loads 2\n";
    std::string error;
    EXPECT_TRUE(platform::test::BeginHeadless(script, &error)) << error;
    // These two values come from the script's last lines, so they also show that parsing reached
    // the end.
    EXPECT_EQ(platform::ScriptLoadsPerFlip(), 2);
    EXPECT_TRUE(platform::ScriptInitFails());
}

TEST_F(ScriptTest, RefusesABadLineNamingIt) {
    struct Case {
        const char* script;
        const char* errorStart;
    } cases[] = {
        {"jump 3", "line 1: unknown command"},
        {"answer yes\n# ok\nkey q 3", "line 3: unknown key"},
        {"key z", "line 1: expected a frame"},
        {"key z 0", "line 1: expected a frame"},
        {"key z 1x", "line 1: expected a frame"},
        {"key z 5 4", "line 1: the last frame"},
        {"key z 2 3 4", "line 1: unexpected"},
        {"\npad 0xZZ 1", "line 2: expected pad bits"},
        {"pad -1 1", "line 1: expected pad bits"},
        {"pad 16", "line 1: expected a frame"},
        {"answer maybe", "line 1: answer takes yes or no"},
        {"answer", "line 1: answer takes yes or no"},
        {"joypads -1", "line 1: expected a joypad count"},
        {"joypads 1 2", "line 1: unexpected"},
        {"close", "line 1: expected a frame"},
        {"close 0", "line 1: expected a frame"},
        {"shot 3", "line 1: shot needs a file name"},
        {"shot x a.png", "line 1: expected a frame"},
        {"limit 99999999999", "line 1: expected a frame"},
        {"initfail now", "line 1: unexpected"},
        {"loads many", "line 1: expected a number of loads"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::test::BeginHeadless(c.script, &error)) << c.script;
        // rfind with position 0 can match only at the very start, so this is a prefix test and the
        // rest of the message may vary.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.script << " gave: " << error;
    }
}

TEST_F(ScriptTest, InputFollowsTheFramesAndTheCloseSticks) {
    Begin("joypads 2\nkey z 2 3\nkey return 4\npad 0x10 2\npad 5 3 4\nclose 4\n");
    EXPECT_EQ(GetJoypadNum(), 2);
    struct Frame {
        int z, enter, pad, message;
    } expected[] = {
        {0, 0, 0x00, 0}, {1, 0, 0x10, 0}, {1, 0, 0x05, 0}, {0, 1, 0x05, -1}, {0, 0, 0x00, -1}, {0, 0, 0x00, -1},
    };
    for (int f = 1; f <= 6; ++f) {
        const Frame& want = expected[f - 1];
        EXPECT_EQ(platform::CurrentFrame(), f);
        EXPECT_EQ(ProcessMessage(), want.message) << "frame " << f;
        EXPECT_EQ(ProcessMessage(), want.message) << "frame " << f << ", second call";
        EXPECT_EQ(CheckHitKey(KEY_INPUT_Z), want.z) << "frame " << f;
        EXPECT_EQ(CheckHitKey(KEY_INPUT_RETURN), want.enter) << "frame " << f;
        EXPECT_EQ(CheckHitKey(KEY_INPUT_X), 0) << "frame " << f;
        EXPECT_EQ(GetJoypadInputState(DX_INPUT_PAD1), want.pad) << "frame " << f;
        ScreenFlip();
    }
}

TEST_F(ScriptTest, OverlappingRangesHoldUntilTheLastOfThemEnds) {
    // Two ranges of one key overlap and one is nested; pad bits are shared by
    // ranges that end at different frames; a range may end at the largest frame.
    Begin(
        "key z 2 6\nkey z 4 9\nkey z 5 5\nkey left 3 3\n"
        "pad 0x11 2 4\npad 0x01 3 7\npad 0x800 7 2147483647\n");
    struct Frame {
        int z, left, pad;
    } expected[] = {
        {0, 0, 0x000}, {1, 0, 0x011}, {1, 1, 0x011}, {1, 0, 0x011}, {1, 0, 0x001},
        {1, 0, 0x001}, {1, 0, 0x801}, {1, 0, 0x800}, {1, 0, 0x800}, {0, 0, 0x800},
    };
    for (int f = 1; f <= 10; ++f) {
        const Frame& want = expected[f - 1];
        EXPECT_EQ(CheckHitKey(KEY_INPUT_Z), want.z) << "frame " << f;
        EXPECT_EQ(CheckHitKey(KEY_INPUT_LEFT), want.left) << "frame " << f;
        EXPECT_EQ(GetJoypadInputState(DX_INPUT_PAD1), want.pad) << "frame " << f;
        ScreenFlip();
    }
}

TEST_F(ScriptTest, HeldKeysReplaceTheScriptsUntilReleasedAndLeaveThePadAlone) {
    Begin("key z 1 9\npad 0x10 1 9\n");
    platform::test::HoldKeys({KEY_INPUT_LEFT, KEY_INPUT_X});
    EXPECT_EQ(CheckHitKey(KEY_INPUT_Z), 0);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_LEFT), 1);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_X), 1);
    EXPECT_EQ(GetJoypadInputState(DX_INPUT_PAD1), 0x10);
    ScreenFlip();
    // An empty set still overrides the script, so z reads as up although its range runs to frame
    // 9. Only ReleaseHeldKeys hands the keys back.
    platform::test::HoldKeys({});
    EXPECT_EQ(CheckHitKey(KEY_INPUT_Z), 0);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_LEFT), 0);
    platform::test::ReleaseHeldKeys();
    EXPECT_EQ(CheckHitKey(KEY_INPUT_Z), 1);
    EXPECT_EQ(CheckHitKey(KEY_INPUT_LEFT), 0);
}

TEST_F(ScriptTest, RefusesAScriptOfMoreThanAFewMegabytes) {
    std::string line = "key z 1 2\n";
    std::string script;
    // Adds 10-byte lines while the next one still fits, so the script ends at or just under the
    // limit and one more line takes it over.
    while (static_cast<long long>(script.size()) + static_cast<long long>(line.size()) <= platform::MAX_SCRIPT_SIZE)
        script += line;
    std::string error;
    EXPECT_TRUE(platform::test::BeginHeadless(script, &error)) << error;
    script += line;
    EXPECT_FALSE(platform::test::BeginHeadless(script, &error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST_F(ScriptTest, MessageBoxesTakeQueuedAnswersAndLogOneLineEach) {
    Begin("answer yes\nanswer no\n");
    const unsigned question = MB_TOPMOST | MB_ICONINFORMATION | MB_YESNO;
    const unsigned error = MB_TOPMOST | MB_ICONERROR;
    const wchar_t* title = L"ぬるぺこ大冒険";
    EXPECT_EQ(
        MessageBoxW(GetMainWindowHandle(), L"操作方法を選択してください。\nはいボタンはキーボード", title, question),
        IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, L"フルスクリーンモードの切り替えに失敗しました。", title, error), 1);
    EXPECT_EQ(MessageBoxW(nullptr, L"フルスクリーンモードにしますか？", title, question), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"フルスクリーンモードにしますか？", title, question), 0);
    std::vector<std::string> expected = {
        "msgbox 40044 6 操作方法を選択してください。\\nはいボタンはキーボード",
        "msgbox 40010 1 フルスクリーンモードの切り替えに失敗しました。",
        "msgbox 40044 7 フルスクリーンモードにしますか？",
        "msgbox 40044 0 フルスクリーンモードにしますか？",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(ScriptTest, OpeningTheReadmeOnlyLogs) {
    Begin("");
    ShellExecuteW(GetMainWindowHandle(), L"open", L"readme.txt", nullptr, nullptr, SW_SHOWNORMAL);
    // A name with line breaks (a folder can have one) stays on its own line.
    ShellExecuteW(GetMainWindowHandle(), L"open", L"a\nexit 0\r.txt", nullptr, nullptr, SW_SHOWNORMAL);
    const std::string folder = std::filesystem::current_path().string();
    EXPECT_EQ(log,
              (std::vector<std::string>{"open " + folder + "/readme.txt", "open " + folder + "/a\\nexit 0\\r.txt"}));
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was started";
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(ScriptTest, ShotsSaveTheBackBufferOfTheirFlip) {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(TEST_BINARY_DIR) / "test-runs" / "script_shots";
    // Pictures left by an earlier run must not be mistaken for this one's.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string first = (folder / "first.png").string(), second = (folder / "second one.png").string();
    Begin("shot 2 " + first + "\nshot 3 " + second + "\n");
    std::vector<int> flips;
    platform::test::SetFlipHook([&flips](int frame) { flips.push_back(frame); });
    for (int f = 1; f <= 3; ++f) {
        for (int i = 0; i < platform::SCREEN_WIDTH * platform::SCREEN_HEIGHT; ++i) {
            // The pattern depends on the pixel and the frame, so a shot taken one flip early or
            // late would not match. Pixel 1 in frame 2 is 0x9E3779B1 * 2, wrapped to 0x3C6EF362
            // and masked to 0x6EF362.
            platform::backBuffer[i] = static_cast<uint32_t>(i * 2654435761u * f) & 0xFFFFFF;
        }
        ScreenFlip();
    }
    EXPECT_EQ(flips, (std::vector<int>{1, 2, 3}));
    int frameOfShot = 2;
    for (const std::string& path : {first, second}) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
        EXPECT_EQ(image.width, 640u);
        EXPECT_EQ(image.height, 480u);
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
        // Mismatches are counted so that a wrong picture gives one failure rather than up to
        // 307200.
        int mismatches = 0;
        for (int i = 0; i < 640 * 480; ++i) {
            uint32_t want = static_cast<uint32_t>(i * 2654435761u * frameOfShot) & 0xFFFFFF;
            uint32_t got = rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2];
            mismatches += got != want;
        }
        EXPECT_EQ(mismatches, 0) << path;
        ++frameOfShot;
    }
}

// The log and the shots, written by the real game, are opened as its inputs
// are: only a regular file, never through a link, never waiting on a FIFO. A
// refused one is not written and the run goes on.
TEST(ScriptOutputs, ALinkOrAFifoUnderAnOutputsNameIsNeverWrittenNorWaitedFor) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool shot;            // the output named "out" is the shot, not the log
        const char* planted;  // what lies under that name: "fifo", "link" or "dangling"
    } cases[] = {
        {"log_fifo", false, "fifo"}, {"log_link", false, "link"}, {"log_dangling", false, "dangling"},
        {"shot_fifo", true, "fifo"}, {"shot_link", true, "link"}, {"shot_dangling", true, "dangling"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string planted = c.planted;
        std::string folder = MakeTestFolder(std::string("script-outputs-") + c.name);
        CopySampleData(folder);
        const std::string out = folder + "/out", victim = folder + "/victim";
        if (planted == "link") std::ofstream(victim) << "mine";
        if (planted == "fifo") {
            ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
        } else {
            fs::create_symlink("victim", out);
        }
        std::ofstream(folder + "/script.txt")
            << "answer yes\nanswer no\nshot 2 " << (c.shot ? "out" : "shot.png") << "\nlimit 3\n";
        ProgramOptions options;
        options.workingFolder = folder;
        options.environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "PLATFORM_SCRIPT=script.txt",
                               std::string("PLATFORM_LOG=") + (c.shot ? "log.txt" : "out")};
        options.outputFile = "stderr.txt";
        // A game stuck opening the FIFO is ended, and the case fails.
        options.timeoutSeconds = 60;
        int code = RunProgram({std::string(TEST_BINARY_DIR) + "/nurupeko"}, options);
        std::string errors = ReadWholeFile(folder + "/stderr.txt");
        EXPECT_EQ(code, 3) << errors;
        EXPECT_NE(errors.find(c.shot ? "shot 2 out: not written" : "PLATFORM_LOG out: not written"), std::string::npos)
            << errors;
        if (planted == "link") {
            EXPECT_EQ(ReadWholeFile(victim), "mine");
        } else {
            EXPECT_FALSE(fs::exists(victim));
        }
        // The other output is written as ever.
        if (c.shot) {
            EXPECT_NE(ReadWholeFile(folder + "/log.txt").find("exit 3"), std::string::npos);
        } else {
            EXPECT_TRUE(fs::is_regular_file(folder + "/shot.png"));
        }
    }
}

TEST_F(ScriptTest, LimitEndsTheRunWithCodeThreeAfterItsFlip) {
    // The threadsafe style runs the test binary again for the child instead of going on from a
    // bare fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child logs to stderr because that is the text EXPECT_EXIT matches. "exit 3" must
    // directly follow "after flip 1", so the second flip may not return; if it did, the child
    // would end with code 0.
    EXPECT_EXIT(
        {
            platform::test::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
            platform::test::BeginHeadless("limit 2\n");
            DxLib_Init();
            ScreenFlip();
            std::fprintf(stderr, "after flip 1\n");
            ScreenFlip();
            std::fprintf(stderr, "after flip 2\n");
            std::exit(0);
        },
        testing::ExitedWithCode(3), "after flip 1\nexit 3\n");
}

TEST_F(ScriptTest, ExitLogsTheCodeAsTheParentSeesIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A parent sees only the low 8 bits of an exit code, so -1 arrives as 255, and the log must
    // say the same.
    EXPECT_EXIT(
        {
            platform::test::SetLogSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
            platform::RegisterExitLog();
            std::exit(-1);
        },
        testing::ExitedWithCode(255), "exit 255\n");
}

TEST_F(ScriptTest, VirtualClockMovesOnlyWithWaits) {
    Begin("");
    EXPECT_EQ(GetNowCount(), 0);
    WaitTimer(16);
    ScreenFlip();
    ProcessMessage();
    // The flip and the message call between the wait and this check add no time.
    EXPECT_EQ(GetNowCount(), 16);
    WaitTimer(0);
    WaitTimer(-5);
    // Zero and negative waits leave the clock alone rather than turning it back.
    EXPECT_EQ(GetNowCount(), 16);
    WaitTimer(1000);
    EXPECT_EQ(GetNowCount(), 1016);
    // Only 31 bits are shown, the top bit cleared.
    platform::VirtualAdvanceMs(0x80000000LL);
    // 1016 is 0x3F8; adding 0x80000000 gives 0x800003F8, and clearing the top bit gives 1016
    // again.
    EXPECT_EQ(GetNowCount(), 1016);
}

TEST_F(ScriptTest, InitFailMakesStartUpFail) {
    std::string error;
    // Begin is not used here because it asserts that start-up succeeds.
    ASSERT_TRUE(platform::test::BeginHeadless("initfail\n", &error)) << error;
    EXPECT_EQ(DxLib_Init(), -1);
    EXPECT_EQ(GetMainWindowHandle(), nullptr);
    EXPECT_EQ(ProcessMessage(), -1);
    // Ending after a failed start still succeeds, and TearDown then calls DxLib_End a second time.
    EXPECT_EQ(DxLib_End(), 0);
}

}  // namespace

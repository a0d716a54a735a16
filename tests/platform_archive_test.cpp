// The data archive: its format, the game's paths into it, FileRead_* and the
// packer's command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "support/game_run.h"
#include "support/hostile_data.h"

namespace fs = std::filesystem;
namespace layout = archive::layout;

namespace {

// Fixture archives in this suite are written and opened with this 15-character key. GamePaths
// spells the same text again as a wide literal, and the wrong-key tests change just its last
// digit, so a change here has to be made in those places too.
const std::string KEY = "TestKey-0123456";

// The `i >> 8` term keeps the data from repeating: `i * 7` alone wraps to the same byte after 256
// steps. With seed 1, byte 0 is 1 and byte 256 is 1 + 1792 + 1, which is 2 after the cast. A
// shorter pattern with the same seed is a prefix of a longer one, so comparing two of them needs
// the size as well.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

// A scratch folder per test, removed afterwards.
struct Scratch {
    fs::path dir;
    Scratch() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("nurupeko_archive_" + std::to_string(getpid()) + "_" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
};

void Spill(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Creates the parent folders first, since an ofstream does not. This lets the packer test
    // write nested paths such as in/sound/bgm/title.mp3 directly.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Three entries whose names have the same length, so a test can rename one
// record into another without moving the rest of the directory.
std::vector<archive::Entry> FixtureEntries() {
    // The names are already normalised and in sorted order, so record i of the directory belongs
    // to entry i here. The tests rely on that order, on the 600 bytes of the first entry and on
    // the last entry being empty.
    return {{"map/a.fmf", Pattern(600, 1)}, {"map/b.fmf", Pattern(3000, 2)}, {"map/c.fmf", {}}};
}

// Little-endian: the loop starts at the highest byte and shifts it up, so the bytes 58 02 followed
// by six zeros give 0x258, or 600. There is no bounds check; `b` must hold eight bytes from `at`.
uint64_t U64(const std::vector<uint8_t>& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}
void PutU64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void FixHeaderCrc(std::vector<uint8_t>& file) {
    // The checksum covers the header bytes in front of its own field. It therefore has to be the
    // last header write; a field patched afterwards would be refused for the checksum and not for
    // its value.
    PutU32(file, layout::HEADER_CRC, archive::Crc32(file.data(), layout::HEADER_CRC));
}

// Unscrambles the directory, lets `edit` change it, and stores it back with
// valid checksums: the reader's own bounds checks must then catch the damage.
void EditDirectory(std::vector<uint8_t>& file, const std::function<void(std::vector<uint8_t>&)>& edit) {
    // The directory runs from this offset to the end of the file. The offset itself stays as it is
    // during the edit, so the entry data in front of it never moves.
    size_t offset = U64(file, layout::DIRECTORY_OFFSET);
    std::vector<uint8_t> dir(file.begin() + offset, file.end());
    // The same call with the same key, nonce and start position both unscrambles and scrambles,
    // which is why it appears again below with identical arguments.
    archive::ApplyKeystream(KEY, layout::DIRECTORY_NONCE, 0, dir.data(), dir.size());
    edit(dir);
    // Size and checksum describe the edited plain bytes, so both are taken after `edit`, which may
    // shorten the directory, and before the keystream is applied again.
    PutU64(file, layout::DIRECTORY_SIZE, dir.size());
    PutU32(file, layout::DIRECTORY_CRC, archive::Crc32(dir.data(), dir.size()));
    archive::ApplyKeystream(KEY, layout::DIRECTORY_NONCE, 0, dir.data(), dir.size());
    // Cuts the old directory off before the new one is appended, because the two can differ in
    // length. The header checksum comes last, as the size and the directory checksum above lie in
    // the header.
    file.resize(offset);
    file.insert(file.end(), dir.begin(), dir.end());
    FixHeaderCrc(file);
}

// Start of record i in a plain directory of fixture names (9 characters each).
size_t RecordAt(int i) { return static_cast<size_t>(i) * (layout::RECORD_NAME + 9 + 1); }

class ArchiveFile : public testing::Test {
protected:
    Scratch scratch;
    // Initialised from `scratch`, so it has to stay declared after it: members are built in order
    // of declaration.
    std::string path = scratch.Path("data.bin");
    std::vector<uint8_t> bytes;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(archive::Write(path, FixtureEntries(), KEY, &error)) << error;
        bytes = ReadFileBytes(path);
    }
};

TEST_F(ArchiveFile, RoundTripsEntriesWithCaseAndSeparatorsIgnored) {
    Scratch other;
    std::vector<archive::Entry> entries = {{"Texture\\Tile.PNG", Pattern(100000, 9)},
                                           {"./readme", {'h', 'i'}},
                                           {"sound//se/Jump.mp3", Pattern(77, 3)},
                                           {"empty", {}}};
    std::string error, file = other.Path("round.bin");
    ASSERT_TRUE(archive::Write(file, entries, KEY, &error)) << error;
    archive::Reader reader;
    ASSERT_TRUE(reader.Open(file, KEY, &error)) << error;
    EXPECT_EQ(reader.Names(), (std::vector<std::string>{"empty", "readme", "sound/se/jump.mp3", "texture/tile.png"}));
    const std::pair<const char*, size_t> lookups[] = {{"texture/tile.png", 0},
                                                      {"TEXTURE/TILE.png", 0},
                                                      {"texture\\tile.png", 0},
                                                      {"/texture/tile.png", 0},
                                                      {"readme", 1},
                                                      {"Sound\\SE\\jump.MP3", 2},
                                                      {"empty", 3}};
    for (const auto& [name, index] : lookups) {
        std::vector<uint8_t> data;
        EXPECT_TRUE(reader.Contains(name)) << name;
        EXPECT_TRUE(reader.Read(name, data)) << name;
        EXPECT_EQ(data, entries[index].data) << name;
    }
    std::vector<uint8_t> data = {1};
    EXPECT_FALSE(reader.Contains("texture"));
    EXPECT_FALSE(reader.Read("texture/tile.pn", data));
    EXPECT_TRUE(data.empty());

    // The same entries in another order give the same bytes: the build is reproducible.
    std::vector<archive::Entry> reversed(entries.rbegin(), entries.rend());
    ASSERT_TRUE(archive::Write(other.Path("again.bin"), reversed, KEY, &error)) << error;
    EXPECT_EQ(ReadFileBytes(file), ReadFileBytes(other.Path("again.bin")));
}

TEST_F(ArchiveFile, ReadsFromManyThreadsAtOnce) {
    archive::Reader reader;
    ASSERT_TRUE(reader.Open(path, KEY, nullptr));
    const std::vector<archive::Entry> expected = FixtureEntries();
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 8; ++t) {
        // `t` is copied because the loop goes on changing it while the threads start. It also
        // shifts the sequence: at i = 0 thread 0 reads map/a.fmf and thread 1 map/b.fmf, so
        // different entries are read at the same time through one reader.
        threads.emplace_back([&, t] {
            std::vector<uint8_t> data;
            for (int i = 0; i < 200; ++i) {
                const archive::Entry& entry = expected[static_cast<size_t>(i + t) % expected.size()];
                if (!reader.Read(entry.name, data) || data != entry.data) ++mismatches;
            }
        });
    }
    // The joins come before the check, so the count is final and nothing still refers to the
    // reader when it goes out of scope.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches, 0);
}

struct Damage {
    std::string what;
    // Changes a copy of the sound archive in place. Whether it also repairs checksums decides
    // which check of the reader is put to the test.
    std::function<void(std::vector<uint8_t>&)> apply;
};

TEST_F(ArchiveFile, DamagedArchivesDoNotOpen) {
    const uint64_t dirOffset = U64(bytes, layout::DIRECTORY_OFFSET);
    const uint64_t fileSize = bytes.size();
    auto patch64 = [](size_t at, uint64_t v) {
        return [=](std::vector<uint8_t>& f) { PutU64(f, at, v), FixHeaderCrc(f); };
    };
    auto patch32 = [](size_t at, uint32_t v) {
        return [=](std::vector<uint8_t>& f) { PutU32(f, at, v), FixHeaderCrc(f); };
    };
    auto record = [](int i, size_t field, uint64_t v) {
        return [=](std::vector<uint8_t>& f) {
            EditDirectory(f, [&](std::vector<uint8_t>& d) {
                size_t at = RecordAt(i) + field;
                for (int b = 0; b < (field == layout::RECORD_NAME_LENGTH ? 4 : 8); ++b)
                    d[at + b] = static_cast<uint8_t>(v >> (8 * b));
            });
        };
    };
    std::vector<Damage> cases = {
        {"empty file", [](auto& f) { f.clear(); }},
        {"header only", [](auto& f) { f.resize(layout::HEADER_SIZE); }},
        {"last byte cut", [](auto& f) { f.pop_back(); }},
        {"byte appended", [](auto& f) { f.push_back(0); }},
        {"bad magic", [](auto& f) { f[0] = 'X'; }},
        {"header byte flipped", [](auto& f) { f[layout::DIRECTORY_OFFSET] ^= 1; }},
        {"version 2", patch32(layout::VERSION, 2)},
        {"unknown flags", patch32(layout::FLAGS, 1)},
        {"reserved set", patch32(layout::RESERVED, 5)},
        {"entry count huge", patch32(layout::ENTRY_COUNT, 0xFFFFFFFF)},
        {"entry count one more", patch32(layout::ENTRY_COUNT, 4)},
        {"entry count one less", patch32(layout::ENTRY_COUNT, 2)},
        {"directory offset past the end", patch64(layout::DIRECTORY_OFFSET, fileSize + 1)},
        {"directory offset inside the header", patch64(layout::DIRECTORY_OFFSET, 8)},
        {"directory offset wraps around", patch64(layout::DIRECTORY_OFFSET, ~uint64_t(0) - 4)},
        {"directory larger than the file", patch64(layout::DIRECTORY_SIZE, fileSize * 2)},
        {"directory size huge", patch64(layout::DIRECTORY_SIZE, ~uint64_t(0))},
        {"directory checksum wrong", patch32(layout::DIRECTORY_CRC, 12345)},
        {"directory byte flipped", [](auto& f) { f[f.size() - 3] ^= 0x10; }},
        {"entry past the end", record(1, layout::RECORD_DATA_SIZE, dirOffset)},
        {"entry size huge", record(1, layout::RECORD_DATA_SIZE, ~uint64_t(0))},
        {"entry offset past the file", record(0, layout::RECORD_DATA_OFFSET, fileSize + 10)},
        {"entry offset wraps with its size", record(1, layout::RECORD_DATA_OFFSET, ~uint64_t(0) - 8)},
        {"entry inside the header", record(0, layout::RECORD_DATA_OFFSET, 4)},
        {"entries overlap", record(1, layout::RECORD_DATA_OFFSET, layout::HEADER_SIZE + 10)},
        {"name length zero", record(0, layout::RECORD_NAME_LENGTH, 0)},
        {"name length past the directory", record(2, layout::RECORD_NAME_LENGTH, 10)},
        {"name length huge", record(0, layout::RECORD_NAME_LENGTH, 0xFFFFFFFF)},
        {"name without terminator", [](auto& f) { EditDirectory(f, [](auto& d) { d[RecordAt(1) - 1] = 'x'; }); }},
        {"name not normalised",
         [](auto& f) { EditDirectory(f, [](auto& d) { d[RecordAt(0) + layout::RECORD_NAME] = 'M'; }); }},
        {"duplicate names",
         [](auto& f) { EditDirectory(f, [](auto& d) { d[RecordAt(1) + layout::RECORD_NAME + 4] = 'a'; }); }},
        {"names out of order",
         [](auto& f) { EditDirectory(f, [](auto& d) { d[RecordAt(0) + layout::RECORD_NAME + 4] = 'z'; }); }},
        {"record cut short", [](auto& f) { EditDirectory(f, [](auto& d) { d.resize(d.size() - 5); }); }},
    };
    // Cut at every header field and in the middle of each.
    const size_t fields[] = {
        layout::MAGIC,         layout::VERSION, layout::ENTRY_COUNT, layout::DIRECTORY_OFFSET, layout::DIRECTORY_SIZE,
        layout::DIRECTORY_CRC, layout::FLAGS,   layout::KEY_CHECK,   layout::RESERVED,         layout::HEADER_CRC};
    for (size_t field : fields) {
        for (size_t at : {field, field + 1})
            cases.push_back({"cut at header byte " + std::to_string(at), [at](auto& f) { f.resize(at); }});
    }
    for (const Damage& damage : cases) {
        std::vector<uint8_t> file = bytes;
        damage.apply(file);
        Spill(path, file);
        archive::Reader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(path, KEY, &error)) << damage.what;
        EXPECT_FALSE(reader.IsOpen()) << damage.what;
        EXPECT_FALSE(error.empty()) << damage.what;
        EXPECT_TRUE(reader.Names().empty()) << damage.what;
    }
    // The fixture itself is sound, so the cases above fail for their damage alone.
    Spill(path, bytes);
    archive::Reader reader;
    EXPECT_TRUE(reader.Open(path, KEY, nullptr));
}

TEST_F(ArchiveFile, WrongKeyOrMissingFileOpensNothing) {
    archive::Reader reader;
    std::string error;
    // Differs from KEY in the last digit alone, so the whole key has to count.
    EXPECT_FALSE(reader.Open(path, "TestKey-0123457", &error));
    EXPECT_NE(error.find("key"), std::string::npos) << error;
    // Both the right and the wrong key begin with this text, so one search covers a leak of
    // either.
    EXPECT_EQ(error.find("TestKey"), std::string::npos) << "an error names the key: " << error;
    EXPECT_FALSE(reader.Open(path, "", &error));
    EXPECT_FALSE(reader.Open(scratch.Path("none.bin"), KEY, &error));
    // Opening a folder for reading can succeed on POSIX systems, so the reader has to refuse it as
    // a case of its own.
    EXPECT_FALSE(reader.Open(scratch.dir.string(), KEY, &error));
    // A FIFO with no writer must not block the open.
    ASSERT_EQ(mkfifo(scratch.Path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(reader.Open(scratch.Path("fifo"), KEY, &error));
}

TEST_F(ArchiveFile, CorruptEntryDataFailsOnlyThatRead) {
    // The data of map/b.fmf starts right after map/a.fmf's 600 bytes.
    bytes[layout::HEADER_SIZE + 600 + 17] ^= 0x40;
    Spill(path, bytes);
    archive::Reader reader;
    // Opening succeeds although the data is damaged: header and directory are untouched, and an
    // entry's content is not verified until it is read.
    ASSERT_TRUE(reader.Open(path, KEY, nullptr));
    std::vector<uint8_t> data;
    EXPECT_FALSE(reader.Read("map/b.fmf", data));
    EXPECT_TRUE(data.empty());
    // Uses the buffer and the reader of the failed read again, which shows that the failure leaves
    // no state behind. The flipped byte is byte 17 of map/b.fmf, so map/a.fmf is intact.
    EXPECT_TRUE(reader.Read("map/a.fmf", data));
    EXPECT_EQ(data, FixtureEntries()[0].data);
}

TEST_F(ArchiveFile, AnEntryAboveTheBudgetIsRefusedBeforeItIsRead) {
    // The entries declare their sizes over holes of the file, with checksums
    // that match, so nothing but the budget can refuse them.
    struct Case {
        // The sizes test both sides of the limit: exactly MAX_ENTRY_SIZE is still read, and one
        // byte more is refused. The 4 GiB case also needs more than 32 bits; its uint64_t cast
        // keeps the shift from overflowing an int.
        uint64_t size;
        bool reads;
    } cases[] = {{archive::MAX_ENTRY_SIZE, true}, {archive::MAX_ENTRY_SIZE + 1, false}, {uint64_t(4) << 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The previous round has grown the file, so each round starts again from the sound
        // archive.
        Spill(path, bytes);
        std::string error;
        ASSERT_TRUE(GrowEntryIntoHole(path, KEY, "map/c.fmf", c.size, c.size <= archive::MAX_ENTRY_SIZE + 1, &error))
            << error;
        archive::Reader reader;
        // An oversized entry does not stop the archive from opening. The refusal belongs to Read,
        // and the other entries stay readable, as the last check of the round shows.
        ASSERT_TRUE(reader.Open(path, KEY, &error)) << error;
        std::vector<uint8_t> data;
        EXPECT_EQ(reader.Read("map/c.fmf", data), c.reads);
        EXPECT_EQ(data.size(), c.reads ? c.size : 0u);
        EXPECT_TRUE(reader.Read("map/a.fmf", data));
    }
}

TEST_F(ArchiveFile, ADirectoryLargerThanItsRecordsCanNeedIsRefusedBeforeItIsRead) {
    // The header declares a directory that the file holds only as a hole
    // (truncated to its end, so the file's size vouches for it).
    struct Case {
        uint32_t count;
        uint64_t size;
    } cases[] = {{0xFFFFFFFF, uint64_t(1) << 40}, {3, archive::MAX_DIRECTORY_SIZE}};
    const uint64_t dirOffset = U64(bytes, layout::DIRECTORY_OFFSET);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> file(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(dirOffset));
        PutU32(file, layout::ENTRY_COUNT, c.count);
        PutU64(file, layout::DIRECTORY_SIZE, c.size);
        FixHeaderCrc(file);
        Spill(path, file);
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(dirOffset + c.size)), 0);
        archive::Reader reader;
        std::string error;
        EXPECT_FALSE(reader.Open(path, KEY, &error));
        EXPECT_NE(error.find("larger than its records can need"), std::string::npos) << error;
    }
}

TEST(ArchiveWrite, RefusesDuplicateAndEmptyNamesAndEntriesTheGameWouldRefuse) {
    Scratch scratch;
    std::vector<std::vector<archive::Entry>> refused = {
        {{"Texture/Tile.png", {1}}, {"texture\\tile.PNG", {2}}},
        {{"a/./b", {}}, {"a//b", {}}},
        {{"ok", {}}, {"/", {}}},
        {{"", {}}},
        {{"bgm/long.mp3", std::vector<uint8_t>(archive::MAX_ENTRY_SIZE + 1)}},
        {},
    };
    // More records of the longest name than a directory may hold.
    std::vector<archive::Entry>& crowded = refused.back();
    const size_t longest = layout::RECORD_NAME + layout::MAX_NAME_LENGTH + 1;
    for (size_t i = 0; i <= archive::MAX_DIRECTORY_SIZE / longest; ++i) {
        std::string name = std::to_string(i);
        crowded.push_back({name + std::string(layout::MAX_NAME_LENGTH - name.size(), 'x'), {}});
    }
    for (const auto& entries : refused) {
        std::string error;
        EXPECT_FALSE(archive::Write(scratch.Path("x.bin"), entries, KEY, &error)) << entries[0].name;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(scratch.Path("x.bin")));
    }
    EXPECT_FALSE(archive::Write(scratch.Path("x.bin"), {{"a", {}}}, "", nullptr));
}

TEST(ArchiveWrite, TheBuiltDataArchiveOpensWithTheBuildKey) {
    std::string key, error;
    ASSERT_TRUE(archive::ReadKeyFile(TEST_KEY_FILE, &key, &error)) << error;
    EXPECT_EQ(key.size(), 15u);
    // The skip comes after the key checks, so the key file is tested even where no sample data has
    // been built.
    if (!fs::exists(TEST_RUN_DIR "/data.bin")) GTEST_SKIP() << "the sample data is not built";
    archive::Reader reader;
    ASSERT_TRUE(reader.Open(TEST_RUN_DIR "/data.bin", key, &error)) << error;
    // Without this an archive with no entries would pass, as the loop below would have nothing to
    // read.
    ASSERT_FALSE(reader.Names().empty());
    std::vector<uint8_t> data;
    for (const std::string& name : reader.Names()) EXPECT_TRUE(reader.Read(name, data)) << name;
}

// ---- The game's paths ---------------------------------------------------------

class GamePaths : public testing::Test {
protected:
    Scratch scratch;
    std::string path = scratch.Path("game.bin");

    void SetUp() override {
        // The two sizes differ on purpose: tests tell from 5000 or 100 bytes which entry they were
        // given.
        std::vector<archive::Entry> entries = {{"texture/tile.png", Pattern(5000, 4)},
                                               {"map/map111.fmf", Pattern(100, 0)}};
        ASSERT_TRUE(archive::Write(path, entries, KEY, nullptr));
        platform::test::SetArchivePath(path);
        SetDXArchiveExtension(L"bin");
        SetDXArchiveKeyString(L"TestKey-0123456");
    }
    // The archive path is state outside the fixture. It is replaced here, before the scratch
    // folder disappears with the fixture object, so later tests are not left pointing at a deleted
    // file.
    void TearDown() override { platform::test::SetArchivePath(""); }
};

TEST_F(GamePaths, DataPathsNameArchiveEntries) {
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"data/texture/tile.png", true},
        {L"DATA\\Texture\\TILE.PNG", true},
        {L"./data/map/map111.fmf", true},
        {L"Data/map//map111.fmf", true},
        {L"data/texture/none.png", false},
        {L"data/", false},
        {L"data", false},
        {L"texture/tile.png", false},
        {L"", false},
    };
    for (const auto& [game, found] : cases) {
        std::vector<uint8_t> data;
        std::string narrow(game, game + wcslen(game));
        EXPECT_EQ(platform::ArchiveReadFile(game, data), found) << narrow;
        if (found) {
            EXPECT_EQ(data.size(), wcsstr(game, L"map") ? 100u : 5000u);
        }
    }
}

TEST_F(GamePaths, ReopensWhenTheKeyOrTheFileChanges) {
    std::vector<uint8_t> data;
    ASSERT_TRUE(platform::ArchiveReadFile(L"data/map/map111.fmf", data));
    // The read above has already succeeded, so an archive kept open under the old key would go on
    // answering. The changed key must make the next read fail, and setting the old one again must
    // bring it back.
    SetDXArchiveKeyString(L"TestKey-0123457");
    EXPECT_FALSE(platform::ArchiveReadFile(L"data/map/map111.fmf", data));
    SetDXArchiveKeyString(L"TestKey-0123456");
    EXPECT_TRUE(platform::ArchiveReadFile(L"data/map/map111.fmf", data));

    // Replaces the file under the same path and key. The new content is a prefix of the old, so it
    // is the size, 7 instead of 100, that shows which file was read; the tile is missing from the
    // new one.
    ASSERT_TRUE(archive::Write(path, {{"map/map111.fmf", Pattern(7, 0)}}, KEY, nullptr));
    EXPECT_TRUE(platform::ArchiveReadFile(L"data/map/map111.fmf", data));
    EXPECT_EQ(data.size(), 7u);
    EXPECT_FALSE(platform::ArchiveReadFile(L"data/texture/tile.png", data));
}

TEST_F(GamePaths, LoaderThreadsReadAtOnce) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            std::vector<uint8_t> data;
            for (int i = 0; i < 50; ++i)
                if (!platform::ArchiveReadFile(L"data/texture/tile.png", data) || data.size() != 5000) ++failures;
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
}

TEST_F(GamePaths, FileReadKeepsInsideTheEntry) {
    EXPECT_EQ(FileRead_open(L"data/map/map999.fmf"), 0);
    EXPECT_EQ(FileRead_open(nullptr), 0);
    int file = FileRead_open(L"data/map/map111.fmf");
    ASSERT_GT(file, 0);
    EXPECT_EQ(platform::HandleKindOf(file), platform::HANDLE_FILE);

    // Each step: seek (origin -1: none), then read `ask` bytes; the entry's
    // byte i is Pattern(100, 0)[i].
    struct Step {
        long long offset;
        int origin;
        long long seekResult;
        int ask, got, first;
    };
    const std::vector<uint8_t> entry = Pattern(100, 0);
    const Step steps[] = {
        {0, -1, 0, 4, 4, 0},
        {0, -1, 0, 4, 4, 4},
        {20, SEEK_SET, 0, 4, 4, 20},
        {-4, SEEK_CUR, 0, 4, 4, 20},
        {-10, SEEK_END, 0, 64, 10, 90},
        {0, -1, 0, 4, 0, 0},
        {-1, SEEK_SET, -1, 0, 0, 0},
        {-200, SEEK_CUR, -1, 0, 0, 0},
        {0, 7, -1, 0, 0, 0},
        {1000, SEEK_SET, 0, 4, 0, 0},
        {12, SEEK_SET, 0, 0, 0, 0},
        {0, -1, 0, -1, -1, 0},
        {0, -1, 0, 4, 4, 12},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("seek " + std::to_string(step.offset) + " read " + std::to_string(step.ask));
        if (step.origin != -1) {
            EXPECT_EQ(FileRead_seek(file, step.offset, step.origin), step.seekResult);
        }
        uint8_t buffer[80];
        std::memset(buffer, 0xEE, sizeof buffer);
        ASSERT_EQ(FileRead_read(buffer, step.ask, file), step.got);
        for (int i = 0; i < step.got; ++i) EXPECT_EQ(buffer[i], entry[static_cast<size_t>(step.first + i)]);
        for (size_t i = static_cast<size_t>(std::max(step.got, 0)); i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 0xEE) << "written past the data read";
    }
    uint8_t byte;
    EXPECT_EQ(FileRead_read(nullptr, 4, file), -1);

    // Closing 0, -1 and a closed handle is ignored; a stale handle never
    // reaches the newer file that took its slot.
    EXPECT_EQ(FileRead_close(file), 0);
    FileRead_close(file);
    FileRead_close(0);
    FileRead_close(-1);
    EXPECT_EQ(FileRead_read(&byte, 1, file), -1);
    EXPECT_EQ(FileRead_seek(file, 0, SEEK_SET), -1);
    int newer = FileRead_open(L"data/map/map111.fmf");
    ASSERT_GT(newer, 0);
    EXPECT_EQ(platform::HandleSlot(newer), platform::HandleSlot(file));
    EXPECT_NE(newer, file);
    FileRead_close(file);
    EXPECT_EQ(FileRead_read(&byte, 1, newer), 1);
    EXPECT_EQ(byte, entry[0]);
    EXPECT_EQ(FileRead_close(newer), 0);
}

// ---- The packer's command line ------------------------------------------------

struct PackerRun {
    int exitCode;
    std::string output;
};

// The packer's arguments go to it as they are, with no shell between.
PackerRun RunPacker(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {TEST_PACKER};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProgramOptions options;
    options.outputFile =
        (fs::temp_directory_path() / ("nurupeko_packer_" + std::to_string(getpid()) + ".txt")).string();
    options.stdoutToo = true;
    PackerRun run{RunProgram(command, options), ""};
    run.output = ReadWholeFile(options.outputFile);
    fs::remove(options.outputFile);
    return run;
}

TEST(PackerTool, PacksListsAndExtracts) {
    Scratch scratch;
    const std::string in = scratch.Path("in");
    Spill(in + "/Texture/Tile.png", Pattern(4000, 5));
    Spill(in + "/map/map111.fmf", Pattern(300, 6));
    Spill(in + "/sound/bgm/title.mp3", Pattern(20000, 7));
    Spill(in + "/empty", {});
    Spill(scratch.Path("key"), std::vector<uint8_t>(KEY.begin(), KEY.end()));
    Spill(scratch.Path("other.key"), {'n', 'o', 'p', 'e', '\n'});
    const std::string keyFile = scratch.Path("key");
    const std::string a = scratch.Path("a.bin"), b = scratch.Path("b.bin");

    ASSERT_EQ(RunPacker({"pack", in, a, "--key-file", keyFile}).exitCode, 0);
    ASSERT_EQ(RunPacker({"pack", in + "/", b, "--key-file", keyFile}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(b)) << "packing the same folder twice differs";

    PackerRun list = RunPacker({"list", a, "--key-file", keyFile});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.output, "empty\nmap/map111.fmf\nsound/bgm/title.mp3\ntexture/tile.png\n");

    ASSERT_EQ(RunPacker({"extract", a, "TEXTURE\\tile.png", scratch.Path("out"), "--key-file", keyFile}).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(scratch.Path("out")), Pattern(4000, 5));
    ASSERT_EQ(RunPacker({"extract", a, "empty", scratch.Path("out"), "--key-file", keyFile}).exitCode, 0);
    EXPECT_TRUE(ReadFileBytes(scratch.Path("out")).empty());

    // The game reads what the packer wrote.
    archive::Reader reader;
    std::vector<uint8_t> data;
    ASSERT_TRUE(reader.Open(a, KEY, nullptr));
    EXPECT_TRUE(reader.Read("sound/bgm/title.mp3", data));
    EXPECT_EQ(data, Pattern(20000, 7));

    const std::pair<std::vector<std::string>, const char*> errors[] = {
        {{"list", a, "--key-file", scratch.Path("other.key")}, "wrong archive key"},
        {{"list", a, "--key-file", scratch.Path("no.key")}, "no.key"},
        {{"list", scratch.Path("none.bin"), "--key-file", keyFile}, "none.bin"},
        {{"extract", a, "map/none.fmf", scratch.Path("x"), "--key-file", keyFile}, "no entry"},
        {{"extract", a, "empty", scratch.Path("no/such/dir/x"), "--key-file", keyFile}, "cannot create"},
        {{"pack", scratch.Path("nothing"), scratch.Path("c.bin"), "--key-file", keyFile}, "not a folder"},
        {{"list", a}, "--key-file"},
        {{"list", a, "--key", KEY}, "unknown option"},
        {{"list"}, "usage"},
        {{"unpack", a, "--key-file", keyFile}, "usage"},
        {{}, "usage"},
    };
    for (const auto& [arguments, message] : errors) {
        std::string shown;
        for (const std::string& argument : arguments) shown += argument + " ";
        PackerRun run = RunPacker(arguments);
        EXPECT_EQ(run.exitCode, 1) << shown;
        EXPECT_NE(run.output.find(message), std::string::npos) << shown << "\n" << run.output;
        if (std::find(arguments.begin(), arguments.end(), "--key") == arguments.end()) {
            EXPECT_EQ(run.output.find(KEY), std::string::npos) << "the key was printed: " << run.output;
        }
    }
}

}  // namespace

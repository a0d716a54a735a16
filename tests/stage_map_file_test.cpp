// Reading FMF map files into the tile grid, and the map path rule.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_format.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "stage/stage_table.h"
#include "support/map_fixture.h"

namespace {

// A value that no case uses as a real size. Zero and small negative numbers would not do, since
// the table of bad headers writes 0 and -12 on purpose.
constexpr int32_t AUTO_SIZE = INT32_MIN;  // 3 * width * height

// Describes a map file, valid or not. The defaults give a valid one of 20 x 15 cells: 900 bytes of
// layers after a 20-byte header, so a test changes just the field it is about.
struct FmfFile {
    std::string signature = "FMF_";
    int32_t dataSize = AUTO_SIZE;
    int32_t width = 20;
    int32_t height = 15;
    size_t truncateTo = 0;  // 0: whole file
};

// Writes the lowest byte first. The cast to unsigned makes the shift well defined for negative
// values: -12 becomes F4 FF FF FF.
void PutInt(std::vector<uint8_t>& bytes, int32_t value) {
    for (int i = 0; i < 4; i++) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// Terrain of cell (c, r) is (c + r) % 200 + 1, markers (c * 3 + r) % 250 + 1.
std::vector<uint8_t> MakeFmf(const FmfFile& f) {
    // The header is 20 bytes: the signature, three integers and four single bytes. The three
    // layers follow it, each stored row by row.
    std::vector<uint8_t> bytes(f.signature.begin(), f.signature.end());
    // A negative side counts as zero cells, in step with the loops below, which then write
    // nothing.
    int64_t cells = static_cast<int64_t>(f.width > 0 ? f.width : 0) * (f.height > 0 ? f.height : 0);
    PutInt(bytes, f.dataSize != AUTO_SIZE ? f.dataSize : static_cast<int32_t>(3 * cells));
    PutInt(bytes, f.width);
    PutInt(bytes, f.height);
    for (uint8_t b : {32, 32, 3, 8}) bytes.push_back(b);
    for (int layer = 0; layer < 3; layer++) {
        for (int r = 0; r < f.height; r++) {
            for (int c = 0; c < f.width; c++) {
                // The object layer is a constant 7, so a reader that copied it into the grid would
                // be caught by the check for 0. The other two formulas start at 1, which tells a
                // cell that was read from an untouched zero.
                int value = layer == 0 ? (c + r) % 200 + 1 : layer == 1 ? 7 : (c * 3 + r) % 250 + 1;
                bytes.push_back(static_cast<uint8_t>(value));
            }
        }
    }
    // Cuts after the header is written, so the header still promises the full size.
    if (f.truncateTo) bytes.resize(f.truncateTo);
    return bytes;
}

class MapFile : public testing::Test {
protected:
    void UseMaps(const std::vector<archive::Entry>& maps) { UseFixtureArchive("map-file", maps); }
};

TEST(MapPath, FollowsDifficultyWorldAndStage) {
    struct Case {
        int difficulty, stage;
        const wchar_t* path;
    } cases[] = {
        {1, 7, L"data/map/map222.fmf"},           {2, 20, L"data/map/map345.fmf"},
        {0, 1, L"data/map/map111.fmf"},           {0, 5, L"data/map/map115.fmf"},
        {1, 6, L"data/map/map221.fmf"},           {2, DEMO_STAGE, L"data/map/demomap.fmf"},
        {0, DEMO_STAGE, L"data/map/demomap.fmf"},
    };
    for (const Case& c : cases) {
        wchar_t path[32];
        ASSERT_TRUE(GetStageMapPath(c.difficulty, c.stage, path, 32));
        EXPECT_STREQ(path, c.path) << c.difficulty << " " << c.stage;
    }
    wchar_t path[32];
    for (int stage : {0, 21, -2, 100}) EXPECT_FALSE(GetStageMapPath(0, stage, path, 32)) << stage;
}

TEST_F(MapFile, CopiesTerrainAndMarkersAndKeepsCellsOutsideASmallerMap) {
    FmfFile large;
    large.width = 200;
    FmfFile small;
    small.width = 100;
    UseMaps({{"map/large.fmf", MakeFmf(large)}, {"map/small.fmf", MakeFmf(small)}});

    ReadStageMap(L"data/map/large.fmf");
    EXPECT_EQ(mapWidth, 200);
    EXPECT_EQ(mapHeight, 15);
    EXPECT_EQ(fmfDataSize, 9000);
    EXPECT_EQ(fmfLayerSize, 3000);
    EXPECT_EQ(tileMap[5][2][0], 8);   // (5 + 2) % 200 + 1
    EXPECT_EQ(tileMap[5][2][2], 18);  // (15 + 2) % 250 + 1
    EXPECT_EQ(fmfBuffer[6405], tileMap[5][2][2]);
    EXPECT_EQ(tileMap[5][2][1], 0);  // the object layer is never kept
    uint8_t column150 = tileMap[150][3][0];

    std::memset(&tileMap[0][0][0], 0, sizeof(uint8_t) * 3);
    ReadStageMap(L"data/map/small.fmf");
    EXPECT_EQ(mapWidth, 100);
    EXPECT_EQ(tileMap[150][3][0], column150);  // outside the smaller map: as the larger one left it
    EXPECT_EQ(tileMap[99][14][0], (99 + 14) % 200 + 1);
    EXPECT_EQ(tileMap[0][0][0], 1);
}

TEST_F(MapFile, AcceptsALargerDataSizeThanTheCellsNeed) {
    FmfFile loose;
    // 930 bytes make layers of 310, ten more than the 300 cells. The markers are therefore looked
    // up from 620 instead of 600.
    loose.dataSize = 3 * 20 * 15 + 30;
    std::vector<uint8_t> bytes = MakeFmf(loose);
    bytes.resize(20 + loose.dataSize, 0);
    UseMaps({{"map/loose.fmf", bytes}});
    ReadStageMap(L"data/map/loose.fmf");
    EXPECT_EQ(fmfLayerSize, 310);
    EXPECT_EQ(tileMap[0][0][2], fmfBuffer[2 * 310]);
}

TEST_F(MapFile, TheLargestWidthAndHeightAreRead) {
    // 1024 is the longest side accepted; 1025 is refused in the table of bad headers. The far
    // corner is checked because an error in stride or bounds shows there first: for 256 x 256 it
    // holds (255 + 255) % 200 + 1 = 111.
    struct Case {
        int width, height;
    } cases[] = {{1024, 1}, {1, 1024}, {256, 256}};
    for (const Case& c : cases) {
        FmfFile f;
        f.width = c.width;
        f.height = c.height;
        UseMaps({{"map/edge.fmf", MakeFmf(f)}});
        ReadStageMap(L"data/map/edge.fmf");
        EXPECT_EQ(mapWidth, c.width);
        EXPECT_EQ(mapHeight, c.height);
        EXPECT_EQ(tileMap[c.width - 1][c.height - 1][0], (c.width - 1 + c.height - 1) % 200 + 1) << c.width;
    }
}

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct BadHeader {
    const char* name;
    FmfFile file;
};

class BadMapFile : public MapFile, public testing::WithParamInterface<BadHeader> {};

TEST_P(BadMapFile, EndsWithTheStageMessage) {
    UseMaps({{"map/bad.fmf", MakeFmf(GetParam().file)}});
    EXPECT_EXIT(ReadStageMap(L"data/map/bad.fmf"), testing::ExitedWithCode(255),
                "msgbox 40010 1 ステージの読み込みに失敗しました。");
}

// Starts from the valid default, so each row of the table shows just what it breaks. A lambda
// converts to this function pointer as long as it captures nothing.
FmfFile With(void (*change)(FmfFile&)) {
    FmfFile f;
    change(f);
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadMapFile,
    testing::Values(BadHeader{"signature", With([](FmfFile& f) { f.signature = "FMFX"; })},
                    BadHeader{"data_size_too_large", With([](FmfFile& f) { f.dataSize = 262145; })},
                    BadHeader{"data_size_negative", With([](FmfFile& f) { f.dataSize = -12; })},
                    BadHeader{"data_size_zero", With([](FmfFile& f) { f.dataSize = 0; })},
                    BadHeader{"data_size_below_cells", With([](FmfFile& f) { f.dataSize = 3 * 20 * 15 - 1; })},
                    BadHeader{"width_zero", With([](FmfFile& f) {
                                  f.width = 0;
                                  f.dataSize = 900;
                              })},
                    BadHeader{"width_negative", With([](FmfFile& f) {
                                  f.width = -20;
                                  f.dataSize = 900;
                              })},
                    BadHeader{"width_too_large", With([](FmfFile& f) {
                                  f.width = 1025;
                                  f.height = 1;
                              })},
                    BadHeader{"height_too_large", With([](FmfFile& f) {
                                  f.width = 1;
                                  f.height = 1025;
                              })},
                    BadHeader{"truncated_layers", With([](FmfFile& f) { f.truncateTo = 20 + 500; })},
                    BadHeader{"truncated_header", With([](FmfFile& f) { f.truncateTo = 10; })}),
    [](const testing::TestParamInfo<BadHeader>& info) { return std::string(info.param.name); });

TEST_F(MapFile, MissingFileEndsWithTheStageMessage) {
    // The archive exists and holds another map, so it is the lookup of the name that fails, not
    // the opening of the archive.
    UseMaps({{"map/other.fmf", MakeFmf(FmfFile{})}});
    EXPECT_EXIT(ReadStageMap(L"data/map/missing.fmf"), testing::ExitedWithCode(255),
                "ステージの読み込みに失敗しました。");
}

}  // namespace

// The stage-map tool chain: the text compiler, the FMF writer and reader,
// and the checker's refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/map_format.h"
#include "maps/binary_file.h"
#include "maps/check.h"
#include "maps/textmap.h"

namespace {

// Each entry gives a character, then a layer letter with a code: t for terrain, o for objects, m
// for markers. In t24^25 the second code is for cells that have the same character above them.
const char* LEGEND = R"(
#  t24^25
X  t27
(  t72
)  t73
[  t80
]  t81
?  t106
S  t112
@  o31
G  o21
M  o9
0  m16
Z  m73
)";

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns one. After a failure the caller still gets a legend, whatever was parsed.
MapLegend Legend() {
    MapLegend legend;
    std::string error;
    EXPECT_TRUE(ParseLegend(LEGEND, "test-legend", &legend, &error)) << error;
    return legend;
}

// Compiles "stage <code>" plus the rows; the normal map unless asked.
FmfMap Compile(const std::string& stage, const std::vector<std::string>& rows, int difficulty = 1,
               const std::string& extraLegend = "") {
    // The text takes the order the compiler expects: the stage line, an optional legend section
    // that adds to the shared legend, then the map rows.
    std::string text = "stage " + stage + "\n";
    if (!extraLegend.empty()) text += "legend\n" + extraLegend + "\n";
    text += "map\n";
    for (const std::string& row : rows) text += row + "\n";
    MapSource source;
    std::string error;
    EXPECT_TRUE(CompileMapSource(text, "fixture.txt", Legend(), &source, &error)) << error;
    // The three maps are indexed by difficulty: 0 easy, 1 normal, 2 hard. One source always yields
    // all of them, even when no legend entry tells them apart.
    return source.maps[difficulty];
}

// A 20 x 15 field: sky over two rows of ground, start on the left, goal on
// the right. Cases overwrite rows.
std::vector<std::string> Field() {
    // Rows may be left short or empty; the two full ground rows give the width of 20. The start
    // lands at (2, 12) and the goal at (16, 12), the cell several expected faults name.
    std::vector<std::string> rows(15, "");
    rows[12] = "  @             G";
    rows[13] = "####################";
    rows[14] = "####################";
    return rows;
}

struct BrokenMap {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* stage;
    // Each pair replaces a whole row of Field(), so a case that changes row 12 has to write the
    // start and goal again if it wants them.
    std::vector<std::pair<int, std::string>> rows;  // row index, new contents
    const char* extraLegend;
    const char* message;  // a part of the expected sentence
    int column, row;      // the cell it must name (-1: the whole map)
};

// Carries no state of its own; it ties the BrokenMap table to the test body below.
class RefusedMap : public ::testing::TestWithParam<BrokenMap> {};

TEST_P(RefusedMap, IsRefusedWithItsMessage) {
    const BrokenMap& c = GetParam();
    std::vector<std::string> rows = Field();
    for (const auto& [index, text] : c.rows) rows[index] = text;
    FmfMap map = Compile(c.stage, rows, 1, c.extraLegend);
    MapIdentity id;
    id.name = "fixture.fmf";
    // Turns a code into the running number with five stages to a world: "1-5" gives 0 * 5 + 5 = 5
    // and "4-4" gives 3 * 5 + 4 = 19. The demo has no digits to read and needs its own constant.
    id.stage = std::string(c.stage) == "demo" ? MAP_STAGE_DEMO : (c.stage[0] - '1') * 5 + (c.stage[2] - '0');
    id.difficulty = 1;
    std::vector<MapFault> faults = CheckMap(map, id);
    std::string all;
    bool found = false;
    for (const MapFault& f : faults) {
        all += FormatMapFault(id.name, f) + "\n";
        // Text and cell must match in the same fault. Other faults may turn up beside it, since
        // one broken row can upset several rules.
        if (f.text.find(c.message) != std::string::npos && f.column == c.column && f.row == c.row) found = true;
    }
    EXPECT_TRUE(found) << "expected \"" << c.message << "\" at (" << c.column << ", " << c.row << "), got:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Checker, RefusedMap,
    ::testing::Values(
        BrokenMap{"NoStart", "1-1", {{12, "                G"}}, "", "no player start", -1, -1},
        BrokenMap{"StartInTheAir", "1-1", {{8, "  @"}, {12, "                G"}}, "", "stands in the air", 2, 8},
        BrokenMap{"TwoGoals", "1-1", {{12, "  @      G      G"}}, "", "a second goal; the first is at (9, 12)", 16, 12},
        BrokenMap{"GoalOnABossStage", "1-5", {{12, "  @    M        G"}}, "", "skip the boss", 16, 12},
        BrokenMap{"IncompletePipeMouth",
                  "1-1",
                  {{11, "      ("}, {12, "  @   [         G"}},
                  "",
                  "pipe mouth 72 (opening up) has no 73",
                  6,
                  11},
        BrokenMap{"EntranceWithoutExit",
                  "1-1",
                  {{9, "      0"}, {10, "      ()"}, {11, "      []"}, {12, "  @   []        G"}},
                  "",
                  "has no exit marker 24",
                  6,
                  9},
        BrokenMap{"SwitchWithoutDuration", "1-1", {{13, "#######SS###########"}}, "", "no duration marker", 7, 13},
        BrokenMap{"SwitchBeforeItsDurationMarker",
                  "1-1",
                  {{12, "  @           T  G"}, {13, "#######SS###########"}},
                  "T  m40",
                  "stepped on before any duration marker",
                  7,
                  13},
        BrokenMap{"TooManyStarBlocks",
                  "1-1",
                  {{3, "????????????????????"}, {4, "????????????????????"}, {5, "????????????????????"}, {6, "?????"}},
                  "",
                  "too many star blocks (106..111): 65, at most 64",
                  4,
                  6},
        BrokenMap{"UnreachableGoal",
                  "1-1",
                  {{8, "          X"},
                   {9, "          X"},
                   {10, "          X"},
                   {11, "          X"},
                   {12, "  @       X     G"}},
                  "",
                  "the goal cannot be reached",
                  16,
                  12},
        BrokenMap{"PitWithNoWayOut",
                  "1-1",
                  {{8, "  @             G"},
                   {9, "XXXXXXX XXXXXXXXXXXX"},
                   {10, "XXXXXXX XXXXXXXXXXXX"},
                   {11, "XXXXXXX XXXXXXXXXXXX"},
                   {12, "XXXXXXX XXXXXXXXXXXX"},
                   {13, "XXXXXXX XXXXXXXXXXXX"},
                   {14, "XXXXXXX XXXXXXXXXXXX"}},
                  "",
                  "can get here but never on to the goal",
                  7,
                  14},
        BrokenMap{"PitWithNothingAtItsBottom",
                  "1-1",
                  {{13, "#######  ###########"}, {14, "#######  ###########"}},
                  "",
                  "a pit open to the bottom of the map",
                  7,
                  14},
        BrokenMap{"FollowerLeavesTheMap", "1-1", {{6, "     k   l"}}, "k  o1\nl  m1", "leaves the map", 5, 6},
        BrokenMap{"SpringOnAPipe",
                  "1-1",
                  {{10, "       Z"}, {11, "       ()"}, {12, "  @    []       G"}},
                  "",
                  "spring marker 73 must sit directly above ordinary solid ground",
                  7,
                  10},
        BrokenMap{"ItemBlockUnderAWall",
                  "1-1",
                  {{8, "        X"}, {9, "        F"}},
                  "F  t92",
                  "the cell above must be free for its item",
                  8,
                  9},
        BrokenMap{"BigFlyerInTheOpen", "1-1", {{4, "     b"}}, "b  o8", "not enclosed", 5, 4},
        BrokenMap{"SpaceWithoutAir", "4-4", {}, "", "an air item block (94) must lie within", -1, -1},
        BrokenMap{
            "DemoBlockedByAStep", "demo", {{12, "  @     X       G"}}, "", "walks into the side of this cell", 8, 12}),
    [](const ::testing::TestParamInfo<BrokenMap>& info) { return std::string(info.param.name); });

TEST(Checker, RefusesBadHeaders) {
    FmfMap map = Compile("1-1", Field());
    struct Case {
        const char* name;
        // Counted from the start of the file; the bytes written there must stay inside the encoded
        // map.
        int offset;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Numbers in the header are little-endian: 0, 0, 1, 0 reads as 65536 and 1, 4, 0, 0 as 1 + 4 *
    // 256 = 1025. Width 19 and height 1025 each lie one step outside the permitted range.
    const std::vector<Case> cases = {
        {"signature", 0, {'F', 'M', 'X', '_'}, "signature is \"FMX_\", not \"FMF_\""},
        {"data size", 4, {0, 0, 1, 0}, "data size 65536 is not 3 x 20 x 15 = 900"},
        {"width", 8, {19, 0, 0, 0}, "width 19 is outside 20..1024"},
        {"height", 12, {1, 4, 0, 0}, "height 1025 is outside 15..1024"},
        {"chip width", 16, {16}, "chip width (byte 16) is 16, not 32"},
        {"bits per chip", 19, {4}, "bits per chip (byte 19) is 4, not 8"},
    };
    for (const Case& c : cases) {
        // Encoded afresh for each case, so a single field is wrong at a time.
        std::vector<uint8_t> bytes = EncodeFmf(map);
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
        MapIdentity id = IdentifyMapFile("map211.fmf");
        std::vector<MapFault> faults = CheckMapBytes(bytes, id);
        bool found = false;
        for (const MapFault& f : faults) found = found || f.text.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.name;
    }
    std::vector<uint8_t> truncated = EncodeFmf(map);
    // The intact file has 20 + 900 bytes. Cutting it to 100 keeps the header whole and leaves 80
    // bytes of cells, while the two-byte input below ends inside the signature.
    truncated.resize(100);
    EXPECT_FALSE(CheckMapBytes(truncated, IdentifyMapFile("map211.fmf")).empty());
    EXPECT_FALSE(CheckMapBytes({'F', 'M'}, IdentifyMapFile("map211.fmf")).empty());
}

TEST(Checker, PassesSoundMaps) {
    // The plain field, and the same with a spring up to a ledge 6 tiles high
    // that no plain jump reaches.
    MapIdentity id = IdentifyMapFile("map211.fmf");
    EXPECT_TRUE(CheckMap(Compile("1-1", Field()), id).empty());
    std::vector<std::string> rows = Field();
    // The ledge starts at column 8, right beside the spring at column 7, so the way up past its
    // end stays open. The goal moves onto the ledge, and row 12 is rewritten without the old one.
    rows[6] = "        XXXXXXXXXXXX";
    rows[5] = "                 G";
    rows[12] = "  @    Z";
    std::vector<MapFault> faults = CheckMap(Compile("1-1", rows), id);
    std::string all;
    for (const MapFault& f : faults) all += FormatMapFault(id.name, f) + "\n";
    EXPECT_TRUE(faults.empty()) << all;
    // Pits that end in something he pays for, and one open cell under a
    // floor, which holds no player.
    const char* bottoms[] = {"P  t13", "P  t17", "P  t20", "P  t9"};
    for (const char* bottom : bottoms) {
        rows = Field();
        // Columns 7 and 8 form a pit like the one refused in PitWithNothingAtItsBottom, but with P
        // in its last row. The X at column 15 closes off the gap below it, so that open cell must
        // not count as a pit.
        rows[13] = "#######  ######X####";
        rows[14] = "#######PP###### ####";
        faults = CheckMap(Compile("1-1", rows, 1, bottom), id);
        all.clear();
        for (const MapFault& f : faults) all += FormatMapFault(id.name, f) + "\n";
        EXPECT_TRUE(faults.empty()) << bottom << "\n" << all;
    }
}

// The boss's panel covers screen y 438..462 through the fight: ground in row
// 14 would put the player's feet under it.
TEST(Checker, KeepsTheArenaGroundAboveTheBossPanel) {
    std::vector<std::string> rows = Field();
    rows[12] = "";
    rows[13] = "  @    M";
    MapIdentity id = IdentifyMapFile("map215.fmf");
    std::string all;
    bool found = false;
    for (const MapFault& f : CheckMap(Compile("1-5", rows), id)) {
        all += FormatMapFault(id.name, f) + "\n";
        found = found || (f.text.find("under the boss's panel") != std::string::npos && f.column == 0 && f.row == 14);
    }
    EXPECT_TRUE(found) << all;
    rows = Field();
    rows[12] = "  @    M";
    for (const MapFault& f : CheckMap(Compile("1-5", rows), id))
        EXPECT_EQ(f.text.find("under the boss's panel"), std::string::npos) << FormatMapFault(id.name, f);
}

// A walker stands on the enemies' solid set alone: the checker follows it
// both ways from its spawn and refuses a cell that holds the player but
// would let the walker sink or walk through.
TEST(Checker, FollowsEachWalkerOntoWhatHoldsIt) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> rows;
        int column, row;  // the cell it must name; -1: the map passes
    };
    const std::vector<Case> cases = {
        {"on a cloud ledge", {{8, "        w"}, {9, "      ====="}}, 8, 9},
        {"on a fading block", {{8, "        w"}, {9, "      fffff"}}, 8, 9},
        {"on solid ground", {{8, "        w"}, {9, "      XXXXX"}}, -1, -1},
        {"falling onto a cloud ledge", {{5, "       w"}, {6, "      XXX"}, {10, "          ======="}}, 13, 10},
        {"walking right onto a cloud ledge", {{12, "  @  w          G"}, {13, "########=====#######"}}, 8, 13},
        {"walking left onto a cloud ledge", {{12, "  @         w   G"}, {13, "###=====############"}}, 7, 13},
        {"turned by a fence short of the ledge", {{12, "  @  w k        G"}, {13, "########=====#######"}}, -1, -1},
    };
    MapIdentity id = IdentifyMapFile("map211.fmf");
    for (const Case& c : cases) {
        std::vector<std::string> rows = Field();
        for (const auto& [index, text] : c.rows) rows[index] = text;
        std::vector<MapFault> faults = CheckMap(Compile("1-1", rows, 1, "w  o3\n=  t123\nf  t126\nk  t16"), id);
        std::string all;
        bool found = false;
        for (const MapFault& f : faults) {
            all += FormatMapFault(id.name, f) + "\n";
            found = found || (f.text.find("holds the player but not a walker") != std::string::npos &&
                              f.column == c.column && f.row == c.row);
        }
        if (c.column < 0) EXPECT_TRUE(faults.empty()) << c.name << ":\n" << all;
        else EXPECT_TRUE(found) << c.name << ": expected (" << c.column << ", " << c.row << "), got:\n" << all;
    }
}

TEST(TextMaps, DifficultyMarksGiveThreeMaps) {
    std::vector<std::string> rows = Field();
    rows[12] = "  @   wh          G";
    rows[13] = "#######e############";
    MapSource source;
    // A semicolon starts a remark in the legend. The letters after @ choose the difficulties that
    // get the code; on the others the cell stays 0. So w stands on normal and hard, h on hard
    // alone and e on easy alone.
    std::string text = "stage 1-1\nlegend\nw  o3@nh   ; walker on normal and hard\nh  o3@h\ne  t24^25@e\nmap\n";
    for (const std::string& r : rows) text += r + "\n";
    std::string error;
    ASSERT_TRUE(CompileMapSource(text, "marks.txt", Legend(), &source, &error)) << error;
    EXPECT_EQ(source.stage, 1);
    const FmfMap& easy = source.maps[0];
    const FmfMap& normal = source.maps[1];
    const FmfMap& hard = source.maps[2];
    EXPECT_EQ(easy.At(LAYER_OBJECTS, 6, 12), 0);
    EXPECT_EQ(normal.At(LAYER_OBJECTS, 6, 12), 3);
    EXPECT_EQ(normal.At(LAYER_OBJECTS, 7, 12), 0);
    EXPECT_EQ(hard.At(LAYER_OBJECTS, 7, 12), 3);
    // The easy map has ground at (7, 13) and the normal map a hole, both from the one character e.
    EXPECT_EQ(easy.At(LAYER_TERRAIN, 7, 13), 24);
    EXPECT_EQ(normal.At(LAYER_TERRAIN, 7, 13), 0);
    // The surface variant: grass on top, earth below the same character.
    EXPECT_EQ(normal.At(LAYER_TERRAIN, 0, 13), 24);
    EXPECT_EQ(normal.At(LAYER_TERRAIN, 0, 14), 25);
    // Comparing the encoded bytes shows that the marks reach the files, with all three pairs
    // different.
    EXPECT_NE(EncodeFmf(easy), EncodeFmf(normal));
    EXPECT_NE(EncodeFmf(normal), EncodeFmf(hard));
    EXPECT_NE(EncodeFmf(easy), EncodeFmf(hard));
}

TEST(TextMaps, ShapedTerrainFitsItsNeighbours) {
    // A ground block three wide on a floor, a lone block, a ledge row, and a
    // pit the hard map widens (its edges follow on every difficulty).
    std::vector<std::string> rows(15, "");
    rows[9] = "  ===      g";
    rows[10] = "     ggg";
    rows[11] = "  @  ggg        G";
    rows[13] = "gggggggg  hggggggggg";
    rows[14] = "gggggggg  hggggggggg";
    MapSource source;
    std::string text = "stage 1-1\nlegend\ng  t24*\nh  t24*@en\n=  t122-123-124\nmap\n";
    for (const std::string& r : rows) text += r + "\n";
    std::string error;
    ASSERT_TRUE(CompileMapSource(text, "shapes.txt", Legend(), &source, &error)) << error;
    const FmfMap& normal = source.maps[1];
    const FmfMap& hard = source.maps[2];
    struct Case {
        int column, row, code;
    };
    const std::vector<Case> normalCases = {
        {5, 10, 26},  {6, 10, 24},  {7, 10, 27},  // top-left, top, top-right
        {5, 11, 28},  {6, 11, 30},  {7, 11, 29},  // left side, underside, right side
        {11, 9, 31},                              // a lone block
        {7, 13, 27},  {7, 14, 29},  {0, 14, 25},  // the pit's near edge; earth
        {10, 13, 26}, {10, 14, 28},               // its far edge
        {2, 9, 122},  {3, 9, 123},  {4, 9, 124},  // the ledge's ends and middle
    };
    for (const Case& c : normalCases)
        EXPECT_EQ(normal.At(LAYER_TERRAIN, c.column, c.row), c.code) << c.column << ", " << c.row;
    EXPECT_EQ(hard.At(LAYER_TERRAIN, 10, 13), 0);
    EXPECT_EQ(hard.At(LAYER_TERRAIN, 11, 13), 26);
}

TEST(TextMaps, RefusesBadSources) {
    struct Case {
        const char* text;
        const char* message;
    };
    std::string unknownCharacter = "stage 1-1\nmap\n";
    for (int r = 0; r < 15; r++) unknownCharacter += r == 2 ? "###################%\n" : "####################\n";
    // In the last case t1 has no mark and so covers every difficulty; t2@h then sets hard a second
    // time.
    const std::vector<Case> cases = {
        {"map\n", "fixture.txt:1: the header needs a line \"stage W-S\""},
        {"stage 5-1\nmap\n", "fixture.txt:1: \"stage\" takes a stage code"},
        {unknownCharacter.c_str(), "fixture.txt:5:20: '%' (cell 19, 2) is not in the legend"},
        {"stage 1-1\nmap\n#\n", "at least 20 x 15"},
        {"stage 1-1\nlegend\nq  t300\nmap\n", "a code must be a number 0..255"},
        {"stage 1-1\nlegend\nq  t1@x\nmap\n", "after @ come the difficulties e, n and h"},
        {"stage 1-1\nlegend\nq  t1 t2@h\nmap\n", "sets layer t twice for the same difficulty"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
        MapSource source;
        std::string error;
        EXPECT_FALSE(CompileMapSource(c.text, "fixture.txt", Legend(), &source, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(FmfFiles, WriteThenReadGivesTheSameMap) {
    FmfMap map;
    // Two different, odd dimensions bring out a swap of width and height that a square map would
    // hide.
    map.Resize(23, 17);
    for (int r = 0; r < 17; r++)
        for (int c = 0; c < 23; c++)
            for (int k = 0; k < 3; k++) map.Set(k, c, r, (c * 7 + r * 13 + k * 101) & 255);
    std::vector<uint8_t> bytes = EncodeFmf(map);
    ASSERT_EQ(bytes.size(), 20u + 3 * 23 * 17);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "FMF_");
    // 3 * 23 * 17 = 1173, stored low byte first as 149 and 4.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 3 * 23 * 17);
    EXPECT_EQ(bytes[8], 23);
    EXPECT_EQ(bytes[12], 17);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 20), (std::vector<uint8_t>{32, 32, 3, 8}));
    // Cell (5, 2) of the marker layer sits at 20 + 2 x 391 + 2 x 23 + 5.
    EXPECT_EQ(bytes[20 + 2 * 391 + 2 * 23 + 5], map.At(LAYER_MARKERS, 5, 2));

    std::string path = std::string(TEST_BINARY_DIR) + "/data_maps_roundtrip.fmf";
    std::string error;
    ASSERT_TRUE(WriteBinaryFile(path, bytes, &error)) << error;
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadBinaryFile(path, &back, &error)) << error;
    FmfMap read;
    std::vector<std::string> faults;
    // Goes through a real file, so the binary writer and reader are tested along with the decoder.
    // Each step asserts because the next one needs its result.
    ASSERT_TRUE(DecodeFmf(back, &read, &faults));
    EXPECT_TRUE(read == map);
}

TEST(MapFiles, NamesFollowTheStageTable) {
    // The digits are difficulty + 1, world and stage within the world. Stage 7 is 2-2, as 1 * 5 +
    // 2 = 7, and difficulty 1 gives the leading 2.
    EXPECT_EQ(StageMapFileName(7, 1), "map222.fmf");
    EXPECT_EQ(StageMapFileName(20, 2), "map345.fmf");
    EXPECT_EQ(StageMapFileName(MAP_STAGE_DEMO, 0), "demomap.fmf");
    // The directory is dropped from the name, and the digits are turned back: 3 is difficulty 2,
    // and 4-5 is 3 * 5 + 5 = 20.
    MapIdentity id = IdentifyMapFile("some/dir/map345.fmf");
    EXPECT_EQ(id.stage, 20);
    EXPECT_EQ(id.difficulty, 2);
    EXPECT_EQ(id.name, "map345.fmf");
    EXPECT_EQ(IdentifyMapFile("demomap.fmf").stage, MAP_STAGE_DEMO);
    // A leading 4 would mean a fourth difficulty, so the name is not taken for a stage map even
    // though 1-5 exists.
    EXPECT_EQ(IdentifyMapFile("map415.fmf").stage, MAP_STAGE_UNKNOWN);
}

}  // namespace

// Fonts, text drawing and the wide formatter. Drawing is checked on the back
// buffer itself: what the game measures must be what it sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/wformat.h"

using platform::backBuffer;
using platform::SCREEN_HEIGHT;
using platform::SCREEN_WIDTH;

namespace {

// Checks text output by reading the back buffer: a test fills it with one colour, draws, then
// scans it for the box of pixels that differ and compares that box with the measured width. Ink
// stays until the next Fill, so a test that draws twice has to fill in between or copy the buffer
// first. The Text fixture opens four font sizes and starts on black, and its TearDown closes them
// again. The default-font test opens no font itself, and the formatter and UTF-8 tests at the end
// only compare strings.
constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF, GREY = 0x808080, RED = 0xFF0000;

void Fill(uint32_t colour) { std::fill(backBuffer, backBuffer + SCREEN_WIDTH * SCREEN_HEIGHT, colour); }

// The smallest rectangle around a set of pixels. It starts inside out, with x1 and y1 past the far
// edges and x2 and y2 at -1, so the first pixel sets all four sides. A lone pixel at (5, 7) gives
// x1 = x2 = 5 and a width of 1; with no pixel x2 stays -1 and both sizes are 0.
struct Box {
    int x1 = SCREEN_WIDTH, y1 = SCREEN_HEIGHT, x2 = -1, y2 = -1;  // inclusive
    bool Empty() const { return x2 < 0; }
    int Width() const { return Empty() ? 0 : x2 - x1 + 1; }
    int Height() const { return Empty() ? 0 : y2 - y1 + 1; }
};

// Scans the whole screen, so ink in a wrong place widens the box and fails the caller's check.
// Pixels inside the box need not match the predicate themselves.
template <typename Pred>
Box BoxOf(Pred pred) {
    Box box;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (pred(backBuffer[y * SCREEN_WIDTH + x])) {
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x);
                box.y2 = std::max(box.y2, y);
            }
    return box;
}

// The top byte of a pixel is masked off before the comparison, so the background must be given as
// a plain 24-bit colour.
Box InkOn(uint32_t background) {
    return BoxOf([background](uint32_t p) { return (p & 0xFFFFFF) != background; });
}

int Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }
// Dark and Bright need all three channels to agree. Pure red and mid grey are therefore neither,
// and the edge test can tell ground, edge and core apart.
bool Dark(uint32_t p) { return Channel(p, 16) < 0x20 && Channel(p, 8) < 0x20 && Channel(p, 0) < 0x20; }
bool Bright(uint32_t p) { return Channel(p, 16) > 0xF0 && Channel(p, 8) > 0xF0 && Channel(p, 0) > 0xF0; }

// The length is counted in wchar_t units, not bytes, and leading or trailing spaces are part of
// it.
int Width(int font, const std::wstring& text) {
    return GetDrawStringWidthToHandle(text.c_str(), static_cast<int>(text.size()), font);
}

class Text : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs with a missing font.
    // TearDown still runs.
    void SetUp() override {
        for (int size : sizes) {
            int font = CreateFontToHandle(L"Meiryo", size, 9, DX_FONTTYPE_ANTIALIASING_EDGE_4X4, -1, -1, FALSE, -1);
            ASSERT_GT(font, 0) << "no font of size " << size
                               << " (the tests need fonts-ipafont-gothic from scripts/deps)";
            fonts.push_back(font);
        }
        // The fonts vector runs parallel to sizes: fonts[0] is size 18, fonts[1] size 24 and
        // fonts[3] size 40. Reordering sizes would change what the tests below use.
        font24 = fonts[1];
        Fill(BLACK);
    }
    void TearDown() override { platform::TextShutdown(); }

    const int sizes[4] = {18, 24, 28, 40};
    std::vector<int> fonts;
    int font24 = 0;
};

TEST_F(Text, MeasuredWidthIsTheDrawnExtent) {
    const wchar_t* texts[] = {
        L"A", L"はい", L"ステージ:1-1", L"コンティニューするかい？", L"▼", L">                  <", L"体力！？％"};
    for (size_t i = 0; i < fonts.size(); ++i) {
        int font = fonts[i];
        for (const wchar_t* text : texts) {
            SCOPED_TRACE(testing::Message() << "size " << sizes[i] << " text " << platform::WideToUtf8(text));
            Fill(BLACK);
            const int x = 20, y = 100;
            int w = Width(font, text);
            ASSERT_GT(w, 0);
            // A coloured edge makes the whole drawn box visible on black.
            DrawStringToHandle(x, y, text, WHITE, font, RED);
            Box ink = InkOn(BLACK);
            ASSERT_FALSE(ink.Empty());
            EXPECT_GE(ink.x1, x);
            EXPECT_LT(ink.x2, x + w);
            // Only the side bearings of the end glyphs may lie between ink and width.
            EXPECT_LE(ink.x1 - x, sizes[i] / 4);
            EXPECT_LE(x + w - 1 - ink.x2, sizes[i] / 4);
            EXPECT_GE(ink.y1, y);
        }
    }
}

// Leading spaces leave no ink, so they can only be seen as a shift of the text behind them.
TEST_F(Text, SpacesCountInTheWidth) {
    // Credit lines start with 26 spaces; the cursor markers hold runs of 18..64.
    std::wstring spaces26(26, L' ');
    int plain = Width(font24, L"スタッフ");
    int padded = Width(font24, spaces26 + L"スタッフ");
    ASSERT_GT(padded, plain);
    DrawStringToHandle(100, 100, L"スタッフ", WHITE, font24, RED);
    Box plainInk = InkOn(BLACK);
    Fill(BLACK);
    DrawStringToHandle(100, 100, (spaces26 + L"スタッフ").c_str(), WHITE, font24, RED);
    Box paddedInk = InkOn(BLACK);
    // Both ends must move by exactly the measured difference. Checking one end alone would miss
    // text that was stretched or cut.
    EXPECT_EQ(paddedInk.x1 - plainInk.x1, padded - plain);
    EXPECT_EQ(paddedInk.x2 - plainInk.x2, padded - plain);

    // Subtracting the width of the two markers alone leaves the advance of one space, without any
    // effect of the string's ends.
    int space = Width(font24, L"> <") - Width(font24, L"><");
    ASSERT_GT(space, 0);
    for (int run : {18, 20, 26, 48, 64}) {
        std::wstring marker = L">" + std::wstring(run, L' ') + L"<";
        // One measured space is a whole number of pixels, so a long run may drift from run *
        // space. The limit allows an eighth of a pixel per space plus one: 3 pixels for 18 spaces,
        // 9 for 64.
        EXPECT_NEAR(Width(font24, marker) - Width(font24, L"><"), run * space, run / 8 + 1) << "run " << run;
    }
}

TEST_F(Text, CachedStringsSurviveEviction) {
    // The loading screen measures a new percentage text every frame, in turn
    // with the same texts in other fonts: far more strings than the cache holds.
    std::vector<int> first;
    // Each pass measures 200 texts in two fonts, 400 combinations. The second pass asks for all of
    // them again and must get the widths recorded in the first, whether or not an entry was
    // dropped meanwhile.
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < 200; ++n) {
            std::wstring text = platform::FormatWideArgs(L"読み込み中... %d％", n);
            int small = Width(fonts[0], text), large = Width(fonts[3], text);
            ASSERT_LT(small, large);
            if (pass == 0) first.push_back(small);
            else ASSERT_EQ(small, first[n]) << n;
        }
    }
    // This is the text for n = 0, so its ink is held against first[0], measured long before.
    DrawStringToHandle(10, 10, L"読み込み中... 0％", WHITE, fonts[0], RED);
    Box ink = InkOn(BLACK);
    EXPECT_GT(ink.Width(), 0);
    EXPECT_LE(ink.Width(), first[0]);
}

TEST_F(Text, NStringDrawsThePrefixAndEmptyTextNothing) {
    DrawNStringToHandle(50, 50, L"はいいいえ", 2, WHITE, font24, 0);
    ASSERT_FALSE(InkOn(BLACK).Empty());
    // The picture is copied because the next Fill wipes the buffer that the second drawing goes
    // to.
    std::vector<uint32_t> prefix(backBuffer, backBuffer + SCREEN_WIDTH * SCREEN_HEIGHT);
    Fill(BLACK);
    DrawStringToHandle(50, 50, L"はい", WHITE, font24, 0);
    EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), backBuffer));
    EXPECT_EQ(GetDrawStringWidthToHandle(L"はいいいえ", 2, font24), Width(font24, L"はい"));

    // Three ways to draw nothing: a count of 0 on a text that has characters, an empty string, and
    // a format that expands to one.
    Fill(BLACK);
    DrawNStringToHandle(50, 50, L"はい", 0, WHITE, font24, 0);
    DrawStringToHandle(50, 50, L"", WHITE, font24, 0);
    DrawFormatStringToHandle(50, 50, WHITE, font24, L"%s", L"");
    EXPECT_TRUE(InkOn(BLACK).Empty());
    EXPECT_EQ(Width(font24, L""), 0);
    EXPECT_EQ(GetDrawFormatStringWidthToHandle(font24, L"%s", L""), 0);
}

// Grey ground makes both the black edge and the white core visible, which a black ground would
// not.
TEST_F(Text, TheEdgeIsBlackAroundWhiteText) {
    Fill(GREY);
    DrawStringToHandle(100, 100, L"体力", WHITE, font24);  // edge colour left at its default
    Box dark = BoxOf(Dark);
    Box white = BoxOf(Bright);
    ASSERT_FALSE(dark.Empty());
    ASSERT_FALSE(white.Empty());
    // The dark box must reach past the white one on all four sides, so an edge missing on one side
    // fails.
    EXPECT_LT(dark.x1, white.x1);
    EXPECT_LT(dark.y1, white.y1);
    EXPECT_GT(dark.x2, white.x2);
    EXPECT_GT(dark.y2, white.y2);
    // Anti-aliased coverage blends even under NOBLEND: some pixels lie between edge and core.
    int partial = 0;
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) {
        uint32_t p = backBuffer[i];
        if (p != GREY && !Dark(p) && !Bright(p)) ++partial;
    }
    EXPECT_GT(partial, 0);
}

// The first loop never refills the screen: each position must leave it black, so stray ink from
// one would also fail the later ones.
TEST_F(Text, ClipsOffScreenText) {
    const wchar_t* banner = L"ステージ:1-1";
    for (auto [x, y] : {std::pair{0, -5000}, {0, 5000}, {5000, 100}, {-5000, 100}, {0, -60}, {640, 0}, {0, 480}}) {
        DrawStringToHandle(x, y, banner, WHITE, fonts[3], RED);
        EXPECT_TRUE(InkOn(BLACK).Empty()) << x << "," << y;
    }
    // A banner sliding in from the left is drawn in part, exactly as the
    // visible part of the whole banner.
    int w = Width(fonts[3], banner);
    // Integer division truncates toward zero, so the start and the shift agree for an odd width
    // too: w = 201 starts at -100 and compares with columns 100 further right.
    DrawStringToHandle(0, 200, banner, WHITE, fonts[3], RED);
    std::vector<uint32_t> whole(backBuffer, backBuffer + SCREEN_WIDTH * SCREEN_HEIGHT);
    Fill(BLACK);
    DrawStringToHandle(-w / 2, 200, banner, WHITE, fonts[3], RED);
    ASSERT_FALSE(InkOn(BLACK).Empty());
    // Column x of the cut banner must equal column x + w / 2 of the whole one. The loop stops
    // where that column would leave the screen.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x + w / 2 < SCREEN_WIDTH; ++x)
            ASSERT_EQ(backBuffer[y * SCREEN_WIDTH + x], whole[y * SCREEN_WIDTH + x + w / 2]) << x << "," << y;
}

TEST_F(Text, InvalidHandlesAreIgnored) {
    int stale = font24;
    platform::TextShutdown();  // closes every font: the old handle is stale now
    int fresh = CreateFontToHandle(L"Meiryo", 24, 9, DX_FONTTYPE_ANTIALIASING_EDGE_4X4, -1, -1, FALSE, -1);
    ASSERT_GT(fresh, 0);
    ASSERT_NE(fresh, stale);
    int wrongSlot = platform::MakeHandle(platform::HANDLE_FONT, platform::HandleGeneration(fresh), 200);
    int graph =
        platform::MakeHandle(platform::HANDLE_GRAPH, platform::HandleGeneration(fresh), platform::HandleSlot(fresh));
    for (int handle : {0, -1, stale, wrongSlot, graph}) {
        SCOPED_TRACE(handle);
        EXPECT_EQ(GetDrawStringWidthToHandle(L"はい", 2, handle), 0);
        EXPECT_EQ(GetDrawFormatStringWidthToHandle(handle, L"%s", L"はい"), 0);
        DrawStringToHandle(10, 10, L"はい", WHITE, handle, RED);
        DrawNStringToHandle(10, 10, L"はい", 2, WHITE, handle, RED);
        DrawFormatStringToHandle(10, 10, WHITE, handle, L"%s", L"はい");
        EXPECT_TRUE(InkOn(BLACK).Empty());
    }
    EXPECT_GT(Width(fresh, L"はい"), 0);
}

TEST_F(Text, FormattedTextIsTheExpandedText) {
    const wchar_t* code = L"3-2";
    EXPECT_EQ(GetDrawFormatStringWidthToHandle(fonts[3], L"ステージ:%s", code), Width(fonts[3], L"ステージ:3-2"));
    EXPECT_EQ(GetDrawFormatStringWidthToHandle(font24, L"読み込み中... %.0f％", 42.4),
              Width(font24, L"読み込み中... 42％"));
    DrawFormatStringToHandle(18, 18, WHITE, font24, L"%sの体力:", L"ボス");
    ASSERT_FALSE(InkOn(BLACK).Empty());
    std::vector<uint32_t> formatted(backBuffer, backBuffer + SCREEN_WIDTH * SCREEN_HEIGHT);
    Fill(BLACK);
    DrawStringToHandle(18, 18, L"ボスの体力:", WHITE, font24, 0);
    EXPECT_TRUE(std::equal(formatted.begin(), formatted.end(), backBuffer));
}

class TextDefaultFont : public ::testing::Test {
protected:
    void TearDown() override { platform::TextShutdown(); }
};

TEST_F(TextDefaultFont, FrameRateFitsTheCorner) {
    Fill(BLACK);
    DrawFormatString(0, 0, GetColor(255, 255, 255), L"%.2fFPS", 60.0);
    Box atOrigin = InkOn(BLACK);
    ASSERT_FALSE(atOrigin.Empty());
    // Drawn at the origin, x2 + 1 and y2 + 1 are the room the text needs. It must fit into what is
    // left right of 560 and below 464.
    EXPECT_LE(atOrigin.x2 + 1, SCREEN_WIDTH - 560);
    EXPECT_LE(atOrigin.y2 + 1, SCREEN_HEIGHT - 464);
    EXPECT_GE(atOrigin.Height(), 8);  // still legible
    // No edge: nothing darker than the text appears on a grey ground.
    Fill(GREY);
    DrawFormatString(0, 0, GetColor(255, 255, 255), L"%.2fFPS", 60.0);
    EXPECT_TRUE(BoxOf(Dark).Empty());

    Fill(BLACK);
    // Drawn again at its real place. Text clipped by the screen edge would come out smaller than
    // at the origin, so equal sizes show that it fits.
    DrawFormatString(560, 464, GetColor(255, 255, 255), L"%.2fFPS", 60.0);
    Box corner = InkOn(BLACK);
    EXPECT_EQ(corner.x1, atOrigin.x1 + 560);
    EXPECT_EQ(corner.y1, atOrigin.y1 + 464);
    EXPECT_EQ(corner.Width(), atOrigin.Width());
    EXPECT_EQ(corner.Height(), atOrigin.Height());
}

// %s takes a wide string here, and a null one prints as (null). A lone % at the end and an unknown
// conversion are copied as they stand. Rounding follows the stored double: 2.25 is an exact tie
// and gives 2.2, while 59.996 gives 60.00.
TEST(WideFormat, FollowsTheGameRules) {
    using platform::FormatWideArgs;
    struct Case {
        std::wstring got;
        const wchar_t* expected;
    } cases[] = {
        {FormatWideArgs(L"ステージ:%s", L"1-1"), L"ステージ:1-1"},
        {FormatWideArgs(L"%sの体力:", L"魔王"), L"魔王の体力:"},
        {FormatWideArgs(L"%s", L"ぬるぺこ"), L"ぬるぺこ"},
        {FormatWideArgs(L"読み込み中... %.0f％", 42.4), L"読み込み中... 42％"},
        {FormatWideArgs(L"読み込み中... %.0f％", 100.0), L"読み込み中... 100％"},
        {FormatWideArgs(L"%.2fFPS", 59.996), L"60.00FPS"},
        {FormatWideArgs(L"%d/%i", -7, 12), L"-7/12"},
        {FormatWideArgs(L"100%%"), L"100%"},
        {FormatWideArgs(L"[%3d|%-3d|%03d]", 5, 6, 7), L"[  5|6  |007]"},
        {FormatWideArgs(L"[%5s|%-4s|%.1s]", L"ab", L"c", L"xyz"), L"[   ab|c   |x]"},
        {FormatWideArgs(L"%ls%c", L"wide", L'字'), L"wide字"},
        {FormatWideArgs(L"%x %lld %+.1e", 255, 1LL << 40, 1500.0), L"ff 1099511627776 +1.5e+03"},
        {FormatWideArgs(L"%*d|%.*f", 4, 9, 1, 2.25), L"   9|2.2"},
        {FormatWideArgs(L"%s", static_cast<const wchar_t*>(nullptr)), L"(null)"},
        {FormatWideArgs(L"50%"), L"50%"},
        {FormatWideArgs(L"%q"), L"%q"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << platform::WideToUtf8(c.expected);
}

TEST(WideToUtf8, ConvertsEveryScalarAndReplacesTheRest) {
    struct Case {
        std::wstring text;
        std::string utf8;
    } cases[] = {
        {L"data/se/jump.mp3", "data/se/jump.mp3"},
        {L"ぬるぺこ大冒険", "\xE3\x81\xAC\xE3\x82\x8B\xE3\x81\xBA\xE3\x81\x93\xE5\xA4\xA7\xE5\x86\x92\xE9\x99\xBA"},
        {L"é▼", "\xC3\xA9\xE2\x96\xBC"},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), "\xF0\x9F\x98\x80"},
        {std::wstring{static_cast<wchar_t>(0xD800), L'a', static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1)},
         "\xEF\xBF\xBD"
         "a"
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {L"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::WideToUtf8(c.text), c.utf8);
    EXPECT_EQ(platform::WideToUtf8(L"はいいいえ", 2), "\xE3\x81\xAF\xE3\x81\x84");
    EXPECT_EQ(platform::WideToUtf8(nullptr, 3), "");
}

}  // namespace

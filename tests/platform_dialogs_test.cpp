// The message boxes of our own: what a player sees in them and how each key
// and click answers, without any window (the box's picture is drawn into a
// buffer and read back).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/runtime.h"

using platform::BoxEvent;
using platform::BoxRect;
using platform::DialogBox;

namespace {

constexpr unsigned int QUESTION = MB_TOPMOST | MB_ICONINFORMATION | MB_YESNO;
constexpr unsigned int ERROR_BOX = MB_TOPMOST | MB_ICONERROR;
const wchar_t* const TITLE = L"ぬるぺこ大冒険";
const wchar_t* const INPUT_QUESTION =
    L"操作方法を選択してください。\nはいボタンはキーボード\nいいえボタンはゲームコントローラー";
const wchar_t* const NO_DATA =
    L"data.bin ファイルが見つかりませんでした。\nゲームを動作させるにはdata.bin のファイルが必要です。";
const wchar_t* const FULL_SCREEN_QUESTION = L"フルスクリーンモードにしますか？";

// A shift of 16, 8 or 0 picks red, green or blue from a 0xRRGGBB value; a top byte, if set, is
// ignored.
int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }
int Grey(uint32_t p) { return (Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3; }

// Rows are stored one after another without padding. At does no bounds check, so callers keep x
// and y inside the picture.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The box must be laid out first: its width and height size the buffer, and DrawDialogBox gets
// nothing but a bare pointer to it.
Picture Draw(const DialogBox& box) {
    Picture picture{box.width, box.height, std::vector<uint32_t>(static_cast<size_t>(box.width) * box.height)};
    platform::DrawDialogBox(box, picture.pixels.data());
    return picture;
}

// The list starts with one empty line, so an empty text yields one line and a text with two
// breaks, such as INPUT_QUESTION, yields three.
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
        if (c == L'\n') lines.emplace_back();
        else lines.back() += c;
    }
    return lines;
}

class DialogBoxes : public testing::Test {
protected:
    // Headless mode comes before DxLib_Init, and the font needs the started library. A failed
    // ASSERT here makes googletest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(platform::test::BeginHeadless(""));
        ASSERT_EQ(DxLib_Init(), 0);
        // The game's renderer with the box's face and size, through the game's own calls.
        referenceFont = CreateFontToHandle(L"Meiryo", 15, 0);
        ASSERT_GT(referenceFont, 0);
    }
    void TearDown() override { DxLib_End(); }

    // True when `text` shows at (x, y) of the picture exactly as the game's
    // font renderer draws it in `ink` on `paper`: every inked pixel of the
    // reference within two shades.
    ::testing::AssertionResult ShowsText(const Picture& picture, int x, int y, const std::wstring& text, uint32_t ink,
                                         uint32_t paper) {
        int width = GetDrawStringWidthToHandle(text.c_str(), static_cast<int>(text.size()), referenceFont);
        int height = platform::FontLineHeight(referenceFont);
        if (width <= 0) return ::testing::AssertionFailure() << "the reference font cannot draw the text";
        DrawFillBox(0, 0, platform::SCREEN_WIDTH, platform::SCREEN_HEIGHT, paper);
        DrawStringToHandle(0, 0, text.c_str(), ink, referenceFont);
        int wrong = 0, inked = 0;
        for (int dy = 0; dy < height; ++dy) {
            for (int dx = 0; dx < width; ++dx) {
                if (x + dx >= picture.width || y + dy >= picture.height)
                    return ::testing::AssertionFailure() << "cut off";
                uint32_t expected = platform::backBuffer[dy * platform::SCREEN_WIDTH + dx];
                // Only the reference's ink: a neighbouring line's glyphs may reach a pixel into this one.
                if ((expected & 0xFFFFFF) == paper) continue;
                ++inked;
                wrong += std::abs(Grey(picture.At(x + dx, y + dy)) - Grey(expected)) > 2;
            }
        }
        if (inked == 0) return ::testing::AssertionFailure() << "the reference has no ink";
        if (wrong != 0) return ::testing::AssertionFailure() << wrong << " pixels differ";
        return ::testing::AssertionSuccess();
    }
    int referenceFont = 0;
};

// Every line of every start-up text shows exactly, inside the box, beside the
// style's mark, above the style's buttons.
TEST_F(DialogBoxes, ShowTheTextTheMarkAndTheButtons) {
    struct Case {
        const wchar_t* text;
        unsigned int style;
        std::vector<std::wstring> labels;
        bool redMark;  // else blue
    } cases[] = {
        {INPUT_QUESTION, QUESTION, {L"はい", L"いいえ"}, false},
        {NO_DATA, ERROR_BOX, {L"OK"}, true},
        {FULL_SCREEN_QUESTION, QUESTION, {L"はい", L"いいえ"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.text, std::wcslen(c.text)));
        DialogBox box;
        ASSERT_TRUE(platform::LayOutDialogBox(box, c.text, TITLE, c.style));
        Picture picture = Draw(box);

        EXPECT_TRUE(ShowsText(picture, box.captionBar.x + 10, (box.captionBar.h - box.lineHeight) / 2, TITLE, 0xFFFFFF,
                              picture.At(box.captionBar.x + 2, box.captionBar.h / 2)));
        std::vector<std::wstring> lines = Lines(c.text);
        for (size_t i = 0; i < lines.size(); ++i) {
            int y = box.textArea.y + static_cast<int>(i) * box.lineHeight;
            EXPECT_TRUE(ShowsText(picture, box.textArea.x, y, lines[i], 0x000000, 0xFFFFFF)) << "line " << i;
        }
        // Text and mark stay clear of the caption, the buttons' strip and the frame.
        EXPECT_GE(box.textArea.y, box.captionBar.h + 8);
        EXPECT_LE(box.textArea.y + box.textArea.h, box.buttonStrip.y - 8);
        int rightmostInk = 0;
        for (int y = box.captionBar.h; y < box.buttonStrip.y; ++y)
            for (int x = 1; x < box.width - 1; ++x)  // inside the frame
                if (Grey(picture.At(x, y)) < 0x80) rightmostInk = std::max(rightmostInk, x);
        EXPECT_LE(rightmostInk, box.width - 12) << "the text runs into the right edge";

        uint32_t mark = picture.At(box.iconArea.x + 4, box.iconArea.y + box.iconArea.h / 2);
        if (c.redMark) EXPECT_TRUE(Channel(mark, 16) > 200 && Channel(mark, 0) < 80) << std::hex << mark;
        else EXPECT_TRUE(Channel(mark, 0) > 150 && Channel(mark, 16) < 60) << std::hex << mark;

        ASSERT_EQ(box.buttonCount, static_cast<int>(c.labels.size()));
        for (int i = 0; i < box.buttonCount; ++i) {
            const BoxRect& b = box.buttons[i];
            EXPECT_GE(b.y, box.buttonStrip.y);
            EXPECT_LE(b.x + b.w, box.width - 8);
            if (i > 0) {
                EXPECT_GT(b.x, box.buttons[i - 1].x + box.buttons[i - 1].w) << "buttons overlap";
            }
            int labelWidth =
                GetDrawStringWidthToHandle(c.labels[i].c_str(), static_cast<int>(c.labels[i].size()), referenceFont);
            EXPECT_TRUE(ShowsText(picture, b.x + (b.w - labelWidth) / 2, b.y + (b.h - box.lineHeight) / 2, c.labels[i],
                                  0x000000, picture.At(b.x + 3, b.y + 3)))
                << "button " << i;
        }
    }
}

// The focus ring shows which button Return would press, and follows the keys.
TEST_F(DialogBoxes, FocusRingFollowsTheKeys) {
    DialogBox box;
    ASSERT_TRUE(platform::LayOutDialogBox(box, FULL_SCREEN_QUESTION, TITLE, QUESTION));
    auto ringed = [&box](const Picture& picture, int i) {
        const BoxRect& b = box.buttons[i];
        // One pixel below the middle of the button's top edge, where the ring runs. Strong blue
        // with little red counts as ringed.
        uint32_t edge = picture.At(b.x + b.w / 2, b.y + 1);
        return Channel(edge, 0) > 0xC0 && Channel(edge, 16) < 0x40;
    };
    // The steps share one box, so each starts from the focus the last one left: 0, then Right to
    // 1, Tab wraps to 0, Left wraps back to 1. Key -1 sends nothing and checks the starting focus.
    struct Step {
        int key;
        int focused;
    } steps[] = {{-1, 0}, {platform::BOX_KEY_RIGHT, 1}, {platform::BOX_KEY_TAB, 0}, {platform::BOX_KEY_LEFT, 1}};
    for (const Step& step : steps) {
        // Only key presses are sent, so the focus has to move on the press without waiting for a
        // release.
        if (step.key >= 0) platform::DialogBoxInput(box, BoxEvent{platform::BOX_KEY_DOWN, step.key});
        Picture picture = Draw(box);
        EXPECT_TRUE(ringed(picture, step.focused)) << "after key " << step.key;
        // With two buttons, 1 - focused is the other one. It must have lost its ring.
        EXPECT_FALSE(ringed(picture, 1 - step.focused)) << "after key " << step.key;
    }
}

// Each sequence of keys and clicks, and the answer it gives (-1: the box is
// still up). A button acts on its release, so a key already down when the
// box came answers nothing.
TEST_F(DialogBoxes, KeysAndClicksAnswer) {
    enum Target { NOWHERE, BUTTON_0, BUTTON_1, CLOSE_BUTTON, TEXT };
    struct Input {
        platform::BoxEventKind kind;
        int keyOrTarget;
    };
    using platform::BOX_CLOSE;
    using platform::BOX_KEY_DOWN;
    using platform::BOX_KEY_UP;
    using platform::BOX_MOUSE_DOWN;
    using platform::BOX_MOUSE_UP;
    const int RETURN = platform::BOX_KEY_RETURN, SPACE = platform::BOX_KEY_SPACE, ESCAPE = platform::BOX_KEY_ESCAPE;
    const int RIGHT = platform::BOX_KEY_RIGHT, LEFT = platform::BOX_KEY_LEFT, TAB = platform::BOX_KEY_TAB;
    struct Case {
        const char* name;
        unsigned int style;
        std::vector<Input> inputs;
        int answer;
    } cases[] = {
        {"Return presses はい", QUESTION, {{BOX_KEY_DOWN, RETURN}, {BOX_KEY_UP, RETURN}}, IDYES},
        {"Right then Space presses いいえ",
         QUESTION,
         {{BOX_KEY_DOWN, RIGHT}, {BOX_KEY_DOWN, SPACE}, {BOX_KEY_UP, SPACE}},
         IDNO},
        {"Left wraps to いいえ", QUESTION, {{BOX_KEY_DOWN, LEFT}, {BOX_KEY_DOWN, RETURN}, {BOX_KEY_UP, RETURN}}, IDNO},
        {"Tab twice comes back",
         QUESTION,
         {{BOX_KEY_DOWN, TAB}, {BOX_KEY_DOWN, TAB}, {BOX_KEY_DOWN, RETURN}, {BOX_KEY_UP, RETURN}},
         IDYES},
        {"Escape dismisses a question", QUESTION, {{BOX_KEY_DOWN, ESCAPE}, {BOX_KEY_UP, ESCAPE}}, 0},
        {"the window's close dismisses a question", QUESTION, {{BOX_CLOSE, 0}}, 0},
        {"a release alone answers nothing", QUESTION, {{BOX_KEY_UP, RETURN}}, -1},
        {"another key's release answers nothing", QUESTION, {{BOX_KEY_DOWN, RETURN}, {BOX_KEY_UP, SPACE}}, -1},
        {"a click on いいえ", QUESTION, {{BOX_MOUSE_DOWN, BUTTON_1}, {BOX_MOUSE_UP, BUTTON_1}}, IDNO},
        {"a click on はい", QUESTION, {{BOX_MOUSE_DOWN, BUTTON_0}, {BOX_MOUSE_UP, BUTTON_0}}, IDYES},
        {"let go off the button", QUESTION, {{BOX_MOUSE_DOWN, BUTTON_1}, {BOX_MOUSE_UP, TEXT}}, -1},
        {"a click on the text", QUESTION, {{BOX_MOUSE_DOWN, TEXT}, {BOX_MOUSE_UP, TEXT}}, -1},
        {"the caption's close button", QUESTION, {{BOX_MOUSE_DOWN, CLOSE_BUTTON}, {BOX_MOUSE_UP, CLOSE_BUTTON}}, 0},
        {"Return on OK", ERROR_BOX, {{BOX_KEY_DOWN, RETURN}, {BOX_KEY_UP, RETURN}}, IDOK},
        {"Escape on OK", ERROR_BOX, {{BOX_KEY_DOWN, ESCAPE}, {BOX_KEY_UP, ESCAPE}}, IDOK},
        {"close on OK", ERROR_BOX, {{BOX_CLOSE, 0}}, IDOK},
        {"a click on OK", ERROR_BOX, {{BOX_MOUSE_DOWN, BUTTON_0}, {BOX_MOUSE_UP, BUTTON_0}}, IDOK},
    };
    for (const Case& c : cases) {
        DialogBox box;
        ASSERT_TRUE(platform::LayOutDialogBox(box, FULL_SCREEN_QUESTION, TITLE, c.style));
        auto centre = [&box](int target, int& x, int& y) {
            BoxRect r = target == BUTTON_0       ? box.buttons[0]
                        : target == BUTTON_1     ? box.buttons[1]
                        : target == CLOSE_BUTTON ? box.closeButton
                                                 : box.textArea;
            x = r.x + r.w / 2;
            y = r.y + r.h / 2;
        };
        for (const Input& input : c.inputs) {
            BoxEvent event{input.kind};
            if (input.kind == BOX_MOUSE_DOWN || input.kind == BOX_MOUSE_UP) centre(input.keyOrTarget, event.x, event.y);
            else event.key = input.keyOrTarget;
            platform::DialogBoxInput(box, event);
        }
        EXPECT_EQ(box.done ? box.answer : -1, c.answer) << c.name;
    }
}

}  // namespace

// Message boxes and opening the readme.
//
// The boxes are windows of our own, drawn with the game's font renderer:
// SDL's boxes draw with the X server's core fonts, which hold no Japanese
// (or do not exist at all on a bare server), and its fallback is a dialog
// program that a desktop may not have.
#include <SDL.h>
#include <signal.h>

#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <thread>

#include "internal.h"
#include "platform.h"
#include "runtime.h"

// Shows message boxes and opens a document in the desktop's viewer. MessageBoxW takes its answer
// from the script in headless runs and from ShowBox otherwise; ShowBox prints the text on stderr
// and answers 0 when there is no display, font or window. LayOutDialogBox has to fill the
// DialogBox first, because input and drawing both read the rectangles it computes. RunBoxWindow
// then turns SDL events into BoxEvents, hands them to DialogBoxInput and redraws through
// DrawDialogBox until the box is marked done. ShellExecuteW is separate: it starts a child process
// through Spawn, which passes on this environment.
extern char** environ;

namespace platform {
namespace {

std::string Utf8(const wchar_t* text) { return text ? platform::WideToUtf8(text, std::wcslen(text)) : std::string(); }

// One log line per box, however many lines its text has.
std::string OneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

bool NoDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. Where invisible video is allowed, a
    // box may run without either variable.
    return !(x11 && *x11) && !(wayland && *wayland) && !InvisibleVideoAllowed();
}

// The answer 0 is also what dismissing a yes/no box gives, so a caller sees a box that could not
// be shown as one closed without a choice.
int AnswerOnStderr(const std::string& text, const std::string& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return 0;
}

// ---- Layout -------------------------------------------------------------------

constexpr int CAPTION_HEIGHT = 30;
// These sizes are in pixels. LayOutDialogBox derives each rectangle from them, so a change here
// moves drawing and mouse targets together.
constexpr int MARGIN = 20;
constexpr int ICON_SIZE_PX = 32;
constexpr int ICON_GAP = 16;
constexpr int STRIP_HEIGHT = 48;
constexpr int BUTTON_MIN_WIDTH = 88;
constexpr int BUTTON_HEIGHT = 28;
constexpr int BUTTON_GAP = 10;
constexpr int MIN_WIDTH = 280;

// Colours are 0xRRGGBB, the channel order that Canvas::Blend unpacks and the window surface in
// Present is created with.
constexpr uint32_t FRAME_COLOR = 0x5A5A5A;
constexpr uint32_t CAPTION_COLOR = 0x1F4E79;
constexpr uint32_t CLOSE_ARMED_COLOR = 0xC42B1C;
constexpr uint32_t BODY_COLOR = 0xFFFFFF;
constexpr uint32_t STRIP_COLOR = 0xF0F0F0;
constexpr uint32_t TEXT_COLOR = 0x000000;
constexpr uint32_t CAPTION_TEXT_COLOR = 0xFFFFFF;
constexpr uint32_t BUTTON_FACE = 0xE1E1E1;
constexpr uint32_t BUTTON_ARMED_FACE = 0xCCE4F7;
constexpr uint32_t BUTTON_BORDER = 0xADADAD;
constexpr uint32_t FOCUS_BORDER = 0x0078D7;
constexpr uint32_t ERROR_MARK = 0xE81123;
constexpr uint32_t INFORMATION_MARK = 0x0063B1;
constexpr uint32_t WARNING_MARK = 0xFFB900;

int Width(const std::wstring& text, int font) {
    // Empty text is 0 wide without asking the font renderer.
    return text.empty() ? 0 : GetDrawStringWidthToHandle(text.c_str(), static_cast<int>(text.size()), font);
}

std::vector<std::wstring> SplitLines(const wchar_t* text) {
    // Starting with one empty line means null or empty text still gives one line, so the text area
    // keeps a height. Carriage returns are dropped and only '\n' breaks: "a\r\nb\n" gives "a", "b"
    // and an empty last line.
    std::vector<std::wstring> lines(1);
    for (const wchar_t* c = text ? text : L""; *c; ++c) {
        if (*c == L'\n') lines.emplace_back();
        else if (*c != L'\r') lines.back() += *c;
    }
    return lines;
}

}  // namespace

// Works from the inside out: measures text and buttons, takes the largest width needed, then
// places each rectangle relative to the box's top left corner. It returns false only when there is
// no font, and ShowBox then falls back to stderr.
bool LayOutDialogBox(DialogBox& box, const wchar_t* text, const wchar_t* caption, unsigned int type) {
    box = DialogBox{};
    box.font = MessageBoxFont();
    if (box.font <= 0) return false;
    box.lineHeight = FontLineHeight(box.font);
    box.caption = caption ? caption : L"";
    box.lines = SplitLines(text);
    // The style packs the buttons in the low four bits and the icon in the next four: 0x21 splits
    // into button style 1 and icon 0x20. Any button style other than yes/no gets a single OK
    // button.
    box.icon = type & 0xF0;
    if ((type & 0xF) == MB_YESNO) {
        box.buttonCount = 2;
        box.labels[0] = L"はい";
        box.labels[1] = L"いいえ";
        box.answers[0] = IDYES;
        box.answers[1] = IDNO;
        box.dismissAnswer = 0;  // neither yes nor no: the game keeps its defaults
    } else {
        box.buttonCount = 1;
        box.labels[0] = L"OK";
        box.answers[0] = IDOK;
        // With only one possible answer, closing the box counts as pressing OK.
        box.dismissAnswer = IDOK;
    }

    int textWidth = 0;
    for (const std::wstring& line : box.lines) textWidth = std::max(textWidth, Width(line, box.font));
    int textHeight = box.lineHeight * static_cast<int>(box.lines.size());
    // With an icon the text starts at 20 + 32 + 16 = 68, without one at 20.
    int textLeft = MARGIN + (box.icon ? ICON_SIZE_PX + ICON_GAP : 0);
    int buttonWidths[2] = {};
    int buttonsWidth = 0;
    for (int i = 0; i < box.buttonCount; ++i) {
        // Adds 12 pixels on either side of the label, but never goes below the minimum: a label 40
        // wide would need 64 and gets 88, one 80 wide gets 104.
        buttonWidths[i] = std::max(BUTTON_MIN_WIDTH, Width(box.labels[i], box.font) + 24);
        buttonsWidth += buttonWidths[i] + (i ? BUTTON_GAP : 0);
    }
    // Room for the caption with half a margin on either side, plus the square close button, which
    // is as wide as the caption bar is high.
    int captionWidth = MARGIN / 2 + Width(box.caption, box.font) + MARGIN / 2 + CAPTION_HEIGHT;
    // The widest need wins. Text 200 wide beside an icon needs 68 + 200 + 20 + 4 = 292; two
    // buttons of 88 need 186 + 40 = 226; so with a short caption the box is 292 wide.
    box.width = std::max({MIN_WIDTH, textLeft + textWidth + MARGIN + 4, buttonsWidth + 2 * MARGIN, captionWidth});
    int bodyHeight = std::max(textHeight, box.icon ? ICON_SIZE_PX : 0);
    box.height = CAPTION_HEIGHT + MARGIN + bodyHeight + MARGIN + STRIP_HEIGHT;

    box.captionBar = {0, 0, box.width, CAPTION_HEIGHT};
    box.closeButton = {box.width - CAPTION_HEIGHT, 0, CAPTION_HEIGHT, CAPTION_HEIGHT};
    int bodyTop = CAPTION_HEIGHT + MARGIN;
    if (box.icon) box.iconArea = {MARGIN, bodyTop + (bodyHeight - ICON_SIZE_PX) / 2, ICON_SIZE_PX, ICON_SIZE_PX};
    box.textArea = {textLeft, bodyTop + (bodyHeight - textHeight) / 2, textWidth, textHeight};
    box.buttonStrip = {0, box.height - STRIP_HEIGHT, box.width, STRIP_HEIGHT};
    // Buttons are aligned to the right margin. In a box 292 wide, two buttons of 88 start at 292 -
    // 20 - 186 = 86 and at 86 + 98 = 184, and the second ends at 272, one margin from the edge.
    int x = box.width - MARGIN - buttonsWidth;
    for (int i = 0; i < box.buttonCount; ++i) {
        box.buttons[i] = {x, box.buttonStrip.y + (STRIP_HEIGHT - BUTTON_HEIGHT) / 2, buttonWidths[i], BUTTON_HEIGHT};
        x += buttonWidths[i] + BUTTON_GAP;
    }
    return true;
}

// ---- Answers ------------------------------------------------------------------
// A button acts when it is released, by the key or the mouse that pressed it:
// a key still down from the box before, or from the game, answers nothing.

void DialogBoxInput(DialogBox& box, const BoxEvent& event) {
    if (box.done) return;
    auto finish = [&box](int answer) {
        box.done = true;
        box.answer = answer;
        box.armed = BOX_NOTHING_ARMED;
    };
    auto moveFocus = [&box](int step) {
        box.focus = (box.focus + step + box.buttonCount) % box.buttonCount;
        box.armed = BOX_NOTHING_ARMED;
    };
    switch (event.kind) {
    case BOX_KEY_DOWN:
        if (box.armed != BOX_NOTHING_ARMED) return;
        if (event.key == BOX_KEY_LEFT || event.key == BOX_KEY_BACK_TAB) moveFocus(-1);
        else if (event.key == BOX_KEY_RIGHT || event.key == BOX_KEY_TAB) moveFocus(1);
        else if (event.key == BOX_KEY_RETURN || event.key == BOX_KEY_SPACE) box.armed = box.focus;
        else if (event.key == BOX_KEY_ESCAPE) box.armed = BOX_CLOSE_ARMED;
        if (box.armed != BOX_NOTHING_ARMED) box.armedBy = event.key;
        return;
    case BOX_KEY_UP:
        if (box.armed == BOX_NOTHING_ARMED || box.armedBy != event.key) return;
        finish(box.armed == BOX_CLOSE_ARMED ? box.dismissAnswer : box.answers[box.armed]);
        return;
    case BOX_MOUSE_DOWN:
        if (box.armed != BOX_NOTHING_ARMED) return;
        if (box.closeButton.Contains(event.x, event.y)) {
            box.armed = BOX_CLOSE_ARMED;
        } else {
            for (int i = 0; i < box.buttonCount; ++i) {
                if (box.buttons[i].Contains(event.x, event.y)) box.armed = box.focus = i;
            }
        }
        if (box.armed != BOX_NOTHING_ARMED) box.armedBy = BOX_ARMED_BY_MOUSE;
        return;
    case BOX_MOUSE_UP: {
        if (box.armed == BOX_NOTHING_ARMED || box.armedBy != BOX_ARMED_BY_MOUSE) return;
        // Let go off the button: nothing happens, as on any desktop.
        const BoxRect& target = box.armed == BOX_CLOSE_ARMED ? box.closeButton : box.buttons[box.armed];
        if (!target.Contains(event.x, event.y)) {
            box.armed = BOX_NOTHING_ARMED;
            return;
        }
        finish(box.armed == BOX_CLOSE_ARMED ? box.dismissAnswer : box.answers[box.armed]);
        return;
    }
    case BOX_CLOSE: finish(box.dismissAnswer); return;
    }
}

// ---- Picture --------------------------------------------------------------------

namespace {

// A view on a caller's pixel buffer, which it does not own. Rows follow each other without
// padding, so the buffer must hold width * height pixels.
struct Canvas {
    uint32_t* pixels;
    int width, height;

    void Blend(int x, int y, uint32_t color, float coverage) {
        // Clipping happens here for every shape, so fills and strokes may reach past the edge of
        // the picture.
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0.0f) return;
        uint32_t& dst = pixels[static_cast<size_t>(y) * width + x];
        float a = std::min(coverage, 1.0f);
        uint32_t out = 0;
        // Each channel moves from the old value towards the new one by the coverage, and 0.5
        // rounds to nearest. Black over white at coverage 0.25 gives 255 - 63.75 + 0.5 = 191.75,
        // stored as 191. The top byte stays 0.
        for (int shift : {16, 8, 0}) {
            float d = static_cast<float>((dst >> shift) & 0xFF), c = static_cast<float>((color >> shift) & 0xFF);
            out |= static_cast<uint32_t>(d + (c - d) * a + 0.5f) << shift;
        }
        dst = out;
    }
    void Fill(const BoxRect& r, uint32_t color) {
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) Blend(x, y, color, 1.0f);
    }
    void Frame(const BoxRect& r, int thickness, uint32_t color) {
        // The frame lies inside the rectangle, so it does not spill onto its surroundings. The
        // corners are painted twice, which does not show at full coverage.
        Fill({r.x, r.y, r.w, thickness}, color);
        Fill({r.x, r.y + r.h - thickness, r.w, thickness}, color);
        Fill({r.x, r.y, thickness, r.h}, color);
        Fill({r.x + r.w - thickness, r.y, thickness, r.h}, color);
    }
    // Anti-aliased shapes by distance, sampled at pixel centres, in `area`.
    template <typename Distance>
    void Shape(const BoxRect& area, uint32_t color, Distance distance) {
        // The distance is negative inside the shape and positive outside, and coverage is 0.5
        // minus it: half a pixel inside is fully painted, the outline itself gets half, and from
        // half a pixel outside nothing is drawn. Nothing is painted beyond area, so it must
        // enclose the soft edge as well.
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                Blend(x, y, color, 0.5f - distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    }
    void Disc(const BoxRect& area, float cx, float cy, float radius, uint32_t color) {
        Shape(area, color, [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; });
    }
    void Stroke(const BoxRect& area, float x1, float y1, float x2, float y2, float halfWidth, uint32_t color) {
        Shape(area, color, [=](float x, float y) {
            float dx = x2 - x1, dy = y2 - y1;
            // t is the position along the line of the point nearest to the pixel. Clamping it to
            // 0..1 gives the stroke round ends: for a line from (0,0) to (10,0), the pixel point
            // (13,4) has t = 1.3, clamped to 1, and so lies 5 from the end. The two ends must
            // differ, as the squared length is the divisor.
            float t = std::clamp(((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy)) - halfWidth;
        });
    }
    void Text(int x, int y, const std::wstring& text, uint32_t color, int font) {
        DrawTextOnto(pixels, width, height, x, y, text, color, font);
    }
};

// The style's mark: a red disc with a cross for errors, a blue one with an
// "i" for information, and the desktop's usual question and warning marks.
void DrawMark(Canvas& canvas, const DialogBox& box) {
    const BoxRect& a = box.iconArea;
    float cx = static_cast<float>(a.x) + a.w / 2.0f, cy = static_cast<float>(a.y) + a.h / 2.0f;
    float r = a.w / 2.0f - 0.5f;
    auto glyph = [&](const wchar_t* mark, uint32_t color) {
        std::wstring text(mark);
        canvas.Text(a.x + (a.w - Width(text, box.font)) / 2, a.y + (a.h - box.lineHeight) / 2, text, color, box.font);
    };
    switch (box.icon) {
    case MB_ICONERROR:
        canvas.Disc(a, cx, cy, r, ERROR_MARK);
        canvas.Stroke(a, cx - 6, cy - 6, cx + 6, cy + 6, 1.6f, 0xFFFFFF);
        canvas.Stroke(a, cx + 6, cy - 6, cx - 6, cy + 6, 1.6f, 0xFFFFFF);
        break;
    case MB_ICONINFORMATION:
        canvas.Disc(a, cx, cy, r, INFORMATION_MARK);
        canvas.Disc(a, cx, cy - 7, 2.2f, 0xFFFFFF);
        canvas.Stroke(a, cx, cy - 2, cx, cy + 8, 1.8f, 0xFFFFFF);
        break;
    case 0x20:  // question
        canvas.Disc(a, cx, cy, r, INFORMATION_MARK);
        glyph(L"?", 0xFFFFFF);
        break;
    case 0x30:  // warning
        canvas.Disc(a, cx, cy, r, WARNING_MARK);
        glyph(L"!", 0x000000);
        break;
    default: break;
    }
}

}  // namespace

// Paints from back to front, each layer covering the one below. The box must have been laid out,
// and pixels must hold box.width * box.height values.
void DrawDialogBox(const DialogBox& box, uint32_t* pixels) {
    Canvas canvas{pixels, box.width, box.height};
    canvas.Fill({0, 0, box.width, box.height}, BODY_COLOR);
    canvas.Fill(box.buttonStrip, STRIP_COLOR);

    canvas.Fill(box.captionBar, CAPTION_COLOR);
    canvas.Text(MARGIN / 2, (CAPTION_HEIGHT - box.lineHeight) / 2, box.caption, CAPTION_TEXT_COLOR, box.font);
    const BoxRect& close = box.closeButton;
    // The red goes under the cross, so it has to be filled before the two strokes.
    if (box.armed == BOX_CLOSE_ARMED) canvas.Fill(close, CLOSE_ARMED_COLOR);
    float cx = static_cast<float>(close.x) + close.w / 2.0f, cy = static_cast<float>(close.y) + close.h / 2.0f;
    canvas.Stroke(close, cx - 5, cy - 5, cx + 5, cy + 5, 0.8f, CAPTION_TEXT_COLOR);
    canvas.Stroke(close, cx + 5, cy - 5, cx - 5, cy + 5, 0.8f, CAPTION_TEXT_COLOR);

    if (box.icon) DrawMark(canvas, box);
    for (size_t i = 0; i < box.lines.size(); ++i) {
        canvas.Text(box.textArea.x, box.textArea.y + static_cast<int>(i) * box.lineHeight, box.lines[i], TEXT_COLOR,
                    box.font);
    }

    for (int i = 0; i < box.buttonCount; ++i) {
        const BoxRect& b = box.buttons[i];
        canvas.Fill(b, box.armed == i ? BUTTON_ARMED_FACE : BUTTON_FACE);
        if (box.focus == i) canvas.Frame(b, 2, FOCUS_BORDER);
        else canvas.Frame(b, 1, BUTTON_BORDER);
        std::wstring label(box.labels[i]);
        canvas.Text(b.x + (b.w - Width(label, box.font)) / 2, b.y + (b.h - box.lineHeight) / 2, label, TEXT_COLOR,
                    box.font);
    }
    // Drawn last because the caption bar and the button strip reach the box's edges and would
    // cover the frame.
    canvas.Frame({0, 0, box.width, box.height}, 1, FRAME_COLOR);
}

namespace {

// ---- The box's window -------------------------------------------------------------

bool KeyOf(const SDL_Keysym& key, int& boxKey) {
    switch (key.scancode) {
    case SDL_SCANCODE_LEFT: boxKey = BOX_KEY_LEFT; return true;
    case SDL_SCANCODE_RIGHT: boxKey = BOX_KEY_RIGHT; return true;
    case SDL_SCANCODE_TAB: boxKey = (key.mod & KMOD_SHIFT) ? BOX_KEY_BACK_TAB : BOX_KEY_TAB; return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: boxKey = BOX_KEY_RETURN; return true;
    case SDL_SCANCODE_SPACE: boxKey = BOX_KEY_SPACE; return true;
    case SDL_SCANCODE_ESCAPE: boxKey = BOX_KEY_ESCAPE; return true;
    default: return false;
    }
}

// The window has no border of its own, so the caption bar is reported as draggable to let the user
// move it. The close button is left out, or its clicks would be taken as the start of a drag. data
// is the DialogBox, which must outlive the window.
SDL_HitTestResult CaptionDrags(SDL_Window*, const SDL_Point* point, void* data) {
    const DialogBox& box = *static_cast<const DialogBox*>(data);
    bool caption = box.captionBar.Contains(point->x, point->y) && !box.closeButton.Contains(point->x, point->y);
    return caption ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

// Centred on the game window while it shows, else on the screen, and kept
// on the screen either way.
void PlaceBox(SDL_Window* owner, const DialogBox& box, int& x, int& y) {
    // SDL gives a negative index on failure; the first display is used then.
    int display = owner ? std::max(SDL_GetWindowDisplayIndex(owner), 0) : 0;
    SDL_Rect screen{0, 0, 0, 0};
    // Prefers the area that panels and docks leave free. If both queries fail, screen stays empty
    // and the clamping below is skipped.
    if (SDL_GetDisplayUsableBounds(display, &screen) != 0) SDL_GetDisplayBounds(display, &screen);
    SDL_Rect around = screen;
    if (owner) {
        SDL_GetWindowPosition(owner, &around.x, &around.y);
        SDL_GetWindowSize(owner, &around.w, &around.h);
    }
    x = around.x + (around.w - box.width) / 2;
    y = around.y + (around.h - box.height) / 2;
    if (screen.w > 0 && screen.h > 0) {
        // On a screen 1280 wide starting at 0, a box of 400 wanted at 1000 moves to 880. The left
        // edge is applied last, so a box wider than the screen starts at its left edge and keeps
        // the beginning of its text visible.
        x = std::max(screen.x, std::min(x, screen.x + screen.w - box.width));
        y = std::max(screen.y, std::min(y, screen.y + screen.h - box.height));
    }
}

void Present(SDL_Window* window, const DialogBox& box, std::vector<uint32_t>& pixels) {
    DrawDialogBox(box, pixels.data());
    SDL_Surface* target = SDL_GetWindowSurface(window);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), box.width, box.height, 32, box.width * 4,
                                                              SDL_PIXELFORMAT_RGB888);
    if (target && picture) {
        SDL_BlitSurface(picture, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window);
    }
    if (picture) SDL_FreeSurface(picture);
}

// Runs the box until it is answered. Events that are not the box's (a pad
// plugged in, the game window's own) wait and reach the game afterwards.
int RunBoxWindow(DialogBox& box, unsigned int type) {
    // A box must never hide behind a full-screen picture: leave full screen
    // for as long as it is up.
    SDL_Window* owner = VisibleWindow();
    Uint32 fullscreen = owner ? SDL_GetWindowFlags(owner) & SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    if (fullscreen) SDL_SetWindowFullscreen(owner, 0);

    std::string caption = WideToUtf8(box.caption);
    int x = 0, y = 0;
    PlaceBox(owner, box, x, y);
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    if (type & MB_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(caption.c_str(), x, y, box.width, box.height, flags);
    if (!window) {
        if (fullscreen) SDL_SetWindowFullscreen(owner, fullscreen);
        return -1;
    }
    X11SetUtf8Title(window, caption.c_str());
    if (owner) SDL_SetWindowModalFor(window, owner);
    SDL_SetWindowHitTest(window, CaptionDrags, &box);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);

    Uint32 id = SDL_GetWindowID(window);
    std::vector<uint32_t> pixels(static_cast<size_t>(box.width) * box.height);
    std::vector<SDL_Event> forTheGame;
    Present(window, box, pixels);
    while (!box.done) {
        SDL_Event event;
        if (!SDL_WaitEventTimeout(&event, 250)) {
            Present(window, box, pixels);  // a window manager may have dropped the picture unannounced
            continue;
        }
        BoxEvent input{BOX_CLOSE};
        bool forBox = false;
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Every key is the box's while it is up, whichever window has the focus.
            forBox = KeyOf(event.key.keysym, input.key) &&
                     !(event.type == SDL_KEYDOWN && event.key.repeat && input.key != BOX_KEY_LEFT &&
                       input.key != BOX_KEY_RIGHT && input.key != BOX_KEY_TAB && input.key != BOX_KEY_BACK_TAB);
            input.kind = event.type == SDL_KEYDOWN ? BOX_KEY_DOWN : BOX_KEY_UP;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            forBox = event.button.windowID == id && event.button.button == SDL_BUTTON_LEFT;
            input.kind = event.type == SDL_MOUSEBUTTONDOWN ? BOX_MOUSE_DOWN : BOX_MOUSE_UP;
            input.x = event.button.x;
            input.y = event.button.y;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id) {
                forTheGame.push_back(event);
            } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                forBox = true;
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
                Present(window, box, pixels);
            }
            break;
        case SDL_QUIT:
            // Ctrl+C or the session ending: the box goes, and so does the game.
            forBox = true;
            forTheGame.push_back(event);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING: break;
        default: forTheGame.push_back(event); break;
        }
        if (!forBox) continue;
        DialogBoxInput(box, input);
        if (!box.done) Present(window, box, pixels);
    }
    SDL_DestroyWindow(window);
    if (fullscreen) SDL_SetWindowFullscreen(owner, fullscreen);
    for (SDL_Event& event : forTheGame) SDL_PushEvent(&event);
    return box.answer;
}

int ShowBox(const wchar_t* text, const wchar_t* caption, unsigned int type) {
    std::string text8 = Utf8(text), caption8 = Utf8(caption);
    if (NoDisplay()) return AnswerOnStderr(text8, caption8);
    // Counted by SDL: the box may come before the library starts (no data.bin)
    // or while it runs.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return AnswerOnStderr(text8, caption8);
    // The driver is known only once the video subsystem has started. The two names stand for
    // drivers that put nothing on a screen, where a box would wait for an answer nobody can give.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool shows = InvisibleVideoAllowed() ||
                 !(driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0));
    DialogBox box;
    // Negative means no box was shown, so it must stay distinct from real answers; dismissing a
    // yes/no box gives 0 and is not mistaken for a failure.
    int answer = shows && LayOutDialogBox(box, text, caption, type) ? RunBoxWindow(box, type) : -1;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return answer < 0 ? AnswerOnStderr(text8, caption8) : answer;
}

void Spawn(const std::string& program, const std::string& argument) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGCHLD, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string argv0 = program, argv1 = argument;
    char* argv[] = {argv0.data(), argv1.data(), nullptr};
    pid_t child = 0;
    int failed = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return;  // no opener installed: the menu simply stays
    // The game goes on at once; a thread of its own collects the child.
    std::thread([child] {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
    }).detach();
}

}  // namespace
}  // namespace platform

using namespace platform;

int MessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, unsigned int type) {
    bool yesNo = (type & 0xF) == MB_YESNO;
    // In a headless run only yes/no boxes take an answer from the script; an OK box answers itself
    // and leaves the script's next answer for the next question.
    int answer = platform::Headless() ? (yesNo ? platform::ScriptNextAnswer() : IDOK) : ShowBox(text, caption, type);
    char style[16];
    // The style is logged in hexadecimal, at most eight digits for a 32-bit value, so 16
    // characters are enough. 0x10 appears as "10".
    std::snprintf(style, sizeof style, "%x", type);
    platform::Log("msgbox " + std::string(style) + " " + std::to_string(answer) + " " + OneLine(Utf8(text)));
    return answer;
}

HINSTANCE ShellExecuteW(HWND, const wchar_t* verb, const wchar_t* file, const wchar_t*, const wchar_t*, int) {
    // Only opening is supported: a null verb counts as "open", and any other verb or a missing
    // file returns null without logging.
    if (!file || (verb && std::wcscmp(verb, L"open") != 0)) return nullptr;
    std::string path = Utf8(file);
    if (path.empty()) return nullptr;
    // The viewer gets an absolute path as one argument: no shell, no search.
    std::error_code error;
    // The error_code form does not throw; if the path cannot be resolved, it is used as given.
    std::string absolute = std::filesystem::absolute(path, error).string();
    if (error) absolute = path;
    platform::Log("open " + absolute);
    // A headless run stops at the log line, so a script can check what would be opened without
    // starting a program.
    if (!platform::Headless()) Spawn("xdg-open", absolute);
    // Above 32 means "started" to a caller that looks; the game does not.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(33));
}

// Drawing straight into a window surface: where the surface is the back
// buffer's size and format in shared memory, draws land in it with no copy,
// the picture survives both ways, and any other surface is refused untouched.
#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/runtime.h"

namespace {

using platform::backBuffer;
using platform::SCREEN_HEIGHT;
using platform::SCREEN_WIDTH;

constexpr size_t BYTES = SCREEN_WIDTH * SCREEN_HEIGHT * 4;

// Memory shared the way an X11 window surface with MIT-SHM is.
struct SharedPixels {
    int id = -1;
    uint32_t* pixels = nullptr;
    explicit SharedPixels(size_t bytes) {
        id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) return;
        void* at = shmat(id, nullptr, 0);
        shmctl(id, IPC_RMID, nullptr);  // gone once nothing maps it
        if (at != reinterpret_cast<void*>(-1)) pixels = static_cast<uint32_t*>(at);
    }
    ~SharedPixels() {
        if (pixels) shmdt(pixels);
    }
};

uint32_t At(const uint32_t* pixels, int x, int y) { return pixels[y * SCREEN_WIDTH + x]; }

class DirectPresent : public testing::Test {
protected:
    void SetUp() override {
        SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
        SetDrawBright(255, 255, 255);
    }
    void TearDown() override { platform::UnaliasBackBuffer(); }
};

TEST_F(DirectPresent, DrawsLandInASharedSurfaceAndThePictureSurvivesBothWays) {
    SharedPixels shared(BYTES);
    ASSERT_NE(shared.pixels, nullptr);
    std::memset(shared.pixels, 0x77, BYTES);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(shared.pixels, SCREEN_WIDTH, SCREEN_HEIGHT, 32,
                                                              SCREEN_WIDTH * 4, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);

    DrawFillBox(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x112233);
    ASSERT_TRUE(platform::AliasBackBuffer(surface));
    EXPECT_TRUE(platform::AliasBackBuffer(surface));  // already shared: nothing more happens
    // The picture drawn before is in the surface, and what is drawn now goes
    // there at once.
    EXPECT_EQ(At(shared.pixels, 0, 0), 0x112233u);
    EXPECT_EQ(At(shared.pixels, 639, 479), 0x112233u);
    DrawFillBox(10, 20, 30, 40, 0xFFFFFF);
    EXPECT_EQ(At(shared.pixels, 10, 20), 0xFFFFFFu);
    EXPECT_EQ(At(shared.pixels, 29, 39), 0xFFFFFFu);
    EXPECT_EQ(At(shared.pixels, 30, 40), 0x112233u);

    // Back on pages of its own, the back buffer keeps the picture and no
    // longer reaches the surface.
    platform::UnaliasBackBuffer();
    EXPECT_EQ(At(backBuffer, 10, 20), 0xFFFFFFu);
    EXPECT_EQ(At(backBuffer, 0, 0), 0x112233u);
    DrawFillBox(0, 0, 1, 1, 0x445566);
    EXPECT_EQ(At(backBuffer, 0, 0), 0x445566u);
    EXPECT_EQ(At(shared.pixels, 0, 0), 0x112233u);
    SDL_FreeSurface(surface);
}

TEST_F(DirectPresent, AnyOtherSurfaceIsRefusedAndLeftAsItWas) {
    SharedPixels shared(BYTES + 4096);
    ASSERT_NE(shared.pixels, nullptr);
    // Page-aligned like a shared surface, so only its being private refuses it.
    void* privateMap = mmap(nullptr, BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(privateMap, MAP_FAILED);
    uint32_t* privatePixels = static_cast<uint32_t*>(privateMap);
    struct Case {
        const char* what;
        void* pixels;
        int width, pitch;
        Uint32 format;
    } cases[] = {
        {"private memory", privatePixels, SCREEN_WIDTH, SCREEN_WIDTH * 4, SDL_PIXELFORMAT_RGB888},
        {"another format", shared.pixels, SCREEN_WIDTH, SCREEN_WIDTH * 4, SDL_PIXELFORMAT_BGR888},
        {"another width", shared.pixels, SCREEN_WIDTH + 1, (SCREEN_WIDTH + 1) * 4, SDL_PIXELFORMAT_RGB888},
        {"another pitch", shared.pixels, SCREEN_WIDTH, SCREEN_WIDTH * 4 + 64, SDL_PIXELFORMAT_RGB888},
        {"off a page", shared.pixels + 1, SCREEN_WIDTH, SCREEN_WIDTH * 4, SDL_PIXELFORMAT_RGB888},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(shared.pixels, 0x77, BYTES + 4096);
        std::memset(privatePixels, 0x77, BYTES);
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(c.pixels, c.width, SCREEN_HEIGHT, 32, c.pitch, c.format);
        ASSERT_NE(surface, nullptr);
        DrawFillBox(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0x223344);
        EXPECT_FALSE(platform::AliasBackBuffer(surface));
        DrawFillBox(5, 5, 6, 6, 0xFFFFFF);
        EXPECT_EQ(static_cast<uint32_t*>(c.pixels)[0], 0x77777777u);
        EXPECT_EQ(At(backBuffer, 5, 5), 0xFFFFFFu);
        EXPECT_EQ(At(backBuffer, 0, 0), 0x223344u);
        SDL_FreeSurface(surface);
    }
    munmap(privateMap, BYTES);
}

}  // namespace

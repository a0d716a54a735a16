// Every picture of the data set, drawn by code from the parameters in
// assets/art and written as PNG into data/texture.
#include <cstdio>
#include <filesystem>
#include <functional>

#include "gen/art.h"
#include "gen/generator.h"

namespace {

// Turns an inventory of file names, expected sizes and drawing functions into PNG files.
// GenerateImages loads the Art once, creates the folder, then draws, checks and writes one picture
// at a time. It stops at the first failure, so pictures written earlier stay on disk. After each
// draw it reads the missing field of the shared Art to learn whether the picture lacked a
// definition.
struct Picture {
    const char* file;
    int width, height;
    std::function<Canvas(const Art&)> draw;
};

// The sizes here are what the finished canvas is checked against; they are not passed to the
// drawing functions. Where a lambda repeats a number, as with 160 for lift2.png, both must change
// together or the size check fails.
std::vector<Picture> Inventory() {
    std::vector<Picture> list = {
        {"my_chara.png", 256, 320, DrawPlayerSheet},
        {"stageclear.png", 640, 120, DrawStageClear},
        {"gameover.png", 640, 480, DrawGameOver},
        {"goalflag.png", 160, 320, DrawGoalFlag},
        {"pause.png", 640, 480, DrawPause},
        {"hp_bar.png", 256, 8, [](const Art& a) { return DrawGauge(a, "star", 256, 8); }},
        {"enemy1.png", 128, 32, DrawEnemy1},
        {"enemy2.png", 96, 32, DrawEnemy2},
        {"enemy3.png", 256, 32, DrawEnemy3},
        {"enemy4.png", 128, 32, DrawEnemy4},
        {"enemy5.png", 128, 32, DrawEnemy5},
        {"enemy6.png", 64, 64, DrawEnemy6},
        {"enemy7.png", 64, 32, DrawEnemy7},
        {"enemy8.png", 1024, 64, DrawEnemy8},
        {"star.png", 16, 16, DrawStar},
        {"lift.png", 96, 32, [](const Art& a) { return DrawLift(a, 96); }},
        {"lift2.png", 160, 32, [](const Art& a) { return DrawLift(a, 160); }},
        {"hammer.png", 32, 32, DrawHammer},
        {"boss_hp_bar.png", 256, 20, [](const Art& a) { return DrawGauge(a, "boss", 256, 20); }},
        {"countblock.png", 1088, 96, DrawCountBlocks},
        {"heart.png", 16, 16, DrawHeart},
        {"air_bar.png", 256, 8, [](const Art& a) { return DrawGauge(a, "air", 256, 8); }},
        {"bluestar.png", 24, 24, DrawBlueStar},
        {"item.png", 160, 32, DrawItems},
        {"starswitch.png", 64, 32, DrawStarSwitch},
        {"boss1.png", 512, 256, DrawBoss1},
        {"boss2.png", 512, 256, DrawBoss2},
        {"boss3.png", 384, 256, DrawBoss3},
        {"boss4.png", 512, 416, DrawBoss4},
        {"wind.png", 640, 480, DrawWind},
        {"heart2.png", 32, 32, DrawHeart2},
        {"gametitle.png", 640, 480, DrawGameTitle},
        {"barrier.png", 288, 192, DrawBarrier},
        {"allstageclear.png", 640, 400, DrawAllStageClear},
        {"tile.png", 512, 480, DrawTileSheet},
        {"nurupeko.png", 240, 80, DrawLoadingRunner},
        {"wait.png", 200, 120, DrawWaitSign},
    };
    static const char* backgrounds[] = {"bg_00.png", "bg_01.png", "bg_02.png", "bg_03.png", "bg_04.png",
                                        "bg_05.png", "bg_06.png", "bg_07.png", "bg_08.png"};
    // Each lambda copies i because it runs only after this loop has ended. Index 3 pairs bg_03.png
    // with DrawBackground(a, 3). The bound must match the number of names above.
    for (int i = 0; i < 9; ++i)
        list.push_back({backgrounds[i], 640, 480, [i](const Art& a) { return DrawBackground(a, i); }});
    return list;
}

}  // namespace

bool GenerateImages(const std::string& assetsDir, const std::string& outDir) {
    Art art;
    std::string error;
    if (!LoadArt(assetsDir, &art, &error)) {
        std::fprintf(stderr, "datagen: images: %s\n", error.c_str());
        return false;
    }
    std::string dir = outDir + "/texture";
    std::error_code ec;
    // A folder that already exists leaves ec clear, so running again into the same place is no
    // error.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "datagen: images: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    for (const Picture& p : Inventory()) {
        Canvas canvas = p.draw(art);
        // Tested before the size, so a picture that lacks a definition is reported by that name
        // even if its canvas also has the wrong size. Nothing is written for it.
        if (!art.missing.empty()) {
            std::fprintf(stderr, "datagen: images: %s needs the %s, which assets/art does not define\n", p.file,
                         art.missing.c_str());
            return false;
        }
        // Both dimensions must match exactly: a lift2.png drawn 96x32 would stop the run here,
        // before WritePng, because the inventory says 160x32.
        if (canvas.width != p.width || canvas.height != p.height) {
            std::fprintf(stderr, "datagen: images: %s came out %dx%d instead of %dx%d\n", p.file, canvas.width,
                         canvas.height, p.width, p.height);
            return false;
        }
        if (!WritePng(dir + "/" + p.file, canvas, &error)) {
            std::fprintf(stderr, "datagen: images: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

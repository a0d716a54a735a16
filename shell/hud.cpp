#include "shell/hud.h"

#include <cwchar>

#include "common/play_state.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "shell/title_menus.h"
#include "stage/assets.h"
#include "stage/bosses.h"
#include "stage/markers.h"
#include "stage/pickups.h"
#include "stage/stage_loader.h"

namespace {

constexpr int MOST_HEARTS = 20;
constexpr int GAUGE_WIDTH = 256;

// The HUD's view of one boss: its globals by reference, so the shown values
// it moves are the ones the boss reads back.
struct BossBar {
    int& active;
    int& state;
    int& hp;
    int& hpMax;
    int& hpShown;
    float& hpRatio;
    int step;
    const wchar_t* name;
    int nameX;
};

void DrawText(int x, int y, const wchar_t* text, int font) {
    DrawNStringToHandle(x, y, text, std::wcslen(text), GetColor(255, 255, 255), font);
}

void DrawGaugeFrame(int top) {
    unsigned int frame = GetColor(14, 14, 14);
    DrawLineBox(338, top, 598, top + 12, frame);
    DrawLineBox(339, top + 1, 597, top + 11, frame);
}

// The life is cut into 0..20 and stored back, so every later reader (and
// the next save) sees the cut value.
void DrawHearts() {
    int8_t& life = lifePerDifficulty[difficulty];
    if (life < 0) {
        life = 0;
        return;
    }
    if (life > MOST_HEARTS) life = MOST_HEARTS;
    for (int i = 0; i < life; i++) {
        DrawGraph(416 + 18 * (i % 10), i < 10 ? 18 : 34, textureHandles[TEX_HEART], TRUE);
    }
}

void DrawStarGauge() {
    DrawText(260, 50, L"STAR:", font18);
    DrawGaugeFrame(54);
    float threshold = static_cast<float>(STARS_PER_EXTRA_LIFE[difficulty]);
    int width = static_cast<int>(static_cast<float>(starsPerDifficulty[difficulty]) * 256.0f / threshold);
    if (width > GAUGE_WIDTH) width = GAUGE_WIDTH;
    DrawRectGraph(340, 56, 0, 0, width, 8, textureHandles[TEX_HP_BAR], TRUE, FALSE);
}

void DrawAirGauge() {
    if (airGauge >= 256) return;
    DrawText(280, 70, L"AIR:", font18);
    DrawGaugeFrame(74);
    DrawRectGraph(340, 76, 0, 0, airGauge, 8, textureHandles[TEX_AIR_BAR], TRUE, FALSE);
}

// The bar drains a step per frame toward the hit points and stays on the
// step grid; the bosses decide their phases on the ratio it leaves, so this
// is part of the fight's timing, not only a picture.
void RunBossBar(BossBar& boss) {
    if (boss.active != 1 || boss.state < 0) return;
    if (boss.hp < 1) boss.hp = 0;
    if (boss.hp < boss.hpShown) boss.hpShown -= boss.step;
    if (boss.hp > boss.hpShown) boss.hpShown += boss.step;
    boss.hpRatio = static_cast<float>(boss.hpShown) / static_cast<float>(boss.hpMax);
    DrawFormatStringToHandle(boss.nameX, 440, GetColor(255, 255, 255), font18, L"%sの体力:", boss.name);
    DrawBox(338, 438, 598, 462, GetColor(14, 14, 14), TRUE);
    DrawRectGraph(340, 440, 0, 0, static_cast<int>(boss.hpRatio * 256.0f), 20, textureHandles[TEX_BOSS_HP_BAR], TRUE,
                  FALSE);
}

void RunBossBars() {
    BossBar bosses[] = {
        {boss1Active, boss1State, boss1Hp, boss1HpMax, boss1HpShown, boss1HpRatio, 1, L"巨大モグラ", 160},
        {boss2Active, boss2State, boss2Hp, boss2HpMax, boss2HpShown, boss2HpRatio, 4, L"巨大ウニ", 180},
        {boss3Active, boss3State, boss3Hp, boss3HpMax, boss3HpShown, boss3HpRatio, 5, L"巨大イノシシ", 140},
        {boss4Active, boss4State, boss4Hp, boss4HpMax, boss4HpShown, boss4HpRatio, 25, L"超巨人魔女", 160},
    };
    for (BossBar& boss : bosses) RunBossBar(boss);
}

}  // namespace

void RunHud() {
    DrawFormatStringToHandle(18, 18, GetColor(255, 255, 255), font28, L"ステージ:%s", stageCodeText);
    DrawHearts();
    DrawStarGauge();
    DrawAirGauge();
    // After the hearts: the label lies over them where they meet.
    DrawText(336, 18, L"体力:", font28);
    if (stageHasBoss == 1) RunBossBars();
}

void UpdateMenusOrHud() {
    if (titleMode == 0) RunHud();
    else UpdateTitleMenus();
}

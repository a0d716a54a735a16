#include "core/stage_table.h"

#include <cstdio>

const StageDefinition stageDefinitions[STAGE_COUNT + 1] = {
    {L"", L"", 0, GIMMICK_NONE, 0},
    {L"1-1", L"出発の始まり", 1, GIMMICK_NONE, 0},
    {L"1-2", L"リフトでゴー！！", 1, GIMMICK_NONE, 0},
    {L"1-3", L"毒沼に気をつけろ！！", 1, GIMMICK_NONE, 0},
    {L"1-4", L"ハンマー投げてくる奴に気をつけろ！！", 1, GIMMICK_NONE, 0},
    {L"1-5(ボス)", L"巨大モグラとの戦い", 1, GIMMICK_NONE, 0},
    {L"2-1", L"さあっ 海だ 泳ごう！！", 2, GIMMICK_NONE, 1},
    {L"2-2", L"時間で消えるブロック", 0, GIMMICK_NONE, 1},
    {L"2-3", L"ファイヤーボールでさかなくんをガンガン倒せ！！", 0, GIMMICK_NONE, 1},
    {L"2-4", L"動く床に注意しよう！！", 0, GIMMICK_NONE, 1},
    {L"2-5(ボス)", L"巨大ウニとの戦い", 2, GIMMICK_NONE, 1},
    {L"3-1", L"強風に注意せよ！！", 3, GIMMICK_WIND, 2},
    {L"3-2", L"金メッキの塔", 1, GIMMICK_NONE, 2},
    {L"3-3", L"雲の上", 5, GIMMICK_NONE, 2},
    {L"3-4", L"ゆうれいに当たらないようにゴールしよう！！", 6, GIMMICK_NONE, 2},
    {L"3-5(ボス)", L"巨大イノシシとの戦い", 1, GIMMICK_NONE, 2},
    {L"4-1", L"マグマに気をつけろ！！", 7, GIMMICK_NONE, 3},
    {L"4-2", L"難関アスレチック", 1, GIMMICK_NONE, 3},
    {L"4-3", L"さてクイズだ！！魚が何匹いるのか数えよう！！", 0, GIMMICK_NONE, 3},
    {L"4-4", L"低重力！！ 宇宙ステージ", 8, GIMMICK_SPACE, 3},
    {L"4-5(ボス)", L"超巨人魔女との戦い", 9, GIMMICK_NONE, 3},
};
const StageDefinition demoStageDefinition = {L"デモ", L"デモ", 1, GIMMICK_NONE, -1};

bool StageMapFileName(int difficulty, int stage, char* name, int nameLength) {
    if (stage == DEMO_STAGE) {
        std::snprintf(name, static_cast<size_t>(nameLength), "demomap.fmf");
        return true;
    }
    if (stage < 1 || stage > STAGE_COUNT || difficulty < 0 || difficulty > 2) return false;
    std::snprintf(name, static_cast<size_t>(nameLength), "map%d%d%d.fmf", difficulty + 1, WorldOfStage(stage),
                  StageInWorld(stage));
    return true;
}

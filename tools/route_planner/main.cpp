// The route planner: plays the whole game on one difficulty through the real main cycle
// in the headless scripted mode, choosing the held keys itself, and writes
// them down as a script that the real binary replays frame for frame.
//
// The game never sees the planner: it only holds keys, as a player would.
// Where play needs a decision, a beam search looks ahead over short moves
// (eight frames of held keys each). Every move is tried in a forked copy of
// the running game, so the look-ahead runs the game's own code with all its
// enemies, lifts, wind and bosses. A copy is scored by how far the player
// still is from the goal (a walk over the map's open cells, pipes included),
// by the life and hazards it cost, and in a boss fight by the boss's hit
// points. The first moves of the best line are played for real, and the
// search starts again from there.
//
// Each form may begin with --difficulty easy|normal|hard (easy when not given):
//
//   route_planner OUTPUT_SCRIPT                   the whole game, planned as it goes
//   route_planner OUTPUT_SCRIPT STAGE             one stage alone, from a save that reached it
//   route_planner OUTPUT_SCRIPT --stages DIR      the game on DIR/sN.txt, single-stage routes,
//                                                 ending at the first stage without one
//   route_planner OUTPUT_SCRIPT --resume ROUTE F  ROUTE's keys up to frame F, then planned
//
// ROUTE_PLANNER_VERBOSE=1 prints every decision, 2 to 4 more (see `verbose`).
// Exit status 0 when the route was written, 1 when a stage could not be
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "common/play_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "route_planner/fields.h"
#include "route_planner/moves.h"
#include "route_planner/route_files.h"
#include "route_planner/scoring.h"
#include "route_planner/search.h"
#include "shell/clear_gameover.h"
#include "shell/save_file.h"
#include "shell/startup.h"
#include "stage/pipes.h"
#include "stage/player.h"
#include "stage/stage_loader.h"

using namespace planner;

namespace {

std::string outputPath;
std::filesystem::path runFolder;
int onlyStage = 0;             // above 0: plan that one stage and stop
int resumeFrame = 0;           // frames before it replay `resumed`
std::vector<uint8_t> resumed;  // keys per frame of an earlier route

// Writes the route (to OUTPUT.failed when it does not finish the game) and
// ends the planner. It is called between searches, when no copy is alive.
[[noreturn]] void Finish(bool finished, const char* why) {
    const std::string path = finished ? outputPath : outputPath + ".failed";
    WriteRoute(path);
    std::fprintf(stderr, "route_planner: %s; wrote %s\n", why, path.c_str());
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(runFolder, ignored);
    std::fflush(nullptr);
    _exit(finished ? 0 : 1);
}

bool planning = false;        // from the first stage's load
std::deque<uint8_t> planned;  // keys for the coming frames
int stageOnField = -1;
double bestDistance = 1e18;
int framesSinceProgress = 0;
bool gameCleared = false;
int stageStartFrame = 0;

bool Controllable() { return titleMode == 0 && IsRunningFrame() && warpState == WARP_NONE && fellIntoHazard == 0; }

void HoldFor(int frame, uint8_t bits) {
    if (static_cast<int>(heldAt.size()) <= frame) heldAt.resize(static_cast<size_t>(frame) + 1, 0);
    heldAt[static_cast<size_t>(frame)] = bits;
    HoldBits(bits);
}

// A stage the planner has not cleared in this many frames it gives up.
// A boss fight, where a game over goes on with a continue, gets longer.
constexpr int MAX_STAGE_FRAMES = 12000, MAX_BOSS_FRAMES = 40000;
bool expecting = false;
float expectedX = 0, expectedY = 0;
int expectedFrame = 0;

void Plan(int frame) {
    if (expecting && frame == expectedFrame && (playerX != expectedX || playerY != expectedY))
        std::fprintf(stderr, "  frame %d: the player is at (%.2f, %.2f), the copy saw (%.2f, %.2f)\n", frame, playerX,
                     playerY, expectedX, expectedY);
    expecting = false;
    const int stage = currentStage[difficulty];
    if (onlyStage > 0 && stageOnField > 0 && stage != stageOnField) Finish(true, "the stage was cleared");
    if (stage != stageOnField) {
        stageOnField = stage;
        incumbent.clear();
        WalkLiftRoutes();
        BuildStageField();
        if (verbose > 2) PrintField(goalField);
        bestDistance = 1e18;
        framesSinceProgress = 0;
        searchLevel = 0;
        stageStartFrame = frame;
        std::fprintf(stderr, "stage %d from frame %d, life %d\n", stage, frame, LifeNow());
        // A resumed route already says where its stage began.
        const std::string note = "# stage " + std::to_string(stage) + " from frame ";
        if (std::none_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.rfind(note, 0) == 0; }))
            notes.push_back(note + std::to_string(frame) + ", life " + std::to_string(LifeNow()));
        WriteRoute(outputPath + ".partial");
        const StageRoute alone = QueueStageRoute(stage, LifeNow(), planned);
        if (alone == StageRoute::QUEUED) {
            std::fprintf(stderr, "  playing the route of stage %d alone\n", stage);
            return;
        }
        if (alone == StageRoute::PLAN_HERE)
            std::fprintf(stderr, "  the route of stage %d alone went on after a game over; planning it here\n", stage);
        if (alone == StageRoute::NONE && !stageRoutesFolder.empty()) {
            // No route of this stage yet: the route ends here, on escape.
            notes.push_back("# the route ends in stage " + std::to_string(stage) + ": save.dat holds reachedStage " +
                            std::to_string(reachedStage[difficulty]));
            // Written down before they are played: escape ends the process.
            heldAt.resize(std::max(heldAt.size(), static_cast<size_t>(frame) + 61), 0);
            for (int f = 1; f <= 60; ++f) {
                planned.push_back(ESCAPE);
                heldAt[static_cast<size_t>(frame + f)] = ESCAPE;
            }
            WriteRoute(outputPath);
            std::fprintf(stderr, "route_planner: no route of stage %d; the route ends there; wrote %s\n", stage,
                         outputPath.c_str());
            return;
        }
    }
    baseline.life = LifeNow();
    hitsAllowed = searchLevel > 0 && baseline.life > 3 ? 1 : 0;
    // The jump item lets him climb higher, the fire power breaks blocks: the
    // way may be another.
    static int fieldJumpItem = 0, fieldFirePower = 0;
    if (hasJumpItem != fieldJumpItem || hasFirePower != fieldFirePower) {
        fieldJumpItem = hasJumpItem;
        fieldFirePower = hasFirePower;
        BuildStageField();
    }
    breakableBlocksLeft = AnyTile([](int t) { return t == TILE_BREAKABLE; });
    // Built here, once, for all the copies of this search to share.
    WeighTheJumpItem();
    if (const int wanted = WantedItem(); wanted != 0) BuildItemField(wanted);
    activeMoves = hasFirePower ? MOVE_COUNT : FIRST_FIRE_MOVE;
    static const int depths[] = {6, 9, 12, MAX_DEPTH};
    static const int widths[] = {10, 14, 18, 18};
    Choice choice = Search(depths[searchLevel], widths[searchLevel]);
    if (role != PLANNER) return;
    if (verbose) {
        std::fprintf(stderr, "  frame %d at (%.0f, %.0f): score %.0f%s, line", frame, playerX, playerY, choice.score,
                     choice.terminal == 1    ? " (clears)"
                     : choice.terminal == -1 ? " (loses)"
                                             : "");
        for (uint8_t m : choice.moves) std::fprintf(stderr, " %d", m);
        std::fprintf(stderr, "\n");
    }
    // Play the first three moves of the line, or the whole line when it wins.
    const size_t playing = choice.terminal == 1 ? choice.moves.size() : std::min<size_t>(3, choice.moves.size());
    for (size_t i = 0; i < playing; ++i)
        for (int f = 0; f < MOVE_FRAMES; ++f) planned.push_back(KeysOfMove(choice.moves[i], f));
    incumbent.assign(choice.moves.begin() + static_cast<long>(playing), choice.moves.end());
    if (choice.terminal != 0) incumbent.clear();
    // The copy that tried the line saw where these moves leave the player;
    // the game played for real must agree, or the route will not replay.
    expecting = playing > 0 && (choice.terminal == 0 || playing < choice.moves.size());
    if (expecting) {
        expectedX = choice.x[playing - 1];
        expectedY = choice.y[playing - 1];
        expectedFrame = frame + static_cast<int>(playing) * MOVE_FRAMES;
    }

    const double now = stageHasBoss == 1 ? BossHitPoints() * 60.0 : DistanceToGoal();
    static int lastShown = 0;
    if (frame - lastShown >= 2000) {
        lastShown = frame;
        WriteRoute(outputPath + ".partial");
        std::fprintf(stderr, "  frame %d: stage %d, player at (%.0f, %.0f), %.0f to go\n", frame, stage, playerX,
                     playerY, now);
    }
    if (now < bestDistance - 16) {
        bestDistance = now;
        framesSinceProgress = 0;
        searchLevel = 0;
    } else {
        framesSinceProgress += static_cast<int>(playing) * MOVE_FRAMES;
        // The deepest look-ahead, slow as it is, only after a long while at
        // the one before.
        if (framesSinceProgress > (searchLevel < 2 ? 600 : 1800) && searchLevel < 3) {
            ++searchLevel;
            framesSinceProgress = 0;
        }
    }
    const int maxFrames = stageHasBoss == 1 ? MAX_BOSS_FRAMES : MAX_STAGE_FRAMES;
    if (frame - stageStartFrame > maxFrames) {
        std::fprintf(stderr, "route_planner: stage %d not finished after %d frames (player at %.0f, %.0f)\n", stage,
                     maxFrames, playerX, playerY);
        Finish(false, "a stage was not finished");
    }
}

void PlannerFrame(int frame) {
    if (role == TRYING) {
        TryingFrame();
        return;
    }
    static bool titleSeen = false;
    if (titleMode == 1) titleSeen = true;
    if (titleSeen && titleMode == 0 && !gameCleared) planning = true;
    if (!planning) return;  // the script's own keys take the menus
    if (reachedStage[difficulty] >= 21) gameCleared = true;
    static int lastLife = LifeNow();
    if (LifeNow() < lastLife)
        std::fprintf(stderr, "  life %d in stage %d at frame %d, player at (%.0f, %.0f)%s%s\n", LifeNow(),
                     currentStage[difficulty], frame, playerX, playerY, fellIntoHazard ? ", fell into a hazard" : "",
                     stageHasBoss == 1 ? (", boss hit points " + std::to_string(BossHitPoints())).c_str() : "");
    lastLife = LifeNow();
    // Keys left over when a stage is cleared belong to no stage. A stage's
    // route played with fewer lives than it was planned with may run out of
    // them: its keys do not answer the continue prompt, so the player goes
    // on after the game over and the planner takes over from there.
    if (clearState != CLEAR_NONE || gameOverState != GAME_OVER_NONE) planned.clear();
    uint8_t next = 0;
    if (gameCleared) {
        // The title comes up out of black; escape ends the game only in a
        // fade, so it is held once the title shows, before the fade-in ends.
        static int titleFrame = -1;
        if (titleMode == 1 && titleFrame < 0) titleFrame = frame;
        if (titleMode == 1 && frame - titleFrame >= 36) {
            // Escape on the title ends the game; the route ends with it.
            for (int f = 1; f <= 30; ++f) HoldFor(frame + f, ESCAPE);
            static bool written = false;
            if (!written) {
                written = true;
                notes.push_back("# the route ends after the staff roll: save.dat holds reachedStage " +
                                std::to_string(reachedStage[difficulty]));
                WriteRoute(outputPath);
                std::fprintf(stderr, "route_planner: played through in %d frames; wrote %s\n", frame,
                             outputPath.c_str());
            }
            next = ESCAPE;
        }
    } else if (frame < resumeFrame) {
        // The route so far, as an earlier run planned it.
        next = frame + 1 < static_cast<int>(resumed.size()) ? resumed[static_cast<size_t>(frame) + 1] : 0;
    } else if (!planned.empty()) {
        next = planned.front();
        planned.pop_front();
    } else if (Controllable()) {
        Plan(frame);
        if (role == TRYING) return;
        if (!planned.empty()) {
            next = planned.front();
            planned.pop_front();
        }
    } else if (gameOverState == GAME_OVER_PROMPT && continueCursor == 0) {
        // A player who loses every life may go on where he stands with a
        // fresh six: the route does that too rather than give up the stage.
        static int lastContinueFrame = -1;
        if (frame != lastContinueFrame + 1) {
            std::fprintf(stderr, "  game over in stage %d at frame %d: continuing\n", currentStage[difficulty], frame);
            notes.push_back("# stage " + std::to_string(currentStage[difficulty]) + ": a continue at frame " +
                            std::to_string(frame + 1));
        }
        lastContinueFrame = frame;
        next = RETURN;
    }
    HoldFor(frame + 1, next);
}

// Progress of a save that has reached `stage` on the route's difficulty, so
// the title's "つづきから" offers it.
void WriteSaveReaching(int stage) {
    AccessSaveFile(SAVE_LOAD);
    reachedStage[routeDifficulty] = static_cast<uint8_t>(stage);
    currentStage[routeDifficulty] = static_cast<int8_t>(stage);
    AccessSaveFile(SAVE_STORE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--difficulty") == 0) {
        routeDifficulty = -1;
        for (int d = DIFFICULTY_EASY; d <= DIFFICULTY_HARD; ++d)
            if (std::strcmp(argv[2], DifficultyName(d)) == 0) routeDifficulty = d;
        argc -= 2;
        argv += 2;  // argv[1] is the output script again
    }
    if (argc == 4 && std::strcmp(argv[2], "--stages") == 0) {
        stageRoutesFolder = std::filesystem::absolute(argv[3]).string();
        argc = 2;
    }
    const bool resuming = argc == 5 && std::strcmp(argv[2], "--resume") == 0;
    if (resuming) resumeFrame = std::atoi(argv[4]);
    if (routeDifficulty < 0 ||
        !(argc == 2 || (argc == 3 && std::atoi(argv[2]) >= 1 && std::atoi(argv[2]) <= STAGE_COUNT) ||
          (resuming && resumeFrame > 0))) {
        std::fprintf(stderr,
                     "usage: route_planner [--difficulty easy|normal|hard] OUTPUT_SCRIPT\n"
                     "                     [STAGE | --resume ROUTE FRAME | --stages DIR]\n"
                     "  --difficulty: the difficulty the route plays (easy when not given)\n"
                     "  STAGE: plan only that stage, from a save that has reached it (to study one stage)\n"
                     "  --resume: play ROUTE's keys up to FRAME (a stage's first frame) and plan from there\n"
                     "  --stages: play DIR/sN.txt, a route of stage N alone, where there is one\n");
        return 2;
    }
    outputPath = std::filesystem::absolute(argv[1]).string();
    onlyStage = argc == 3 ? std::atoi(argv[2]) : 0;
    if (resuming && !LoadRoute(argv[3], resumeFrame, resumed, onlyStage)) {
        std::fprintf(stderr, "route_planner: cannot read %s\n", argv[3]);
        return 2;
    }
    // A folder of its own, so the save file the run keeps is nobody's.
    runFolder = std::filesystem::temp_directory_path() / ("nurupeko-routes-" + std::to_string(getpid()));
    std::filesystem::create_directories(runFolder);
    std::filesystem::copy_file(std::string(ROUTE_RUN_DIR) + "/data.bin", runFolder / "data.bin",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(runFolder);
    // Copies of the game are forked while it runs: no mixer thread may hold a
    // lock at that moment. Sounds change nothing in play.
    platform::test::SetSoundDeviceAbsent(true);
    // The menus: keyboard, a window, ゲームスタート, the difficulty (the cursor
    // starts on やさしい), つづきから, and the stage: the stage select starts on
    // the last stage reached, the first or the one the save has. The menus
    // take a key in the frame it goes down, so each goes down in a frame of
    // its own.
    preamble = "answer yes\nanswer no\nkey return 2\n";
    int frame = 2;
    for (int d = DIFFICULTY_EASY; d < routeDifficulty; ++d) preamble += "key down " + std::to_string(frame += 2) + "\n";
    for (int k = 0; k < 3; ++k) preamble += "key return " + std::to_string(frame += 2) + "\n";
    if (onlyStage > 1) WriteSaveReaching(onlyStage);
    if (!platform::test::BeginHeadless(preamble)) return 2;
    if (pipe(reportPipe) != 0) return 2;
    // Copies that end are reaped at once, also those whose parent went first.
    signal(SIGCHLD, SIG_IGN);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t words;
    sigemptyset(&words);
    sigaddset(&words, SIGUSR1);
    sigaddset(&words, SIGUSR2);
    sigprocmask(SIG_BLOCK, &words, nullptr);
    platform::test::SetFlipHook(PlannerFrame);

    const int result = RunGame(nullptr, nullptr, const_cast<char*>(""), SW_SHOWNORMAL);
    if (role != PLANNER) _exit(0);
    if (!gameCleared || result != 0) Finish(false, ("the game ended with " + std::to_string(result)).c_str());
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(runFolder, ignored);
    return 0;
}

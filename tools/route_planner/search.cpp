#include "route_planner/search.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "route_planner/moves.h"
#include "route_planner/scoring.h"
#include "stage/player.h"

namespace planner {

const int verbose = std::getenv("ROUTE_PLANNER_VERBOSE") ? std::atoi(std::getenv("ROUTE_PLANNER_VERBOSE")) : 0;
int reportPipe[2] = {-1, -1};
Role role = PLANNER;
int activeMoves = MOVE_COUNT;
std::vector<uint8_t> incumbent;

namespace {

struct Report {
    int32_t pid;
    int32_t depth;
    uint8_t moves[MAX_DEPTH];
    int32_t terminal;  // 1 cleared, -1 lost, 0 neither
    int32_t key[4];
    float x[MAX_DEPTH], y[MAX_DEPTH];  // where each move of the line left the player
    double score;
};

bool leavesRollOut = false;
uint8_t tryMoves[MAX_DEPTH];
float triedX[MAX_DEPTH], triedY[MAX_DEPTH];
int tryDepth = 0;
int frameInMove = 0;
int rollOutLeft = 0;
int airborneRollOut = 0;
constexpr int MAX_AIRBORNE_ROLL_OUT = 150;
int framesTried = 0;

constexpr int ROLL_OUT_FRAMES = 48;

void SendReport(int terminal) {
    Report r{};
    r.pid = getpid();
    r.depth = tryDepth;
    std::memcpy(r.moves, tryMoves, sizeof r.moves);
    std::memcpy(r.x, triedX, sizeof r.x);
    std::memcpy(r.y, triedY, sizeof r.y);
    r.terminal = terminal;
    r.key[0] = static_cast<int32_t>(std::lround(playerX / 4));
    r.key[1] = static_cast<int32_t>(std::lround(playerY / 4));
    r.key[2] = static_cast<int32_t>(std::lround(playerVelY * 2));
    r.key[3] = playerAirborne * 2 + (jumpLatch != 0);
    r.score = Score(framesTried);
    if (write(reportPipe[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
}

// Forks one copy per move; each goes on from here with its move held.
void Branch(bool leaves) {
    for (int move = 0; move < activeMoves; ++move) {
        pid_t pid = fork();
        if (pid < 0) continue;
        if (pid == 0) {
            role = TRYING;
            leavesRollOut = leaves;
            tryMoves[tryDepth++] = static_cast<uint8_t>(move);
            frameInMove = 0;
            HoldBits(KeysOfMove(move, 0));
            return;
        }
    }
}

// Forks one copy that plays the whole line and comes to rest: the line the
// last search chose, and every single move, so a line that is known to land
// is always among the candidates however the beam is cut.
uint8_t scheduled[MAX_DEPTH];
int scheduledCount = 0;

void TryLine(const std::vector<uint8_t>& moves) {
    if (moves.empty() || moves.size() > MAX_DEPTH) return;
    pid_t pid = fork();
    if (pid != 0) return;
    role = TRYING;
    leavesRollOut = true;
    scheduledCount = static_cast<int>(moves.size());
    std::copy(moves.begin(), moves.end(), scheduled);
    tryDepth = 0;
    tryMoves[tryDepth++] = scheduled[0];
    frameInMove = 0;
    HoldBits(KeysOfMove(scheduled[0], 0));
}

// A copy at the end of its move: it reports and waits to be told to branch
// (SIGUSR1, SIGUSR2 for the last level) or is killed.
void WaitForWord() {
    sigset_t words;
    sigemptyset(&words);
    sigaddset(&words, SIGUSR1);
    sigaddset(&words, SIGUSR2);
    // A copy nobody tells within a few minutes belongs to a planner that has
    // gone: it ends rather than wait for ever.
    const timespec patience{300, 0};
    const int word = sigtimedwait(&words, nullptr, &patience);
    if (word < 0) _exit(1);
    const pid_t self = getpid();
    Branch(word == SIGUSR2);
    if (getpid() == self) _exit(0);  // the branches go on without it
}

}  // namespace

void TryingFrame() {
    ++framesTried;
    if (StageCleared()) {
        SendReport(1);
        _exit(0);
    }
    if (StageLost()) {
        SendReport(-1);
        _exit(0);
    }
    if (rollOutLeft > 0) {
        // At rest: on the ground for the usual while, or still in the air
        // after a long fall, which shows where it ends.
        --rollOutLeft;
        if (playerAirborne != 0 && rollOutLeft == 0 && airborneRollOut < MAX_AIRBORNE_ROLL_OUT) {
            ++airborneRollOut;
            rollOutLeft = 1;
        }
        if (rollOutLeft == 0) {
            SendReport(0);
            _exit(0);
        }
        return;
    }
    const int move = tryMoves[tryDepth - 1];
    if (++frameInMove < MOVE_FRAMES) {
        HoldBits(KeysOfMove(move, frameInMove));
        return;
    }
    triedX[tryDepth - 1] = playerX;
    triedY[tryDepth - 1] = playerY;
    if (tryDepth < scheduledCount) {
        const int next = scheduled[tryDepth];
        tryMoves[tryDepth++] = static_cast<uint8_t>(next);
        frameInMove = 0;
        HoldBits(KeysOfMove(next, 0));
        return;
    }
    if (leavesRollOut) {
        // Let go of every key for a while: a line is only as good as the
        // place it comes to rest, and a jump that ends in a pit shows as one.
        HoldBits(0);
        rollOutLeft = ROLL_OUT_FRAMES;
        return;
    }
    SendReport(0);
    WaitForWord();
}

namespace {

bool ReadReports(size_t count, std::vector<Report>& into) {
    while (count > 0) {
        pollfd p{reportPipe[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) return false;
        Report r;
        if (read(reportPipe[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) return false;
        into.push_back(r);
        --count;
    }
    return true;
}

// The copies answer in any order: ties go to the shorter line, then the
// first moves in the table, so a run plans the same route every time.
bool Better(const Report& a, const Report& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.depth != b.depth) return a.depth < b.depth;
    return std::memcmp(a.moves, b.moves, sizeof a.moves) < 0;
}

// Whether two copies stand in the same state. Where the player has made no
// way for a while, copies within a few pixels of each other count as one,
// so the beam spreads out instead of filling with hops on the same spot.
bool SameState(const Report& a, const Report& b) {
    if (searchLevel == 0) return std::memcmp(a.key, b.key, sizeof a.key) == 0;
    return a.key[0] / 4 == b.key[0] / 4 && a.key[1] / 4 == b.key[1] / 4 && a.key[3] / 2 == b.key[3] / 2;
}

// Keeps the best report of each distinct state that can go on, best first.
std::vector<Report> Distinct(std::vector<Report> reports) {
    std::sort(reports.begin(), reports.end(), Better);
    std::vector<Report> kept;
    for (const Report& r : reports) {
        if (r.terminal != 0) continue;
        bool same = false;
        for (const Report& k : kept)
            if (SameState(k, r)) same = true;
        if (!same) kept.push_back(r);
    }
    return kept;
}

}  // namespace

Choice Search(int depth, int width) {
    std::vector<Report> all, level;
    tryDepth = 0;
    framesTried = 0;
    size_t lines = 0;
    if (!incumbent.empty()) {
        TryLine(incumbent);
        if (role != PLANNER) return {};
        ++lines;
    }
    for (int move = 0; move < activeMoves; ++move) {
        TryLine({static_cast<uint8_t>(move)});
        if (role != PLANNER) return {};
        ++lines;
    }
    if (!ReadReports(lines, all)) {
        std::fprintf(stderr, "route_planner: a copy of the game did not answer\n");
        std::exit(1);
    }
    Branch(depth == 1);
    if (role != PLANNER) return {};
    if (!ReadReports(static_cast<size_t>(activeMoves), level)) {
        std::fprintf(stderr, "route_planner: a copy of the game did not answer\n");
        std::exit(1);
    }
    for (int d = 2; d <= depth; ++d) {
        std::vector<Report> ranked = Distinct(level);
        size_t branched = 0;
        for (const Report& r : level) {
            bool keep = false;
            if (r.terminal == 0)
                for (size_t i = 0; i < ranked.size() && i < static_cast<size_t>(width); ++i)
                    if (ranked[i].pid == r.pid) keep = true;
            if (r.terminal != 0) all.push_back(r);
            if (keep) {
                kill(r.pid, d == depth ? SIGUSR2 : SIGUSR1);
                ++branched;
            } else if (r.terminal == 0) {
                // Not a candidate: only a line that has come to rest shows
                // whether it lands.
                kill(r.pid, SIGKILL);
            }
        }
        if (branched == 0) break;
        level.clear();
        if (!ReadReports(branched * activeMoves, level)) {
            std::fprintf(stderr, "route_planner: a copy of the game did not answer\n");
            std::exit(1);
        }
    }
    for (const Report& r : level) {
        all.push_back(r);
        if (r.terminal == 0) kill(r.pid, SIGKILL);
    }
    std::sort(all.begin(), all.end(), Better);
    const Report* best = &all.front();
    if (verbose > 1) {
        int lost = 0;
        for (const Report& r : all) lost += r.terminal == -1;
        std::fprintf(stderr, "    %zu lines, %d lost; the best:\n", all.size(), lost);
        for (size_t i = 0; i < all.size() && (i < 6 || verbose > 3); ++i) {
            std::fprintf(stderr, "    %.0f%s at (%d, %d):", all[i].score, all[i].terminal == -1 ? " lost" : "",
                         all[i].key[0] * 4, all[i].key[1] * 4);
            for (int m = 0; m < all[i].depth; ++m) std::fprintf(stderr, " %d", all[i].moves[m]);
            std::fprintf(stderr, "\n");
        }
    }
    Choice choice;
    choice.moves.assign(best->moves, best->moves + best->depth);
    choice.x.assign(best->x, best->x + best->depth);
    choice.y.assign(best->y, best->y + best->depth);
    choice.score = best->score;
    choice.terminal = best->terminal;
    return choice;
}

}  // namespace planner

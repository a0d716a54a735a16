// The look-ahead: every move is tried in a forked copy of the running game,
// so it runs the game's own code with all its enemies, lifts, wind and
// bosses. The copies report their scores through a pipe; the best lines are
// branched again, a beam a few moves deep.
#pragma once

#include <cstdint>
#include <vector>

namespace planner {

// 1: every decision; 2: and the best lines each search found; 3: and each
// stage's distance field; 4: and every line, not only the best.
extern const int verbose;

// The longest line a search looks at, in moves.
constexpr int MAX_DEPTH = 16;

extern int reportPipe[2];  // the copies write to [1], the planner reads [0]

// What a copy does; the planner itself is the one copy with role PLANNER.
enum Role { PLANNER, TRYING };
extern Role role;
extern int activeMoves;  // the moves tried: the fire moves only with the fire power

struct Choice {
    std::vector<uint8_t> moves;
    std::vector<float> x, y;
    double score;
    int terminal;
};

extern std::vector<uint8_t> incumbent;  // the rest of the line chosen last

// The best line of moves from here, `depth` moves deep, `width` kept per
// level. In the copies it returns at once with a role other than PLANNER.
Choice Search(int depth, int width);

// A copy's frame: it holds the keys of its line and reports where it ends.
void TryingFrame();

}  // namespace planner

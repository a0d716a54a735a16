// Route files: the script the planner writes (the menus' keys, a comment
// line where each stage begins, the keys held in every frame) and the routes
// it reads back, of single stages to play first or of an earlier run to go on
// from.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace planner {

// The difficulty the route plays (DIFFICULTY_EASY..DIFFICULTY_HARD) and its
// name in the route's first line and on the command line.
extern int routeDifficulty;
const char* DifficultyName(int difficulty);

// The route being written.
extern std::string preamble;            // the answers and the menus' keys
extern std::vector<std::string> notes;  // comment lines of the route
extern std::vector<uint8_t> heldAt;     // keys held in each frame, from the first stage on

std::string ScriptText();
void WriteRoute(const std::string& path);

// Routes of single stages (route_planner OUT STAGE) to play first: DIR/sN.txt
// holds stage N's. A stage's keys are played from its first frame of play;
// should the stage not be cleared by them, the planner takes over.
extern std::string stageRoutesFolder;

enum class StageRoute { QUEUED, NONE, PLAN_HERE };

// A route that went through a game over and a continue replays only with
// the lives it was planned with: with more, the game over does not come
// where its keys answer the prompt, and the player strays.
// livesNow: the lives the player begins the stage with here.
StageRoute QueueStageRoute(int stage, int livesNow, std::deque<uint8_t>& into);

// The keys of an earlier route (keys[f] for frame f), to go on from one of
// its frames: the notes of the stages before resumeFrame are kept, and a route
// of one stage alone sets onlyStage to that stage.
bool LoadRoute(const std::string& path, int resumeFrame, std::vector<uint8_t>& keys, int& onlyStage);

}  // namespace planner

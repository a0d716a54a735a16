// The reachability search. Places are cells the player stands in (his lower
// cell), swims in, bobs at the water surface in, or rides a lift at; each
// place is also keyed by what he has changed on the way (toggle, running
// switches, used star switch, items, a duration marker touched). From a
// place the search walks to the neighbours and tries a fixed set of jumps
// and falls with the game's own movement, so a jump it accepts is one the
// physics can make.
#include "maps/reach.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "core/map_format.h"
#include "maps/routes.h"

namespace {

// Columns beyond which a switch no longer matters to the player's moves.
const int SWITCH_REACH = 24;

// KeyOf gives the kind two bits, so these four values fill it; a fifth would need the other fields
// shifted.
enum PlaceKind { PLACE_STAND, PLACE_SWIM, PLACE_SURFACE, PLACE_LIFT };

// The running bits are 2, 4 and 8, so BIT_RUN_A << k gives switch k for k = 0 to 2. The star
// switch has to stay clear of them at 16.
enum StateBit {
    BIT_TOGGLE = 1,
    BIT_RUN_A = 2,  // B and C follow
    BIT_STAR_SWITCH = 16,
    BIT_FIRE = 32,
    BIT_JUMP = 64,
    BIT_AIR = 128,
    BIT_DURATION = 256,
    BITS_RUNNING = 2 | 4 | 8,
};

struct Place {
    int kind = PLACE_STAND;
    int a = 0, b = 0;  // column, row; for a lift: lift index, route point
    int j = 0;         // lift: which cell of the lift the player stands over
    int state = 0;
};

// Packs a place into one number for index_: kind in bits 0-1, a from 2, b from 18, j from 34,
// state from 42. A standing place at column 3, row 5, state 0 gives 12 + 1310720 = 1310732.
// Columns and rows above 65535 would share keys.
uint64_t KeyOf(const Place& p) {
    return static_cast<uint64_t>(p.kind) | (static_cast<uint64_t>(p.a & 0xFFFF) << 2) |
           (static_cast<uint64_t>(p.b & 0xFFFF) << 18) | (static_cast<uint64_t>(p.j & 0xFF) << 34) |
           (static_cast<uint64_t>(p.state) << 42);
}

// The direction is held from frame `from` until frame `until`; with
// `reverse` the opposite direction is held after that.
struct Program {
    int dir;
    int runUp;       // 1: take off at the speed the floor behind allows; 0: from standing
    int jumpFrames;  // frames the jump button is held from the first; 0 = no jump
    int from = 0, until = 1 << 20;
    bool reverse = false;
};

// With dir 1, jumpFrames 10, until 22 and reverse set, he holds right in frames 0 to 21 and left
// from 22 on, with the button down in frames 0 to 9.
SimInput InputAt(const Program& p, int frame) {
    int d = 0;
    if (frame >= p.from && frame < p.until) d = p.dir;
    else if (p.reverse && frame >= p.until) d = -p.dir;
    return {d, frame < p.jumpFrames};
}

struct LiftInfo {
    float x = 0, y = 0;
    int widthCells = 3;
    int reach = 88;
    std::vector<int> points;  // route cells, column + row * width
};

struct Outcome {
    bool found = false;
    Place place;
    bool fromSpringLaunch = false;
};

struct StartState {
    MoveBody body;
    bool launched = false;  // already in the air (spring launch, pipe exit)
    int groundRow = 0;      // the row of the ground he leaves, for the jump limits
    int column = 0;
    int lift = -1;  // the lift he rides, standing still at liftX, liftY
    float liftX = 0, liftY = 0;
};

class Explorer {
public:
    Explorer(const FmfMap& map, const ReachOptions& options, bool withItems) : map_(map), options_(options) {
        result_.visited.assign(static_cast<size_t>(map.width) * map.height, false);
        trackedBits_ = 0;
        bool switches = false;
        for (int r = 0; r < map.height; r++)
            for (int c = 0; c < map.width; c++) {
                int t = map.At(LAYER_TERRAIN, c, r);
                // Only changes that can matter on this map get a bit. StateOf drops the others, so
                // places that differ in nothing useful fold into one; each extra bit can double
                // the places.
                if (IsToggleBlock(t)) trackedBits_ |= BIT_TOGGLE;
                if (IsSwitchFloor(t)) {
                    trackedBits_ |= BIT_RUN_A << (t - 112);
                    switches = true;
                }
                if (IsStarSwitch(t)) {
                    trackedBits_ |= BIT_STAR_SWITCH;
                    switches = true;
                }
                // Floors and count blocks of one switch share an index from 0 to 2, the star
                // switch takes 3. Their span decides in AddPlace where the switch is too far away
                // to matter.
                int k = IsSwitchFloor(t) ? t - 112 : IsCountBlock(t) ? t - 115 : IsStarSwitch(t) ? 3 : -1;
                if (k >= 0) {
                    switchFirst_[k] = std::min(switchFirst_[k], c);
                    switchLast_[k] = std::max(switchLast_[k], c);
                }
                if (t == 131) hasBreakable_ = true;
                if (t == 92) hasFireBlock_ = true;
                if (t == 93) trackedBits_ |= BIT_JUMP;
                if (t == 94) trackedBits_ |= BIT_AIR;
            }
        // Fire only changes how breakable blocks behave, so without both the block and its source
        // there is nothing to track.
        if (hasBreakable_ && hasFireBlock_) trackedBits_ |= BIT_FIRE;
        if (!withItems) trackedBits_ &= ~(BIT_FIRE | BIT_JUMP | BIT_AIR);
        if (switches) trackedBits_ |= BIT_DURATION;
        // Without any duration marker the duration check is moot: the
        // checker reports such switches itself.
        FindLifts();
        BuildPrograms();
        active_ = ActiveCells(map);
    }

    // An invalid start returns the result before any search. Otherwise places leave the queue in
    // the order they were found, so a lower index is no more moves from the start than a higher
    // one; FindTraps relies on this.
    ReachResult Run(int startColumn, int startRow) {
        Place start;
        start.a = startColumn;
        start.b = startRow;
        int first = AddPlace(start, -1);
        if (first < 0) return result_;
        while (!queue_.empty()) {
            int index = queue_.front();
            queue_.pop_front();
            Expand(index);
            if (places_.size() > 400000) break;  // a runaway search: report what is known
        }
        FindTraps();
        return result_;
    }

private:
    const FmfMap& map_;
    ReachOptions options_;
    ReachResult result_;
    int trackedBits_ = 0;
    bool hasBreakable_ = false, hasFireBlock_ = false;
    // The columns each switch's floor and count blocks span (A, B, C, star).
    int switchFirst_[4] = {1 << 20, 1 << 20, 1 << 20, 1 << 20}, switchLast_[4] = {-1, -1, -1, -1};
    std::vector<LiftInfo> lifts_;
    std::vector<SimPlatform> spawnPlatforms_;
    std::vector<Program> standPrograms_, springPrograms_, gentlePrograms_, innerPrograms_;
    // places_, edges_ and touchesTarget_ share one index and grow together in AddPlace, which also
    // queues the new place.
    std::vector<Place> places_;
    std::vector<std::vector<int>> edges_;
    std::vector<bool> touchesTarget_;
    std::unordered_map<uint64_t, int> index_;
    std::deque<int> queue_;
    std::vector<bool> switchReported_;
    std::vector<uint8_t> active_;

    int T(int c, int r) const { return map_.At(LAYER_TERRAIN, c, r); }
    int M(int c, int r) const { return map_.At(LAYER_MARKERS, c, r); }

    // blinkKnown keeps its default of false, so in the search fading blocks carry him at any time
    // and their rhythm is not tested.
    SimWorld WorldOf(int state) const {
        SimWorld w;
        w.toggle = state & BIT_TOGGLE ? 1 : 0;
        for (int k = 0; k < 3; k++) w.switchRunning[k] = (state & (BIT_RUN_A << k)) != 0;
        w.starSwitchUsed = state & BIT_STAR_SWITCH;
        w.hasFire = state & BIT_FIRE;
        w.hasJump = state & BIT_JUMP;
        w.hasAir = state & BIT_AIR;
        w.durationSet = state & BIT_DURATION;
        return w;
    }

    // The mask makes this more than the reverse of WorldOf: a change that is not tracked is lost
    // here. In the run without items, fire gained on the way never reaches a place's state.
    int StateOf(const SimWorld& w) const {
        int s = 0;
        if (w.toggle) s |= BIT_TOGGLE;
        for (int k = 0; k < 3; k++)
            if (w.switchRunning[k]) s |= BIT_RUN_A << k;
        if (w.starSwitchUsed) s |= BIT_STAR_SWITCH;
        if (w.hasFire) s |= BIT_FIRE;
        if (w.hasJump) s |= BIT_JUMP;
        if (w.hasAir) s |= BIT_AIR;
        if (w.durationSet) s |= BIT_DURATION;
        return s & trackedBits_;
    }

    // x and y are the top-left corner of the player's box, not its middle, and the edges of the
    // target are outside it.
    bool InTarget(float x, float y) const {
        return options_.hasTarget && options_.targetLeft < x && x < options_.targetRight && options_.targetTop < y &&
               y < options_.targetBottom;
    }

    void FindLifts() {
        for (int r = 0; r < map_.height; r++)
            for (int c = 0; c < map_.width; c++) {
                int o = map_.At(LAYER_OBJECTS, c, r);
                if (!IsLift(o)) continue;
                LiftInfo lift;
                lift.x = static_cast<float>(32 * c);
                lift.y = static_cast<float>(32 * r);
                lift.widthCells = LiftWidthCells(o);
                lift.reach = lift.widthCells == 5 ? 152 : 88;
                RouteDirection d = static_cast<RouteDirection>(LiftFirstDirection(o));
                RouteWalk walk = WalkRoute(map_, c, r, d, true, lift.widthCells);
                lift.points = walk.cells;
                SimPlatform p;
                p.x = lift.x;
                p.y = lift.y;
                p.reach = lift.reach;
                p.id = static_cast<int>(lifts_.size());
                spawnPlatforms_.push_back(p);
                lifts_.push_back(lift);
            }
    }

    void BuildPrograms() {
        // Low, middle and full jumps: steered all the way, stopped short,
        // up first and then across (past a ledge's side), across for a
        // while in mid-flight (onto a narrow spot), or turned back late;
        // with a run-up, all the way or stopped short.
        const int forever = 1 << 20;
        // Each direction gets 3 x 9 jumps and 3 walks off the edge; with the two straight jumps
        // below that makes 62 tries for a place at an edge. The count multiplies the cost of the
        // whole search. The button time of 90 frames outlasts the 40 frames a plain jump rises.
        for (int dir : {-1, 1}) {
            for (int jf : {1, 10, 90}) {
                standPrograms_.push_back({dir, 0, jf, 0, forever, false});
                standPrograms_.push_back({dir, 0, jf, 0, 8, false});
                standPrograms_.push_back({dir, 0, jf, 0, 14, false});
                standPrograms_.push_back({dir, 0, jf, 0, 22, false});
                standPrograms_.push_back({dir, 0, jf, 14, forever, false});
                standPrograms_.push_back({dir, 0, jf, 12, 28, false});
                standPrograms_.push_back({dir, 0, jf, 0, 22, true});
                standPrograms_.push_back({dir, 1, jf, 0, forever, false});
                standPrograms_.push_back({dir, 1, jf, 0, 14, false});
            }
            standPrograms_.push_back({dir, 0, 0, 0, forever, false});
            standPrograms_.push_back({dir, 1, 0, 0, forever, false});
            standPrograms_.push_back({dir, 1, 0, 0, 6, false});
        }
        for (int jf : {10, 90}) standPrograms_.push_back({0, 0, jf, 0, forever, false});

        for (int dir : {-1, 1}) {
            // A spring launch starts airborne with the latch set, so the button starts no jump
            // here; holding it only weakens gravity and lengthens the flight.
            for (int jf : {0, 16, 90}) {
                springPrograms_.push_back({dir, 0, jf, 0, forever, false});
                springPrograms_.push_back({dir, 0, jf, 0, 16, false});
                springPrograms_.push_back({dir, 0, jf, 20, forever, false});
                springPrograms_.push_back({dir, 0, jf, 0, 30, true});
            }
        }
        for (int jf : {0, 16, 90}) springPrograms_.push_back({0, 0, jf, 0, forever, false});

        // From the middle of a floor the walks and the fine steering add
        // nothing the places beside it do not try.
        for (int dir : {-1, 1})
            for (int jf : {10, 90}) {
                innerPrograms_.push_back({dir, 0, jf, 0, forever, false});
                innerPrograms_.push_back({dir, 0, jf, 0, 14, false});
                innerPrograms_.push_back({dir, 0, jf, 14, forever, false});
                innerPrograms_.push_back({dir, 0, jf, 0, 22, true});
                innerPrograms_.push_back({dir, 1, jf, 0, forever, false});
            }
        for (int jf : {10, 90}) innerPrograms_.push_back({0, 0, jf, 0, forever, false});

        // From water and lifts: no run-up.
        for (const Program& p : standPrograms_)
            if (!p.runUp) gentlePrograms_.push_back(p);
    }

    // The player's top-left in a place.
    bool PlacePosition(const Place& p, float* x, float* y) const {
        // A standing place names the lower of his two cells, so y is 32 * b - 32. Column 2, row 12
        // gives (64, 352), with the feet at 416, the top of row 13. On a lift he is 64 above the
        // lift's row and j cells along it.
        if (p.kind == PLACE_LIFT) {
            const LiftInfo& lift = lifts_[p.a];
            int cell = lift.points[p.b];
            *x = static_cast<float>(32 * (cell % map_.width) + 32 * p.j);
            *y = static_cast<float>(32 * (cell / map_.width) - 64);
            return true;
        }
        *x = static_cast<float>(32 * p.a);
        *y = static_cast<float>(32 * p.b - 32);
        return true;
    }

    // Walking from place to place does not run CollidePlayer, so this repeats the window of its
    // marker pass. The two must stay equal.
    bool TouchesDuration(float x, float y) const {
        int fc = static_cast<int>(x * 0.03125f), fr = static_cast<int>(y * 0.03125f);
        for (int r = fr; r <= fr + 3; r++)
            for (int c = fc; c <= fc + 2; c++) {
                if (!map_.Inside(c, r) || !IsDurationMarker(M(c, r))) continue;
                float h = 32.0f * c, l = 32.0f * r;
                if (h - 32 < x && x < h + 32 && l - 56 < y && y < l + 28) return true;
            }
        return false;
    }

    // Many places and tries can start the same switch; the flags keep it to one entry per cell.
    void ReportSwitch(int c, int r) {
        if (switchReported_.empty()) switchReported_.assign(static_cast<size_t>(map_.width) * map_.height, false);
        if (!map_.Inside(c, r) || switchReported_[c + r * map_.width]) return;
        switchReported_[c + r * map_.width] = true;
        result_.switchesWithoutDuration.push_back({c, r});
    }

    // Switch floors and star switches count as ground even once they have gone. AddPlace marks the
    // switch as running before it stores the place, and without this exception no place on a
    // pressed switch could be entered again with that state.
    bool StandValid(int c, int r, const SimWorld& w) const {
        if (!PlayerPassable(map_, w, c, r - 1) || !PlayerPassable(map_, w, c, r)) return false;
        if (r + 1 >= map_.height) return true;
        int g = T(c, r + 1);
        if (IsHazard(g)) return false;
        return PlayerLandable(map_, w, c, r + 1) || IsSwitchFloor(g) || IsStarSwitch(g);
    }

    // The water has to be in the upper cell, because CollidePlayer sets inWater from the box's top
    // 32 pixels.
    bool SwimValid(int c, int r, const SimWorld& w) const {
        return map_.Inside(c, r - 1) && IsWater(T(c, r - 1)) && PlayerPassable(map_, w, c, r - 1) &&
               PlayerPassable(map_, w, c, r);
    }

    // Adds a place (after what standing there does at once) and the edge
    // from `from`; returns its index or -1 when it is no place at all.
    int AddPlace(Place p, int from) {
        SimWorld w = WorldOf(p.state);
        if (p.kind == PLACE_STAND) {
            if (!map_.Inside(p.a, p.b) || !StandValid(p.a, p.b, w)) return -1;
            int g = T(p.a, p.b + 1);
            if (p.b + 1 < map_.height) {
                if (IsSwitchFloor(g) && !w.switchRunning[g - 112]) {
                    if ((trackedBits_ & BIT_DURATION) && !w.durationSet) ReportSwitch(p.a, p.b + 1);
                    w.switchRunning[g - 112] = true;
                }
                if (IsStarSwitch(g) && !w.starSwitchUsed) {
                    if ((trackedBits_ & BIT_DURATION) && !w.durationSet) ReportSwitch(p.a, p.b + 1);
                    w.starSwitchUsed = true;
                }
            }
        } else if (p.kind == PLACE_SWIM) {
            if (!map_.Inside(p.a, p.b) || !SwimValid(p.a, p.b, w)) return -1;
        } else if (p.kind == PLACE_SURFACE) {
            if (!map_.Inside(p.a, p.b) || !PlayerPassable(map_, w, p.a, p.b - 1) || !PlayerPassable(map_, w, p.a, p.b))
                return -1;
        }
        float x, y;
        PlacePosition(p, &x, &y);
        if (TouchesDuration(x, y)) w.durationSet = true;
        // Far from a switch its state changes nothing the search can see: a
        // running switch there counts as run out, and the star switch as it
        // was at the start (so the map is not searched twice over for it).
        int column = static_cast<int>(x * 0.03125f);
        for (int k = 0; k < 4; k++) {
            bool far = column < switchFirst_[k] - SWITCH_REACH || column > switchLast_[k] + SWITCH_REACH;
            if (!far) continue;
            if (k < 3) w.switchRunning[k] = false;
            else w.starSwitchUsed = false;
        }
        p.state = StateOf(w);

        uint64_t key = KeyOf(p);
        auto found = index_.find(key);
        int index;
        if (found != index_.end()) {
            index = found->second;
        } else {
            index = static_cast<int>(places_.size());
            index_.emplace(key, index);
            places_.push_back(p);
            edges_.emplace_back();
            touchesTarget_.push_back(InTarget(x, y));
            queue_.push_back(index);
            if (p.kind != PLACE_LIFT) result_.visited[p.a + p.b * map_.width] = true;
        }
        if (from >= 0 && from != index) edges_[from].push_back(index);
        return index;
    }

    void Link(int from, const Outcome& o) {
        if (o.found) AddPlace(o.place, from);
    }

    // Most empty columns in a row between two columns, counting a column as
    // empty when no cell in the rows between the two grounds can carry him.
    int LongestGap(int c0, int c1, int g0, int g1, const SimWorld& w) const {
        // Only the columns strictly between the two count. From column 10 to 16, with 11 to 15
        // empty, the result is 5, which WithinLimits accepts; to column 17 it is 6 and the jump is
        // refused.
        if (c0 > c1) std::swap(c0, c1);
        // The map's bottom edge carries the player but is no ledge to aim for.
        int top = std::min(g0, g1), bottom = std::min(std::max(g0, g1), map_.height - 1);
        int run = 0, best = 0;
        for (int c = c0 + 1; c < c1; c++) {
            bool ground = false;
            for (int r = top; r <= bottom && !ground; r++) ground = PlayerLandable(map_, w, c, r);
            run = ground ? 0 : run + 1;
            best = std::max(best, run);
        }
        return best;
    }

    // This judges a landing that the physics has already made. A rise from ground row 13 to 10
    // passes, to 9 does not; there is no limit on how far he drops. Launches and the jump and air
    // items lift both rules.
    bool WithinLimits(const StartState& s, const SimWorld& w0, int column, int groundRow) const {
        if (!options_.limitJumps || s.launched || w0.hasJump || w0.hasAir) return true;
        if (s.groundRow - groundRow > 3) return false;
        return LongestGap(s.column, column, s.groundRow, groundRow, w0) <= 5;
    }

    Outcome StandOutcome(float x, int landColumn, int landRow, const SimWorld& w) const {
        Outcome o;
        // The cell under the middle of his box comes first, then the block that caught him. At x =
        // 90 the middle is 106, column 3; if that is no place to stand because he hangs on the
        // edge of column 2, column 2 is taken.
        int candidates[2] = {static_cast<int>((x + 16) * 0.03125f), landColumn};
        for (int c : candidates) {
            if (StandValid(c, landRow - 1, w)) {
                o.found = true;
                o.place.kind = PLACE_STAND;
                o.place.a = c;
                o.place.b = landRow - 1;
                o.place.state = StateOf(w);
                return o;
            }
        }
        return o;
    }

    Outcome SwimOutcome(const MoveBody& b, const SimWorld& w) const {
        Outcome o;
        int c = static_cast<int>((b.x + 16) * 0.03125f);
        // These are guesses for his upper cell: the nearest row, the row his top is in, and the
        // one below. At y = 100 they are 3, 3 and 4. The place is named by the cell under it.
        int tops[3] = {static_cast<int>((b.y + 16) * 0.03125f), static_cast<int>(b.y * 0.03125f),
                       static_cast<int>(b.y * 0.03125f) + 1};
        for (int top : tops) {
            if (SwimValid(c, top + 1, w)) {
                o.found = true;
                o.place.kind = PLACE_SWIM;
                o.place.a = c;
                o.place.b = top + 1;
                o.place.state = StateOf(w);
                return o;
            }
        }
        return o;
    }

    void PlatformsFor(const StartState& s, std::vector<SimPlatform>* platforms) const {
        platforms->clear();
        for (const SimPlatform& sp : spawnPlatforms_)
            if (sp.id != s.lift) platforms->push_back(sp);
        // The lift he stands on is listed where it is now, at its point on the route; the others
        // wait at their spawn cells.
        if (s.lift >= 0) {
            SimPlatform own;
            own.x = s.liftX;
            own.y = s.liftY;
            own.reach = lifts_[s.lift].reach;
            own.id = s.lift;
            platforms->push_back(own);
        }
    }

    Outcome Simulate(const StartState& s, const SimWorld& w0, const Program& p, bool* touched,
                     const std::vector<SimPlatform>& platforms) {
        MoveBody b = s.body;
        SimWorld w = w0;
        bool left = s.launched;
        for (int frame = 0; frame < 420; frame++) {
            SimEvents ev;
            StepPlayer(b, InputAt(p, frame), w, map_, ev);
            RidePlatforms(b, platforms, ev);
            bool hadDuration = w.durationSet;
            CollidePlayer(b, w, map_, options_.gimmick, ev, &active_);
            if (ev.hazard || ev.hurt) return {};
            if (InTarget(b.x, b.y)) *touched = true;
            if (ev.switchStarted >= 0 && (trackedBits_ & BIT_DURATION) && !hadDuration)
                ReportSwitch(ev.landColumn, ev.landRow);
            bool grounded = ev.landed || ev.onBottom || ev.platformRidden >= 0;
            if (!grounded) left = true;
            if (ev.spring) {
                if (!WithinLimits(s, w0, ev.springColumn, ev.springRow + 1)) return {};
                Outcome o;
                o.found = true;
                o.place.a = ev.springColumn;
                o.place.b = ev.springRow;
                o.place.state = StateOf(w);
                o.fromSpringLaunch = true;
                return o;
            }
            if (b.inWater) return SwimOutcome(b, w);
            if (ev.platformRidden >= 0 && left) {
                if (ev.platformRidden == s.lift) return {};
                const LiftInfo& lift = lifts_[ev.platformRidden];
                int j = static_cast<int>((b.x - lift.x + 16) * 0.03125f);
                j = std::clamp(j, 0, lift.widthCells - 1);
                if (!WithinLimits(s, w0, static_cast<int>(lift.x * 0.03125f) + j, static_cast<int>(lift.y * 0.03125f)))
                    return {};
                Outcome o;
                o.found = true;
                o.place.kind = PLACE_LIFT;
                o.place.a = ev.platformRidden;
                o.place.b = 0;
                o.place.j = j;
                o.place.state = StateOf(w);
                return o;
            }
            if (ev.landed && (left || ev.switchStarted >= 0)) {
                Outcome o = StandOutcome(b.x, ev.landColumn, ev.landRow, w);
                if (o.found && !WithinLimits(s, w0, o.place.a, ev.landRow)) return {};
                return o;
            }
            if (ev.onBottom && left) {
                Outcome o = StandOutcome(b.x, static_cast<int>((b.x + 16) * 0.03125f), map_.height, w);
                if (o.found && !WithinLimits(s, w0, o.place.a, map_.height)) return {};
                return o;
            }
            if (!left && frame > 45) return {};
        }
        return {};
    }

    // A jump from the middle of a plain floor lands back on it unless
    // something lies above or beside it within a jump's reach; edges are
    // tried always.
    bool SomethingAbove(int c, int r) const {
        // Looks 9 rows up and 10 columns to each side, his own row included but not the floor
        // below it, which would make the answer true everywhere.
        for (int rr = std::max(r - 9, 0); rr <= r; rr++)
            for (int cc = std::max(c - 10, 0); cc <= c + 10 && cc < map_.width; cc++)
                if (active_[cc + rr * map_.width]) return true;
        return false;
    }

    float RunUpSpeed(int c, int r, int dir, const SimWorld& w) const {
        int k = 0;
        while (k < 5) {
            int bc = c - dir * (k + 1);
            if (!StandValid(bc, r, w) || !PlayerLandable(map_, w, bc, r + 1)) break;
            k++;
        }
        // Walking gains 0.125 a frame, so the speed squared is 2 * 0.125 * distance. Two cells of
        // floor behind him give sqrt(16) = 4; five give about 6.3, cut to the 5.5 cap, so looking
        // further back adds nothing.
        return std::min(5.5f, std::sqrt(0.25f * 32.0f * k));
    }

    void RunPrograms(int from, const StartState& base, const SimWorld& w, const std::vector<Program>& programs,
                     bool withRunUp, int standRow) {
        bool touched = false;
        float runUp[2] = {0, 0};
        if (withRunUp) {
            runUp[0] = RunUpSpeed(base.column, standRow, -1, w);
            runUp[1] = RunUpSpeed(base.column, standRow, 1, w);
        }
        std::vector<SimPlatform> platforms;
        PlatformsFor(base, &platforms);
        for (const Program& p : programs) {
            StartState s = base;
            if (p.runUp) {
                float v = runUp[p.dir > 0 ? 1 : 0];
                // With hardly any run-up the try would repeat the ones from standing.
                if (v < 1.0f) continue;
                s.body.velX = v * static_cast<float>(p.dir);
            }
            Outcome o = Simulate(s, w, p, &touched, platforms);
            Link(from, o);
        }
        if (touched) touchesTarget_[from] = true;
    }

    void EnterPipes(int from, const Place& p, const SimWorld& w) {
        int c = p.a, r = p.b;
        struct Entry {
            float x, y;
            int exitKind;  // 0 down, 1 up, 2 right, 3 left
        };
        std::vector<Entry> entries;
        for (int mc : {c, c - 1})
            if (T(mc, r + 1) == 72 && T(mc + 1, r + 1) == 73) entries.push_back({32.0f * mc + 16, 32.0f * r - 32, 0});
        // Up into a ceiling pipe, standing under it or with a jump.
        float maxRise = w.hasAir ? 200.0f : w.hasJump ? 150.0f : 117.0f;
        for (int mc : {c, c - 1}) {
            for (int R = r - 2; R >= 0; R--) {
                if (32.0f * (r - R) - 60 > maxRise) break;
                if (T(mc, R) == 74 && T(mc + 1, R) == 75) {
                    entries.push_back({32.0f * mc + 16, 32.0f * R + 30, 1});
                    break;
                }
                if (!PlayerPassable(map_, w, c, R)) break;
            }
        }
        if (T(c + 1, r - 1) == 76 && T(c + 1, r) == 77) entries.push_back({32.0f * c, 32.0f * r - 32, 2});
        if (T(c - 1, r - 1) == 78 && T(c - 1, r) == 79) entries.push_back({32.0f * c, 32.0f * r - 32, 3});

        for (const Entry& e : entries) {
            int n = EntranceIndexAt(map_, e.x, e.y);
            if (n < 0) continue;
            int X = -1, Y = -1;
            for (int rr = 0; rr < map_.height; rr++)
                for (int cc = 0; cc < map_.width; cc++)
                    if (M(cc, rr) == 24 + n) {
                        X = cc;
                        Y = rr;
                    }
            if (X < 0) continue;
            SimWorld after = w;
            for (bool& running : after.switchRunning) running = false;
            int state = StateOf(after);
            if (e.exitKind == 0) {
                StartState s;
                s.body.x = 32.0f * X + 16;
                s.body.y = 32.0f * Y - 2;
                s.body.airborne = 1;
                s.launched = true;
                s.column = X;
                s.groundRow = Y + 1;
                bool touched = false;
                std::vector<SimPlatform> platforms;
                PlatformsFor(s, &platforms);
                Outcome o = Simulate(s, after, Program{0, 0, 0, 0, 1 << 20, false}, &touched, platforms);
                if (touched) touchesTarget_[from] = true;
                Link(from, o);
            } else {
                Place q;
                q.kind = PLACE_STAND;
                q.a = X;
                q.b = Y;
                q.state = state;
                AddPlace(q, from);
            }
        }
    }

    void Expand(int index) {
        Place p = places_[index];
        SimWorld w = WorldOf(p.state);
        if (p.state & BITS_RUNNING) {
            Place q = p;
            q.state &= ~BITS_RUNNING;
            AddPlace(q, index);
        }
        StartState base;
        base.column = p.a;
        base.groundRow = p.b + 1;
        base.body.x = 32.0f * p.a;
        base.body.y = 32.0f * p.b - 32;

        if (p.kind == PLACE_STAND) {
            int c = p.a, r = p.b;
            int g = T(c, r + 1);
            if (r + 1 < map_.height && IsItemBlock(g) && PlayerPassable(map_, SimWorld(), c, r + 2)) {
                SimWorld got = w;
                if (g == 92) got.hasFire = true;
                if (g == 93) got.hasJump = true;
                if (g == 94) got.hasAir = true;
                Place q = p;
                q.state = StateOf(got);
                if (q.state != p.state) AddPlace(q, index);
            }
            bool spring =
                M(c, r) == MARK_SPRING && r + 1 < map_.height && IsOrdinarySolid(g) && M(c, r + 1) != MARK_PASSABLE;
            if (spring) {
                StartState s = base;
                s.body.velY = -9;
                s.body.airborne = 1;
                s.body.jumpLatch = 1;
                s.launched = true;
                RunPrograms(index, s, w, springPrograms_, false, r);
                return;
            }
            bool edge = false;
            // A fast belt carries him faster than he can walk against it.
            float push = 0;
            if (IsConveyor(g)) {
                static const float pushes[6] = {-1.8f, 1.8f, -3.6f, 3.6f, -7.2f, 7.2f};
                push = w.toggle ? -pushes[g - 96] : pushes[g - 96];
            }
            for (int d : {-1, 1}) {
                Place q = p;
                q.a = c + d;
                if (push * d < -5.5f || AddPlace(q, index) < 0) edge = true;
            }
            if (edge) RunPrograms(index, base, w, standPrograms_, true, r);
            else if (SomethingAbove(c, r)) RunPrograms(index, base, w, innerPrograms_, true, r);
            EnterPipes(index, p, w);
        } else if (p.kind == PLACE_SWIM) {
            const int dc[4] = {-1, 1, 0, 0}, dr[4] = {0, 0, -1, 1};
            for (int k = 0; k < 4; k++) {
                int nc = p.a + dc[k], nr = p.b + dr[k];
                if (!map_.Inside(nc, nr) || !PlayerPassable(map_, w, nc, nr - 1) || !PlayerPassable(map_, w, nc, nr))
                    continue;
                Place q = p;
                q.a = nc;
                q.b = nr;
                if (map_.Inside(nc, nr - 1) && IsWater(T(nc, nr - 1))) q.kind = PLACE_SWIM;
                else if (StandValid(nc, nr, w) && (nr + 1 >= map_.height || PlayerLandable(map_, w, nc, nr + 1)))
                    q.kind = PLACE_STAND;
                else q.kind = PLACE_SURFACE;
                AddPlace(q, index);
            }
        } else if (p.kind == PLACE_SURFACE) {
            RunPrograms(index, base, w, gentlePrograms_, false, p.b);
        } else {
            const LiftInfo& lift = lifts_[p.a];
            for (int k = 0; k < static_cast<int>(lift.points.size()); k++)
                for (int j : {0, lift.widthCells - 1}) {
                    Place q = p;
                    q.b = k;
                    q.j = j;
                    AddPlace(q, index);
                }
            int cell = lift.points[p.b];
            StartState s;
            s.lift = p.a;
            s.liftX = 32.0f * (cell % map_.width);
            s.liftY = 32.0f * (cell / map_.width);
            s.body.x = s.liftX + 32.0f * p.j;
            s.body.y = s.liftY - 64;
            s.column = cell % map_.width + p.j;
            s.groundRow = cell / map_.width;
            RunPrograms(index, s, w, gentlePrograms_, false, s.groundRow - 1);
        }
    }

    void FindTraps() {
        bool any = false;
        for (bool t : touchesTarget_) any = any || t;
        result_.targetReached = any;
        // If the target was not touched, each place would count as a trap, so none are listed.
        // Otherwise the edges are followed backwards from the touching places, and whatever is not
        // reached that way has no route to the target.
        if (!any || !options_.hasTarget) return;
        size_t n = places_.size();
        std::vector<std::vector<int>> reverse(n);
        for (size_t i = 0; i < n; i++)
            for (int j : edges_[i]) reverse[j].push_back(static_cast<int>(i));
        std::vector<bool> good(n, false);
        std::deque<int> q;
        for (size_t i = 0; i < n; i++)
            if (touchesTarget_[i]) {
                good[i] = true;
                q.push_back(static_cast<int>(i));
            }
        while (!q.empty()) {
            int i = q.front();
            q.pop_front();
            for (int j : reverse[i])
                if (!good[j]) {
                    good[j] = true;
                    q.push_back(j);
                }
        }
        // Places are numbered in search order, so the first bad ones are the
        // nearest to the start. One entry per cell.
        std::vector<bool> listed(static_cast<size_t>(map_.width) * map_.height, false);
        for (size_t i = 0; i < n; i++) {
            // One bad state is enough to list a cell, even if he could get on from the same cell
            // in another state.
            if (good[i]) continue;
            const Place& p = places_[i];
            int c = p.a, r = p.b;
            if (p.kind == PLACE_LIFT) {
                int cell = lifts_[p.a].points[p.b];
                c = cell % map_.width + p.j;
                r = cell / map_.width - 1;
            }
            if (!map_.Inside(c, r) || listed[c + r * map_.width]) continue;
            listed[c + r * map_.width] = true;
            result_.traps.push_back({c, r});
        }
    }
};

}  // namespace

ReachResult ExploreMap(const FmfMap& map, int startColumn, int startRow, const ReachOptions& options) {
    // Items only widen what the player can do, and every one of them doubles
    // the places to search: a map that works without them is searched once.
    ReachResult plain = Explorer(map, options, false).Run(startColumn, startRow);
    // The first result stands only if it is free of complaints; otherwise the second replaces it
    // whole. Without a target, targetReached stays false and the second search runs each time.
    if (plain.targetReached && plain.traps.empty() && plain.switchesWithoutDuration.empty()) return plain;
    return Explorer(map, options, true).Run(startColumn, startRow);
}
